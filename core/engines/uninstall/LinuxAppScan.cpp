/*
 * Builds the uninstall preview of apps installed in one user's home on Linux. snapshot finds user
 * Flatpaks, then AppImages, then apps unpacked into the home, and through entryTaken hands each of
 * the user's desktop entries to at most one of them in that order. claimLeftovers then gives each
 * app its leftovers. For every app it measures disk use, finds when it was last opened from the
 * file's access time or the recently-used list, and checks whether a process of the user runs it.
 * The entries come back sorted by name, with access times recorded before any read so the scan's
 * own reads don't count as use.
 */
#include "core/engines/uninstall/LinuxAppScan.h"

#include "core/engines/uninstall/LinuxAppFolder.h"
#include "core/engines/uninstall/LinuxAppLeftovers.h"
#include "core/engines/uninstall/LinuxAppPlaces.h"
#include "core/engines/uninstall/LinuxDesktopEntries.h"
#include "core/engines/uninstall/LinuxFoundApp.h"
#include "core/engines/uninstall/UninstallSource.h"
#include "core/model/SizeText.h"
#include "base/FileInfo.h"
#include "base/FolderWalker.h"
#include "base/NaturalCompare.h"
#include "base/StandardPath.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace roror::LinuxAppScan {

namespace {

// The recently-used list is read only if it is at most 16 MiB; a larger list gives no dates.
constexpr qint64 kLargestRecentList = 16 * 1024 * 1024;
constexpr qint64 kLargestProcFile = 64 * 1024;

// Whether a process of the user runs the app: its program or a script it was handed lies in the
// app's place, or (a Flatpak) it runs in the app's own control group.
struct Process {
    QStringList paths;
    QString cgroup;
};

// Lists processes owned by the real user id, skipping /proc entries whose names are not numbers; a
// process that exits mid-scan fails its stat and is skipped, or is kept with fewer paths.
QList<Process> userProcesses()
{
    QList<Process> processes;
    const uid_t me = ::getuid();
    QDir proc(QStringLiteral("/proc"));
    const QStringList pids = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        bool number = false;
        pid.toLongLong(&number);
        if (!number)
            continue;
        const QString folder = QStringLiteral("/proc/") + pid;
        struct stat st { };
        if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || st.st_uid != me)
            continue;
        Process process;
        const QString exe = QFile::symLinkTarget(folder + QStringLiteral("/exe"));
        if (!exe.isEmpty())
            process.paths.append(exe);
        QFile cmdline(folder + QStringLiteral("/cmdline"));
        if (cmdline.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> words = cmdline.read(kLargestProcFile).split('\0');
            // Only the first two words count, the program and, for an interpreter, the script it
            // was handed, and only when they are absolute.
            for (qsizetype i = 0; i < std::min<qsizetype>(words.size(), 2); ++i) {
                if (words.at(i).startsWith('/'))
                    process.paths.append(QFile::decodeName(words.at(i)));
            }
        }
        QFile cgroup(folder + QStringLiteral("/cgroup"));
        if (cgroup.open(QIODevice::ReadOnly))
            process.cgroup = QString::fromUtf8(cgroup.read(kLargestProcFile));
        processes.append(process);
    }
    return processes;
}

bool isRunning(const App& app, const QList<Process>& processes)
{
    return std::any_of(processes.begin(), processes.end(), [&app](const Process& process) {
        if (app.kind == Kind::flatpak)
            return process.cgroup.contains(QStringLiteral("app-flatpak-") + app.id + QLatin1Char('-'));
        const QString place = app.keptReason.isEmpty() ? app.path : app.program;
        return std::any_of(process.paths.begin(), process.paths.end(),
                           [&place](const QString& path) { return isPathInside(path, place); });
    });
}

// The access time where the file system moves it (as the scan first saw it, before reading the
// file), else the recently-used list's record.
std::optional<QDateTime> lastOpened(const App& app, const std::optional<QByteArray>& recentList,
                                    const QHash<QString, qint64>& seenAccessTimes)
{
    // The access time counts only when the volume is not mounted noatime and the time is positive;
    // the time seen before the scan read the file wins over the current one.
    const auto info = fileInfo(app.useFile);
    struct statvfs volume { };
    const bool moves = info && ::statvfs(QFile::encodeName(app.useFile).constData(), &volume) == 0
        && (volume.f_flag & ST_NOATIME) == 0;
    const qint64 accessTime = info ? seenAccessTimes.value(app.useFile, info->accessTime) : 0;
    if (moves && accessTime > 0)
        return QDateTime::fromSecsSinceEpoch(accessTime);
    if (!recentList)
        return std::nullopt;
    // Programs to look for in the recently-used list: the app's own and the first word of each
    // desktop entry's command.
    QStringList programs;
    if (!app.program.isEmpty())
        programs.append(app.program);
    for (const DesktopEntry& entry : app.entries) {
        if (!entry.exec.isEmpty())
            programs.append(entry.exec.first());
    }
    return lastUseInRecentList(*recentList, {app.name, app.id}, programs);
}

// Reads an AppImage's mark without moving the file's access time where the system lets us (our
// own files); elsewhere the time as it was is kept in `seenAccessTimes` first.
bool hasAppImageMark(const QString& path, QHash<QString, qint64>* seenAccessTimes)
{
    const auto info = fileInfo(path);
    if (!info || !info->isRegularFile)
        return false;
    // Only the first sighting is recorded, so a later look after a read does not replace the
    // untouched time.
    if (seenAccessTimes && !seenAccessTimes->contains(path))
        seenAccessTimes->insert(path, info->accessTime);
    const QByteArray name = QFile::encodeName(path);
    constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    // O_NOATIME fails with EPERM on files the user does not own, and the open is then retried
    // without it; O_NOFOLLOW fails on a link and O_NONBLOCK keeps a special file from blocking the
    // open.
    int fd = ::open(name.constData(), kFlags | O_NOATIME);
    if (fd < 0 && errno == EPERM)
        fd = ::open(name.constData(), kFlags);
    if (fd < 0)
        return false;
    char head[11];
    qsizetype got = 0;
    // Reads until 11 bytes, end of file or an error, retrying reads cut short by a signal.
    while (got < qsizetype(sizeof head)) {
        const ssize_t n = ::read(fd, head + got, sizeof head - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    // A mark needs all 11 bytes: the ELF magic in the first four, then 'A' and 'I' at bytes 8 and
    // 9; a shorter file never matches.
    return got == 11
        && std::memcmp(head,
                       "\x7f"
                       "ELF",
                       4)
        == 0
        && head[8] == 'A' && head[9] == 'I';
}

} // namespace

// Counts allocated blocks, not logical size; a missing path counts 0 and a file only itself.
qint64 diskUsage(const QString& path)
{
    const auto info = fileInfo(path);
    if (!info)
        return 0;
    qint64 total = info->allocatedSize;
    if (!info->isDirectory)
        return total;
    // Files are keyed by device and inode so hard links in the tree count once; folders are always
    // added.
    QSet<QPair<quint64, quint64>> seen;
    walkFolder(path, {}, [&](const WalkEntry& item) {
        if (!item.info.isDirectory) {
            const QPair<quint64, quint64> key(item.info.device, item.info.inode);
            if (seen.contains(key))
                return WalkAction::Continue;
            seen.insert(key);
        }
        total += item.info.allocatedSize;
        return WalkAction::Continue;
    });
    return total;
}

bool isAppImage(const QString& path)
{
    if (lastPathComponent(path).endsWith(QLatin1String(".AppImage"), Qt::CaseInsensitive))
        return true;
    // No access-time map is passed, so this call records nothing.
    return hasAppImageMark(path, nullptr);
}

UninstallPreviewReport snapshot(const QString& homeFolder)
{
    const Places places(homeFolder);
    const QString& home = places.home;
    const AppResolvedLanguage language = AppLocalization::currentLanguage();
    // User desktop entries are read only if the applications folder is reached without links;
    // otherwise the scan goes on with none.
    const QList<DesktopEntry> userEntries
        = reachedWithoutLinks(joinPath(places.applications, QStringLiteral("x")), home)
        ? desktopEntriesIn(places.applications, language)
        : QList<DesktopEntry>();
    // One flag per user entry; Flatpaks, then AppImages, then unpacked apps take entries in that
    // order and skip flagged ones.
    QList<bool> entryTaken(userEntries.size(), false);
    QList<App> apps;
    // Access times as the scan first saw them, before reading a file moved them.
    QHash<QString, qint64> seenAccessTimes;

    // Flatpak apps installed for the user; the flatpak tool owns their folder and exported files.
    if (reachedWithoutLinks(joinPath(places.flatpakApps, QStringLiteral("x")), home)) {
        for (const WalkEntry& child : children(places.flatpakApps)) {
            if (!child.info.isDirectory || child.info.isSymbolicLink)
                continue;
            App app;
            app.kind = Kind::flatpak;
            app.path = child.path;
            app.id = child.name;
            app.name = child.name;
            app.useFile = joinPath(child.path, QStringLiteral("current/active/metadata"));
            // The exported entry is tried before the one inside the app; each is added to
            // ownEntries until one gives a name, so the inner one is listed only when the exported
            // one has none.
            for (const QString& exported : {joinPath(places.flatpakExports, app.id + QStringLiteral(".desktop")),
                                            joinPath(child.path,
                                                     QStringLiteral("current/active/export/share/applications/")
                                                         + app.id + QStringLiteral(".desktop"))}) {
                app.ownEntries.append(exported);
                if (auto entry = readDesktopEntry(exported, language); entry && !entry->name.isEmpty()) {
                    app.name = entry->name;
                    break;
                }
            }
            for (qsizetype i = 0; i < userEntries.size(); ++i) {
                if (!entryTaken.at(i) && runsFlatpak(userEntries.at(i).exec, app.id)) {
                    app.entries.append(userEntries.at(i));
                    entryTaken[i] = true;
                }
            }
            apps.append(app);
        }
    }

    // AppImages where users keep them and wherever one of their desktop entries starts one; one
    // that lies only in Downloads is an installer.
    QStringList appImages;
    for (const QString& folder : places.appImageFolders) {
        if (!reachedWithoutLinks(joinPath(folder, QStringLiteral("x")), home))
            continue;
        for (const WalkEntry& child : children(folder)) {
            if (child.info.isRegularFile
                && (child.name.endsWith(QLatin1String(".AppImage"), Qt::CaseInsensitive)
                    || hasAppImageMark(child.path, &seenAccessTimes)))
                appImages.append(child.path);
        }
    }
    QList<QString> programs;
    for (const DesktopEntry& entry : userEntries) {
        QString program = programOf(entry.exec);
        // A program outside the home falls back to TryExec, which may point at a file inside it.
        if (!isPathInside(program, home) && !entry.tryExec.isEmpty())
            program = programOf({entry.tryExec});
        // programs stays index-aligned with userEntries, empty program or not, for the loops
        // below.
        programs.append(program);
        const auto info = fileInfo(program);
        // An entry's program becomes an AppImage when it is a regular file strictly inside the
        // home, reached without links, not yet listed, and named .AppImage or carrying the mark.
        if (program != home && isPathInside(program, home) && info && info->isRegularFile
            && reachedWithoutLinks(program, home) && !appImages.contains(program)
            && (program.endsWith(QLatin1String(".AppImage"), Qt::CaseInsensitive)
                || hasAppImageMark(program, &seenAccessTimes)))
            appImages.append(program);
    }
    for (const QString& path : appImages) {
        App app;
        app.kind = Kind::appImage;
        app.path = path;
        app.program = path;
        app.useFile = path;
        QString fileName = lastPathComponent(path);
        // For example "Foo-1.2.AppImage" gives the name and id "Foo-1.2" until a desktop entry
        // supplies better ones.
        if (fileName.endsWith(QLatin1String(".AppImage"), Qt::CaseInsensitive))
            fileName.chop(QStringLiteral(".AppImage").size());
        app.name = fileName;
        app.id = fileName;
        for (qsizetype i = 0; i < userEntries.size(); ++i) {
            if (!entryTaken.at(i) && programs.at(i) == path) {
                app.entries.append(userEntries.at(i));
                entryTaken[i] = true;
            }
        }
        if (!app.entries.isEmpty()) {
            if (!app.entries.first().name.isEmpty())
                app.name = app.entries.first().name;
            // The id becomes the first entry's file id, which claimLeftovers uses for claim names
            // and autostart matches.
            app.id = app.entries.first().fileId;
        }
        apps.append(app);
    }

    // Apps unpacked into the home, one per folder however many entries start it.
    QStringList listed;
    for (const App& app : apps)
        listed.append(app.path);
    for (qsizetype i = 0; i < userEntries.size(); ++i) {
        const QString& program = programs.at(i);
        const auto info = fileInfo(program);
        // Skipped: taken entries, programs equal to or outside the home, missing ones, folders,
        // ones reached through a link, and anything inside a structure place.
        if (entryTaken.at(i) || program == home || !isPathInside(program, home) || !info || info->isDirectory
            || !reachedWithoutLinks(program, home)
            || std::any_of(places.structure.begin(), places.structure.end(),
                           [&program](const QString& p) { return isPathInside(program, p); }))
            continue;
        const AppFolder verdict = appFolderOf(program, userEntries.at(i), places, listed);
        const QString& folder = verdict.folder;
        // With no folder of its own, the program file itself becomes the app's path and keptReason
        // says why; later entries with the same path join that same app.
        const QString path = folder.isEmpty() ? program : folder;
        auto same = std::find_if(apps.begin(), apps.end(), [&path](const App& a) { return a.path == path; });
        if (same == apps.end()) {
            App app;
            app.kind = Kind::homeFolder;
            app.path = path;
            app.program = program;
            app.useFile = program;
            app.name = userEntries.at(i).name.isEmpty() ? lastPathComponent(program) : userEntries.at(i).name;
            app.id = userEntries.at(i).fileId;
            if (folder.isEmpty())
                app.keptReason = keptReasonText(verdict, home);
            apps.append(app);
            // Re-pointed after the append, because appending can move the list's items and leave
            // the old iterator invalid.
            same = apps.end() - 1;
        }
        same->entries.append(userEntries.at(i));
        entryTaken[i] = true;
    }

    // Leftovers are claimed before sizes and dates are taken, since leftoverBytes and the source
    // text depend on them.
    claimLeftovers(apps, places, language);

    // The recently-used list is read once and shared by every app.
    const std::optional<QByteArray> recentList = readSmallFile(places.recentList, kLargestRecentList);
    const QList<Process> processes = userProcesses();
    QList<UninstallPreviewReport::Entry> entries;
    for (App& app : apps) {
        const std::optional<QDateTime> opened = lastOpened(app, recentList, seenAccessTimes);
        const qint64 appBytes = diskUsage(app.path);
        qint64 leftoverBytes = 0;
        for (const QString& leftover : app.leftovers)
            leftoverBytes += diskUsage(leftover);
        UninstallSource::Label label = UninstallSource::Label::homeFolder;
        switch (app.kind) {
        case Kind::flatpak:
            label = UninstallSource::Label::flatpak;
            break;
        case Kind::appImage:
            label = UninstallSource::Label::appImage;
            break;
        case Kind::homeFolder:
            break;
        }
        // The leftover count goes into the source text shown for the app.
        const QString source = UninstallSource::text(label, app.leftovers.size());
        const QString sizeText = SizeText::bytes(appBytes);
        // The same size text fills two fields and the id two others, as the Entry constructor
        // takes them.
        UninstallPreviewReport::Entry entry(app.name, app.id, source, app.id, app.path, sizeText, sizeText, appBytes,
                                            SizeText::bytes(leftoverBytes), app.leftovers, opened);
        // Flatpaks are removed as user Flatpaks and kept apps lose only their leftovers; other
        // apps keep the Entry's default removal.
        if (app.kind == Kind::flatpak)
            entry.removal = UninstallPreviewReport::Removal::userFlatpak;
        else if (!app.keptReason.isEmpty())
            entry.removal = UninstallPreviewReport::Removal::leftoversOnly;
        entry.keptReason = app.keptReason;
        entry.running = isRunning(app, processes);
        entries.append(entry);
    }
    // A stable sort keeps apps with equal names in scan order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return localizedCaseInsensitiveCompare(a.name, b.name) < 0; });
    return UninstallPreviewReport(entries);
}

} // namespace roror::LinuxAppScan
