/*
 * Measures the places a preview counts, repeating the clean's own checks first so a measure never
 * covers what the clean would leave. protectionFor builds the protection matcher, with the Trash's
 * items and their records kept together. judge opens the folder holding a path and decides whether
 * the clean would empty it, giving the real path to walk. measureIfExists keeps shares out, then
 * judges and summarizes a location as a whole or one content folder at a time. existingSummary
 * counts any existing path with no protection or roots.
 */
#include "core/engines/clean/LocationMeasure.h"

#include "core/engines/clean/CleanWhitelistStore.h"
#include "core/engines/clean/LocationWalk.h"
#include "core/engines/clean/PreviewWords.h"
#include "core/model/AppLocalization.h"
#include "base/FolderHandle.h"
#include "base/Log.h"
#include "base/StandardPath.h"
#include "platform/HomeTrash.h"
#include "base/LocalMounts.h"

#include <QFile>
#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

namespace roror::LocalCleanPreview {

std::shared_ptr<const CleanWhitelistMatcher> protectionFor(const QString& home)
{
    auto matcher = std::make_shared<CleanWhitelistMatcher>(CleanWhitelistStore::loadForClean(home).patterns, home);
    // The clean keeps a Trash item and its record together, so neither counts where the other stays.
    const QString trash = standardizedPath(HomeTrash::folder(home));
    // A Trash that is a link to a folder is emptied through it, unless it leads onto a share.
    const FolderHandle::UniqueFd trashFd(
        ::open(QFile::encodeName(trash).constData(),
               LocalMounts::leadsOntoShare(trash, home) ? kOpenDirFlags : O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A Trash that cannot be opened adds no pairing; the matcher is still returned with the user's
    // patterns alone.
    if (trashFd.valid()) {
        QStringList paths{trash};
        // Both spellings, the link's and the folder it resolves to, are passed, so a pair is kept
        // together however a path reaches the Trash.
        if (const auto resolved = CleanBoundary::resolvedPath(trash); resolved && *resolved != trash)
            paths.append(*resolved);
        CleanBoundary::keepTrashPairsTogether(*matcher, trashFd.get(), paths);
    }
    return matcher;
}

bool existsFollowingLinks(const QString& path)
{
    struct stat st { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

Judged judge(const QString& path, const CleanBoundary::Roots& roots, bool followLink, const QStringList* places)
{
    const QString standardized = standardizedPath(path);
    const qsizetype slash = standardized.lastIndexOf(QLatin1Char('/'));
    // A path with no slash (-1) or one right below the root ("/tmp", slash at 0) both get "/" as
    // their parent; "/a/b" gets "/a".
    const QString parent = slash <= 0 ? QStringLiteral("/") : standardized.left(slash);
    const FolderHandle::UniqueFd parentFd(
        ::open(QFile::encodeName(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // An unopenable parent gives the default Judged: not measurable and with no refusal, so the
    // location counts nothing and shows no note.
    if (!parentFd.valid())
        return {};
    QString realPath;
    // Only places the roots allow to be emptied get the link check; the rest go straight to the
    // stat checks with an empty realPath.
    if (roots.mayBeEmptied(standardized)) {
        const auto way = roots.wayTo(parentFd.get(), standardized, followLink, places);
        if (way && !way->inside) {
            qCInfo(log::clean) << "preview: not counted, leads outside the allowed roots or to no place:" << path;
            return {false, way->refusal, {}};
        }
        if (way && way->throughLink) {
            using Problem = CleanBoundary::Roots::LinkedFolder::Problem;
            // The linked folder is opened to check it, and the device check below is not reached
            // on this path.
            if (CleanBoundary::Roots::openLinkedFolder(parentFd.get(), *way).problem != Problem::none) {
                qCInfo(log::clean) << "preview: not counted, its link leads to a mount point, another file system "
                                      "or a folder that cannot be opened:"
                                   << path;
                return {};
            }
            return {true, std::nullopt, way->realPath};
        }
        if (way)
            realPath = way->realPath;
    }
    CleanBoundary::ItemStat item;
    CleanBoundary::ItemStat folder;
    // The item and the parent itself (through AT_EMPTY_PATH) are both read, so their devices can
    // be compared.
    if (!CleanBoundary::statItem(parentFd.get(), QFile::encodeName(lastPathComponent(standardized)).constData(), 0,
                                 item)
        || !CleanBoundary::statItem(parentFd.get(), "", AT_EMPTY_PATH, folder))
        return {};
    if (!CleanBoundary::Device::of(folder).holds(item)) {
        qCInfo(log::clean) << "preview: not counted, a mount point or on another file system:" << path;
        return {};
    }
    return {true, std::nullopt, realPath};
}

std::optional<Measured> measureIfExists(const Location& location, const CleanWhitelistMatcher* matcher,
                                        const CleanBoundary::Roots& roots, const QStringList& places,
                                        SharedCounts* shared, size_t index)
{
    // Not even a look inside a share below the home: its server may never answer.
    const QStringList shares = LocalMounts::sharesBelow(roots.home());
    // Compared as the table spells the shares: "~//.cache" is "~/.cache".
    const QString path = standardizedPath(location.path);
    Measured measured;
    // Returns what was gathered so far (earlier sharesInside entries stay), with the share note as
    // refusal and an empty summary.
    const auto onShare = [&] {
        measured.refusal = shareNote(AppLocalization::currentLanguage());
        return measured;
    };
    for (const QString& share : shares) {
        if (isPathInside(path, share)) {
            qCInfo(log::clean) << "preview: not counted, on a network or FUSE share:" << location.path;
            return onShare();
        }
        // With content folders, a share counts as inside only when it lies below one of them; for
        // example, with {"files","info"}, a share below the location itself but outside both is
        // not listed.
        const bool inside = location.contentFolders.isEmpty()
            ? isPathInside(share, path)
            : std::any_of(location.contentFolders.begin(), location.contentFolders.end(),
                          [&](const QString& content) { return isPathInside(share, joinPath(path, content)); });
        if (inside)
            measured.sharesInside.append(share);
    }
    // A link on the way (~/.npm kept on a share mounted elsewhere) is followed one step at a time:
    // the kernel, following it, would wait on the share.
    if (LocalMounts::leadsOntoShare(path, roots.home())) {
        qCInfo(log::clean) << "preview: not counted, leads onto a network or FUSE share:" << location.path;
        return onShare();
    }
    // Nothing existing gives nullopt, which callers tell apart from a refused location, returned
    // with its refusal set.
    if (!existsFollowingLinks(location.path))
        return std::nullopt;
    // The Trash is the platform's own, wherever its links lead; a place of the catalogue is followed
    // only into another.
    const Judged judged = judge(location.path, roots, true, location.contentFolders.isEmpty() ? &places : nullptr);
    if (!judged.measurable) {
        measured.refusal = judged.refusal;
        return measured;
    }
    if (location.contentFolders.isEmpty()) {
        measured.summary
            = summarize(location.path, matcher, shared, index, &measured.countedInside, 0, judged.realPath);
        return measured;
    }
    for (qsizetype part = 0; part < location.contentFolders.size(); ++part) {
        const QString folder = joinPath(location.path, location.contentFolders.at(part));
        if (LocalMounts::leadsOntoShare(folder, roots.home())) {
            qCInfo(log::clean) << "preview: not counted, leads onto a network or FUSE share:" << folder;
            measured.sharesInside.append(folder);
            continue;
        }
        // The clean opens a content folder without following it.
        if (!existsFollowingLinks(folder))
            continue;
        // Content folders are judged without following a link, and an unmeasurable one is silently
        // left out.
        const Judged content = judge(folder, roots, false);
        if (!content.measurable)
            continue;
        const LocationSummary counted
            = summarize(folder, matcher, shared, index, nullptr, static_cast<quint32>(part), content.realPath);
        measured.summary.bytes += counted.bytes;
        measured.summary.items += counted.items;
        // The sum is complete only while every folder actually walked was; skipped folders do not
        // lower it.
        measured.summary.complete = measured.summary.complete && counted.complete;
    }
    return measured;
}

std::optional<std::pair<QString, LocationSummary>> existingSummary(const QString& path)
{
    // Unlike measureIfExists, this applies no share, root or protection checks.
    if (!existsFollowingLinks(path))
        return std::nullopt;
    return std::make_pair(path, directorySummary(path));
}

} // namespace roror::LocalCleanPreview
