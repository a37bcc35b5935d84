#include "core/model/ScanPathGuard.h"

#include "base/StandardPath.h"
#include "platform/HomeTrash.h"

#include <QFileInfo>
#include <algorithm>
#include <functional>

namespace roror::ScanPathGuard {

// What the guard compares against, read from the disk once per judgement (or per BelowFolder).
struct Scope {
    QStringList roots;   // as written
    QStringList inside;  // where a resolved parent must lie
    QStringList refused; // what a resolved item must not be
    QStringList trash;   // trashFolders(home)
    bool none = false;   // a home folder of "/" allows nothing
};

namespace {

bool insideAny(const QString& path, const QStringList& roots)
{
    for (const QString& root : roots) {
        if (isPathInside(path, root))
            return true;
    }
    return false;
}

QString parentOf(const QString& standardized)
{
    const qsizetype slash = standardized.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : standardized.left(slash);
}

QString canonical(const QString& path)
{
    return QFileInfo(path).canonicalFilePath();
}

// The folder as the file system really places it: its nearest existing ancestor with links
// resolved, followed by the components that do not exist yet. Empty when a component is a
// dangling link or an existing ancestor is not a folder.
QString resolveFolder(const QString& folder)
{
    QString current = folder;
    QStringList missing;
    for (;;) {
        const QFileInfo info(current);
        if (info.exists()) {
            if (!info.isDir())
                return QString();
            QString resolved = info.canonicalFilePath();
            if (resolved.isEmpty())
                return QString();
            for (const QString& name : missing)
                resolved = joinPath(resolved, name);
            return resolved;
        }
        if (info.isSymLink() || current == QLatin1String("/"))
            return QString();
        missing.prepend(lastPathComponent(current));
        current = parentOf(current);
    }
}

Scope scopeOf(const QString& home)
{
    Scope scope;
    scope.roots = allowedTrashRoots(home);
    // A home folder of "/" (as the platform reports it when HOME is unset) would admit every path
    // on the machine.
    const QString resolvedHome = canonical(scope.roots.at(0));
    scope.none = scope.roots.at(0) == QLatin1String("/") || resolvedHome == QLatin1String("/");
    // The home folder and "/Applications" may themselves be reached through a link. A link
    // inside them (say ~/Library -> /etc) must not widen what is allowed, so only those two
    // are also taken resolved for the inside test.
    scope.inside = scope.roots;
    scope.refused = scope.roots;
    for (const QString& root : {resolvedHome, canonical(scope.roots.at(1))}) {
        if (!root.isEmpty())
            scope.inside.append(root);
    }
    for (const QString& root : scope.roots) {
        if (const QString resolved = canonical(root); !resolved.isEmpty())
            scope.refused.append(resolved);
    }
    if (!resolvedHome.isEmpty()) {
        scope.refused.append(joinPath(resolvedHome, QStringLiteral("Applications")));
        scope.refused.append(joinPath(resolvedHome, QStringLiteral("Library")));
    }
    scope.trash = trashFolders(home);
    return scope;
}

// Whether `path`, or `item` (the path with its folder's links resolved), is the Trash, lies in it,
// or (with `holders`) holds it.
bool touchesTrash(const QString& path, const QString& item, const QStringList& trashPaths, bool holders)
{
    const auto touches = [&](const QString& p) {
        return std::any_of(trashPaths.begin(), trashPaths.end(), [&](const QString& folder) {
            return isPathInside(p, folder) || (holders && isPathInside(folder, p));
        });
    };
    return touches(path) || touches(item);
}

// allowedParentFolder over a scope, `resolve` giving a folder's place with its links resolved.
std::optional<QString> judge(const QString& path, const QString& home, const Scope& scope,
                             const std::function<QString(const QString&)>& resolve)
{
    // A relative path would depend on the process's current folder.
    if (!path.startsWith(QLatin1Char('/')) || home.isEmpty() || scope.none)
        return std::nullopt;

    // Only a path already in standard form: the guard judges the text while the kernel walks "..",
    // so "~/Downloads/link/../x" would be judged inside the home and moved from wherever link leads.
    const QString p = standardizedPath(path);
    if (p != path)
        return std::nullopt;
    if (!insideAny(p, scope.roots) || scope.roots.contains(p))
        return std::nullopt;

    // Judge where the item really is: a link among its parent folders may lead outside the
    // roots or back onto a root. The item itself is not resolved (trashing a link moves the link).
    const QString parent = resolve(parentOf(p));
    if (parent.isEmpty())
        return std::nullopt;
    const QString item = joinPath(parent, lastPathComponent(p));
    if (!insideAny(parent, scope.inside) || scope.refused.contains(item))
        return std::nullopt;

    // Moving the Trash, what it holds or a folder holding it would bury the Trash's own records
    // (or try to move the Trash into itself).
    if (touchesTrash(p, item, scope.trash, /*holders=*/true))
        return std::nullopt;
    return parent;
}

} // namespace

QStringList trashFolders(const QString& home)
{
    const QString trash = standardizedPath(HomeTrash::folder(home));
    QStringList folders{trash};
    if (const QString resolved = resolveFolder(trash); !resolved.isEmpty() && resolved != trash)
        folders.append(resolved);
    return folders;
}

QStringList trashFoldersSeenFrom(const QString& folder, const QString& home)
{
    const QStringList trash = trashFolders(home);
    QStringList folders = trash;
    if (!folder.startsWith(QLatin1Char('/')))
        return folders;
    const QString written = standardizedPath(folder);
    const QString resolved = resolveFolder(written);
    if (resolved.isEmpty() || resolved == written)
        return folders;
    for (const QString& t : trash) {
        if (isPathInside(resolved, t))
            folders.append(written);
        else if (isPathInside(t, resolved))
            folders.append(joinPath(written, t.mid(resolved.size() + (resolved.endsWith(QLatin1Char('/')) ? 0 : 1))));
    }
    folders.removeDuplicates();
    return folders;
}

QStringList allowedTrashRoots(const QString& home)
{
    const QString h = standardizedPath(home);
    return {h, QStringLiteral("/Applications"), joinPath(h, QStringLiteral("Applications")),
            joinPath(h, QStringLiteral("Library"))};
}

bool isTrashAllowed(const QString& path, const QString& home)
{
    return allowedParentFolder(path, home).has_value();
}

std::optional<QString> allowedParentFolder(const QString& path, const QString& home)
{
    if (!path.startsWith(QLatin1Char('/')) || home.isEmpty())
        return std::nullopt;
    return judge(path, home, scopeOf(home), resolveFolder);
}

BelowFolder::BelowFolder(const QString& folder, const QString& home)
    : m_home(home)
    , m_folder(standardizedPath(folder))
    , m_resolvedFolder(folder.startsWith(QLatin1Char('/')) ? resolveFolder(m_folder) : QString())
    , m_scope(std::make_shared<const Scope>(scopeOf(home)))
{
}

bool BelowFolder::allows(const QString& path) const
{
    if (!path.startsWith(QLatin1Char('/')) || m_home.isEmpty())
        return false;
    return judge(path, m_home, *m_scope,
                 [this](const QString& parent) {
                     // Below the folder a walk that follows no links meets real folders only,
                     // whether it names them from the folder as given or as resolved.
                     if (m_resolvedFolder.isEmpty())
                         return resolveFolder(parent);
                     if (!isPathInside(parent, m_folder))
                         return isPathInside(parent, m_resolvedFolder) ? parent : resolveFolder(parent);
                     return parent == m_folder
                         ? m_resolvedFolder
                         : joinPath(m_resolvedFolder,
                                    parent.mid(m_folder.size() + (m_folder.endsWith(QLatin1Char('/')) ? 0 : 1)));
                 })
        .has_value();
}

bool isTrashOrInIt(const QString& path, const QString& home)
{
    const QString p = standardizedPath(path);
    const QString parent = resolveFolder(parentOf(p));
    return touchesTrash(p, parent.isEmpty() ? p : joinPath(parent, lastPathComponent(p)), trashFolders(home),
                        /*holders=*/false);
}

} // namespace roror::ScanPathGuard
