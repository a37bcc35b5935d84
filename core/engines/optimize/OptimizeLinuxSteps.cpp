#include "core/engines/optimize/OptimizeLinuxSteps.h"

#include "core/engines/optimize/OptimizeDetailRow.h"
#include "core/engines/optimize/ThumbnailCache.h"
#include "base/Log.h"
#include "platform/ToolRunner.h"

#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace roror {

namespace {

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
    // Paths below the XDG folders the base names.
    static const QList<DetailRow> rows{
        {OptimizeLinuxSteps::resolverStepId(),
         DetailKind::resolver,
         {},
         QString(),
         QStringLiteral("systemd-resolved 运行中，会清空它的 DNS 缓存"),
         QStringLiteral("systemd-resolved is running; its DNS cache will be emptied")},
        {QStringLiteral("cache_refresh"),
         DetailKind::size,
         {QStringLiteral("thumbnails")},
         QString(),
         QStringLiteral("缩略图缓存"),
         QStringLiteral("Thumbnail cache"),
         DetailBase::cache},
    };
    return rows;
}

namespace OptimizeLinuxSteps {

const QList<OptimizePreviewCatalog::Item>& items()
{
    // The ids are the Mac steps' that do the same, so a step protected on one system stays protected.
    static const QList<OptimizePreviewCatalog::Item> linuxItems{
        {resolverStepId(), QStringLiteral("DNS 缓存清空"), QStringLiteral("DNS Cache Flush"),
         QStringLiteral("用 resolvectl 清空 systemd-resolved 的 DNS 缓存，之后的域名会重新查询。"),
         QStringLiteral("Empties systemd-resolved's DNS cache with resolvectl, so names are looked up afresh.")},
        {QStringLiteral("cache_refresh"), QStringLiteral("缩略图缓存清理"), QStringLiteral("Thumbnail Cache Cleanup"),
         QStringLiteral("删除缩略图缓存中生成失败的缩略图和原文件已不存在的缩略图，其他缩略图保留。"),
         QStringLiteral("Deletes failed thumbnails and the thumbnails of files that no longer exist from the "
                        "thumbnail cache; the others are kept.")},
    };
    return linuxItems;
}

const QString& resolverStepId()
{
    static const QString id = QStringLiteral("network_optimization");
    return id;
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
        {resolverStepId(), flush},
        {QStringLiteral("cache_refresh"),
         [cacheHome] {
             const ThumbnailCache::ResetResult result = ThumbnailCache::reset(cacheHome);
             return result.failures.isEmpty() ? StepOutcome::completed : StepOutcome::failed;
         }},
    };
}

} // namespace OptimizeLinuxSteps

} // namespace roror
