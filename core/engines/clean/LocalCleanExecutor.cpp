#include "core/engines/clean/LocalCleanExecutor.h"

#include "core/engines/clean/CleanBoundary.h"
#include "core/engines/clean/CleanFileError.h"
#include "core/engines/clean/CleanWhitelistMatcher.h"
#include "core/engines/clean/CleanWhitelistStore.h"
#include "core/engines/clean/LocalCleanPreview.h"
#include "core/model/AppLocalization.h"
#include "core/model/SystemReason.h"
#include "base/FolderHandle.h"
#include "base/Log.h"
#include "base/ProgramStop.h"
#include "base/StandardPath.h"
#include "platform/HomeTrash.h"
#include "base/LocalMounts.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace roror::LocalCleanExecutor {

namespace {

constexpr int kOpenDirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

using Fd = FolderHandle::UniqueFd;

struct Outcome {
    qint64 removed = 0;
    qint64 failed = 0;
    qint64 bytes = 0;
    bool kept = false;                         // something protected stays inside, so the folder must stay too
    QList<LocalCleanResult::Failure> failures; // one per item counted in `failed`

    Outcome& operator+=(const Outcome& other)
    {
        removed += other.removed;
        failed += other.failed;
        bytes += other.bytes;
        kept = kept || other.kept;
        failures += other.failures;
        return *this;
    }

    // Counts an item that stays against the clean's will; the log and the result both name it.
    void fail(const QString& path, const char* why, const QString& reason)
    {
        qCWarning(log::clean).noquote() << "clean: failed," << why << path << "-" << reason;
        failed += 1;
        failures.append({path, reason});
    }
};

using CleanBoundary::Device;
using CleanBoundary::itemOfRecord;
using CleanBoundary::ItemStat;
using CleanBoundary::namesIn;
using CleanBoundary::statItem;

qint64 allocatedSize(const struct stat& st)
{
    return static_cast<qint64>(st.st_blocks) * 512;
}

QString parentPath(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString systemError(int error)
{
    return SystemReason::text(error);
}

QString shareReason()
{
    return AppLocalization::coreText(QStringLiteral("在网络或 FUSE 共享上"),
                                     QStringLiteral("on a network or FUSE share"));
}

QString otherFileSystemReason()
{
    return AppLocalization::coreText(QStringLiteral("是挂载点或在另一个文件系统上"),
                                     QStringLiteral("a mount point or on another file system"));
}

QString movedReason()
{
    return AppLocalization::coreText(QStringLiteral("清理时被移动或替换"),
                                     QStringLiteral("moved or replaced while it was cleaned"));
}

class Cleaner {
public:
    using Scope = CleanWhitelistMatcher::Scope;
    using ChildName = CleanWhitelistMatcher::ChildName;

    Cleaner(const CleanWhitelistMatcher& matcher, const QStringList& shares)
        : m_matcher(matcher)
        , m_shares(shares.cbegin(), shares.cend())
    {
    }

    // A path is protected when the list covers it as written or where its links lead.
    bool isProtected(const QStringList& paths) const
    {
        return std::any_of(paths.begin(), paths.end(), [&](const QString& p) { return m_matcher.covers(p); });
    }

    // A file (or link) named by an entry.
    Outcome removeFile(int parentFd, const QByteArray& name, const struct stat& st, const QString& path)
    {
        if (::unlinkat(parentFd, name.constData(), 0) != 0) {
            Outcome outcome;
            outcome.fail(path, "cannot be removed:", systemError(errno));
            return outcome;
        }
        return {.removed = 1, .bytes = freedBytes(st)};
    }

    // Removes every unprotected item below the open folder `folderFd` and keeps the folder. A folder
    // below it goes whole, or, when something in it stays, item by item. The walk keeps its place on
    // a heap stack rather than the call stack and holds one folder open at a time, so no depth of
    // nesting can exhaust either; climbing back is checked against the folder it came from.
    // `paths` are the folder's path as written and where its links lead, checked alike.
    // `keepChild`, when given, keeps a child of the folder itself (not deeper) that it names.
    Outcome emptyFolder(int folderFd, const ItemStat& folder, const QStringList& paths,
                        const std::function<bool(const QByteArray&)>& keepChild = {})
    {
        const Device device{folder.st.st_dev, folder.mountId};
        auto names = namesIn(folderFd);
        Fd current(::fcntl(folderFd, F_DUPFD_CLOEXEC, 0));
        if (!names || !current.valid()) {
            Outcome outcome;
            outcome.fail(paths.first(), "cannot be listed:", systemError(errno));
            return outcome;
        }

        struct Frame {
            QByteArray name; // in the folder above; empty for the folder being emptied
            struct stat st;
            std::vector<QByteArray> pending;
            size_t next = 0;
            Outcome inner;
            std::vector<Scope> scopes; // one per path of `paths`, for this folder's children
            bool leads = false;        // on the way to a protected path: stays
        };
        std::vector<Frame> stack;
        std::vector<Scope> rootScopes;
        for (const QString& path : paths)
            rootScopes.push_back(m_matcher.scope(path));
        stack.push_back({QByteArray(), folder.st, std::move(*names), 0, {}, std::move(rootScopes), false});

        // Built only when the log asks for it.
        const auto pathOf = [&](const QByteArray& name) {
            QString path = paths.first();
            for (size_t i = 1; i < stack.size(); ++i)
                path += QLatin1Char('/') + QFile::decodeName(stack[i].name);
            return name.isEmpty() ? path : path + QLatin1Char('/') + QFile::decodeName(name);
        };
        // The shares are spelled as the roots hold them: below the folder as written, or where it leads.
        const auto onShare = [&](const QByteArray& name) {
            if (m_shares.isEmpty())
                return false;
            const QString below = pathOf(name).mid(paths.first().size());
            return std::any_of(paths.begin(), paths.end(),
                               [&](const QString& path) { return m_shares.contains(path + below); });
        };

        for (;;) {
            if (programStopping()) {
                // The program is closing: what is removed stays removed, the rest stays in place.
                Outcome total;
                for (const Frame& frame : stack)
                    total += frame.inner;
                total.kept = true;
                return total;
            }
            if (stack.back().next < stack.back().pending.size()) {
                Frame& top = stack.back();
                QByteArray name = std::move(top.pending[top.next++]);
                const ChildName child(name.constData());
                const auto anyScope
                    = [&](auto&& test) { return std::any_of(top.scopes.begin(), top.scopes.end(), test); };
                if (anyScope([&](const Scope& scope) { return m_matcher.coversChild(scope, child); })) {
                    top.inner.kept = true;
                    qCInfo(log::clean) << "clean: kept, protected:" << pathOf(name);
                    continue;
                }
                if (stack.size() == 1 && keepChild && keepChild(name)) {
                    top.inner.kept = true;
                    qCInfo(log::clean) << "clean: kept, belongs to an item that stays:" << pathOf(name);
                    continue;
                }
                if (onShare(name)) {
                    // Even a look at a share's mount point may wait for ever on its server.
                    top.inner.fail(pathOf(name), "a network or FUSE share:", shareReason());
                    continue;
                }
                ItemStat item;
                if (!statItem(current.get(), name.constData(), 0, item)) {
                    top.inner.fail(pathOf(name), "vanished or unreadable:", systemError(errno));
                    continue;
                }
                if (!device.holds(item)) {
                    top.inner.fail(pathOf(name), "on another file system:", otherFileSystemReason());
                    continue;
                }
                const auto leads = [&] {
                    return anyScope([&](const Scope& scope) { return m_matcher.childLeadsToProtected(scope, child); });
                };
                if (!S_ISDIR(item.st.st_mode)) {
                    // Only a link can lead somewhere; a regular file is kept only when it is covered.
                    if (S_ISLNK(item.st.st_mode) && leads()) {
                        top.inner.kept = true;
                        qCInfo(log::clean) << "clean: kept, a link on the way to a protected path:" << pathOf(name);
                    } else {
                        top.inner += removeFile(current.get(), name, item.st, pathOf(name));
                    }
                    continue;
                }
                Fd childFd(::openat(current.get(), name.constData(), kOpenDirFlags));
                ItemStat opened;
                std::optional<std::vector<QByteArray>> childNames;
                int openError = 0;
                if (!childFd.valid() || !statItem(childFd.get(), "", AT_EMPTY_PATH, opened))
                    openError = errno;
                else if (opened.st.st_ino == item.st.st_ino && device.holds(opened)
                         && !(childNames = namesIn(childFd.get())))
                    openError = errno;
                if (!childNames) {
                    top.inner.fail(pathOf(name),
                                   "cannot be opened:", openError != 0 ? systemError(openError) : movedReason());
                    continue;
                }
                std::vector<Scope> scopes;
                for (const Scope& scope : top.scopes)
                    scopes.push_back(m_matcher.childScope(scope, child.composed()));
                const bool folderLeads = leads();
                stack.push_back(
                    {std::move(name), item.st, std::move(*childNames), 0, {}, std::move(scopes), folderLeads});
                std::swap(current, childFd);
                continue;
            }

            if (stack.size() == 1)
                return stack.front().inner;

            Frame done = std::move(stack.back());
            stack.pop_back();
            // A folder on the way to a protected path stays, even when that path is not there yet.
            if (done.leads) {
                done.inner.kept = true;
                qCInfo(log::clean) << "clean: kept, a folder on the way to a protected path:" << pathOf(done.name);
            }
            Fd parent(::openat(current.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            struct stat parentStat { };
            if (!parent.valid() || ::fstat(parent.get(), &parentStat) != 0
                || parentStat.st_dev != stack.back().st.st_dev || parentStat.st_ino != stack.back().st.st_ino) {
                // The tree was moved while it was being emptied: stop rather than act on a folder
                // that is no longer where the walk found it.
                Outcome total = done.inner;
                for (const Frame& frame : stack)
                    total += frame.inner;
                total.fail(pathOf(done.name), "moved while it was emptied:", movedReason());
                return total;
            }
            std::swap(current, parent);
            Frame& up = stack.back();
            if (done.inner.kept || done.inner.failed > 0) {
                up.inner += done.inner; // the folder stays; what went inside counts item by item
                continue;
            }
            if (::unlinkat(current.get(), done.name.constData(), AT_REMOVEDIR) != 0) {
                const QString reason = systemError(errno);
                up.inner += done.inner;
                up.inner.fail(pathOf(done.name), "cannot be removed:", reason);
                continue;
            }
            // Counted in the preview's unit: the folder and every item that went with it.
            up.inner.removed += done.inner.removed + 1;
            up.inner.bytes += done.inner.bytes + allocatedSize(done.st);
        }
    }

private:
    // Removing a name frees the file's space only when it was the file's last link; a file linked
    // from elsewhere too stays on the disk, and its last name here counts it once.
    static qint64 freedBytes(const struct stat& st) { return st.st_nlink == 1 ? allocatedSize(st) : 0; }

    const CleanWhitelistMatcher& m_matcher;
    QSet<QString> m_shares;
};

bool hasCleanableEntry(const CleanPreviewReport& report)
{
    return std::any_of(report.entries.begin(), report.entries.end(), [](const CleanPreviewReport::Entry& e) {
        return e.status == CleanPreviewEntryStatus::cleanable;
    });
}

bool isMissing(int error)
{
    return error == ENOENT || error == ENOTDIR;
}

} // namespace

LocalCleanResult clean(const CleanPreviewReport& report, const QStringList& allowedRoots)
{
    const QSet<QString> running
        = hasCleanableEntry(report) ? LocalCleanPreview::runningProcessNames() : QSet<QString>();
    return clean(report, allowedRoots, running);
}

LocalCleanResult clean(const CleanPreviewReport& report, const QStringList& allowedRoots,
                       const QSet<QString>& runningApps)
{
    const CleanBoundary::Roots roots(allowedRoots);
    // The protection list belongs to the first root that is taken, never to one that was refused.
    const QString home = roots.home();

    QStringList patterns;
    try {
        patterns = CleanWhitelistStore::loadForClean(home).patterns;
    } catch (const CleanFileError& error) {
        qCInfo(log::clean) << "clean: stopped before removing anything:" << error.description();
        LocalCleanResult stopped;
        const bool badLine = error.kind() == CleanFileError::Kind::neverMatches
            || error.kind() == CleanFileError::Kind::controlCharacter;
        stopped.errorDescription = badLine
            ? AppLocalization::coreText(QStringLiteral("保护名单中有无法使用的一行，未删除任何内容。")
                                            + error.description(),
                                        QStringLiteral("The protection list holds a line that cannot be used, so "
                                                       "nothing was removed. ")
                                            + error.description())
            : AppLocalization::coreText(
                QStringLiteral("无法读取保护名单，未删除任何内容。") + error.description(),
                QStringLiteral("The protection list could not be read, so nothing was removed. ")
                    + error.description());
        return stopped;
    }
    CleanWhitelistMatcher matcher(patterns, home);
    // A browser that runs now keeps its caches, as the preview said it would.
    for (const QString& folder : LocalCleanPreview::runningBrowserCaches(home, runningApps))
        matcher.addProtectedFolder(folder);
    const QString trash = standardizedPath(HomeTrash::folder(home));
    QStringList trashPaths{trash};
    if (const auto resolved = CleanBoundary::resolvedPath(trash); resolved && *resolved != trash)
        trashPaths.append(*resolved);
    // Shares mounted below the roots are never looked at: their servers may never answer.
    QStringList shares;
    for (const QString& root : roots.paths())
        shares += LocalMounts::sharesBelow(root);
    Cleaner cleaner(matcher, shares);

    // A link is followed only into a place this clean empties: another entry, the Trash left out.
    QStringList entryPaths;
    for (const CleanPreviewReport::Entry& entry : report.entries) {
        if (entry.status != CleanPreviewEntryStatus::cleanable || !entry.path.startsWith(QLatin1Char('/')))
            continue;
        const QString path = standardizedPath(entry.path);
        if (!std::any_of(trashPaths.begin(), trashPaths.end(), [&](const QString& t) { return isPathInside(path, t); }))
            entryPaths.append(path);
    }
    const QStringList places = roots.placesWhereTheyAre(entryPaths);

    Outcome total;
    std::optional<QString> refusal;
    QList<LocalCleanResult::Failure> skipped;
    const auto passOver
        = [](const QString& path, const char* why) { qCInfo(log::clean) << "clean: passed over," << why << path; };
    const auto fail
        = [&total](const QString& path, const char* why, const QString& reason) { total.fail(path, why, reason); };
    // The folder an entry names in its folder `parentFd`, opened; false when the entry was a file
    // (removed here) or is passed over or failed.
    const auto openEntry = [&](int parentFd, const QString& target, Fd& dirFd, ItemStat& opened) {
        const QByteArray encodedName = QFile::encodeName(lastPathComponent(target));
        ItemStat item;
        if (!statItem(parentFd, encodedName.constData(), 0, item)) {
            if (isMissing(errno))
                passOver(target, "missing:");
            else
                fail(target, "cannot be read:", systemError(errno));
            return false;
        }
        if (S_ISLNK(item.st.st_mode)) {
            passOver(target, "a link:"); // one that leads nowhere, to no folder, to a root or onto a share
            return false;
        }
        // The entry itself must lie on the file system of the folder holding it: a mount point
        // (a bind mount of another folder too) is never entered or removed.
        ItemStat parent;
        if (!statItem(parentFd, "", AT_EMPTY_PATH, parent)) {
            fail(target, "its folder cannot be read:", systemError(errno));
            return false;
        }
        const Device parentDevice{parent.st.st_dev, parent.mountId};
        if (!parentDevice.holds(item)) {
            fail(target, "a mount point or on another file system:", otherFileSystemReason());
            return false;
        }
        if (!S_ISDIR(item.st.st_mode)) {
            total += cleaner.removeFile(parentFd, encodedName, item.st, target);
            return false;
        }
        dirFd = Fd(::openat(parentFd, encodedName.constData(), kOpenDirFlags));
        if (!dirFd.valid() || !statItem(dirFd.get(), "", AT_EMPTY_PATH, opened)) {
            fail(target, "cannot be opened:", systemError(errno)); // a folder the clean was asked to empty
            return false;
        }
        if (opened.st.st_ino != item.st.st_ino || !parentDevice.holds(opened)) {
            fail(target, "replaced or mounted over while it was opened:", movedReason());
            return false;
        }
        return true;
    };
    for (const CleanPreviewReport::Entry& entry : report.entries) {
        if (programStopping())
            break;
        if (entry.status != CleanPreviewEntryStatus::cleanable)
            continue;
        if (!entry.path.startsWith(QLatin1Char('/')) || entry.path.contains(QChar(0))) {
            passOver(entry.path, "not an absolute path:");
            continue;
        }
        const QString target = standardizedPath(entry.path);
        if (!roots.mayBeEmptied(target)) {
            passOver(target, "not inside an allowed root:");
            continue;
        }
        if (matcher.covers(target)) {
            passOver(target, "protected:");
            continue;
        }
        if (std::any_of(shares.begin(), shares.end(),
                        [&](const QString& share) { return isPathInside(target, share); })) {
            fail(target, "on a network or FUSE share:", shareReason());
            continue;
        }

        const Fd parentFd(
            ::open(QFile::encodeName(parentPath(target)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!parentFd.valid()) {
            if (isMissing(errno))
                passOver(target, "missing:");
            else
                fail(target, "its folder cannot be opened:", systemError(errno));
            continue;
        }
        const auto way = roots.wayTo(parentFd.get(), target, true, target == trash ? nullptr : &places);
        if (!way) {
            passOver(target, "its folder cannot be located:");
            continue;
        }
        if (!way->inside) {
            // Refused, as the preview refuses it: named, counted nowhere.
            const QString why = way->refusal.isEmpty()
                ? AppLocalization::coreText(QStringLiteral("通向允许范围之外"),
                                            QStringLiteral("leads outside the allowed folders"))
                : way->refusal;
            qCInfo(log::clean).noquote() << "clean: skipped, a link leads outside the allowed roots or to no place:"
                                         << target << "-" << why;
            skipped.append({target, why});
            if (!refusal)
                refusal = why;
            continue;
        }
        const QString& realTarget = way->realPath;
        const QStringList paths = realTarget == target ? QStringList{target} : QStringList{target, realTarget};
        if (cleaner.isProtected(paths)) {
            passOver(target, "protected where its links lead:");
            continue;
        }
        // An item of the Trash and its record go together, so the Trash is emptied only whole.
        if (!HomeTrash::contentFolders().isEmpty() && std::any_of(paths.begin(), paths.end(), [&](const QString& p) {
                return std::any_of(trashPaths.begin(), trashPaths.end(),
                                   [&](const QString& t) { return p != t && isPathInside(p, t); });
            })) {
            passOver(target, "inside the Trash:");
            continue;
        }

        if (std::any_of(shares.begin(), shares.end(),
                        [&](const QString& share) { return isPathInside(realTarget, share); })) {
            fail(target, "leads onto a network or FUSE share:", shareReason());
            continue;
        }

        Fd dirFd;
        ItemStat opened;
        if (way->throughLink) {
            // A link to a folder inside the roots: that folder's contents go, the link stays.
            using Problem = CleanBoundary::Roots::LinkedFolder::Problem;
            auto linked = CleanBoundary::Roots::openLinkedFolder(parentFd.get(), *way);
            if (linked.problem == Problem::cannotOpen) {
                if (isMissing(linked.error))
                    passOver(target, "missing where its link leads:");
                else
                    fail(target, "where its link leads cannot be opened:", systemError(linked.error));
                continue;
            }
            if (linked.problem != Problem::none) {
                fail(target, "its link leads to a mount point, another file system or a moved folder:",
                     linked.problem == Problem::moved ? movedReason() : otherFileSystemReason());
                continue;
            }
            dirFd = std::move(linked.fd);
            opened = linked.stat;
        } else if (!openEntry(parentFd.get(), target, dirFd, opened)) {
            continue;
        }
        const QStringList contentFolders = target == trash ? HomeTrash::contentFolders() : QStringList();
        if (contentFolders.isEmpty()) {
            total += cleaner.emptyFolder(dirFd.get(), opened, paths);
            continue;
        }
        // The Trash keeps its own folders; what they hold goes together. The items go first; a record
        // then goes only once its item has gone, so an item that stays (protected, or failed) can
        // still be restored.
        CleanBoundary::keepTrashPairsTogether(matcher, dirFd.get(), paths);
        Fd itemsFd;
        bool itemsLeft = false; // the items folder could not be emptied: every record stays
        for (const QString& content : contentFolders) {
            const bool isItems = content == contentFolders.first();
            QStringList contentPaths;
            for (const QString& path : paths)
                contentPaths.append(joinPath(path, content));
            const QByteArray contentName = QFile::encodeName(content);
            ItemStat contentStat;
            if (cleaner.isProtected(contentPaths) || (!isItems && itemsLeft)) {
                passOver(contentPaths.first(), isItems ? "protected:" : "its items stay:");
                itemsLeft = true;
                continue;
            }
            if (!statItem(dirFd.get(), contentName.constData(), 0, contentStat) || !S_ISDIR(contentStat.st.st_mode))
                continue; // a Trash without this folder
            Fd contentFd(::openat(dirFd.get(), contentName.constData(), kOpenDirFlags));
            ItemStat contentOpened;
            if (!contentFd.valid() || !statItem(contentFd.get(), "", AT_EMPTY_PATH, contentOpened)
                || !Device{opened.st.st_dev, opened.mountId}.holds(contentOpened)) {
                fail(contentPaths.first(), "cannot be opened, or on another file system:",
                     contentFd.valid() ? otherFileSystemReason() : systemError(errno));
                itemsLeft = itemsLeft || isItems;
                continue;
            }
            const auto itemStays = [&itemsFd](const QByteArray& record) {
                const auto item = itemOfRecord(record);
                struct stat st { };
                return item && itemsFd.valid()
                    && (::fstatat(itemsFd.get(), item->constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT);
            };
            total += cleaner.emptyFolder(contentFd.get(), contentOpened, contentPaths,
                                         isItems ? std::function<bool(const QByteArray&)>() : itemStays);
            if (isItems)
                itemsFd = std::move(contentFd);
        }
    }
    LocalCleanResult result{total.removed, total.failed, total.bytes, std::nullopt};
    result.refusal = refusal;
    result.failures = total.failures;
    result.skipped = skipped;
    return result;
}

} // namespace roror::LocalCleanExecutor
