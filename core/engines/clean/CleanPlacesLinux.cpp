// Smart Clean's places on a Linux desktop: the XDG base directories, Flatpak's per-app folders
// (~/.var/app/<id>) and snap's (~/snap/<name>), and the folder apport writes crash reports to.
#include "core/engines/clean/CleanPlaces.h"

namespace roror::CleanPlaces {

namespace {

using LocalCleanPreview::BrowserLocations;
using LocalCleanPreview::LabelledLocation;

LabelledLocation tool(const char* label, const char* path)
{
    return {QString::fromUtf8(label), QString::fromUtf8(label), QString::fromUtf8(path)};
}

// A Chromium-based browser: its cache folder and, in each of its profiles, the service workers'
// caches and the compiled-script cache.
QStringList chromiumCaches(const QString& cache, const QString& profiles)
{
    return {cache, profiles + QStringLiteral("/*/Service Worker/CacheStorage"),
            profiles + QStringLiteral("/*/Code Cache")};
}

QStringList flatpakChromiumCaches(const QString& app, const QString& folder)
{
    const QString root = QStringLiteral(".var/app/") + app;
    return chromiumCaches(root + QStringLiteral("/cache/") + folder, root + QStringLiteral("/config/") + folder);
}

} // namespace

const Catalogue& linuxDesktop()
{
    static const Catalogue places{
        // User essentials
        {
            {QStringLiteral("用户应用缓存"), QStringLiteral("User app caches"), QStringLiteral("$XDG_CACHE_HOME")},
            {QStringLiteral("用户应用缓存"), QStringLiteral("User app caches"), QStringLiteral(".var/app/*/cache")},
            // What a desktop login writes for the user; never ~/.local/state as a whole (it holds history).
            {QStringLiteral("用户应用日志"), QStringLiteral("User app logs"), QStringLiteral(".xsession-errors*")},
            {QStringLiteral("用户应用日志"), QStringLiteral("User app logs"),
             QStringLiteral("$XDG_DATA_HOME/xorg/*.log*")},
            {QStringLiteral("用户应用日志"), QStringLiteral("User app logs"),
             QStringLiteral("$XDG_DATA_HOME/sddm/*session.log*")},
        },
        // Browsers: name, process names (as the kernel shows them, at most 15 characters), caches, and
        // the programs of each way it is installed (a package in /opt or /usr/lib, a snap, a Flatpak,
        // whose sandbox shows its programs below /app): the snap Chromium runs a "chrome" too.
        {
            {QStringLiteral("Google Chrome"),
             {QStringLiteral("chrome")},
             chromiumCaches(QStringLiteral("$XDG_CACHE_HOME/google-chrome"),
                            QStringLiteral("$XDG_CONFIG_HOME/google-chrome"))
                 + flatpakChromiumCaches(QStringLiteral("com.google.Chrome"), QStringLiteral("google-chrome")),
             {QStringLiteral("/opt/google/chrome/*"), QStringLiteral("/app/extra/chrome"),
              QStringLiteral("/app/extra/chrome_crashpad_handler")}},
            {QStringLiteral("Chromium"),
             {QStringLiteral("chromium"), QStringLiteral("chromium-browse")},
             chromiumCaches(QStringLiteral("$XDG_CACHE_HOME/chromium"), QStringLiteral("$XDG_CONFIG_HOME/chromium"))
                 + flatpakChromiumCaches(QStringLiteral("org.chromium.Chromium"), QStringLiteral("chromium"))
                 + chromiumCaches(QStringLiteral("snap/chromium/common/.cache/chromium"),
                                  QStringLiteral("snap/chromium/common/chromium")),
             {QStringLiteral("/usr/lib/chromium/*"), QStringLiteral("/usr/lib/chromium-browser/*"),
              QStringLiteral("/usr/lib64/chromium-browser/*"),
              QStringLiteral("/snap/chromium/*/usr/lib/chromium-browser/*"), QStringLiteral("/app/chromium/*")}},
            {QStringLiteral("Microsoft Edge"),
             {QStringLiteral("msedge")},
             chromiumCaches(QStringLiteral("$XDG_CACHE_HOME/microsoft-edge"),
                            QStringLiteral("$XDG_CONFIG_HOME/microsoft-edge"))
                 + flatpakChromiumCaches(QStringLiteral("com.microsoft.Edge"), QStringLiteral("microsoft-edge")),
             {QStringLiteral("/opt/microsoft/msedge/*"), QStringLiteral("/app/extra/msedge"),
              QStringLiteral("/app/extra/microsoft-edge/msedge")}},
            {QStringLiteral("Brave Browser"),
             {QStringLiteral("brave")},
             chromiumCaches(QStringLiteral("$XDG_CACHE_HOME/BraveSoftware/Brave-Browser"),
                            QStringLiteral("$XDG_CONFIG_HOME/BraveSoftware/Brave-Browser"))
                 + flatpakChromiumCaches(QStringLiteral("com.brave.Browser"),
                                         QStringLiteral("BraveSoftware/Brave-Browser"))
                 + chromiumCaches(QStringLiteral("snap/brave/*/.cache/BraveSoftware/Brave-Browser"),
                                  QStringLiteral("snap/brave/*/.config/BraveSoftware/Brave-Browser")),
             {QStringLiteral("/opt/brave.com/brave/*"), QStringLiteral("/snap/brave/*/opt/brave.com/brave/*"),
              QStringLiteral("/app/brave/*")}},
            {QStringLiteral("Vivaldi"),
             {QStringLiteral("vivaldi-bin"), QStringLiteral("vivaldi")},
             chromiumCaches(QStringLiteral("$XDG_CACHE_HOME/vivaldi"), QStringLiteral("$XDG_CONFIG_HOME/vivaldi"))
                 + flatpakChromiumCaches(QStringLiteral("com.vivaldi.Vivaldi"), QStringLiteral("vivaldi")),
             {QStringLiteral("/opt/vivaldi/*"), QStringLiteral("/snap/vivaldi/*/opt/vivaldi/*"),
              QStringLiteral("/app/vivaldi/*"), QStringLiteral("/app/extra/vivaldi/*")}},
            {QStringLiteral("Firefox"),
             {QStringLiteral("firefox"), QStringLiteral("firefox-esr"), QStringLiteral("firefox-bin")},
             {QStringLiteral("$XDG_CACHE_HOME/mozilla/firefox"),
              QStringLiteral(".var/app/org.mozilla.firefox/cache/mozilla/firefox"),
              QStringLiteral("snap/firefox/common/.cache/mozilla/firefox")},
             {QStringLiteral("/usr/lib/firefox/*"), QStringLiteral("/usr/lib/firefox-esr/*"),
              QStringLiteral("/usr/lib64/firefox/*"), QStringLiteral("/opt/firefox/*"),
              QStringLiteral("/snap/firefox/*/usr/lib/firefox/*"), QStringLiteral("/app/lib/firefox/*")}},
        },
        // Developer tools
        {
            tool("npm cache", ".npm"),
            tool("Yarn cache", "$XDG_CACHE_HOME/yarn"),
            tool("Yarn cache", ".yarn/berry/cache"),
            tool("pnpm store", "$XDG_DATA_HOME/pnpm/store"),
            tool("pip cache", "$XDG_CACHE_HOME/pip"),
            tool("Go build cache", "$XDG_CACHE_HOME/go-build"),
            tool("Gradle cache", ".gradle/caches"),
            tool("Cargo registry cache", ".cargo/registry/cache"),
        },
        // Diagnostics and crash reports: apport's reports of the user's own programs (the folder is
        // shared by every user), and the browsers' own crash folders.
        {
            {QStringLiteral("崩溃报告"),
             QStringLiteral("Crash reports"),
             QStringLiteral("$APPORT_REPORT_DIR/*"),
             {},
             true},
            {QStringLiteral("崩溃报告"), QStringLiteral("Crash reports"),
             QStringLiteral(".mozilla/firefox/Crash Reports/pending")},
            {QStringLiteral("崩溃报告"), QStringLiteral("Crash reports"),
             QStringLiteral(".mozilla/firefox/Crash Reports/submitted")},
            {QStringLiteral("崩溃报告"), QStringLiteral("Crash reports"),
             QStringLiteral("$XDG_CONFIG_HOME/google-chrome/Crash Reports/completed")},
            {QStringLiteral("崩溃报告"), QStringLiteral("Crash reports"),
             QStringLiteral("$XDG_CONFIG_HOME/google-chrome/Crash Reports/pending")},
            {QStringLiteral("崩溃报告"), QStringLiteral("Crash reports"),
             QStringLiteral("$XDG_CONFIG_HOME/chromium/Crash Reports/completed")},
            {QStringLiteral("崩溃报告"), QStringLiteral("Crash reports"),
             QStringLiteral("$XDG_CONFIG_HOME/chromium/Crash Reports/pending")},
        },
        // Outside the home: apport's folder, for the user's own reports only.
        {QStringLiteral("$APPORT_REPORT_DIR")},
    };
    return places;
}

} // namespace roror::CleanPlaces
