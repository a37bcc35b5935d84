/*
 * Decides what a clean may reach by working from open folder descriptors and resolved paths rather
 * than from paths alone. statItem and namesIn read items and listings relative to an open folder.
 * keepTrashPairsTogether uses them to add protected Trash items and records to a whitelist
 * matcher, so that an item and its record stay or go together. Roots takes the allowed roots once
 * and keeps them both as written and resolved. Its wayTo checks whether a path held by an open
 * parent still lies inside the resolved roots, and builds refusal text when it does not.
 * openLinkedFolder then reopens the folder a followed link leads to, and rejects it when it has
 * moved or lies on another file system or mount.
 */
#include "core/engines/clean/CleanBoundary.h"

#include "core/engines/clean/CleanWhitelistMatcher.h"
#include "core/model/AppLocalization.h"
#include "base/FolderHandle.h"
#include "base/StandardPath.h"
#include "platform/HomeTrash.h"
#include "base/LocalMounts.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace roror::CleanBoundary {

// statx is tried first because it can report the mount id. Only when the kernel has no statx
// (ENOSYS) does it fall back to fstatat, leaving mountId empty so Device::holds compares device
// numbers alone. Any other statx failure returns false with errno still set.
bool statItem(int dirFd, const char* name, int flags, ItemStat& out)
{
    struct statx stx { };
    if (::statx(dirFd, name, flags | AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_MNT_ID, &stx) == 0) {
        out.st = {};
        out.st.st_mode = stx.stx_mode;
        // statx reports the device as a major and minor pair; makedev rebuilds the dev_t so it
        // compares equal to st_dev values obtained through fstat.
        out.st.st_dev = makedev(stx.stx_dev_major, stx.stx_dev_minor);
        out.st.st_ino = stx.stx_ino;
        out.st.st_nlink = stx.stx_nlink;
        // Only mode, device, inode, link count and blocks are filled in; every other field stays
        // zero from the reset above.
        out.st.st_blocks = static_cast<blkcnt_t>(stx.stx_blocks);
        // The mount id is kept only when the kernel confirms it in stx_mask, since a kernel that
        // does not know STATX_MNT_ID leaves the field unset.
        out.mountId = (stx.stx_mask & STATX_MNT_ID) ? std::optional<quint64>(stx.stx_mnt_id) : std::nullopt;
        return true;
    }
    if (errno != ENOSYS)
        return false;
    out.mountId = std::nullopt;
    return ::fstatat(dirFd, name, &out.st, flags | AT_SYMLINK_NOFOLLOW) == 0;
}

std::optional<std::vector<QByteArray>> namesIn(int dirFd)
{
    // A fresh open of "." gives a separate file description, so readdir advances listFd's offset
    // and dirFd's own position is untouched.
    const int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0)
        return std::nullopt;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return std::nullopt;
    }
    std::vector<QByteArray> names;
    while (const dirent* ent = ::readdir(dir)) {
        const char* n = ent->d_name;
        // Skips exactly "." and ".."; names such as "..x" or ".hidden" are kept.
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        names.emplace_back(n);
    }
    ::closedir(dir);
    return names;
}

std::optional<QByteArray> itemOfRecord(const QByteArray& record)
{
    // The suffix is ".trashinfo" according to the header, so "a.txt.trashinfo" gives "a.txt". A
    // name without the suffix, or one that is only the suffix, names no item and gives nothing.
    const QByteArray suffix = HomeTrash::infoSuffix;
    if (!record.endsWith(suffix) || record.size() == suffix.size())
        return std::nullopt;
    return record.chopped(suffix.size());
}

void keepTrashPairsTogether(CleanWhitelistMatcher& matcher, int trashFd, const QStringList& paths)
{
    using Scope = CleanWhitelistMatcher::Scope;
    using ChildName = CleanWhitelistMatcher::ChildName;
    constexpr int openFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    const QStringList contents = HomeTrash::contentFolders();
    // The order is items folder first and records folder second. With fewer than two folders there
    // are no records to pair, so nothing is added.
    if (contents.size() < 2)
        return; // the Trash holds its items itself, with no records
    const QString& items = contents.at(0);
    const QString& records = contents.at(1);
    // Builds one scope per Trash spelling, as written and as resolved, so a child is judged
    // against every spelling the matcher may hold.
    const auto scopesOf = [&](const QString& content) {
        std::vector<Scope> scopes;
        for (const QString& trash : paths)
            scopes.push_back(matcher.scope(joinPath(trash, content)));
        return scopes;
    };
    const auto anyOf
        = [](const std::vector<Scope>& scopes, auto&& test) { return std::any_of(scopes.begin(), scopes.end(), test); };
    // Adds each name under the content folder of every Trash spelling, so an item or record is
    // protected however the Trash is reached.
    const auto protect = [&](const QString& content, const QStringList& names) {
        for (const QString& trash : paths) {
            for (const QString& name : names)
                matcher.addProtectedFolder(joinPath(joinPath(trash, content), name));
        }
    };

    // The items folder stays whole when it is protected, or cannot be opened on the Trash's own file
    // system; then every record stays with it.
    const QByteArray itemsName = QFile::encodeName(items);
    const bool itemsCovered = std::any_of(paths.begin(), paths.end(),
                                          [&](const QString& trash) { return matcher.covers(joinPath(trash, items)); });
    ItemStat itemsStat;
    // statItem does not follow links, so a link named like the items folder does not count as the
    // folder.
    const bool itemsThere
        = itemsCovered || (statItem(trashFd, itemsName.constData(), 0, itemsStat) && S_ISDIR(itemsStat.st.st_mode));
    const FolderHandle::UniqueFd itemsFd(itemsThere ? ::openat(trashFd, itemsName.constData(), openFlags) : -1);
    ItemStat trashStat;
    ItemStat itemsOpened;
    // All records stay when the items folder is protected, or when it exists but cannot be opened
    // or statted, or lies on another device or mount than the Trash. It returns before any
    // listing. An items folder that is simply absent falls through with itemsFd invalid, so only
    // records are examined.
    if (itemsCovered
        || (itemsThere
            && (!itemsFd.valid() || !statItem(itemsFd.get(), "", AT_EMPTY_PATH, itemsOpened)
                || !statItem(trashFd, "", AT_EMPTY_PATH, trashStat) || !Device::of(trashStat).holds(itemsOpened)))) {
        for (const QString& trash : paths)
            matcher.addProtectedFolder(joinPath(trash, records));
        return;
    }

    QStringList keptItems;
    // First pass: every record the matcher covers keeps its item. A records folder that cannot be
    // opened or listed yields no names here.
    const FolderHandle::UniqueFd recordsFd(::openat(trashFd, QFile::encodeName(records).constData(), openFlags));
    const auto recordNames = recordsFd.valid() ? namesIn(recordsFd.get()) : std::nullopt;
    const std::vector<Scope> recordScopes = scopesOf(records);
    for (const QByteArray& name : recordNames.value_or(std::vector<QByteArray>())) {
        const auto item = itemOfRecord(name);
        const ChildName child(name.constData());
        // A covered record whose name lacks the suffix maps to no item and protects nothing extra.
        if (item && anyOf(recordScopes, [&](const Scope& scope) { return matcher.coversChild(scope, child); }))
            keptItems.append(QFile::decodeName(*item));
    }

    QStringList keptRecords;
    const auto itemNames = itemsFd.valid() ? namesIn(itemsFd.get()) : std::nullopt;
    const std::vector<Scope> itemScopes = scopesOf(items);
    for (const QByteArray& name : itemNames.value_or(std::vector<QByteArray>())) {
        const ChildName child(name.constData());
        bool stays = anyOf(itemScopes, [&](const Scope& scope) { return matcher.coversChild(scope, child); });
        ItemStat item;
        // An item not covered is checked further only when statItem succeeds; if it fails, its
        // record is not kept. itemsOpened was filled by the check above whenever itemsFd is valid,
        // and items are listed only then.
        if (!stays && statItem(itemsFd.get(), name.constData(), 0, item)) {
            // Only folders and links can lead to a protected path below them, so a plain file is
            // never kept for that reason.
            const bool leads = (S_ISDIR(item.st.st_mode) || S_ISLNK(item.st.st_mode))
                && anyOf(itemScopes, [&](const Scope& scope) { return matcher.childLeadsToProtected(scope, child); });
            stays = leads || !Device::of(itemsOpened).holds(item);
        }
        if (stays)
            keptRecords.append(QFile::decodeName(name + HomeTrash::infoSuffix));
    }
    // Protection is added only after both passes, so the coverage answers inside the loops are not
    // influenced by items kept in the first pass.
    protect(items, keptItems);
    protect(records, keptRecords);
}

std::optional<QString> resolvedPath(const QString& path)
{
    char buffer[PATH_MAX];
    // realpath resolves every link, "." and ".." into a PATH_MAX buffer. It fails, giving nothing,
    // when any step is missing or unreadable, for example a dangling link.
    if (!::realpath(QFile::encodeName(path).constData(), buffer))
        return std::nullopt;
    return QFile::decodeName(buffer);
}

std::optional<QString> resolvedPathOfFolder(int fd, const QString& openedPath)
{
    // The descriptor's own path is preferred because it reflects the folder actually opened,
    // whatever the path did since.
    if (const auto opened = FolderHandle::openedPath(fd))
        return QFile::decodeName(*opened);
    // No /proc: resolve the path and make sure it still names the folder that is open.
    const auto resolved = resolvedPath(openedPath);
    struct stat opened { };
    struct stat named { };
    // The fallback is accepted only when device and inode match the open descriptor, so a path
    // that now names another folder gives nothing.
    if (!resolved || ::fstat(fd, &opened) != 0 || ::stat(QFile::encodeName(*resolved).constData(), &named) != 0
        || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino)
        return std::nullopt;
    return resolved;
}

namespace {

// The folders a root holds that are roots of their own.
QStringList neverEmptiedFor(const QStringList& roots)
{
    QStringList result;
    for (const QString& root : roots)
        result << root << joinPath(root, QStringLiteral("Library")) << joinPath(root, QStringLiteral("Applications"));
    return result;
}

bool mayBeEmptiedIn(const QString& path, const QStringList& roots, const QStringList& neverEmptied)
{
    // The match is textual, so the path must be standardized in the same way as the roots for the
    // exclusion to apply.
    if (neverEmptied.contains(path))
        return false;
    return std::any_of(roots.begin(), roots.end(), [&](const QString& root) { return isPathInside(path, root); });
}

bool insideAny(const QString& path, const QStringList& roots)
{
    return std::any_of(roots.begin(), roots.end(), [&](const QString& root) { return isPathInside(path, root); });
}

QString parentPath(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // For example "/a/b" gives "/a"; "/a" gives "/" because the slash is at index 0; a name with
    // no slash also gives "/" because lastIndexOf returns -1.
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString refusalText(const QString& link, const QString& target)
{
    return AppLocalization::coreText(link + QStringLiteral(" 指向主文件夹以外的 ") + target
                                         + QStringLiteral("，那里的内容不会被清理。"),
                                     link + QStringLiteral(" leads to ") + target
                                         + QStringLiteral(", outside the home folder, so nothing there is cleaned."));
}

QString notAPlaceText(const QString& path, const QString& link, const QString& target)
{
    // Two wordings are used: one when the path is itself the link, and one when the link lies
    // earlier on the way.
    if (link == path)
        return AppLocalization::coreText(path + QStringLiteral(" 是指向 ") + target
                                             + QStringLiteral(" 的链接，那里不是清理的位置，不会被清理。"),
                                         path + QStringLiteral(" is a link to ") + target
                                             + QStringLiteral(", which is no place the clean empties, so nothing "
                                                              "there is cleaned."));
    return AppLocalization::coreText(path + QStringLiteral(" 经由链接 ") + link + QStringLiteral(" 指向 ") + target
                                         + QStringLiteral("，那里不是清理的位置，不会被清理。"),
                                     path + QStringLiteral(" leads through the link ") + link + QStringLiteral(" to ")
                                         + target
                                         + QStringLiteral(", which is no place the clean empties, so nothing there "
                                                          "is cleaned."));
}

} // namespace

Roots::Roots(const QStringList& allowedRoots)
{
    for (const QString& root : allowedRoots) {
        if (!root.startsWith(QLatin1Char('/')) || root.contains(QChar(0)))
            continue; // a relative root names no fixed place; the kernel would cut a path at a NUL
        const QString standardized = standardizedPath(root);
        const auto resolved = resolvedPath(standardized);
        // Both the written and the resolved form are checked, so a root that is a link to "/" is
        // dropped too.
        if (standardized == QLatin1String("/") || resolved == QStringLiteral("/"))
            continue; // the file system root would let a report empty any folder on the machine
        m_paths.append(standardized);
        // A root that cannot be resolved is still kept as written, but adds nothing to the
        // resolved lists. Paths under it then get an empty whereRootsLead and are never judged
        // inside it by wayTo.
        if (resolved) {
            m_resolved.append(*resolved);
            m_rootsResolved.append({standardized, *resolved});
        }
    }
    m_neverEmptied = neverEmptiedFor(m_paths);
    m_neverEmptiedResolved = neverEmptiedFor(m_resolved);
}

QString Roots::home() const
{
    // Falls back to the standardized home folder only when no root survived the constructor's
    // filters.
    return m_paths.isEmpty() ? standardizedPath(QDir::homePath()) : m_paths.first();
}

bool Roots::mayBeEmptied(const QString& path) const
{
    return mayBeEmptiedIn(path, m_paths, m_neverEmptied);
}

QString Roots::whereRootsLead(const QString& path) const
{
    // The first matching root wins. With written "/home/u" leading to "/data/u", the path
    // "/home/u/.cache/x" gives "/data/u/.cache/x".
    for (const auto& [written, resolved] : m_rootsResolved) {
        if (isPathInside(path, written))
            return resolved + path.mid(written.size());
    }
    return {};
}

QStringList Roots::placesWhereTheyAre(const QStringList& places) const
{
    QStringList result;
    for (const QString& place : places) {
        const QString there = whereRootsLead(standardizedPath(place));
        // Places outside every root, or under a root that could not be resolved, are dropped, so
        // the result may be shorter than the input.
        if (!there.isEmpty())
            result.append(there);
    }
    return result;
}

QString Roots::firstLinkOnTheWay(const QString& path, bool withPathItself) const
{
    const auto root
        = std::find_if(m_paths.begin(), m_paths.end(), [&](const QString& r) { return isPathInside(path, r); });
    if (root == m_paths.end())
        return path;
    // With root "/home/u" and path "/home/u/a/b", this checks "/home/u/a" and then, only if
    // withPathItself is set, "/home/u/a/b". The root itself is never checked. A path outside every
    // root is returned unchanged.
    const QStringList below = path.mid(root->size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString prefix = *root;
    for (qsizetype i = 0; i < below.size(); ++i) {
        prefix = joinPath(prefix, below.at(i));
        if (i + 1 == below.size() && !withPathItself)
            break;
        struct stat st { };
        // An lstat failure is treated as "not a link", and the walk moves on.
        if (::lstat(QFile::encodeName(prefix).constData(), &st) == 0 && S_ISLNK(st.st_mode))
            return prefix;
    }
    return path;
}

std::optional<Roots::Way> Roots::wayTo(int parentFd, const QString& path, bool followLink,
                                       const QStringList* places) const
{
    // The parent's real place comes from the open descriptor, so links followed when it was opened
    // are accounted for.
    const auto realParent = resolvedPathOfFolder(parentFd, parentPath(path));
    if (!realParent)
        return std::nullopt;
    Way way;
    // Only the parent is resolved here; the last component is still the name as written.
    way.realPath = joinPath(*realParent, lastPathComponent(path));
    ItemStat item;
    // A link is followed only after the mount table says no step of it enters a share, whose server
    // may never answer the kernel following it.
    if (followLink && statItem(parentFd, QFile::encodeName(lastPathComponent(path)).constData(), 0, item)
        && S_ISLNK(item.st.st_mode) && !LocalMounts::leadsOntoShare(way.realPath, home())) {
        const auto target = resolvedPath(way.realPath);
        struct stat st { };
        // A link to a folder holding it would take itself and all beside it: not followed.
        if (target && ::stat(QFile::encodeName(*target).constData(), &st) == 0 && S_ISDIR(st.st_mode)
            && !m_neverEmptiedResolved.contains(*target) && !isPathInside(*realParent, *target)) {
            way.realPath = *target;
            way.throughLink = true;
        }
    }
    way.inside = mayBeEmptiedIn(way.realPath, m_resolved, m_neverEmptiedResolved);
    // The places check applies only when realPath differs from where the roots' own links lead,
    // meaning some further link redirected the path. For example, ".cache" linking into
    // "/home/u/Documents" is refused unless a place covers that target.
    if (way.inside && places && way.realPath != whereRootsLead(path)
        && std::none_of(places->begin(), places->end(),
                        [&](const QString& place) { return isPathInside(way.realPath, place); })) {
        way.inside = false;
        // The named link includes the path itself only when that link was actually followed.
        way.refusal = notAPlaceText(path, firstLinkOnTheWay(path, way.throughLink), way.realPath);
        return way;
    }
    if (way.inside)
        return way;
    // Name the first link below the root that leads out, as the user would look for it.
    const auto root
        = std::find_if(m_paths.begin(), m_paths.end(), [&](const QString& r) { return isPathInside(path, r); });
    if (root != m_paths.end()) {
        const QStringList below = path.mid(root->size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        QString prefix = *root;
        // The last component is left out of this search; a link there is blamed by the fallback
        // text below.
        for (qsizetype i = 0; i + 1 < below.size(); ++i) {
            prefix = joinPath(prefix, below.at(i));
            struct stat st { };
            if (::lstat(QFile::encodeName(prefix).constData(), &st) != 0 || !S_ISLNK(st.st_mode))
                continue;
            const auto target = resolvedPath(prefix);
            if (!target || !insideAny(*target, m_resolved)) {
                // When the link cannot be resolved, the message shows Qt's reading of the link's
                // target instead.
                way.refusal = refusalText(prefix, target.value_or(QFile::symLinkTarget(prefix)));
                return way;
            }
        }
    }
    way.refusal = refusalText(path, way.realPath);
    return way;
}

Roots::LinkedFolder Roots::openLinkedFolder(int parentFd, const Way& way)
{
    using Problem = LinkedFolder::Problem;
    LinkedFolder folder;
    // errno is read only for cannotOpen, so every such call must come right after the failing
    // system call, before anything else can change errno.
    const auto fail = [&folder](Problem problem) {
        folder.problem = problem;
        folder.error = problem == Problem::cannotOpen ? errno : 0;
        folder.fd.reset();
        return std::move(folder);
    };
    const QString holderPath = parentPath(way.realPath);
    // The holder is opened by path with links followed; the check below confirms that no link lay
    // on that way.
    const FolderHandle::UniqueFd holder(
        ::open(QFile::encodeName(holderPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!holder.valid())
        return fail(Problem::cannotOpen);
    // The way was resolved a moment ago: a link put on it since would lead elsewhere.
    if (resolvedPathOfFolder(holder.get(), holderPath) != holderPath)
        return fail(Problem::moved);
    const QByteArray name = QFile::encodeName(lastPathComponent(way.realPath));
    ItemStat item;
    if (!statItem(holder.get(), name.constData(), 0, item))
        return fail(Problem::cannotOpen);
    // statItem does not follow links, so a link now standing at this name fails this check and is
    // reported as moved.
    if (!S_ISDIR(item.st.st_mode))
        return fail(Problem::moved);
    // O_NOFOLLOW makes openat fail instead of following a link placed at this name after the stat.
    folder.fd.reset(::openat(holder.get(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.fd.valid() || !statItem(folder.fd.get(), "", AT_EMPTY_PATH, folder.stat))
        return fail(Problem::cannotOpen);
    // Matching inode and device confirm that the folder opened is the one just examined.
    if (folder.stat.st.st_ino != item.st.st_ino || folder.stat.st.st_dev != item.st.st_dev)
        return fail(Problem::moved);
    // Nothing across file systems: neither a mount point where it lies, nor another file system
    // than the link's own folder.
    ItemStat holderStat;
    ItemStat linkFolder;
    if (!statItem(holder.get(), "", AT_EMPTY_PATH, holderStat) || !statItem(parentFd, "", AT_EMPTY_PATH, linkFolder))
        return fail(Problem::cannotOpen);
    // The folder must be on the holder's device and mount, so it is not a mount point, and also on
    // those of parentFd, the folder holding the link. Mount ids are compared only when both sides
    // have one.
    if (!Device::of(holderStat).holds(folder.stat) || !Device::of(linkFolder).holds(folder.stat))
        return fail(Problem::otherFileSystem);
    return folder;
}

} // namespace roror::CleanBoundary
