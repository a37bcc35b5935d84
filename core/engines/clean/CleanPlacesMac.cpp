// Smart Clean's places on a Mac.
#include "core/engines/clean/CleanPlaces.h"

namespace roror::CleanPlaces {

namespace {

// Developer tools: one label in both languages.
LocalCleanPreview::LabelledLocation tool(const char* label, const char* path)
{
    // Both language fields get the same label; the remaining fields of the row take their
    // defaults.
    return {QString::fromUtf8(label), QString::fromUtf8(label), QString::fromUtf8(path)};
}

} // namespace

// The table is a function-local static, built once on the first call (the language makes that
// first build happen once even across threads) and returned by reference for the rest of the
// program.
const Catalogue& mac()
{
    // The braces follow Catalogue's field order: user essentials, browsers, developer tools,
    // diagnostics, then the outside-home folders. Every path here is home-relative with no
    // variable or wildcard, so resolved joins each to the home without reading the disk. Browser
    // caches name only each browser's Default profile folder.
    static const Catalogue places{
        // User essentials
        {
            {QStringLiteral("用户应用缓存"), QStringLiteral("User app caches"), QStringLiteral("Library/Caches")},
            {QStringLiteral("用户应用日志"), QStringLiteral("User app logs"), QStringLiteral("Library/Logs")},
            {QStringLiteral("应用保存状态"), QStringLiteral("Saved app states"),
             QStringLiteral("Library/Saved Application State")},
            {QStringLiteral("网页临时存储"), QStringLiteral("Web temporary storage"),
             QStringLiteral("Library/HTTPStorages")},
        },
        // Browsers: name, process names, caches
        {
            {QStringLiteral("Safari"), {QStringLiteral("Safari")}, {QStringLiteral("Library/Caches/com.apple.Safari")}},
            {QStringLiteral("Google Chrome"),
             {QStringLiteral("Google Chrome"), QStringLiteral("Google Chrome Helper")},
             {QStringLiteral("Library/Caches/Google/Chrome"),
              QStringLiteral("Library/Application Support/Google/Chrome/Default/Service Worker/CacheStorage"),
              QStringLiteral("Library/Application Support/Google/Chrome/Default/Code Cache")}},
            {QStringLiteral("Microsoft Edge"),
             {QStringLiteral("Microsoft Edge"), QStringLiteral("Microsoft Edge Helper")},
             {QStringLiteral("Library/Caches/Microsoft Edge"),
              QStringLiteral("Library/Application Support/Microsoft Edge/Default/Service Worker/CacheStorage"),
              QStringLiteral("Library/Application Support/Microsoft Edge/Default/Code Cache")}},
            {QStringLiteral("Brave Browser"),
             {QStringLiteral("Brave Browser"), QStringLiteral("Brave Browser Helper")},
             {QStringLiteral("Library/Caches/BraveSoftware/Brave-Browser"),
              QStringLiteral(
                  "Library/Application Support/BraveSoftware/Brave-Browser/Default/Service Worker/CacheStorage"),
              QStringLiteral("Library/Application Support/BraveSoftware/Brave-Browser/Default/Code Cache")}},
            {QStringLiteral("Firefox"),
             {QStringLiteral("Firefox")},
             {QStringLiteral("Library/Caches/Firefox"), QStringLiteral("Library/Caches/Mozilla")}},
        },
        // Developer tools
        {
            tool("Xcode DerivedData", "Library/Developer/Xcode/DerivedData"),
            tool("Xcode Archives", "Library/Developer/Xcode/Archives"),
            tool("Xcode ModuleCache", "Library/Developer/Xcode/DerivedData/ModuleCache.noindex"),
            tool("CoreSimulator Caches", "Library/Developer/CoreSimulator/Caches"),
            tool("npm cache", ".npm"),
            tool("Yarn cache", "Library/Caches/Yarn"),
            tool("pnpm store", "Library/pnpm/store"),
            tool("Gradle cache", ".gradle/caches"),
            tool("Cargo registry cache", ".cargo/registry/cache"),
        },
        // Diagnostics and crash reports
        {
            {QStringLiteral("崩溃报告"), QStringLiteral("Crash reports"),
             QStringLiteral("Library/Application Support/CrashReporter")},
            {QStringLiteral("诊断报告"), QStringLiteral("Diagnostic reports"),
             QStringLiteral("Library/Logs/DiagnosticReports")},
            {QStringLiteral("旧更新日志"), QStringLiteral("Old update logs"),
             QStringLiteral("Library/Logs/InstallAssistant")},
        },
        {},
    };
    // The final empty braces leave outsideHome empty, so allowedRoots gives only the home on a
    // Mac.
    return places;
}

} // namespace roror::CleanPlaces
