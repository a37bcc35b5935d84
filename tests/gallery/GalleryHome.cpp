/*
 * Builds a fixture home for the chosen place catalogue, runs the real preview engines over it
 * once, and gives every state's services those recorded reports. `runEngines` builds the home and
 * snapshots the clean, optimize, uninstall and installer reports. It then runs the clean executor,
 * which removes files, so it builds the home again afterwards. Purge and analysis reports depend
 * on a root, so `EngineReports` computes each one on its first request, under a mutex, and caches
 * it. `useEngines` installs lambdas that return the cached reports as ready futures, so each
 * state's new model sees the same data without walking the home again. Files get real allocated
 * sizes, and their last-access times are set back by a chosen number of days.
 */
#include "tests/gallery/GalleryHome.h"

#include "core/engines/analysis/LocalAnalysis.h"
#include "core/engines/clean/CleanPreviewService.h"
#include "core/engines/clean/CleanWhitelistStore.h"
#include "core/engines/clean/LocalCleanExecutor.h"
#include "core/engines/installer/InstallerPreviewService.h"
#include "core/engines/optimize/OptimizePreviewCatalog.h"
#include "core/engines/optimize/OptimizePreviewService.h"
#include "core/engines/optimize/OptimizeWhitelistStore.h"
#include "core/engines/purge/PurgePreviewService.h"
#include "core/engines/uninstall/UninstallPreviewService.h"
#include "core/model/FolderAccessError.h"
#include "base/PlaceCatalogue.h"

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProcessEnvironment>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace roror::gallery {
namespace {

// Binary units: `kB` is 1024 bytes and `MB` is 1,048,576 bytes. Every size below is written in
// them.
constexpr qint64 kB = 1024;
constexpr qint64 MB = 1024 * 1024;

// A file of `bytes` allocated bytes (and its folders).
QString file(const test::TestEnv& env, const QString& relative, qint64 bytes)
{
    // `writeFile` creates the file empty, along with its folders. The rest of this function only
    // gives it a size.
    const QString path = env.writeFile(relative);
    // A size of zero or less leaves the empty file as it is.
    if (bytes <= 0)
        return path;
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    // If the file cannot be opened it keeps whatever `writeFile` put there, and the path is still
    // returned.
    if (fd < 0)
        return path;
    // `posix_fallocate` reserves real blocks, so size scans count the bytes. Where it fails, the
    // fallback writes 64 KiB chunks and cuts the last one short. For example, 200 KiB is written
    // as 64, 64, 64 and then 8 KiB.
    if (::posix_fallocate(fd, 0, bytes) != 0) {
        const QByteArray chunk(64 * kB, 'x');
        for (qint64 written = 0; written < bytes; written += chunk.size())
            if (::write(fd, chunk.constData(), std::min<qint64>(chunk.size(), bytes - written)) < 0)
                break;
    }
    ::close(fd);
    return path;
}

// Moves a file's last access `days` ago (what the platform reads as "last opened").
void accessedDaysAgo(const QString& path, int days)
{
    // Goes back `days` whole days plus one more hour. For example, 41 gives 41 days and 1 hour
    // before now. A value of 0 still lands an hour in the past.
    const qint64 when = QDateTime::currentSecsSinceEpoch() - qint64(days) * 86400 - 3600;
    // Only the access time is set. `UTIME_OMIT` leaves the modification time as the file was
    // written.
    struct timespec times[2] = {{static_cast<time_t>(when), 0}, {0, UTIME_OMIT}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

QByteArray infoPlist(const QString& name, const QString& id, bool icon)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    const auto key = [&xml](const char* k, const QString& v) {
        // Escaping keeps the XML well formed for names such as "<b>Bold<i> Tool".
        xml += QByteArray("  <key>") + k + "</key><string>" + v.toHtmlEscaped().toUtf8() + "</string>\n";
    };
    key("CFBundleName", name);
    // An empty id leaves out the identifier key. The bold tool's bundle relies on this.
    if (!id.isEmpty())
        key("CFBundleIdentifier", id);
    // The icon key is written only for apps that get a drawn `AppIcon.png`, so the plist and the
    // Resources folder agree.
    if (icon)
        key("CFBundleIconFile", QStringLiteral("AppIcon.png"));
    return xml + "</dict>\n</plist>\n";
}

// A rounded tile in `color` with the name's initial, as an application's icon.
void drawIcon(const QString& path, const QString& name, const QColor& color)
{
    QImage icon(256, 256, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(16, 16, 224, 224), 52, 52);
    // A vertical gradient from lighter at the top to darker at the bottom, across the 224-pixel
    // tile inset 16 pixels into the 256-pixel image.
    QLinearGradient fill(0, 16, 0, 240);
    fill.setColorAt(0, color.lighter(130));
    fill.setColorAt(1, color.darker(115));
    painter.fillPath(tile, fill);
    painter.setPen(Qt::white);
    QFont font;
    font.setPixelSize(128);
    font.setBold(true);
    painter.setFont(font);
    // Only the first character is drawn. An empty name would draw nothing on the tile.
    painter.drawText(QRectF(16, 16, 224, 224), Qt::AlignCenter, name.left(1));
    painter.end();
    icon.save(path);
}

struct App {
    const char* bundle;
    const char* name;
    const char* id;
    qint64 bytes;
    int daysAgo;
    QColor icon;           // invalid: no icon of its own
    QStringList leftovers; // below Library
};

void buildApps(const test::TestEnv& env)
{
    // The cases cover an app opened today (0 days), one unused for 400 days, apps without icons, a
    // long name, a name with markup characters and no identifier, and apps with and without
    // leftovers.
    const App apps[] = {
        {"Figma",
         "Figma",
         "com.figma.Desktop",
         41 * MB,
         41,
         QColor(162, 89, 255),
         {"Caches/com.figma.Desktop", "Application Support/Figma"}},
        {"Slack", "Slack", "com.tinyspeck.slackmacgap", 30 * MB, 0, QColor(74, 21, 75), {"Logs/Slack"}},
        {"Notion", "Notion", "notion.id", 26 * MB, 120, QColor(40, 40, 40), {}},
        {"Docker", "Docker", "com.docker.docker", 21 * MB, 2, {}, {"Containers/com.docker.docker"}},
        {"Spotify",
         "Spotify",
         "com.spotify.client",
         12 * MB,
         9,
         QColor(30, 185, 84),
         {"Caches/com.spotify.client", "Preferences/com.spotify.client.plist", "Application Support/Spotify"}},
        {"A Very Long Application Name That Keeps Going Pro Max Edition",
         "A Very Long Application Name That Keeps Going Pro Max Edition",
         "com.example.longname",
         9 * MB,
         400,
         {},
         {}},
        {"zoom.us", "zoom.us", "us.zoom.xos", 19 * MB, 30, QColor(45, 140, 255), {}},
        {"<b>Bold<i> Tool", "<b>Bold<i> Tool", "", 1 * MB, 15, {}, {}},
    };
    const QString library = QStringLiteral("Library/");
    for (const App& app : apps) {
        const QString root = QStringLiteral("Applications/") + QString::fromUtf8(app.bundle) + QStringLiteral(".app");
        const QString name = QString::fromUtf8(app.name);
        env.writeFile(root + QStringLiteral("/Contents/Info.plist"),
                      infoPlist(name, QString::fromUtf8(app.id), app.icon.isValid()));
        // The executable is named after the name's first word. For example, the long app's binary
        // is `Contents/MacOS/A`, and it carries the app's size.
        file(env, root + QStringLiteral("/Contents/MacOS/") + name.section(QLatin1Char(' '), 0, 0), app.bytes);
        if (app.icon.isValid())
            drawIcon(env.makeDir(root + QStringLiteral("/Contents/Resources")) + QStringLiteral("/AppIcon.png"), name,
                     app.icon);
        // A `.plist` leftover becomes a 4 KiB file. Any other leftover becomes a folder holding a
        // 3 MiB `data` file.
        for (const QString& leftover : app.leftovers) {
            if (leftover.endsWith(QStringLiteral(".plist")))
                file(env, library + leftover, 4 * kB);
            else
                file(env, library + leftover + QStringLiteral("/data"), 3 * MB);
        }
        // The access time is set on the bundle folder itself. This runs after its contents are
        // written, so writing them does not disturb it.
        accessedDaysAgo(env.home() + QLatin1Char('/') + root, app.daysAgo);
    }
}

// Declared ahead because `buildCaches` calls it before its definition.
void writeOptimizeWhitelist(const test::TestEnv& env);

// What both platforms keep in the same places: the tools' caches in the home and the Trash.
void buildToolCachesAndTrash(const test::TestEnv& env)
{
    // Twenty 200 KiB entries named `00` to `19`: `arg(i, 2, 10, '0')` pads each index to two
    // digits.
    for (int i = 0; i < 20; ++i)
        file(env, QStringLiteral(".npm/_cacache/content-v2/sha512/%1").arg(i, 2, 10, QLatin1Char('0')), 200 * kB);
    file(env, QStringLiteral(".cargo/registry/cache/index.crates.io/serde-1.0.200.crate"), 1 * MB);
    const QString trash = QStringLiteral(".local/share/Trash/");
    file(env, trash + QStringLiteral("files/old-screenshots.zip"), 6 * MB);
    // The Trash gets both the file and its info entry, so the item has a record of where it came
    // from.
    env.writeFile(trash + QStringLiteral("info/old-screenshots.zip.trashinfo"),
                  "[Trash Info]\nPath=/tmp/old-screenshots.zip\nDeletionDate=2026-12-01T10:00:00\n");
}

void buildCaches(const test::TestEnv& env)
{
    // Six blobs growing by 300 KiB each, from 2048 KiB up to 3548 KiB, so their sizes sort
    // distinctly.
    for (int i = 0; i < 6; ++i)
        file(env, QStringLiteral("Library/Caches/com.example.editor/blob-%1").arg(i), 2 * MB + i * 300 * kB);
    // A very deep path, so rows must shorten a path far wider than the page.
    file(env,
         QStringLiteral("Library/Caches/com.example.editor/very/deep/folder/structure/that/keeps/going/and/"
                        "going/until/it/no/longer/fits/on/one/line/cache.db"),
         600 * kB);
    file(env, QStringLiteral("Library/Caches/JetBrains/IntelliJIdea/index.dat"), 5 * MB);
    file(env, QStringLiteral("Library/Caches/Mozilla/firefox/profile/cache2/entries"), 4 * MB);
    file(env, QStringLiteral("Library/Application Support/Google/Chrome/Default/Code Cache/js/index"), 3 * MB);
    file(env, QStringLiteral("Library/Logs/editor/editor.log"), 900 * kB);
    file(env, QStringLiteral("Library/Logs/sync.log"), 300 * kB);
    file(env, QStringLiteral("Library/Logs/DiagnosticReports/editor-2026-12-01.crash"), 120 * kB);
    file(env, QStringLiteral("Library/Developer/Xcode/DerivedData/Shop-abc/Build/Intermediates/o.bin"), 12 * MB);
    buildToolCachesAndTrash(env);
    // The protection list mixes `$HOME` patterns with a trailing `*`, a `~` path and a bare word.
    // The JetBrains cache written above falls under its first line.
    env.writeFile(QStringLiteral(".config/roror/whitelist"),
                  "$HOME/Library/Caches/JetBrains*\n$HOME/Library/Caches/ms-playwright*\n~/Projects/keep-this-build\n"
                  "FINDER_METADATA\n");
    // Both platforms' builders finish with the same optimize protection list.
    writeOptimizeWhitelist(env);
}

// The first step protected, and a check of the user's own.
void writeOptimizeWhitelist(const test::TestEnv& env)
{
    // `first()` needs the catalogue to hold at least one step. `my-check` is an id the catalogue
    // does not list, which makes it the user's own check.
    const auto& steps = OptimizePreviewCatalog::items();
    env.writeFile(QStringLiteral(".config/roror/whitelist_optimize"),
                  (steps.first().id + QStringLiteral("\nmy-check\n")).toUtf8());
}

// A Linux desktop's caches, logs, crash reports, thumbnails and Trash, with a protection list.
void buildLinuxCaches(const test::TestEnv& env)
{
    // The same blob sizes as `buildCaches`, under `.cache` instead of `Library/Caches`, so both
    // platforms' reports have matching amounts.
    for (int i = 0; i < 6; ++i)
        file(env, QStringLiteral(".cache/com.example.editor/blob-%1").arg(i), 2 * MB + i * 300 * kB);
    file(env,
         QStringLiteral(".cache/com.example.editor/very/deep/folder/structure/that/keeps/going/and/"
                        "going/until/it/no/longer/fits/on/one/line/cache.db"),
         600 * kB);
    file(env, QStringLiteral(".cache/JetBrains/IntelliJIdea/index.dat"), 5 * MB);
    file(env, QStringLiteral(".cache/mozilla/firefox/a1b2.default/cache2/entries/0A"), 4 * MB);
    file(env, QStringLiteral(".cache/google-chrome/Default/Cache/Cache_Data/data_1"), 3 * MB);
    file(env, QStringLiteral(".config/google-chrome/Default/Code Cache/js/index"), 2 * MB);
    file(env, QStringLiteral(".xsession-errors"), 900 * kB);
    file(env, QStringLiteral(".local/share/xorg/Xorg.0.log"), 300 * kB);
    file(env, QStringLiteral(".mozilla/firefox/Crash Reports/pending/3f2a.dmp"), 120 * kB);
    file(env, QStringLiteral(".cache/thumbnails/normal/0f3d5e1c9a7b.png"), 600 * kB);
    file(env, QStringLiteral(".cache/thumbnails/fail/gnome-thumbnail-factory/9e8d.png"), 4 * kB);
    buildToolCachesAndTrash(env);
    // Unlike the Mac list, this one has no bare-word line.
    env.writeFile(QStringLiteral(".config/roror/whitelist"),
                  "$HOME/.cache/JetBrains*\n$HOME/.cache/ms-playwright*\n~/Projects/keep-this-build\n");
    writeOptimizeWhitelist(env);
}

QByteArray desktopEntry(const QString& name, const QString& exec, const QByteArray& more = {})
{
    // `more` is appended as it stands after the Exec line, so each extra key must end in its own
    // newline.
    return "[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nExec=" + exec.toUtf8() + "\n" + more;
}

// The apps a Linux user installs for themselves: Flatpak apps for the user, AppImages with their
// desktop entries, an IDE unpacked into ~/opt; with their leftovers in the XDG folders.
void buildLinuxApps(const test::TestEnv& env)
{
    const QString h = env.home();
    const struct {
        const char* id;
        const char* name;
        const char* chineseName;
        qint64 bytes;
        int daysAgo;
        int leftovers;
    } flatpaks[] = {
        {"com.spotify.Client", "Spotify", nullptr, 12 * MB, 9, 3},
        {"org.example.Paint", "Paint", "画图", 24 * MB, 41, 12},
        {"com.slack.Slack", "Slack", nullptr, 30 * MB, 0, 0},
    };
    // Each Flatpak gets a program file with its size and access time, an exported desktop entry
    // that runs it through `flatpak run`, and `leftovers` files of 90 KiB under
    // `.var/app/<id>/data`. For example, Paint gets 12 such files and Slack none.
    for (const auto& app : flatpaks) {
        const QString id = QString::fromLatin1(app.id);
        const QString program = file(
            env, QStringLiteral(".local/share/flatpak/app/") + id + QStringLiteral("/current/active/files/bin/app"),
            app.bytes);
        accessedDaysAgo(program, app.daysAgo);
        env.writeFile(
            QStringLiteral(".local/share/flatpak/exports/share/applications/") + id + QStringLiteral(".desktop"),
            desktopEntry(QString::fromUtf8(app.name), QStringLiteral("flatpak run ") + id,
                         app.chineseName ? QByteArray("Name[zh_CN]=") + app.chineseName + "\n" : QByteArray()));
        for (int i = 0; i < app.leftovers; ++i)
            file(env, QStringLiteral(".var/app/") + id + QStringLiteral("/data/%1").arg(i), 90 * kB);
    }
    const struct {
        const char* file;
        const char* name;
        const char* entry;
        qint64 bytes;
        int daysAgo;
    } appImages[] = {
        {"Applications/Editor-2.1-x86_64.AppImage", "Editor", "appimagekit-editor", 54 * MB / 10, 2},
        {"Applications/A-Very-Long-Application-Name-That-Keeps-Going-Pro-Max-Edition.AppImage",
         "A Very Long Application Name That Keeps Going Pro Max Edition", "longname", 9 * MB, 400},
        {"Applications/<b>Bold<i>-Tool.AppImage", "<b>Bold<i> Tool", "bold-tool", 1 * MB, 15},
    };
    for (const auto& app : appImages) {
        const QString path = file(env, QString::fromUtf8(app.file), app.bytes);
        accessedDaysAgo(path, app.daysAgo);
        // The entry's Exec line is the AppImage's absolute path followed by `%U`, which ties the
        // desktop entry to the file written just above.
        env.writeFile(QStringLiteral(".local/share/applications/") + QString::fromLatin1(app.entry)
                          + QStringLiteral(".desktop"),
                      desktopEntry(QString::fromUtf8(app.name), path + QStringLiteral(" %U")));
    }
    file(env, QStringLiteral(".config/appimagekit-editor/editor.conf"), 4 * kB);
    // An IDE unpacked into `~/opt`: a tiny launcher script, a 21 MiB library, a desktop entry that
    // starts the script, and a cache under `.cache/ide-x`.
    const QString ide = file(env, QStringLiteral("opt/ide-x/bin/ide.sh"), 2 * kB);
    file(env, QStringLiteral("opt/ide-x/lib/core.jar"), 21 * MB);
    accessedDaysAgo(ide, 30);
    env.writeFile(QStringLiteral(".local/share/applications/ide-x.desktop"),
                  desktopEntry(QStringLiteral("IDE X"), ide));
    file(env, QStringLiteral(".cache/ide-x/index"), 3 * MB);
    // Gives the launcher its owner-execute bit. It works because `file` has already created the
    // script.
    QFile::setPermissions(h + QStringLiteral("/opt/ide-x/bin/ide.sh"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Installers a Linux user downloads, and a Mac's disk image among them.
void buildLinuxInstallers(const test::TestEnv& env)
{
    file(env, QStringLiteral("Downloads/code_1.85.1_amd64.deb"), 18 * MB);
    file(env, QStringLiteral("Downloads/ubuntu-24.04-desktop-amd64.iso"), 24 * MB);
    file(env,
         QStringLiteral("Desktop/一个名字很长很长的安装包文件名称，用来检查中间省略是否正确显示 installer-package.rpm"),
         5 * MB);
    file(env, QStringLiteral("Downloads/<b>Setup<i>.run"), 2 * MB);
    file(env, QStringLiteral("Downloads/Obsidian-1.5.3.AppImage"), 7 * MB);
    file(env, QStringLiteral("Downloads/org.example.Paint.flatpakref"), 12 * kB);
    // A Mac disk image among the Linux downloads. `README` and the empty Documents folder sit
    // beside the installers too.
    file(env, QStringLiteral("Downloads/Docker.dmg"), 8 * MB);
    file(env, QStringLiteral("Downloads/README"), 3 * kB);
    env.makeDir(QStringLiteral("Documents"));
}

void buildProjects(const test::TestEnv& env)
{
    // Each project has a manifest or marker beside its build output: `node_modules`, `target`,
    // `.venv`, `build` and `__pycache__`, plus one nested deep under a long project name.
    const QString p = QStringLiteral("Projects/");
    env.writeFile(p + QStringLiteral("web-shop/package.json"), "{\"name\": \"web-shop\"}\n");
    file(env, p + QStringLiteral("web-shop/node_modules/react/index.js"), 9 * MB);
    env.writeFile(p + QStringLiteral("engine/Cargo.toml"), "[package]\nname = \"engine\"\n");
    env.writeFile(p + QStringLiteral("engine/target/CACHEDIR.TAG"), "Signature: 8a477f597d28d172789f06886806bc55\n");
    file(env, p + QStringLiteral("engine/target/debug/engine"), 14 * MB);
    env.writeFile(p + QStringLiteral("ml-notebooks/.venv/pyvenv.cfg"), "home = /usr/bin\n");
    file(env, p + QStringLiteral("ml-notebooks/.venv/lib/python3.11/site-packages/numpy/core.so"), 6 * MB);
    env.writeFile(p + QStringLiteral("game/build/CMakeCache.txt"), "# cache\n");
    file(env, p + QStringLiteral("game/build/game"), 3 * MB);
    file(env, p + QStringLiteral("api/__pycache__/app.cpython-311.pyc"), 80 * kB);
    const QString longName
        = p + QStringLiteral("an-extremely-long-project-name-that-keeps-going-and-going/packages/frontend/");
    env.writeFile(longName + QStringLiteral("package.json"), "{}\n");
    file(env, longName + QStringLiteral("node_modules/vite/dist/index.js"), 4 * MB);
}

void buildInstallers(const test::TestEnv& env)
{
    file(env, QStringLiteral("Downloads/Docker.dmg"), 18 * MB);
    file(env, QStringLiteral("Downloads/Xcode_15.2.xip"), 24 * MB);
    file(env,
         QStringLiteral("Desktop/一个名字很长很长的安装包文件名称，用来检查中间省略是否正确显示 installer-package.pkg"),
         5 * MB);
    file(env, QStringLiteral("Downloads/<b>Setup<i>.dmg"), 2 * MB);
    file(env, QStringLiteral("Downloads/Figma-124.5.app.zip"), 7 * MB);
    file(env, QStringLiteral("Downloads/Profile.mobileconfig"), 12 * kB);
    file(env, QStringLiteral("Downloads/README"), 3 * kB);
    file(env,
         QStringLiteral("Library/Caches/Homebrew/downloads/"
                        "0f3d5e1c9a7b2d4e6f8a0b1c3d5e7f9a1b3c5d7e9f0a2b4c6d8e0f1a3b5c7d9e--firefox-120.0.dmg"),
         8 * MB);
    env.makeDir(QStringLiteral("Documents"));
}

} // namespace

// The home is placed outside the fixture home and is never filled by `buildHome`. Both protection
// files get the same content, a path line followed by raw bytes.
QString brokenHome(const test::TestEnv& env)
{
    const QString home = env.outside() + QStringLiteral("/home/tester");
    for (const char* name : {"whitelist", "whitelist_optimize"})
        env.writeFile(home + QStringLiteral("/.config/roror/") + QLatin1String(name), QByteArray("/x\n\xff\xfe\n"));
    return home;
}

QString projectsFolder(const test::TestEnv& env)
{
    // The Projects folder that `buildProjects` fills. Purge states choose it as their scan root.
    return env.home() + QStringLiteral("/Projects");
}

void buildHome(const test::TestEnv& env)
{
    // The builders follow the place catalogue. `main` sets it before each group of sessions, so
    // the Mac copies get a Mac-shaped home.
    if (placeCatalogue() == PlaceCatalogue::linuxDesktop) {
        buildLinuxCaches(env);
        buildLinuxApps(env);
        buildLinuxInstallers(env);
    } else {
        buildCaches(env);
        buildApps(env);
        buildInstallers(env);
    }
    // Projects and an empty Pictures folder are the same on both platforms.
    buildProjects(env);
    env.makeDir(QStringLiteral("Pictures"));
}

QString cachesFolder()
{
    // The caches folder relative to the home, matching the layout that `buildHome` writes for the
    // current catalogue.
    return placeCatalogue() == PlaceCatalogue::linuxDesktop ? QStringLiteral(".cache")
                                                            : QStringLiteral("Library/Caches");
}

PurgePreviewReport EngineReports::purge(const QString& root)
{
    // One `EngineReports` is shared through a `shared_ptr` by every state's services. The lock
    // serializes both the lookup and the first, slow computation for a root.
    QMutexLocker lock(&m_mutex);
    // The first request for a root computes the report synchronously through `result()`. Every
    // later request for the same root returns the cached copy.
    if (!m_purge.contains(root))
        m_purge.insert(root, PurgePreviewService::snapshot(root, QProcessEnvironment::systemEnvironment()).result());
    return m_purge.value(root);
}

AnalysisReport EngineReports::analysis(const QString& root)
{
    QMutexLocker lock(&m_mutex);
    if (!m_analysis.contains(root)) {
        // The access check runs only while the root is still uncached. A root already recorded
        // skips it.
        FolderAccessError::check(root);
        m_analysis.insert(root, LocalAnalysis::snapshot(root));
    }
    return m_analysis.value(root);
}

std::shared_ptr<EngineReports> runEngines(const test::TestEnv& env)
{
    buildHome(env);
    auto reports = std::make_shared<EngineReports>();
    reports->home = env.home();
    // The clean snapshot must be taken before the executor runs, because the executor removes what
    // that report lists.
    reports->clean = CleanPreviewService::snapshot().result();
    reports->optimize = OptimizePreviewService::snapshot().result();
    reports->uninstall = UninstallPreviewService::snapshot().result();
    reports->installer
        = InstallerPreviewService::snapshot(env.home(), QProcessEnvironment::systemEnvironment()).result();
    // The clean removes what it shows; the home is built again so the other states find it whole.
    reports->cleaned = LocalCleanExecutor::clean(reports->clean, {env.home()});
    // The home is built again so that the other reports (purge and analysis, computed later) and
    // the states find it whole.
    buildHome(env);
    return reports;
}

void useEngines(AppModelServices& s, const std::shared_ptr<EngineReports>& reports)
{
    s.cleanPreview = [reports] { return QtFuture::makeReadyFuture(reports->clean); };
    // The arguments are ignored: every clean a state runs returns the one recorded result.
    s.cleanExecutor = [reports](const CleanPreviewReport&, const QStringList&) { return reports->cleaned; };
    // The protection lists are read from disk on each load instead of from the recorded reports. A
    // state's services hook can still replace these loaders, as the safeguards state does.
    s.loadCleanWhitelist = [](const QString& home) { return CleanWhitelistStore::load(home); };
    s.optimizePreview = [reports] { return QtFuture::makeReadyFuture(reports->optimize); };
    s.loadOptimizeWhitelist = [](const QString& home) { return OptimizeWhitelistStore::load(home); };
    s.uninstallPreview = [reports] { return QtFuture::makeReadyFuture(reports->uninstall); };
    s.installerPreview = [reports](const QString&) { return QtFuture::makeReadyFuture(reports->installer); };
    s.purgePreview = [reports](const QString& root) { return QtFuture::makeReadyFuture(reports->purge(root)); };
    // Unlike the previews, `analysis` returns the report directly, not a future. The lazy cache
    // makes only the first call per root walk the folder.
    s.analysis = [reports](const QString& root) { return reports->analysis(root); };
    s.now = [] { return QDateTime::currentDateTime(); };
}

} // namespace roror::gallery
