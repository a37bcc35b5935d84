/*
 * Builds a home in a TestEnv holding apps installed by the user and their leftovers for the Linux
 * app scan. It also replaces the scan's system places with folders under env.outside(). The
 * constructor writes everything, installs two fake shell tools that append their arguments to logs
 * beside themselves, and puts their folder first on PATH. The destructor restores PATH and the
 * scan's default places, so the object has to outlive any scan of this home. Tests read the logs,
 * add entries and compare snapshot() results taken before and after a run.
 */
#include "tests/support/LinuxAppsHome.h"

#include "core/engines/uninstall/LinuxAppScan.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cstdlib>

namespace roror::test {

namespace {

// Each entry has the group header and Type=Application, then the given lines, and ends with a
// newline so callers can append more keys.
QByteArray desktopEntry(const QStringList& lines)
{
    return "[Desktop Entry]\nType=Application\n" + lines.join(QLatin1Char('\n')).toUtf8() + "\n";
}

// An ELF head with the AppImage mark, then some body.
QByteArray appImage(int bytes)
{
    // The length 11 is given explicitly because the head contains zero bytes, which would end a
    // plain C string early. `bytes` 'a' characters follow it.
    QByteArray content("\x7f"
                       "ELF\x02\x01\x01\x00"
                       "AI\x02",
                       11);
    return content + QByteArray(bytes, 'a');
}

QStringList lines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A missing log means the tool never ran and gives an empty list. Empty lines are dropped, so
    // a run with no arguments leaves no entry.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString checksum(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A file that cannot be opened or read gets the word "unreadable" in place of a checksum.
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QStringLiteral("unreadable");
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace

// m_system stands for "/": each default system folder is appended to it, so
// /usr/share/applications becomes <outside>/system/usr/share/applications. Only m_system itself is
// created; the folders below it stay absent until addSystemEntry writes into one.
LinuxAppsHome::LinuxAppsHome(TestEnv& env)
    : m_env(env)
    , m_tools(env.outside() + QStringLiteral("/tools"))
    , m_system(env.outside() + QStringLiteral("/system"))
    , m_previousPath(qgetenv("PATH"))
{
    const QString h = env.home();
    LinuxAppScan::SystemPlaces system;
    for (const char* folder : {"/usr/share/applications", "/usr/local/share/applications",
                               "/var/lib/flatpak/exports/share/applications", "/var/lib/snapd/desktop/applications"})
        system.applicationFolders.append(m_system + QLatin1String(folder));
    for (const char* folder : {"/usr/share/icons", "/usr/share/pixmaps", "/var/lib/flatpak/exports/share/icons"})
        system.iconFolders.append(m_system + QLatin1String(folder));
    LinuxAppScan::setSystemPlaces(system);
    env.makeDir(m_system);
    // Flatpak apps of the user: the tool's deploy folder and its exported entry.
    for (const auto& [id, name] :
         {std::pair{"org.example.Paint", "Paint"}, std::pair{"org.example.Editor", "Editor"}}) {
        // The deploy folder and the exported entry are both named by the app id, which the fake
        // tool removes when given that id.
        const QString app = h + QStringLiteral("/.local/share/flatpak/app/") + id;
        env.writeFile(app + QStringLiteral("/current/active/metadata"), "[Application]\nname=" + QByteArray(id) + "\n");
        env.writeFile(app + QStringLiteral("/current/active/files/bin/run"), QByteArray(20000, 'f'));
        QByteArray exported = desktopEntry({QStringLiteral("Name=") + QLatin1String(name),
                                            QStringLiteral("Exec=/usr/bin/flatpak run ") + QLatin1String(id)});
        if (QLatin1String(name) == QLatin1String("Paint"))
            exported += "Name[zh_CN]=画图\n";
        env.writeFile(h + QStringLiteral("/.local/share/flatpak/exports/share/applications/") + id
                          + QStringLiteral(".desktop"),
                      exported);
        env.writeFile(h + QStringLiteral("/.var/app/") + id + QStringLiteral("/config/settings"),
                      QByteArray(5000, 'v'));
    }
    // Removed after the loop, so Editor's deploy folder has no metadata file while Paint's has
    // one.
    QFile::remove(h + QStringLiteral("/.local/share/flatpak/app/org.example.Editor/current/active/metadata"));
    // Paint's cache and Editor's autostart entry are named by app id, not by app name.
    env.writeFile(h + QStringLiteral("/.cache/org.example.Paint/thumbs"), QByteArray(7000, 'c'));
    env.writeFile(h + QStringLiteral("/.config/autostart/org.example.Editor.desktop"),
                  desktopEntry({QStringLiteral("Name=Editor"), QStringLiteral("Exec=flatpak run org.example.Editor")}));

    // An AppImage started by a desktop entry, with its icons.
    env.writeFile(h + QStringLiteral("/Applications/Editor-2.1.AppImage"), appImage(60000));
    // The Exec path is quoted and followed by a field code, so a reader must strip both to reach
    // the AppImage.
    env.writeFile(
        h + QStringLiteral("/.local/share/applications/appimagekit-editor.desktop"),
        desktopEntry({QStringLiteral("Name=Editor"),
                      QStringLiteral("Exec=\"") + h + QStringLiteral("/Applications/Editor-2.1.AppImage\" %U"),
                      QStringLiteral("Icon=appimagekit-editor")}));
    env.writeFile(h + QStringLiteral("/.local/share/icons/hicolor/256x256/apps/appimagekit-editor.png"), "png");
    env.writeFile(h + QStringLiteral("/.local/share/icons/hicolor/scalable/apps/appimagekit-editor.svg"), "<svg/>");
    env.writeFile(h + QStringLiteral("/.config/appimagekit-editor/editor.conf"), "x=1");
    // Both "Editor" apps would claim it: it stays.
    env.writeFile(h + QStringLiteral("/.config/Editor/shared.conf"), "shared");

    // An AppImage in ~/.local/bin without an entry; its cache is a link out of the home.
    env.writeFile(h + QStringLiteral("/.local/bin/sketch.AppImage"), appImage(30000));
    env.writeFile(h + QStringLiteral("/.local/share/sketch/brushes"), QByteArray(9000, 'b'));
    env.writeFile(h + QStringLiteral("/.local/state/sketch"), "state");
    env.writeFile(env.outside() + QStringLiteral("/sketch-cache/keep"), "outside");
    // The link's target lies outside the home and holds the file "keep".
    QFile::link(env.outside() + QStringLiteral("/sketch-cache"), h + QStringLiteral("/.cache/sketch"));
    // An installer waiting in Downloads is no app, nor is its name a claim.
    env.writeFile(h + QStringLiteral("/Downloads/Setup-1.0.AppImage"), appImage(40000));
    env.writeFile(h + QStringLiteral("/.config/Setup-1.0/settings"), "setup");

    // An IDE unpacked into ~/opt.
    env.writeFile(h + QStringLiteral("/opt/ide-x/bin/ide.sh"), "#!/bin/sh\n");
    env.writeFile(h + QStringLiteral("/opt/ide-x/lib/core.jar"), QByteArray(120000, 'j'));
    env.writeFile(h + QStringLiteral("/opt/ide-x/product-info.json"), "{}");
    env.writeFile(h + QStringLiteral("/opt/ide-x/README.txt"), "read me");
    // The entry's program lies in ~/opt/ide-x/bin, two levels below the unpacked folder that also
    // holds the jar and product-info.json.
    env.writeFile(h + QStringLiteral("/.local/share/applications/ide-x.desktop"),
                  desktopEntry({QStringLiteral("Name=IDE X"),
                                QStringLiteral("Exec=") + h + QStringLiteral("/opt/ide-x/bin/ide.sh %f"),
                                QStringLiteral("Icon=ide-x")}));
    env.writeFile(h + QStringLiteral("/.local/share/icons/hicolor/48x48/apps/ide-x.png"), "png");
    env.writeFile(h + QStringLiteral("/.config/ide-x/options.xml"), "<o/>");
    env.writeFile(h + QStringLiteral("/.cache/ide-x/index"), QByteArray(15000, 'i'));

    // A launcher whose program shares ~/bin with the user's own files.
    env.writeFile(h + QStringLiteral("/bin/runner.sh"), "#!/bin/sh\n");
    // A user file beside the launcher's program, so ~/bin does not belong to the launcher alone.
    env.writeFile(h + QStringLiteral("/bin/notes.txt"), "mine");
    env.writeFile(
        h + QStringLiteral("/.local/share/applications/runner.desktop"),
        desktopEntry({QStringLiteral("Name=Runner"), QStringLiteral("Exec=") + h + QStringLiteral("/bin/runner.sh")}));
    env.writeFile(h + QStringLiteral("/.config/runner/runner.ini"), "r");

    // The package manager's program.
    env.writeFile(h + QStringLiteral("/.local/share/applications/true-custom.desktop"),
                  desktopEntry({QStringLiteral("Name=True"), QStringLiteral("Exec=/usr/bin/true")}));
    // The config folder carries the entry's file name, not the name of the program in /usr/bin.
    env.writeFile(h + QStringLiteral("/.config/true-custom/keep"), "keep");

    // The fake tools.
    env.writeFile(
        m_tools + QStringLiteral("/flatpak"),
        "#!/bin/sh\n"
        "here=$(dirname \"$0\")\n"
        "printf '%s\\n' \"$*\" >> \"$here/flatpak.calls\"\n"
        "if [ -e \"$here/flatpak.fail\" ]; then echo \"error: $4 is needed by org.example.Base\" >&2; exit 1; fi\n"
        "rm -rf \"$HOME/.local/share/flatpak/app/$4\" "
        "\"$HOME/.local/share/flatpak/exports/share/applications/$4.desktop\"\n");
    // Both scripts find their own folder with dirname "$0" and append "$*" to a log there. The
    // script above takes its fourth argument as the app id, both in the rm and in its error text.
    // While flatpak.fail exists in its folder, it exits 1 without removing anything.
    env.writeFile(m_tools + QStringLiteral("/update-desktop-database"),
                  "#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$(dirname \"$0\")/menu.calls\"\n");
    // Sets owner read, write and execute so the shell can run the scripts through PATH; all other
    // permissions are cleared.
    for (const char* tool : {"flatpak", "update-desktop-database"})
        QFile::setPermissions(m_tools + QLatin1Char('/') + QLatin1String(tool),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Prepending makes these tools win over real ones of the same name. m_previousPath was read in
    // the initializer list, before this change.
    qputenv("PATH", QFile::encodeName(m_tools) + ":" + m_previousPath);
}

// Undoes both process-wide changes made by the constructor; the files written stay in the TestEnv.
LinuxAppsHome::~LinuxAppsHome()
{
    qputenv("PATH", m_previousPath);
    LinuxAppScan::setSystemPlaces(std::nullopt);
}

// `folder` is joined under m_system with a slash: "usr/share/applications" gives
// <outside>/system/usr/share/applications/<fileName>.
void LinuxAppsHome::addSystemEntry(const QString& folder, const QString& fileName, const QStringList& lines) const
{
    m_env.writeFile(m_system + QLatin1Char('/') + folder + QLatin1Char('/') + fileName, desktopEntry(lines));
}

void LinuxAppsHome::addUserEntry(const QString& fileName, const QStringList& lines) const
{
    m_env.writeFile(path(QStringLiteral(".local/share/applications/") + fileName), desktopEntry(lines));
}

// Read afresh on each call, so the list shows every run since the tools were installed.
QStringList LinuxAppsHome::flatpakCalls() const
{
    return lines(m_tools + QStringLiteral("/flatpak.calls"));
}

QStringList LinuxAppsHome::menuCalls() const
{
    return lines(m_tools + QStringLiteral("/menu.calls"));
}

// No call removes the marker, so every later run of the tool fails.
void LinuxAppsHome::failFlatpak() const
{
    m_env.writeFile(m_tools + QStringLiteral("/flatpak.fail"), "1");
}

// Trash items are skipped, so moving something there looks the same as removing it. Links are not
// followed. A file's value is "file <size> <sha256>", so a change in either its size or its
// content shows.
QMap<QString, QString> LinuxAppsHome::snapshot() const
{
    QMap<QString, QString> items;
    const QString trash = m_env.home() + QStringLiteral("/.local/share/Trash");
    QDirIterator it(m_env.home(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString item = it.next();
        // Skips the Trash folder and everything below it; the slash keeps a sibling such as
        // "Trash2" in the snapshot.
        if (item == trash || item.startsWith(trash + QLatin1Char('/')))
            continue;
        const QFileInfo info = it.fileInfo();
        items.insert(item,
                     info.isSymLink() ? QStringLiteral("link ") + info.symLinkTarget()
                         : info.isDir()
                         ? QStringLiteral("folder")
                         : QStringLiteral("file ") + QString::number(info.size()) + QLatin1Char(' ') + checksum(item));
    }
    return items;
}

// Matches the path itself or anything after path plus "/", so ".../Editor" does not pick up
// ".../Editor2". `path` must be a full path, as the snapshot keys are.
QStringList LinuxAppsHome::below(const QMap<QString, QString>& snapshot, const QString& path)
{
    QStringList items;
    for (auto it = snapshot.begin(); it != snapshot.end(); ++it) {
        if (it.key() == path || it.key().startsWith(path + QLatin1Char('/')))
            items.append(it.key());
    }
    return items;
}

// Waits without a time limit and parses the number before the first tab. If du prints nothing,
// toLongLong gives 0.
qint64 LinuxAppsHome::du(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("du"), {QStringLiteral("-s"), QStringLiteral("-B1"), path});
    process.waitForFinished(-1);
    return QString::fromUtf8(process.readAllStandardOutput()).section(QLatin1Char('\t'), 0, 0).toLongLong();
}

} // namespace roror::test
