/*
 * Tells whether an icon name can be drawn from the installed icon folders, and whether it is a
 * standard freedesktop icon name. IconThemes gathers its folders once at construction: each root
 * that is a folder, plus every folder the walk finds below it to depth 3. draws then looks in each
 * of those folders for the name with each known extension and remembers the answer per name, so
 * the object carries state across calls. isStandardIconName keeps no state and only compares the
 * name against fixed families.
 */
#include "core/engines/uninstall/LinuxAppIcons.h"

#include "core/engines/uninstall/LinuxAppScan.h"
#include "base/FileInfo.h"
#include "base/FolderWalker.h"
#include "base/StandardPath.h"

#include <algorithm>

namespace roror::LinuxAppScan {

// Built once and shared by every draws call.
const QStringList& iconExtensions()
{
    // Only these four lowercase extensions are tried, in this order, and a lookup stops at the
    // first file found.
    static const QStringList extensions
        = {QStringLiteral("png"), QStringLiteral("svg"), QStringLiteral("svgz"), QStringLiteral("xpm")};
    return extensions;
}

// The folder list is fixed here; folders created later are never searched by this object.
IconThemes::IconThemes(const QStringList& roots)
{
    for (const QString& root : roots) {
        // A root that is missing or is not a folder adds nothing.
        if (!fileInfo(root).value_or(FileInfo{}).isDirectory)
            continue;
        // The root itself is searched too, so icons lying directly in it can be found.
        m_folders.append(root); // loose icons (pixmaps)
        WalkOptions options;
        // Depth 3 reaches the usual theme, size and context layout such as "hicolor/48x48/apps";
        // only folders are kept, their files are looked up later by draws.
        options.maxDepth = 3;
        walkFolder(root, options, [this](const WalkEntry& item) {
            if (item.info.isDirectory)
                m_folders.append(item.path);
            // Never stops early, so every folder to the depth limit is collected.
            return WalkAction::Continue;
        });
    }
}

bool IconThemes::draws(const QString& name)
{
    // Both answers are cached, so a name asked again costs no lookups, and an icon installed after
    // the first ask stays unseen for this object's life.
    if (const auto known = m_drawn.constFind(name); known != m_drawn.constEnd())
        return *known;
    // A new name costs up to folders times 4 lookups: with 200 folders, 800 for a name drawn
    // nowhere; any hit ends the search.
    const bool drawn = std::any_of(m_folders.begin(), m_folders.end(), [&name](const QString& folder) {
        return std::any_of(iconExtensions().begin(), iconExtensions().end(), [&](const QString& extension) {
            // The name is used as given, case kept; a name that already carries an extension, such
            // as "foo.png", is tried as "foo.png.png".
            return fileInfo(joinPath(folder, name + QLatin1Char('.') + extension)).has_value();
        });
    });
    m_drawn.insert(name, drawn);
    return drawn;
}

// A name counts when, in lower case, it equals a family or starts with one followed by a dash:
// "Document-Save" matches "document", while "folders" matches nothing because the letter after
// "folder" is not a dash.
bool isStandardIconName(const QString& name)
{
    // The contexts and families of the freedesktop Icon Naming Specification: a name is theirs when
    // it is one of these or begins with one and a dash ("document-save", "folder-music").
    static const QStringList families = {QStringLiteral("accessories"),
                                         QStringLiteral("address-book"),
                                         QStringLiteral("application"),
                                         QStringLiteral("applications"),
                                         QStringLiteral("appointment"),
                                         QStringLiteral("audio"),
                                         QStringLiteral("battery"),
                                         QStringLiteral("bookmark"),
                                         QStringLiteral("call"),
                                         QStringLiteral("camera"),
                                         QStringLiteral("changes"),
                                         QStringLiteral("computer"),
                                         QStringLiteral("contact"),
                                         QStringLiteral("dialog"),
                                         QStringLiteral("document"),
                                         QStringLiteral("drive"),
                                         QStringLiteral("edit"),
                                         QStringLiteral("emblem"),
                                         QStringLiteral("face"),
                                         QStringLiteral("flag"),
                                         QStringLiteral("folder"),
                                         QStringLiteral("font"),
                                         QStringLiteral("format"),
                                         QStringLiteral("go"),
                                         QStringLiteral("help"),
                                         QStringLiteral("image"),
                                         QStringLiteral("inode"),
                                         QStringLiteral("input"),
                                         QStringLiteral("insert"),
                                         QStringLiteral("list"),
                                         QStringLiteral("mail"),
                                         QStringLiteral("media"),
                                         QStringLiteral("modem"),
                                         QStringLiteral("multimedia"),
                                         QStringLiteral("network"),
                                         QStringLiteral("object"),
                                         QStringLiteral("office"),
                                         QStringLiteral("package"),
                                         QStringLiteral("pda"),
                                         QStringLiteral("phone"),
                                         QStringLiteral("preferences"),
                                         QStringLiteral("printer"),
                                         QStringLiteral("process"),
                                         QStringLiteral("scanner"),
                                         QStringLiteral("security"),
                                         QStringLiteral("software-update"),
                                         QStringLiteral("start-here"),
                                         QStringLiteral("sync"),
                                         QStringLiteral("system"),
                                         QStringLiteral("task"),
                                         QStringLiteral("text"),
                                         QStringLiteral("tools"),
                                         QStringLiteral("unknown"),
                                         QStringLiteral("user"),
                                         QStringLiteral("utilities"),
                                         QStringLiteral("video"),
                                         QStringLiteral("view"),
                                         QStringLiteral("weather"),
                                         QStringLiteral("window"),
                                         QStringLiteral("x-office"),
                                         QStringLiteral("zoom"),
                                         QStringLiteral("internet"),
                                         QStringLiteral("graphics"),
                                         QStringLiteral("development"),
                                         QStringLiteral("education"),
                                         QStringLiteral("games"),
                                         QStringLiteral("science"),
                                         QStringLiteral("display"),
                                         QStringLiteral("content-loading"),
                                         QStringLiteral("avatar-default"),
                                         QStringLiteral("keyboard"),
                                         QStringLiteral("mouse"),
                                         QStringLiteral("touchpad"),
                                         QStringLiteral("microphone"),
                                         QStringLiteral("web-browser"),
                                         QStringLiteral("trash"),
                                         QStringLiteral("starred"),
                                         QStringLiteral("non-starred"),
                                         QStringLiteral("mark"),
                                         QStringLiteral("action"),
                                         QStringLiteral("alarm"),
                                         QStringLiteral("airplane-mode"),
                                         QStringLiteral("bluetooth"),
                                         QStringLiteral("night-light"),
                                         QStringLiteral("power"),
                                         QStringLiteral("screen"),
                                         QStringLiteral("send"),
                                         QStringLiteral("mount"),
                                         QStringLiteral("tab"),
                                         QStringLiteral("open"),
                                         QStringLiteral("pan"),
                                         QStringLiteral("object-select"),
                                         QStringLiteral("selection"),
                                         QStringLiteral("find"),
                                         QStringLiteral("configure"),
                                         QStringLiteral("settings"),
                                         QStringLiteral("gnome"),
                                         QStringLiteral("kde")};
    const QString lower = name.toLower();
    return std::any_of(families.begin(), families.end(), [&lower](const QString& family) {
        // When startsWith holds but the names differ, the name is longer than the family, so
        // reading the character at family.size() stays in range.
        return lower == family || (lower.startsWith(family) && lower.at(family.size()) == QLatin1Char('-'));
    });
}

} // namespace roror::LinuxAppScan
