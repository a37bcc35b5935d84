#include "core/engines/optimize/OptimizeLinuxSteps.h"

#include "core/engines/optimize/OptimizeDetailRow.h"
#include "core/engines/optimize/ThumbnailCache.h"
#include "core/support/Log.h"
#include "platform/ToolRunner.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <sys/stat.h>

namespace roror {

namespace {

// The Linux texts of the steps whose Mac texts name what a Linux desktop lacks: the file manager
// in the place of Finder, and what the thumbnail step does here.
struct Texts {
    QString zhName;
    QString enName;
    QString zhDescription;
    QString enDescription;
};

const QHash<QString, Texts>& linuxTexts()
{
    static const QHash<QString, Texts> texts{
        {QStringLiteral("cache_refresh"),
         {QStringLiteral("文件管理器缓存刷新"), QStringLiteral("File Manager Cache Refresh"),
          QStringLiteral("清理生成失败的缩略图和原文件已不存在的缩略图。"),
          QStringLiteral("Clear failed thumbnails and thumbnails of files that no longer exist.")}},
        {QStringLiteral("prevent_network_dsstore"),
         {QStringLiteral("文件管理器 .DS_Store 优化"), QStringLiteral("File Manager .DS_Store Optimization"),
          QStringLiteral("调整文件管理器偏好，减少网络卷与外接盘生成 .DS_Store。"),
          QStringLiteral(
              "Adjust file manager preferences to reduce .DS_Store generation on network and external volumes.")}},
        {QStringLiteral("shared_file_list_repair"),
         {QString(), QString(), QStringLiteral("修复文件管理器收藏夹和最近项目列表异常。"),
          QStringLiteral("Repair file manager favorites and recent items list issues.")}},
    };
    return texts;
}

// Steps a Linux desktop has nothing for, left out rather than shown empty.
const QStringList& absentSteps()
{
    static const QStringList absent{QStringLiteral("dock_refresh")};
    return absent;
}

LocalOptimizeExecutor::StepOutcome flushResolverCache(const OptimizeLinuxSteps::Setup& setup)
{
    using LocalOptimizeExecutor::StepOutcome;
    const bool runs = setup.resolverRuns ? setup.resolverRuns() : OptimizeLinuxSteps::systemdResolvedRuns();
    const QFileInfo tool(setup.resolvectl);
    if (!runs || !tool.isAbsolute() || !tool.isFile() || !tool.isExecutable())
        return StepOutcome::unavailable;
    ToolRunOptions options;
    options.timeoutMs = 30000;
    // Never a password prompt: a user the system does not let flush the cache sees the step failed.
    const ToolRunResult result
        = runTool(setup.resolvectl, {QStringLiteral("--no-ask-password"), QStringLiteral("flush-caches")}, options);
    if (result.started && !result.timedOut && result.exitedNormally && result.exitCode == 0)
        return StepOutcome::completed;
    qCWarning(log::optimize) << "resolvectl flush-caches failed:" << result.exitCode
                             << QString::fromLocal8Bit(result.standardError).trimmed();
    return StepOutcome::failed;
}

} // namespace

const QList<DetailRow>& linuxDetailRows()
{
    // Paths below the XDG folders the base names; a step without a Linux counterpart says so.
    static const QList<DetailRow> rows{
        {QStringLiteral("system_maintenance"),
         DetailKind::resolver,
         {},
         QString(),
         QStringLiteral("DNS 缓存：systemd-resolved 运行中"),
         QStringLiteral("DNS cache: systemd-resolved is running")},
        {QStringLiteral("cache_refresh"),
         DetailKind::size,
         {QStringLiteral("thumbnails")},
         QString(),
         QStringLiteral("缩略图缓存"),
         QStringLiteral("Thumbnail cache"),
         DetailBase::cache},
        {QStringLiteral("saved_state_cleanup"), DetailKind::notHere, {}, QString(), QString(), QString()},
        {QStringLiteral("fix_broken_configs"), DetailKind::notHere, {}, QString(), QString(), QString()},
        {QStringLiteral("network_optimization"),
         DetailKind::resolver,
         {},
         QString(),
         QStringLiteral("会刷新 DNS 缓存并检查当前代理配置。"),
         QStringLiteral("Will refresh DNS cache and check current proxy settings.")},
        {QStringLiteral("sqlite_vacuum"),
         DetailKind::size,
         {QStringLiteral(".mozilla/firefox"), QStringLiteral(".thunderbird")},
         QStringLiteral("sqlite"),
         QStringLiteral("常见应用数据库"),
         QStringLiteral("Common app databases")},
        {QStringLiteral("launch_services_rebuild"), DetailKind::notHere, {}, QString(), QString(), QString()},
        {QStringLiteral("font_cache_rebuild"),
         DetailKind::count,
         {QStringLiteral("fonts")},
         QString(),
         QStringLiteral("用户字体"),
         QStringLiteral("User fonts"),
         DetailBase::data},
        {QStringLiteral("prevent_network_dsstore"), DetailKind::notHere, {}, QString(), QString(), QString()},
        {QStringLiteral("memory_pressure_relief"), DetailKind::asOnMac, {}, QString(), QString(), QString()},
        {QStringLiteral("network_stack_optimize"), DetailKind::asOnMac, {}, QString(), QString(), QString()},
        {QStringLiteral("disk_permissions_repair"), DetailKind::asOnMac, {}, QString(), QString(), QString()},
        {QStringLiteral("bluetooth_reset"), DetailKind::asOnMac, {}, QString(), QString(), QString()},
        {QStringLiteral("spotlight_index_optimize"), DetailKind::notHere, {}, QString(), QString(), QString()},
        {QStringLiteral("periodic_maintenance"), DetailKind::notHere, {}, QString(), QString(), QString()},
        {QStringLiteral("shared_file_list_repair"), DetailKind::notHere, {}, QString(), QString(), QString()},
        {QStringLiteral("disk_verify"), DetailKind::asOnMac, {}, QString(), QString(), QString()},
        {QStringLiteral("login_items_audit"),
         DetailKind::count,
         {QStringLiteral("autostart")},
         QString(),
         QStringLiteral("登录项与启动配置"),
         QStringLiteral("Login items and launch configs"),
         DetailBase::config},
        {QStringLiteral("quarantine_cleanup"), DetailKind::notHere, {}, QString(), QString(), QString()},
        {QStringLiteral("launch_agents_cleanup"),
         DetailKind::count,
         {QStringLiteral("systemd/user")},
         QStringLiteral("service"),
         QStringLiteral("用户启动代理"),
         QStringLiteral("User launch agents"),
         DetailBase::config},
        {QStringLiteral("notification_cleanup"), DetailKind::notHere, {}, QString(), QString(), QString()},
        {QStringLiteral("coreduet_cleanup"), DetailKind::notHere, {}, QString(), QString(), QString()},
    };
    return rows;
}

namespace OptimizeLinuxSteps {

const QList<OptimizePreviewCatalog::Item>& items()
{
    static const QList<OptimizePreviewCatalog::Item> linuxItems = [] {
        QList<OptimizePreviewCatalog::Item> result;
        for (OptimizePreviewCatalog::Item item : OptimizePreviewCatalog::macItems()) {
            if (absentSteps().contains(item.id))
                continue;
            if (const auto texts = linuxTexts().constFind(item.id); texts != linuxTexts().constEnd()) {
                const auto take = [](QString& text, const QString& linux) {
                    if (!linux.isEmpty())
                        text = linux;
                };
                take(item.zhName, texts->zhName);
                take(item.enName, texts->enName);
                take(item.zhDescription, texts->zhDescription);
                take(item.enDescription, texts->enDescription);
            }
            result.append(item);
        }
        return result;
    }();
    return linuxItems;
}

std::pair<QString, QString> notHereTexts()
{
    return {QStringLiteral("此步骤不适用于 Linux。"), QStringLiteral("This step does not apply on Linux.")};
}

bool systemdResolvedRuns()
{
    struct stat st { };
    return ::stat("/run/systemd/resolve/io.systemd.Resolve", &st) == 0 && S_ISSOCK(st.st_mode);
}

LocalOptimizeExecutor::WorkTable work(const Setup& setup)
{
    using LocalOptimizeExecutor::StepOutcome;
    const auto flush = [setup] { return flushResolverCache(setup); };
    const QString cacheHome = setup.cacheHome;
    return {
        {QStringLiteral("system_maintenance"), flush},
        {QStringLiteral("network_optimization"), flush},
        {QStringLiteral("cache_refresh"),
         [cacheHome] {
             const ThumbnailCache::ResetResult result = ThumbnailCache::reset(cacheHome);
             return result.failures.isEmpty() ? StepOutcome::completed : StepOutcome::failed;
         }},
    };
}

} // namespace OptimizeLinuxSteps

} // namespace roror
