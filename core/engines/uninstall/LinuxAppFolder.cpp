/*
 * Decides whether the folder holding an unpacked app's program may go with the app, and otherwise
 * names the folder or file that keeps it, then words that reason for the user. appFolderOf first
 * takes the top-level folder under an apps root that holds the program, then tests plain path
 * rules (user folders, tool homes), then climbs toward the home looking for tool markers and
 * version-control folders, then looks for other apps and shared places inside, and last walks the
 * folder itself. Every failed test returns an empty folder with a reason, which keptReasonText
 * turns into text.
 */
#include "core/engines/uninstall/LinuxAppFolder.h"

#include "core/model/AppLocalization.h"
#include "core/model/ShownText.h"
#include "base/FileInfo.h"
#include "base/FolderWalker.h"
#include "base/StandardPath.h"

#include <QRegularExpression>
#include <algorithm>
#include <functional>

namespace roror::LinuxAppScan {

namespace {

using AppLocalization::coreText;

// What a tool leaves at the top of a home or an environment of its own, wherever it was put.
const QStringList& toolHomeMarkers()
{
    // Entries with a slash are relative paths: holdsToolMarker joins each to the folder, so
    // "pkg/mod" matches two levels down.
    static const QStringList markers
        = {QStringLiteral("conda-meta"),   QStringLiteral("condabin"),         QStringLiteral("pyvenv.cfg"),
           QStringLiteral(".crates.toml"), QStringLiteral(".crates2.json"),    QStringLiteral("nvm.sh"),
           QStringLiteral("pkg/mod"),      QStringLiteral("lib/node_modules"), QStringLiteral("update-hashes")};
    return markers;
}

// The folders of the version-control systems: the folder they stand in is a work tree.
bool isVersionControlFolder(const QString& name)
{
    static const QStringList names = {
        QStringLiteral(".git"),   QStringLiteral(".hg"),       QStringLiteral(".svn"),     QStringLiteral(".bzr"),
        QStringLiteral("_darcs"), QStringLiteral(".fossil"),   QStringLiteral("_FOSSIL_"), QStringLiteral(".fslckout"),
        QStringLiteral("CVS"),    QStringLiteral(".pijul"),    QStringLiteral(".jj"),      QStringLiteral(".repo"),
        QStringLiteral(".sl"),    QStringLiteral(".git-crypt")};
    // Besides the exact names, any name ending in ".fossil" counts, such as a repository file
    // "project.fossil".
    return names.contains(name) || name.endsWith(QLatin1String(".fossil"));
}

// Files an install never ships and users keep: documents, photographs, keys; at the top of the
// folder also notes, where an install keeps only its own readme and licence.
bool isUsersDocument(const QString& name, int depth)
{
    static const QStringList documents
        = {QStringLiteral("odt"),     QStringLiteral("ods"),  QStringLiteral("odp"),  QStringLiteral("odg"),
           QStringLiteral("doc"),     QStringLiteral("docx"), QStringLiteral("xls"),  QStringLiteral("xlsx"),
           QStringLiteral("ppt"),     QStringLiteral("pptx"), QStringLiteral("rtf"),  QStringLiteral("pages"),
           QStringLiteral("numbers"), QStringLiteral("kdbx"), QStringLiteral("gpg"),  QStringLiteral("ovpn"),
           QStringLiteral("heic"),    QStringLiteral("cr2"),  QStringLiteral("nef"),  QStringLiteral("arw"),
           QStringLiteral("dng"),     QStringLiteral("epub"), QStringLiteral("mobi"), QStringLiteral("ipynb"),
           QStringLiteral("kra"),     QStringLiteral("xcf"),  QStringLiteral("psd"),  QStringLiteral("blend")};
    static const QStringList notes = {QStringLiteral("txt"),  QStringLiteral("md"),  QStringLiteral("org"),
                                      QStringLiteral("csv"),  QStringLiteral("pdf"), QStringLiteral("jpg"),
                                      QStringLiteral("jpeg"), QStringLiteral("mp4"), QStringLiteral("mov")};
    static const QStringList shipped = {
        QStringLiteral("readme"),    QStringLiteral("license"),   QStringLiteral("licence"), QStringLiteral("copying"),
        QStringLiteral("notice"),    QStringLiteral("changelog"), QStringLiteral("changes"), QStringLiteral("authors"),
        QStringLiteral("third"),     QStringLiteral("credits"),   QStringLiteral("install"), QStringLiteral("build"),
        QStringLiteral("version"),   QStringLiteral("release"),   QStringLiteral("history"), QStringLiteral("eula"),
        QStringLiteral("copyright"), QStringLiteral("manual")};
    // Compared in lower case, so "Scan.PDF" is taken as "pdf".
    const QString extension = pathExtension(name).toLower();
    if (documents.contains(extension))
        return true;
    // Document kinds count at any depth; note kinds only at depth 1 or less, so a top-level
    // "notes.txt" can count while "src/notes.txt" never does.
    if (depth > 1 || !notes.contains(extension))
        return false;
    const QString lower = name.toLower();
    return std::none_of(shipped.begin(), shipped.end(), [&lower](const QString& word) { return lower.contains(word); });
}

// The first folder from `folder` up to the home (both included) that holds one of `names`.
QString holderUpToHome(const QString& folder, const QString& home, const std::function<bool(const QString&)>& holds)
{
    // Climbs parent by parent and stops right after testing the home, so nothing above the home is
    // ever tested; a folder outside the home tests nothing and yields an empty path.
    for (QString at = folder; isPathInside(at, home); at = parentOf(at)) {
        if (holds(at))
            return at;
        if (at == home)
            break;
    }
    return QString();
}

bool holdsVersionControl(const QString& folder)
{
    // Hidden entries are listed because most version-control folders begin with a dot.
    const QList<WalkEntry> items = children(folder, /*hidden=*/true);
    return std::any_of(items.begin(), items.end(),
                       [](const WalkEntry& item) { return isVersionControlFolder(item.name); });
}

bool holdsToolMarker(const QString& folder)
{
    const QStringList& markers = toolHomeMarkers();
    // Only existence is tested, so a marker counts whether it is a file or a folder.
    return std::any_of(markers.begin(), markers.end(),
                       [&folder](const QString& marker) { return fileInfo(joinPath(folder, marker)).has_value(); });
}

// Whether `folder`'s name names the app: it holds the app's name, a word of it, its entry's name
// or its program's name ("idea-IC-2024.1" for "IntelliJ IDEA", "VSCode-linux-x64" for "code").
bool namedForApp(const QString& folder, const QString& program, const DesktopEntry& entry)
{
    // Words come from the entry name split at every run of non-letters and non-digits, the whole
    // file id, its last dot section and the program name before its first dot; words under 3
    // letters are skipped. "IntelliJ IDEA" gives "idea", which "idea-ic-2024.1" contains.
    const QString folderName = lastPathComponent(folder).toLower();
    QStringList words
        = entry.name.toLower().split(QRegularExpression(QStringLiteral("[^\\p{L}\\p{N}]+")), Qt::SkipEmptyParts);
    words.append(entry.fileId.toLower());
    words.append(entry.fileId.section(QLatin1Char('.'), -1).toLower());
    words.append(lastPathComponent(program).section(QLatin1Char('.'), 0, 0).toLower());
    return std::any_of(words.begin(), words.end(),
                       [&folderName](const QString& word) { return word.size() >= 3 && folderName.contains(word); });
}

} // namespace

AppFolder appFolderOf(const QString& program, const DesktopEntry& entry, const Places& places,
                      const QStringList& otherApps)
{
    const QString& home = places.home;
    QString folder;
    for (const QString& root : places.appsRoots) {
        if (isPathInside(program, root) && program != root) {
            // Only the first root holding the program is used, and only the first path part below
            // it: ".../Applications/Foo/bin/foo" gives ".../Applications/Foo".
            folder = joinPath(root, program.mid(root.size() + 1).section(QLatin1Char('/'), 0, 0));
            break;
        }
    }
    // A program directly in an apps folder has no folder of its own; without one, what holds the
    // program tells why.
    const bool own = !folder.isEmpty() && folder != program;
    // A program directly in a root yields itself as folder, so own is false and the tests run on
    // the program's parent instead.
    const QString checked = own ? folder : parentOf(program);
    // With a folder of its own, a user or tool place lying inside that folder also keeps it, since
    // removing the folder would take the place with it.
    const auto inside = [&](const QString& place, const QString& other) {
        return isPathInside(place, other) || (own && isPathInside(other, place));
    };
    for (const QString& user : places.documents) {
        if (inside(checked, user))
            return {QString(), KeptBecause::userFolder, user};
    }
    for (const QString& tool : places.toolHomes) {
        if (inside(checked, tool))
            return {QString(), KeptBecause::toolHome, tool};
    }
    // Tool markers are sought before version control, so a folder that has both is reported as a
    // tool home.
    if (const QString tool = holderUpToHome(checked, home, holdsToolMarker); !tool.isEmpty())
        return {QString(), KeptBecause::toolHome, tool};
    if (const QString tree = holderUpToHome(checked, home, holdsVersionControl); !tree.isEmpty())
        return {QString(), KeptBecause::workTree, tree};
    // Without a folder of its own, nothing below is tested and the parent is named as the place.
    if (!own)
        return {QString(), KeptBecause::notOwnFolder, checked};
    // Another app's path, a shared place or a structure folder inside the app folder keeps it, and
    // that path becomes the place.
    for (const QString& other : otherApps + places.shared + places.structure) {
        if (isPathInside(other, folder))
            return {QString(), KeptBecause::userFiles, other};
    }
    // Starts as the approved result; any hit below replaces it with an empty folder and a reason.
    AppFolder found{folder, KeptBecause::notOwnFolder, folder};
    walkFolder(folder, {}, [&found](const WalkEntry& item) {
        if (isVersionControlFolder(item.name))
            found = {QString(), KeptBecause::workTree, parentOf(item.path)};
        else if (toolHomeMarkers().contains(item.name))
            found = {QString(), KeptBecause::toolHome, parentOf(item.path)};
        else if (!item.info.isDirectory && isUsersDocument(item.name, item.depth))
            found = {QString(), KeptBecause::userFiles, item.path};
        // Stops at the first hit, so the reported place is the first one met in walk order.
        return found.folder.isEmpty() ? WalkAction::Stop : WalkAction::Continue;
    });
    // A folder that passes every test is still kept when its name does not name the app.
    if (!found.folder.isEmpty() && !namedForApp(folder, program, entry))
        return {QString(), KeptBecause::notOwnFolder, folder};
    return found;
}

QString keptReasonText(const AppFolder& verdict, const QString& home)
{
    const QString place = ShownText::homePath(verdict.place, home);
    // The place is shown relative to the home; notOwnFolder falls through to the text after the
    // switch.
    switch (verdict.because) {
    case KeptBecause::userFolder:
        return coreText(QStringLiteral("程序位于你的文件夹 ") + place + QStringLiteral(" 中，只移除它的启动项。"),
                        QStringLiteral("Its program lies in your folder ") + place
                            + QStringLiteral("; only its launcher is removed."));
    case KeptBecause::toolHome:
        return coreText(QStringLiteral("程序位于由其他工具管理的 ") + place + QStringLiteral(" 中，只移除它的启动项。"),
                        QStringLiteral("Its program lies in ") + place
                            + QStringLiteral(", which another tool manages; only its launcher is removed."));
    case KeptBecause::workTree:
        return coreText(QStringLiteral("程序位于受版本控制的工作区 ") + place
                            + QStringLiteral(" 中，只移除它的启动项。"),
                        QStringLiteral("Its program lies in the version-controlled work tree ") + place
                            + QStringLiteral("; only its launcher is removed."));
    case KeptBecause::userFiles:
        return coreText(QStringLiteral("程序所在的文件夹还存放着你的其他文件（") + place
                            + QStringLiteral("），只移除它的启动项。"),
                        QStringLiteral("Its folder also holds other files of yours (") + place
                            + QStringLiteral("); only its launcher is removed."));
    case KeptBecause::notOwnFolder:
        break;
    }
    return coreText(
        QStringLiteral("无法确认 ") + place
            + QStringLiteral(" 只属于这个应用（它不是应用文件夹中以应用命名的独立文件夹），只移除它的启动项。"),
        QStringLiteral("Nothing shows that ") + place
            + QStringLiteral(" is the app's alone (no folder of its own named for it in ~/Applications, "
                             "~/Apps, ~/opt or ~/.local/opt); only its launcher is removed."));
}

} // namespace roror::LinuxAppScan
