/*
 * Runs the model's clean and optimize actions and its read-only preview scans. Each branch calls a
 * service from m_services and gets back, through m_relay, an Outcome that holds either a value or
 * an error. Every preview branch takes a token from startRequest for its report slot. It writes
 * its result only while isCurrentRequest still accepts that token, so a newer request quietly
 * supersedes an older one, and done is called either way. The clean and optimize runs first get a
 * preview, stored or freshly measured, and hand it to the executor as a page run. Then they record
 * a run summary and set the status text. chooseScanPath resets the Project Cleanup page for a
 * newly chosen folder.
 */
#include "app/model/AppModel.h"

#include "app/model/AppModelInternal.h"
#include "core/engines/clean/CleanPlaces.h"
#include "base/Log.h"

#include <algorithm>

namespace roror {

using namespace appmodel;

// Cleans from the stored preview when it is still usable, else from a freshly measured one; every
// path below (preview failure, run failure, an executor's errorDescription, completion) ends by
// calling done.
void AppModel::runCleanBranch(Done done)
{
    // Clears a failure left on the Clean page by an earlier run, so it is not shown next to this
    // one.
    clearPageFailure(AppFeature::clean);
    // A failed service is said as such; nothing is cleaned and no counter is written.
    const auto fail = [this, done](const QString& error) {
        showFailure(log::clean(), text("清理失败", "Cleanup Failed"), error, true);
        done();
    };
    const auto cleanReport = [this, done, fail](const CleanPreviewReport& report) {
        // Copied out of m_services so the work lambda holds only values: the executor, the report
        // and the roots.
        const auto executor = m_services.cleanExecutor;
        // Besides the home, the folders outside it that the catalogue's rows name (the user's own files there).
        const QStringList roots = CleanPlaces::allowedRoots(home());
        runAsPageRun<LocalCleanResult>(
            m_relay, home(), [executor, report, roots] { return executor(report, roots); },
            [this, done, fail](Outcome<LocalCleanResult> outcome) {
                if (!outcome.value) {
                    fail(outcome.error);
                    return;
                }
                // Copied because the re-measure callback below captures it by value and outlives
                // this outcome.
                const LocalCleanResult result = *outcome.value;
                if (result.errorDescription) {
                    // Nothing was removed: say why, and leave the preview and the counters alone.
                    showAlert(log::clean(), *result.errorDescription);
                    setStatusTitle(text("清理已停止", "Cleanup Stopped"));
                    setStatusDetail(*result.errorDescription);
                    done();
                    return;
                }
                // A fresh clean token also supersedes any preview already in flight, so a
                // measurement taken before the removal cannot overwrite the one taken after it.
                const quint64 request = startRequest(ReportSlot::clean);
                whenDone<CleanPreviewReport>(
                    m_relay, m_services.cleanPreview, [this, done, result, request](Outcome<CleanPreviewReport> fresh) {
                        // The clean itself went through; only the picture of what is left is missing.
                        if (isCurrentRequest(ReportSlot::clean, request))
                            setCleanPreviewReport(fresh.value);
                        // Written whether or not the re-measure succeeded; the count is
                        // removedCount even when some items failed.
                        writeRunSummary({{Persisted::lastCleanDate, nowSeconds()},
                                         {Persisted::lastCleanCount, result.removedCount}});
                        const qint64 n = result.removedCount;
                        const qint64 m = result.failedCount;
                        // n is what was removed, m what failed; e.g. n=7, m=0 gives the short
                        // "Cleaned …" sentence, n=7, m=2 appends "2 failed."
                        const BilingualText detail = inBoth([&] {
                            QString said;
                            if (m < 1)
                                said = text(QStringLiteral("已清理 ") + number(n) + QStringLiteral(" 项。"),
                                            QStringLiteral("Cleaned ") + itemCount(n) + QStringLiteral("."));
                            else
                                said = text(QStringLiteral("已清理 ") + number(n) + QStringLiteral(" 项，") + number(m)
                                                + QStringLiteral(" 项没有成功。"),
                                            QStringLiteral("Cleaned ") + itemCount(n) + QStringLiteral(". ") + number(m)
                                                + QStringLiteral(" failed."));
                            // Places turned away are named, each with where its link leads, and
                            // counted nowhere.
                            constexpr qsizetype namedSkips = 3;
                            // Names at most the first three skipped places; with 5 skipped,
                            // indices 0–2 are named here and the next check adds "2 more places
                            // were skipped." In Chinese the separator is empty, in English a
                            // space.
                            for (qsizetype i = 0; i < std::min(namedSkips, result.skipped.size()); ++i)
                                said += text(QString(), QStringLiteral(" ")) + result.skipped.at(i).reason;
                            if (result.skipped.size() > namedSkips)
                                said += text(QStringLiteral("另有 ") + number(result.skipped.size() - namedSkips)
                                                 + QStringLiteral(" 个位置被跳过。"),
                                             QStringLiteral(" ") + number(result.skipped.size() - namedSkips)
                                                 + QStringLiteral(" more places were skipped."));
                            // The refusal is only said when no place was skipped, so a skipped
                            // list and a refusal are never both shown.
                            if (result.skipped.isEmpty() && result.refusal)
                                said += text(QString(), QStringLiteral(" ")) + *result.refusal;
                            QList<LeftItem> left;
                            for (const LocalCleanResult::Failure& failure : result.failures)
                                left.append({failure.path, failure.reason});
                            // Failed paths are listed with their reasons, after the counts and
                            // skips.
                            if (!left.isEmpty())
                                said += text(QString(), QStringLiteral(" "))
                                    + leftItemsText(left, text("未能删除：", "Not removed:"));
                            return said;
                        });
                        // Nothing removed and something refused or failed is no success; items left
                        // behind are said on the page and in the alert, not only counted.
                        if (n == 0 && m > 0)
                            showPageFailure(AppFeature::clean, log::clean(), both("清理失败", "Cleanup Failed"), detail,
                                            true, true);
                        else if (m > 0)
                            showPageFailure(AppFeature::clean, log::clean(),
                                            both("清理完成，部分项目未能清理", "Cleanup Left Some Items"), detail, true,
                                            true);
                        else
                            setStatus(text("清理完成", "Cleanup Complete"), detail.shown());
                        // With n=0 and m=0, or n>0 and m=0, the plain "Cleanup Complete" status is
                        // set; only m>0 raises a page failure, and its title depends on whether
                        // anything was removed.
                        done();
                    });
            });
    };

    // A preview measured before the protection list changed is not what this clean would remove.
    if (m_cleanPreviewReport && !m_cleanPreviewStale && !m_cleanPreviewReport->entries.isEmpty()) {
        // The stored preview is reused only if it exists, is not marked stale and lists at least
        // one entry; otherwise a preview is measured first, and a failed measurement ends in fail.
        cleanReport(*m_cleanPreviewReport);
        return;
    }
    whenDone<CleanPreviewReport>(m_relay, m_services.cleanPreview,
                                 [cleanReport, fail](Outcome<CleanPreviewReport> preview) {
                                     if (preview.value)
                                         cleanReport(*preview.value);
                                     else
                                         fail(preview.error);
                                 });
}

namespace {

// An optimization as it ended on its thread: the executor's result, or why the safeguards could
// not be read (and nothing ran).
struct OptimizeRun {
    // Filled only when the safeguards were read; the executor ran and this holds what it returned.
    std::optional<LocalOptimizeResult> result;
    // Filled only when reading the safeguards threw; the executor did not run and result stays
    // empty.
    std::optional<QString> safeguardsError;
};

} // namespace

// Runs the optimization from the stored preview, or from a freshly measured one when none is
// stored; each path ends in done.
void AppModel::runOptimizeBranch(Done done)
{
    const auto fail = [this, done](const QString& error) {
        showFailure(log::optimize(), text("优化失败", "Optimization Failed"), error, true);
        done();
    };
    const auto runReport = [this, done, fail](const OptimizePreviewReport& report) {
        const auto executor = m_services.optimizeExecutor;
        const auto loadSafeguards = m_services.loadOptimizeWhitelist;
        // The safeguards are read on the run's own thread: the home may lie on a share that
        // stopped answering.
        const std::function<OptimizeRun()> work = [executor, loadSafeguards, report, home = home()] {
            // Exactly one of the two members is set before the work returns.
            OptimizeRun run;
            QSet<QString> skipped;
            try {
                // The keys the user selected in the safeguards are the step IDs the executor
                // leaves out.
                skipped = loadSafeguards(home).selectedKeys;
            } catch (...) {
                // Any exception from the load becomes text and is returned as a value, so the
                // handler can stop with its own message instead of the generic failure.
                run.safeguardsError = describeError(std::current_exception());
                return run;
            }
            // Unlike the safeguards load, an exception from the executor is not caught here.
            run.result = executor(report, skipped);
            return run;
        };
        runAsPageRun<OptimizeRun>(m_relay, home(), work, [this, done, fail](Outcome<OptimizeRun> outcome) {
            // Tested before the value check below, because a safeguards failure arrives as a
            // value, not as an error.
            if (outcome.value && outcome.value->safeguardsError) {
                // Nothing is run when the steps the user protected cannot be known.
                const QString reason = text("无法读取优化保护项，没有执行任何优化。",
                                            "The safeguards could not be read, so nothing was run. ")
                    + *outcome.value->safeguardsError;
                showAlert(log::optimize(), reason);
                setStatusTitle(text("优化已停止", "Optimization Stopped"));
                setStatusDetail(reason);
                done();
                return;
            }
            // Covers a failed run, where the outcome has no value and its error is shown.
            if (!outcome.value || !outcome.value->result) {
                fail(outcome.error);
                return;
            }
            const LocalOptimizeResult& result = *outcome.value->result;
            // Completed, skipped and failed are counted from three separate lists in the result.
            const qint64 n = result.completed.size();
            const qint64 m = result.skipped.size();
            // A step whose command failed is said as failed, never passed off as a safeguard.
            const qint64 f = result.failed.size();
            // Only the completed count is kept; skipped and failed steps are not persisted.
            writeRunSummary({{Persisted::lastOptimizeDate, nowSeconds()}, {Persisted::lastOptimizeCount, n}});
            // The title reads "Complete" even when steps failed; failures appear only in the
            // detail.
            setStatusTitle(text("优化完成", "Optimization Complete"));
            QString detail;
            // e.g. n=4, m=0, f=1 gives "Completed 4 local optimizations. 1 failed."; with m=2 the
            // middle becomes "and skipped 2 safeguarded items".
            if (m == 0)
                detail = text(QStringLiteral("已完成 ") + number(n) + QStringLiteral(" 项本地整理。"),
                              QStringLiteral("Completed ")
                                  + AppLocalization::englishCount(n, QStringLiteral("local optimization"),
                                                                  QStringLiteral("local optimizations"))
                                  + QStringLiteral("."));
            else
                detail = text(QStringLiteral("已完成 ") + number(n) + QStringLiteral(" 项，跳过 ") + number(m)
                                  + QStringLiteral(" 项保护内容。"),
                              QStringLiteral("Completed ") + itemCount(n) + QStringLiteral(" and skipped ")
                                  + AppLocalization::englishCount(m, QStringLiteral("safeguarded item"),
                                                                  QStringLiteral("safeguarded items"))
                                  + QStringLiteral("."));
            // The Chinese text has no leading space, matching Chinese punctuation.
            if (f > 0)
                detail += text(number(f) + QStringLiteral(" 项没有成功。"),
                               QStringLiteral(" ") + number(f) + QStringLiteral(" failed."));
            setStatusDetail(detail);
            done();
        });
    };

    // Any stored optimize preview is used as it stands; unlike the clean branch, it is not checked
    // for being stale or empty.
    if (m_optimizePreviewReport) {
        runReport(*m_optimizePreviewReport);
        return;
    }
    whenDone<OptimizePreviewReport>(m_relay, m_services.optimizePreview,
                                    [runReport, fail](Outcome<OptimizePreviewReport> preview) {
                                        if (preview.value)
                                            runReport(*preview.value);
                                        else
                                            fail(preview.error);
                                    });
}

// ---------------------------------------------------------------------------------------------
// Preview branches

void AppModel::runCleanPreviewBranch(Done done)
{
    // Fresh token: any earlier clean preview, or the re-measure after a clean, is superseded by
    // this one.
    const quint64 request = startRequest(ReportSlot::clean);
    whenDone<CleanPreviewReport>(
        m_relay, m_services.cleanPreview, [this, done, request](Outcome<CleanPreviewReport> outcome) {
            // A failed, still-current preview clears the stored report, so the page does not keep
            // showing an older list.
            if (isCurrentRequest(ReportSlot::clean, request) && !outcome.value) {
                setCleanPreviewReport(std::nullopt);
                showPageFailure(AppFeature::clean, log::clean(), both("预览失败", "Preview Failed"), outcome.error);
            } else if (isCurrentRequest(ReportSlot::clean, request)) {
                setCleanPreviewReport(outcome.value);
                setStatusTitle(text("预览完成", "Preview Complete"));
                setStatusDetail(
                    text("已检查可清理项目。正式清理前仍会让你确认。",
                         "Cleanable items have been checked. You will still confirm before the real cleanup."));
            }
            // done runs even when the result was superseded and therefore dropped.
            done();
        });
}

// Re-measures the clean preview after the protection list changed, but only when a preview is
// shown or a clean-feature run is under way.
void AppModel::measureCleanPreviewAgain()
{
    // Any run on the clean feature counts, whether a preview or a real clean.
    const bool previewing
        = std::any_of(m_runs.begin(), m_runs.end(), [](const Run& run) { return run.feature == AppFeature::clean; });
    // Nothing on screen and nothing being measured leaves nothing to refresh.
    if (!m_cleanPreviewReport && !previewing)
        return;
    // The shown report is marked stale at once, so a clean started before the new measurement
    // lands measures again instead of reusing it.
    if (m_cleanPreviewReport)
        setCleanPreviewStale(true);
    // Supersedes every preview already under way: they may have read the list before it changed.
    const quint64 request = startRequest(ReportSlot::clean);
    // A run of its own on the clean feature, ended in the callback whatever the token says.
    const quint64 run = beginRun(AppFeature::clean, workingText());
    const WorkWaits::Asking asking(waitsOf(run));
    whenDone<CleanPreviewReport>(
        m_relay, m_services.cleanPreview, [this, run, request](Outcome<CleanPreviewReport> outcome) {
            if (isCurrentRequest(ReportSlot::clean, request)) {
                // A failure stores nothing, so the page shows no preview rather than the stale
                // one.
                setCleanPreviewReport(outcome.value);
                if (!outcome.value)
                    showFailure(log::clean(), text("预览失败", "Preview Failed"), outcome.error, false);
            }
            // Always reached, so the run begun above is ended even for a superseded result.
            endRun(run);
        });
}

void AppModel::runUninstallPreviewBranch(Done done)
{
    const quint64 request = startRequest(ReportSlot::uninstall);
    whenDone<UninstallPreviewReport>(
        m_relay, m_services.uninstallPreview, [this, done, request](Outcome<UninstallPreviewReport> outcome) {
            if (isCurrentRequest(ReportSlot::uninstall, request) && !outcome.value) {
                setUninstallPreviewReport(std::nullopt);
                showPageFailure(AppFeature::uninstall, log::uninstall(),
                                both("卸载预览失败", "Uninstall Preview Failed"), outcome.error);
            } else if (isCurrentRequest(ReportSlot::uninstall, request)) {
                setUninstallPreviewReport(outcome.value);
                setStatusTitle(text("预览卸载项目完成", "Uninstall Preview Complete"));
                // Falls back to 0 when there is no value; the failure case is handled above, so
                // this is a guard.
                const qint64 n = outcome.value ? outcome.value->entries().size() : 0;
                if (n > 0)
                    setStatusDetail(text(QStringLiteral("找到 ") + number(n) + QStringLiteral(" 个可查看的应用项目。"),
                                         QStringLiteral("Found ") + appItemCount(n) + QStringLiteral(" to review.")));
                else
                    setStatusDetail(text("当前没有可显示的应用项目。", "There are no app items to show right now."));
            }
            done();
        });
}

void AppModel::runOptimizePreviewBranch(Done done)
{
    const quint64 request = startRequest(ReportSlot::optimize);
    whenDone<OptimizePreviewReport>(
        m_relay, m_services.optimizePreview, [this, done, request](Outcome<OptimizePreviewReport> outcome) {
            if (isCurrentRequest(ReportSlot::optimize, request) && !outcome.value) {
                setOptimizePreviewReport(std::nullopt);
                showPageFailure(AppFeature::optimize, log::optimize(),
                                both("优化预览失败", "Optimization Preview Failed"), outcome.error);
            } else if (isCurrentRequest(ReportSlot::optimize, request)) {
                setOptimizePreviewReport(outcome.value);
                setStatusTitle(text("优化预览完成", "Optimization Preview Complete"));
                const qint64 n = outcome.value ? outcome.value->entries.size() : 0;
                if (n > 0)
                    setStatusDetail(text(
                        QStringLiteral("已列出 ") + number(n) + QStringLiteral(" 项优化内容。正式执行前仍会再次确认。"),
                        number(n)
                            + QStringLiteral(
                                " optimization items are listed. You will confirm again before running them.")));
                else
                    setStatusDetail(text("当前没有需要展示的优化内容。", "There are no optimization items to show."));
            }
            done();
        });
}

void AppModel::runInstallerPreviewBranch(Done done)
{
    const quint64 request = startRequest(ReportSlot::installer);
    // Read now on the calling thread and captured by value; the service is called with this copy.
    const QString homeFolder = home();
    const auto service = m_services.installerPreview;
    whenDone<InstallerPreviewReport>(
        m_relay, [service, homeFolder] { return service(homeFolder); },
        [this, done, request](Outcome<InstallerPreviewReport> outcome) {
            if (isCurrentRequest(ReportSlot::installer, request) && !outcome.value) {
                setInstallerPreviewReport(std::nullopt);
                showPageFailure(AppFeature::installer, log::installer(),
                                both("安装包预览失败", "Installer Preview Failed"), outcome.error);
            } else if (isCurrentRequest(ReportSlot::installer, request)) {
                setInstallerPreviewReport(outcome.value);
                setStatusTitle(text("安装包预览完成", "Installer Preview Complete"));
                // e.g. 3 installers found gives "Found 3 installer files, total" followed by the
                // report's own size text.
                const qint64 n = outcome.value ? outcome.value->entries().size() : 0;
                if (n > 0) {
                    const QString size = outcome.value->totalSizeText();
                    setStatusDetail(text(QStringLiteral("发现 ") + number(n) + QStringLiteral(" 个安装包，合计 ") + size
                                             + QStringLiteral("。"),
                                         QStringLiteral("Found ") + installerFileCount(n) + QStringLiteral(", total ")
                                             + size + QStringLiteral(".")));
                } else {
                    setStatusDetail(text("没有发现明显可整理的安装包。", "No obvious installer files were found."));
                }
            }
            done();
        });
}

void AppModel::runPurgePreviewBranch(Done done)
{
    // Set before the scan starts, so the page shows the wait message while the folder is walked.
    setRunDetail(AppFeature::purge, both("正在扫描项目目录，请稍等。", "Scanning the project folder, please wait."));
    const quint64 request = startRequest(ReportSlot::purge);
    // The folder scanned is fixed here; a later choice does not change what this scan walks.
    const QString rootPath = m_scanPath;
    const auto service = m_services.purgePreview;
    whenDone<PurgePreviewReport>(
        m_relay, [service, rootPath] { return service(rootPath); },
        [this, done, request, rootPath](Outcome<PurgePreviewReport> outcome) {
            // A scan of a folder that is no longer the chosen one describes nothing on screen.
            const bool current = isCurrentRequest(ReportSlot::purge, request) && rootPath == m_scanPath;
            // Both the token and the folder must still match; e.g. scanning A, then choosing B,
            // drops A's result even if no newer preview was started.
            if (current && !outcome.value) {
                setPurgePreviewReport(std::nullopt);
                showPageFailure(AppFeature::purge, log::purge(), both("项目预览失败", "Project Preview Failed"),
                                outcome.error);
            } else if (current) {
                setPurgePreviewReport(outcome.value);
                setStatusTitle(text("项目预览完成", "Project Preview Complete"));
                const qint64 n = outcome.value ? outcome.value->entries().size() : 0;
                if (n > 0) {
                    const QString size = outcome.value->totalSizeText();
                    setStatusDetail(text(QStringLiteral("发现 ") + number(n) + QStringLiteral(" 个可整理项目，合计 ")
                                             + size + QStringLiteral("。"),
                                         QStringLiteral("Found ") + number(n) + QStringLiteral(" cleanup items, total ")
                                             + size + QStringLiteral(".")));
                } else {
                    setStatusDetail(text("当前范围里没有明显可整理的项目产物。",
                                         "No obvious cleanup targets were found in this scope."));
                }
            }
            done();
        });
}

// ---------------------------------------------------------------------------------------------
// The Project Cleanup folder

void AppModel::chooseScanPath(const QString& chosenPath)
{
    // An empty choice changes nothing, including the current report and path.
    if (chosenPath.isEmpty())
        return;
    qCInfo(log::purge).noquote() << "folder chosen:" << chosenPath;
    setScanPath(chosenPath);
    clearPageFailure(AppFeature::purge);
    // The old report describes the previous folder, so it is dropped until a new scan runs.
    setPurgePreviewReport(std::nullopt);
    // The list of recent scan paths is emptied whenever a folder is chosen.
    setRecentScanPaths({});
}

} // namespace roror
