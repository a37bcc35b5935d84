// Peak memory of the folder walks over one very wide folder.
//
//   walk_memory generate DIR [ENTRIES]   makes DIR/wide with ENTRIES empty files (default 1,000,000),
//                                        named as a cache names its files (24 characters)
//   walk_memory RUN DIR                  one walk of DIR, then "items=N peak_kib=K" (the process's
//                                        VmHWM, what it took at its peak, start-up included)
// RUN is one of: walk (walkFolder, each item stat'ed), types (walkFolder with the listing's types
// only), measure (measureTree), analysis (LocalAnalysis::snapshot).
//
// bench/walk_memory.sh runs each over an empty folder for reference and over the wide one.

#include "core/engines/analysis/LocalAnalysis.h"
#include "base/FolderWalker.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace roror;

namespace {

long peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

int generate(const std::string& root, long entries)
{
    const std::string wide = root + "/wide";
    if ((::mkdir(root.c_str(), 0755) != 0 && errno != EEXIST)
        || (::mkdir(wide.c_str(), 0755) != 0 && errno != EEXIST)) {
        std::perror(wide.c_str());
        return 1;
    }
    char name[64];
    for (long i = 0; i < entries; ++i) {
        std::snprintf(name, sizeof name, "/cache-entry-%011ld", i);
        const int fd = ::open((wide + name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
            std::perror(name);
            return 1;
        }
        ::close(fd);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s generate DIR [ENTRIES] | walk|types|measure|analysis DIR\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    if (mode == "generate")
        return generate(argv[2], argc > 3 ? std::atol(argv[3]) : 1000000);
    const QString root = QFile::decodeName(argv[2]);
    long long items = 0;
    if (mode == "walk" || mode == "types") {
        WalkOptions options;
        options.statItems = mode == "walk";
        walkFolder(root, options, [&](const WalkEntry&) {
            ++items;
            return WalkAction::Continue;
        });
    } else if (mode == "measure") {
        items = measureTree(root).fileCount;
    } else if (mode == "analysis") {
        items = LocalAnalysis::snapshot(root).totalFiles.value_or(0);
    } else {
        std::fprintf(stderr, "unknown run %s\n", mode.c_str());
        return 2;
    }
    std::printf("items=%lld peak_kib=%ld\n", items, peakKiB());
    return 0;
}
