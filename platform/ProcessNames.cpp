/*
 * Lists every process under a proc-style folder, by kernel name or by program path. Both public
 * functions open the folder, walk its process folders through
 * LinuxProcessFolders::forEachProcessStat, add one string per process in the order visited, and
 * close the folder. programs resolves each process's exe link against the open folder. Off Linux
 * both return nothing.
 */
#include "platform/ProcessNames.h"

#include <QFile>

#if defined(__linux__)
#include <unistd.h>
#endif

#if defined(__linux__)
#include "platform/linux/LinuxProcessFolders.h"
#endif

namespace roror::ProcessNames {

namespace {

#if defined(__linux__)
// Code points below 0x20 and from 0x7f to 0x9f become '?', so "a\tb" is shown as "a?b".
QString shownName(const LinuxProcfs::ProcessStat& stat)
{
    QString comm = stat.comm;
    for (QChar& c : comm) {
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0))
            c = QLatin1Char('?');
    }
    return comm;
}

// The program of the process folder `pidFolder` below the open folder `procFd`; empty when the
// link cannot be read.
QString programOf(int procFd, const char* pidFolder)
{
    char file[64];
    std::snprintf(file, sizeof file, "%s/exe", pidFolder);
    char target[4096];
    // readlinkat adds no terminating zero; a result filling the whole buffer may be cut short, so
    // it is refused, as is any target that is not absolute.
    const ssize_t size = ::readlinkat(procFd, file, target, sizeof target);
    if (size <= 0 || static_cast<size_t>(size) >= sizeof target || target[0] != '/')
        return {};
    QByteArray path(target, size);
    // A program replaced on the disk since it started (an update) is still that program.
    static const QByteArray deleted(" (deleted)");
    // For example "/usr/bin/x (deleted)" becomes "/usr/bin/x".
    if (path.endsWith(deleted))
        path.chop(deleted.size());
    return QFile::decodeName(path);
}
#endif

} // namespace

std::optional<QStringList> commandNames(const QString& procRoot)
{
#if defined(__linux__)
    DIR* dir = ::opendir(QFile::encodeName(procRoot).constData());
    if (!dir)
        return std::nullopt;
    QStringList names;
    LinuxProcessFolders::forEachProcessStat(
        dir, [&names](const char*, const LinuxProcfs::ProcessStat& stat) { names.append(shownName(stat)); });
    ::closedir(dir);
    return names;
#else
    Q_UNUSED(procRoot);
    return std::nullopt;
#endif
}

std::optional<QStringList> programs(const QString& procRoot)
{
#if defined(__linux__)
    DIR* dir = ::opendir(QFile::encodeName(procRoot).constData());
    if (!dir)
        return std::nullopt;
    QStringList result;
    // The descriptor belongs to `dir` and stays valid only until closedir below, so every
    // programOf call happens inside the walk.
    const int procFd = ::dirfd(dir);
    LinuxProcessFolders::forEachProcessStat(dir, [&](const char* pidFolder, const LinuxProcfs::ProcessStat& stat) {
        const QString program = programOf(procFd, pidFolder);
        result.append(program.isEmpty() ? shownName(stat) : program);
    });
    ::closedir(dir);
    return result;
#else
    Q_UNUSED(procRoot);
    return std::nullopt;
#endif
}

} // namespace roror::ProcessNames
