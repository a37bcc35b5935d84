// Smart Clean preview benchmark.
//   clean_preview generate <home> <files>   builds a fake home whose catalogue folders hold <files> files
//   clean_preview locations <home>          prints the catalogue folders that exist, in catalogue order
//   clean_preview time <home> [runs]        times LocalCleanPreview::snapshot (one warm-up run first)
//   clean_preview run <home> <runs>         only makes <runs> snapshots (for counting system calls)
// With --linux first, the home is a Linux desktop's and the preview looks in the Linux places.
#include "core/engines/clean/CleanPlaces.h"
#include "core/engines/clean/LocalCleanPreview.h"
#include "base/PlaceCatalogue.h"
#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace roror;

namespace {

// A folder under the home, given relative to it, and the part of all generated files it receives,
// counted in thousandths of the total.
struct Share {
    const char* folder;
    int perMille;
};

// Where the files go; the caches folder holds far more than one walk counts, the others stay under it.
constexpr Share kShares[] = {
    {"Library/Caches/com.example.editor", 90},
    {"Library/Caches/com.example.mail", 80},
    {"Library/Caches/com.example.music", 80},
    {"Library/Caches/com.apple.Safari", 30},
    {"Library/Caches/Google/Chrome", 60},
    {"Library/Caches/Microsoft Edge", 20},
    {"Library/Caches/BraveSoftware/Brave-Browser", 20},
    {"Library/Caches/Firefox", 20},
    {"Library/Caches/Mozilla", 10},
    {"Library/Caches/Yarn", 50},
    {"Library/Application Support/Google/Chrome/Default/Service Worker/CacheStorage", 20},
    {"Library/Application Support/Google/Chrome/Default/Code Cache", 20},
    {"Library/Logs/com.example.editor", 20},
    {"Library/Logs/DiagnosticReports", 10},
    {"Library/Logs/InstallAssistant", 5},
    {"Library/Saved Application State/com.example.editor.savedState", 10},
    {"Library/HTTPStorages/com.example.mail", 20},
    {"Library/Developer/Xcode/DerivedData/App-abcdef", 50},
    {"Library/Developer/Xcode/DerivedData/ModuleCache.noindex", 40},
    {"Library/Developer/Xcode/Archives/2024-01-01", 20},
    {"Library/Developer/CoreSimulator/Caches/dyld", 40},
    {".npm/_cacache", 80},
    {"Library/pnpm/store/v3", 80},
    {".gradle/caches/modules-2", 60},
    {".cargo/registry/cache/index", 40},
    {"Library/Application Support/CrashReporter", 10},
    {".local/share/Trash/files", 15},
};

// The same on a Linux desktop: ~/.cache holds most, as it does there.
constexpr Share kLinuxShares[] = {
    {".cache/com.example.editor", 120},
    {".cache/thumbnails/large", 100},
    {".cache/mesa_shader_cache", 60},
    {".cache/fontconfig", 10},
    {".cache/google-chrome/Default/Cache", 80},
    {".cache/mozilla/firefox/abcd.default/cache2", 60},
    {".config/google-chrome/Default/Service Worker/CacheStorage", 30},
    {".config/google-chrome/Profile 1/Code Cache", 30},
    {".var/app/org.example.Maps/cache/tiles", 60},
    {".var/app/com.brave.Browser/cache/BraveSoftware/Brave-Browser", 40},
    {".cache/pip/http-v2", 80},
    {".cache/yarn/v6", 50},
    {".cache/go-build", 80},
    {".npm/_cacache", 70},
    {".yarn/berry/cache", 20},
    {".local/share/pnpm/store/v3", 50},
    {".cargo/registry/cache/index", 30},
    {".local/share/xorg", 5},
    {".local/share/Trash/files", 25},
};

// Each share's files are split into part0, part1 and so on, with at most this many files in each
// part folder.
constexpr int kFilesPerFolder = 100;

// One part folder to fill: its path in the file system's encoding, how many files it gets, and its
// position among all chunks, which numbers its files.
struct Chunk {
    std::string folder;
    int files;
    int seed;
};

// Writes the first `size` bytes of a fixed 16384-byte buffer into `name` inside the open folder,
// and returns false if the open fails or the write comes up short; the sizes chosen below stay
// under 16000 bytes.
bool writeFile(int dirFd, const char* name, size_t size)
{
    const int fd = ::openat(dirFd, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    static const std::string payload(16384, 'r');
    const bool ok = ::write(fd, payload.data(), size) == static_cast<ssize_t>(size);
    ::close(fd);
    return ok;
}

// Example: with total 1000 and a share of 90, the folder gets 90 files in part0; with total 2500
// it gets 225 files, split 100, 100, 25 over part0 to part2.
template <size_t N>
int generate(const QString& home, long total, const Share (&shares)[N])
{
    std::vector<Chunk> chunks;
    long made = 0;
    int seed = 0;
    for (const Share& share : shares) {
        long files = total * share.perMille / 1000;
        // Shares whose counts round down leave files over, and the last share picks them up; if
        // the earlier shares already reach the total, the last keeps its own count.
        if (&share == &shares[N - 1])
            files = std::max(files, total - made); // rounding leftovers go to the last folder
        made += files;
        for (long done = 0, part = 0; done < files; done += kFilesPerFolder, ++part) {
            const int count = static_cast<int>(std::min<long>(kFilesPerFolder, files - done));
            const QString folder = QStringLiteral("%1/%2/part%3").arg(home, QString::fromUtf8(share.folder)).arg(part);
            chunks.push_back({QFile::encodeName(folder).toStdString(), count, seed++});
        }
    }
    // All folders are created here, before any thread starts, so the workers only have to open
    // them.
    for (const Chunk& chunk : chunks) {
        if (!QDir().mkpath(QFile::decodeName(chunk.folder.c_str()))) {
            std::fprintf(stderr, "cannot create %s\n", chunk.folder.c_str());
            return 1;
        }
    }
    // The workers share this index and claim chunks from it until none are left; any failed open
    // or write sets `failed`.
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        // The atomic post-increment hands each chunk to exactly one thread, and each thread stops
        // once the index it gets is past the end.
        for (size_t i = next++; i < chunks.size(); i = next++) {
            const Chunk& chunk = chunks[i];
            const int dirFd = ::open(chunk.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dirFd < 0) {
                failed = true;
                return;
            }
            for (int f = 0; f < chunk.files; ++f) {
                // Mostly small files of varied size, a few hidden ones, now and then a larger one.
                const int n = chunk.seed * kFilesPerFolder + f;
                // `n` is unique across the whole tree, so the same total always yields the same
                // files; n=0 gives a hidden ".f0" of 12000 bytes, and n=1 gives "f1" of 64+131=195
                // bytes.
                const size_t size = (n % 97 == 0) ? 12000 + n % 4000 : 64 + (n * 131) % 3000;
                const std::string name = (n % 23 == 0 ? ".f" : "f") + std::to_string(f);
                if (!writeFile(dirFd, name.c_str(), size))
                    failed = true;
            }
            ::close(dirFd);
        }
    };
    std::vector<std::thread> threads;
    // One worker per hardware thread, or a single worker when the count is reported as 0.
    for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t)
        threads.emplace_back(work);
    for (auto& thread : threads)
        thread.join();
    // Files already written are left in place when this returns 1.
    if (failed) {
        std::fprintf(stderr, "could not write every file\n");
        return 1;
    }
    // `made` is the number of files that were requested, and it matches the files written once no
    // write has failed.
    std::printf("files=%ld folders=%zu\n", made, chunks.size());
    return 0;
}

// Collects the catalogue's paths in the order essentials, browsers, developer, diagnostics, trash;
// relative paths are joined to the home, absolute ones are kept as they are, and only paths that
// exist are returned.
QStringList catalogueLocations(const QString& home)
{
    const QStringList roots = CleanPlaces::allowedRoots(home);
    QStringList relative;
    for (const auto& row : CleanPlaces::resolvedRows(home, LocalCleanPreview::userEssentialLocations(), roots))
        relative << row.path;
    for (const auto& browser : CleanPlaces::resolvedBrowsers(home, LocalCleanPreview::browserLocations(), roots))
        relative << browser.urls;
    const auto trash = LocalCleanPreview::trashLocations(home);
    const auto developer = CleanPlaces::resolvedRows(home, LocalCleanPreview::developerLocations(), roots);
    const auto diagnostics = CleanPlaces::resolvedRows(home, LocalCleanPreview::diagnosticsLocations(), roots);
    for (const auto* rows : {&developer, &diagnostics, &trash}) {
        for (const auto& row : *rows)
            relative << row.path;
    }
    QStringList existing;
    for (const QString& path : relative) {
        const QString absolute = path.startsWith(QLatin1Char('/')) ? path : home + QLatin1Char('/') + path;
        if (QFileInfo::exists(absolute))
            existing << absolute;
    }
    return existing;
}

int timeSnapshots(const QString& home, int runs)
{
    // Runs once untimed, so the timed runs are not measured against cold caches.
    LocalCleanPreview::snapshot(home); // warm-up
    std::vector<double> seconds;
    CleanPreviewReport report;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        report = LocalCleanPreview::snapshot(home);
        seconds.push_back(timer.nsecsElapsed() / 1e9);
    }
    // After sorting, the front entry is the fastest run and the middle entry is the median; with
    // an even count it is the upper of the two middle runs.
    std::sort(seconds.begin(), seconds.end());
    std::printf("snapshot_best=%.4f snapshot_median=%.4f entries=%lld\n", seconds.front(), seconds[seconds.size() / 2],
                static_cast<long long>(report.entries.size()));
    // Prints an empty summary when the report has none.
    std::printf("summary=%s\n", qPrintable(report.summary.value_or(QString())));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    // --linux is recognised only as the first argument, and it is removed so that the mode and the
    // home stay at positions 1 and 2.
    const bool onLinux = args.size() > 1 && args.at(1) == QLatin1String("--linux");
    if (onLinux) {
        args.removeAt(1);
        // The catalogue is switched before any of the catalogue or preview code below runs.
        setPlaceCatalogue(PlaceCatalogue::linuxDesktop);
    }
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: %s [--linux] generate <home> <files> | locations <home> | time <home> [runs]\n",
                     argv[0]);
        return 2;
    }
    const QString mode = args.at(1);
    // Made absolute so that the settings path and every path the modes build do not depend on
    // later changes of directory.
    const QString home = QDir(args.at(2)).absolutePath();
    // Language choice and everything else the core reads stay inside the benchmark's folder.
    SettingsStore::setFilePath(QDir(home).absoluteFilePath(QStringLiteral("../settings.ini")));
    // A file count that is not a number becomes 0, which generates no files.
    if (mode == QLatin1String("generate") && args.size() >= 4)
        return onLinux ? generate(home, args.at(3).toLong(), kLinuxShares)
                       : generate(home, args.at(3).toLong(), kShares);
    if (mode == QLatin1String("locations")) {
        for (const QString& path : catalogueLocations(home))
            std::printf("%s\n", QFile::encodeName(path).constData());
        return 0;
    }
    if (mode == QLatin1String("run") && args.size() >= 4) {
        // Makes the snapshots without timing or printing them, so only their own system calls show
        // up in a trace.
        for (int i = args.at(3).toInt(); i > 0; --i)
            LocalCleanPreview::snapshot(home);
        return 0;
    }
    // Takes five timed runs when no count is given.
    if (mode == QLatin1String("time"))
        return timeSnapshots(home, args.size() >= 4 ? args.at(3).toInt() : 5);
    // Reached by unknown modes, and by generate or run when their count is missing.
    std::fprintf(stderr, "unknown mode\n");
    return 2;
}
