/*
 * Moves items the user chose to the Trash, or uninstalls chosen apps, on a trash mover, and
 * reports the outcome on the banner and in the preview reports. Each public action starts a run
 * with beginTrashRun and hands its work to runOnTrashThread. In the continuation, posted back
 * through the relay, it updates the report, writes the run summary and ends the run with
 * endTrashRun. The workers touch only their copied arguments and the shared stop flag, and each
 * single move goes through guardedMove, which asks ScanPathGuard for the folder first. Failures
 * are gathered as LeftBehind items and worded later by leftItems.
 */
#include "app/model/AppModel.h"

#include "app/model/AppModelInternal.h"
#include "core/engines/uninstall/LinuxAppScan.h"
#include "core/model/ScanPathGuard.h"
#include "base/Log.h"
#include "base/PlaceCatalogue.h"
#include "platform/UserApps.h"

#include <QMetaObject>

namespace roror {

using namespace appmodel;

namespace {

// What one guarded move came to. Runs on the Trash thread: it touches only its arguments.
struct MoveOutcome {
    // Set only when the path was moved; a refused path and a failed move both leave it false.
    bool moved = false;
    // True when the guard found no allowed parent folder; the mover is then not called at all.
    bool refused = false;
    // The mover's message or the caught exception's message; empty when neither gave one.
    QString error;
};

using TrashMover = std::function<bool(const QString& path, const QString& folder, QString* error)>;
using StopFlag = std::shared_ptr<std::atomic<bool>>;

// Exceptions from the mover are caught and become a failed outcome; a std::exception keeps its
// message.
MoveOutcome guardedMove(const TrashMover& moveToTrash, const QString& path, const QString& home)
{
    MoveOutcome outcome;
    // The move acts on the folder the guard judged, so a folder swapped afterwards fails the item.
    const std::optional<QString> folder = ScanPathGuard::allowedParentFolder(path, home);
    outcome.refused = !folder;
    if (outcome.refused) {
        qCInfo(log::trash).noquote() << "refused by the Trash guard:" << path;
        return outcome;
    }
    try {
        outcome.moved = moveToTrash(path, *folder, &outcome.error);
    } catch (const std::exception& error) {
        outcome.error = QString::fromUtf8(error.what());
        outcome.moved = false;
    } catch (...) {
        outcome.moved = false; // the GUI thread words an unknown error
    }
    if (!outcome.moved)
        qCInfo(log::trash).noquote() << "not moved to Trash:" << path << "-" << outcome.error;
    return outcome;
}

// An item a batch of moves left where it was, with what its move came to.
struct LeftBehind {
    QString path;
    MoveOutcome outcome;
};

// Worded on the GUI thread, in the window's language.
QList<LeftItem> leftItems(const QList<LeftBehind>& left)
{
    QList<LeftItem> items;
    for (const LeftBehind& item : left) {
        QString reason = item.outcome.error;
        // A refusal replaces any message, and an empty message becomes an unknown error.
        if (item.outcome.refused)
            reason = text("不在允许范围内", "outside the allowed scope");
        else if (reason.isEmpty())
            reason = text("发生了未知错误", "an unknown error occurred");
        items.append({item.path, reason});
    }
    return items;
}

QString notMovedText(const QList<LeftBehind>& left)
{
    // Empty when nothing was left behind; otherwise a separator, then leftItemsText's list under
    // its heading. The separator is empty in Chinese and a space in English, so the English list
    // follows the sentence before it, as in "The selected apps could not be processed." + " " +
    // list.
    return left.isEmpty() ? QString()
                          : text(QString(), QStringLiteral(" "))
            + leftItemsText(leftItems(left), text("未能移到废纸篓：", "Not moved to Trash:"));
}

// Counts for one uninstall run. handled counts apps that are gone; failed counts every failed app
// and leftover. One app moved with one stuck leftover gives handled 1 and failed 1.
struct UninstallOutcome {
    // Paths of entries whose app is gone, leftoversOnly ones included; only these leave the
    // preview report.
    QSet<QString> removedApps;
    qint64 handled = 0;
    qint64 failed = 0;
    QList<LeftBehind> left;           // one per failed move
    QList<LeftBehind> notUninstalled; // apps their own tool could not remove
};

// The apps the Flatpak tool refused, with its message.
QString notUninstalledText(const QList<LeftBehind>& left)
{
    // Uses the same separator rule as notMovedText.
    return left.isEmpty()
        ? QString()
        : text(QString(), QStringLiteral(" ")) + leftItemsText(leftItems(left), text("未能卸载：", "Not uninstalled:"));
}

// The uninstall run: an application's leftovers go only once the application itself is gone, so a
// refused or failed application keeps everything it needs.
UninstallOutcome uninstallEntries(const TrashMover& moveToTrash, const QList<UninstallPreviewReport::Entry>& entries,
                                  const QString& home, const StopFlag& stop)
{
    UninstallOutcome outcome;
    // Every path already moved or uninstalled, apps and leftovers alike, so a path listed twice is
    // handled once.
    QSet<QString> moved;
    // A path that failed once (a leftover two apps share, say) is neither tried nor named again.
    QSet<QString> failed;
    for (const auto& entry : entries) {
        // An app path moved by an earlier entry still has its own leftovers handled, but is not
        // counted again.
        bool appGone = moved.contains(entry.path);
        if (!appGone && failed.contains(entry.path))
            continue;
        if (!appGone && entry.removal == UninstallPreviewReport::Removal::leftoversOnly) {
            // Its folder holds other files of the user's: only what belongs to it alone goes.
            ++outcome.handled;
            appGone = true;
        } else if (!appGone && entry.removal == UninstallPreviewReport::Removal::userFlatpak) {
            // The stop is checked before each action. A stopped run returns what it has so far and
            // skips the menu refresh at the end.
            if (*stop)
                return outcome;
            MoveOutcome removal;
            // An entry without a bundleID fails with an empty message, which leftItems words as an
            // unknown error.
            removal.moved = entry.bundleID && UserApps::uninstallUserFlatpak(*entry.bundleID, &removal.error);
            if (removal.moved) {
                moved.insert(entry.path);
                ++outcome.handled;
                appGone = true;
            } else {
                qCInfo(log::uninstall).noquote() << "not uninstalled:" << entry.path << "-" << removal.error;
                ++outcome.failed;
                failed.insert(entry.path);
                // Kept apart from left, so the message names these under "Not uninstalled".
                outcome.notUninstalled.append({entry.path, removal});
            }
        } else if (!appGone) {
            if (*stop)
                return outcome;
            // Every other removal kind moves the app's own path through the guard.
            const MoveOutcome move = guardedMove(moveToTrash, entry.path, home);
            if (move.moved) {
                moved.insert(entry.path);
                ++outcome.handled;
                appGone = true;
            } else {
                ++outcome.failed;
                failed.insert(entry.path);
                outcome.left.append({entry.path, move});
            }
        }
        // A refused or failed app keeps all its leftovers.
        if (!appGone)
            continue;
        outcome.removedApps.insert(entry.path);
        for (const QString& leftover : entry.leftoverPaths) {
            // A leftover shared with an app handled earlier was already moved or failed, so it is
            // skipped. A failed leftover adds to failed but not to handled.
            if (moved.contains(leftover) || failed.contains(leftover))
                continue;
            if (*stop)
                return outcome;
            const MoveOutcome move = guardedMove(moveToTrash, leftover, home);
            if (move.moved) {
                moved.insert(leftover);
            } else {
                ++outcome.failed;
                failed.insert(leftover);
                outcome.left.append({leftover, move});
            }
        }
    }
    // Only on a Linux desktop, and only when some app went, the menu is rebuilt from the home's
    // applications folder.
    if (outcome.handled > 0 && placeCatalogue() == PlaceCatalogue::linuxDesktop)
        UserApps::refreshDesktopMenu(LinuxAppScan::applicationsFolder(home));
    return outcome;
}

} // namespace

void AppModel::runTrashJob(const QStringList& items, std::function<void()> work)
{
    // One mover at a time for each place, in the order asked (trashMoves), so two batches never race
    // for the same item; never given up once it runs, for what it moved must be counted. A batch
    // waits on the first share its items lie on, else the home's: one held by a share that stopped
    // answering holds no batch of another place.
    trashMoves().startUnlimited<bool>(
        WorkPlace::foundBy([items, home = home()] {
            // Checks each item, then the home folder, and takes the first that lies on a share; if
            // none does, the place name is empty.
            for (const QString& path : items + QStringList{home}) {
                if (QString share = LocalMounts::shareOf(path); !share.isEmpty())
                    return share;
            }
            return QString();
        }),
        [work = std::move(work)] {
            work();
            return true;
        },
        std::chrono::hours(24 * 365));
}

// The flag is shared with every batch and uninstall loop, which check it before each move; nothing
// here clears it.
void AppModel::stopTrashMoves()
{
    // Batches still waiting see the stop as they begin; none is waited for.
    *m_trashStop = true;
}

// Runs work for the items' place and posts its result through the relay to continuation. An
// exception from work gives continuation nullopt.
template <typename T>
void AppModel::runOnTrashThread(const QStringList& items, std::function<T()> work,
                                std::function<void(std::optional<T>)> continuation)
{
    const std::shared_ptr<ThreadRelay> relay = m_relay;
    runTrashJob(items,
                [relay, stop = m_trashStop, work = std::move(work), continuation = std::move(continuation)]() mutable {
                    if (*stop)
                        return; // the model is gone: nobody waits for the answer
                    std::optional<T> value;
                    try {
                        value = work();
                    } catch (...) {
                    }
                    relay->post([continuation = std::move(continuation), value = std::move(value)]() mutable {
                        continuation(std::move(value));
                    });
                });
}

// Each run shows its own progress text. The banner from before the first of several overlapping
// runs is kept in m_trashStatusTitle and m_trashStatusDetail so the banner can go back to it.
quint64 AppModel::beginTrashRun(AppFeature feature, const QString& title, const QString& detail)
{
    // Only the first of overlapping runs saves the banner, so a later run never saves an earlier
    // run's progress text.
    if (m_trashRunsPending++ == 0) {
        m_trashStatusTitle = m_statusTitle;
        m_trashStatusDetail = m_statusDetail;
    }
    const quint64 run = beginRun(feature, BilingualText::same(detail));
    setStatus(title, detail);
    return run;
}

// A result becomes the banner and also the text that later failures return to. Take runs A and B
// started from Ready: if A fails while B runs, the banner keeps B's progress. If B then fails too,
// the banner goes back to Ready, or to A's result had A succeeded.
void AppModel::endTrashRun(quint64 run, const std::optional<std::pair<QString, QString>>& result)
{
    --m_trashRunsPending;
    endRun(run);
    if (result) {
        m_trashStatusTitle = result->first;
        m_trashStatusDetail = result->second;
        setStatus(result->first, result->second);
    } else if (m_trashRunsPending == 0) {
        // A failed move changes nothing: the banner goes back to the last result, never to the
        // progress text of a move that has ended meanwhile.
        setStatus(m_trashStatusTitle, m_trashStatusDetail);
    }
}

// An empty choice only raises an alert and returns a finished future.
QFuture<void> AppModel::uninstallSelectedApps(const QList<UninstallPreviewReport::Entry>& entries)
{
    if (entries.isEmpty()) {
        showAlert(log::uninstall(), text("请先选择要处理的应用。", "Choose the apps you want to process first."));
        return QtFuture::makeReadyFuture();
    }
    return track([this, entries](Done done) {
        // performUninstall starts later from the event loop, after track has returned, and gets
        // the Done from track.
        QMetaObject::invokeMethod(
            this, [this, entries, done] { performUninstall(entries, done); }, Qt::QueuedConnection);
    });
}

void AppModel::performUninstall(const QList<UninstallPreviewReport::Entry>& entries, Done done)
{
    const quint64 run
        = beginTrashRun(AppFeature::uninstall, text("正在卸载", "Uninstalling"),
                        text("正在处理选中的应用，请稍等。", "Processing the selected apps, please wait."));

    const auto moveToTrash = m_services.moveToTrash;
    const QString homeFolder = home();
    const StopFlag stop = m_trashStop;
    // The place is found from the app paths only, not from their leftovers.
    QStringList items;
    for (const auto& entry : entries)
        items.append(entry.path);
    runOnTrashThread<UninstallOutcome>(
        items,
        [moveToTrash, entries, homeFolder, stop] { return uninstallEntries(moveToTrash, entries, homeFolder, stop); },
        [this, run, done](std::optional<UninstallOutcome> result) {
            // A worker that threw gives an empty outcome, so it ends in the "Not Completed" branch
            // with handled 0.
            const UninstallOutcome outcome = result.value_or(UninstallOutcome{});
            const qint64 handled = outcome.handled;
            const qint64 failed = outcome.failed;
            // With nothing handled, the report and the run summary stay as they were, and the page
            // records a failure.
            if (handled == 0) {
                const BilingualText title = both("没有完成", "Not Completed");
                const BilingualText detail = inBoth([&] {
                    return text("选中的应用没有处理成功。", "The selected apps could not be processed.")
                        + notUninstalledText(outcome.notUninstalled) + notMovedText(outcome.left);
                });
                logShownError(log::uninstall(), title.shown() + QStringLiteral(": ") + detail.shown());
                endTrashRun(run, std::pair(title.shown(), detail.shown()));
                recordPageFailure(AppFeature::uninstall, title, detail);
                done();
                return;
            }
            // Only applications that really went to the Trash leave the report.
            QList<UninstallPreviewReport::Entry> remaining;
            if (m_uninstallPreviewReport) {
                for (const auto& entry : m_uninstallPreviewReport->entries()) {
                    if (!outcome.removedApps.contains(entry.path))
                        remaining.append(entry);
                }
            }
            // Set even when there was no preview report, which leaves an empty one.
            setUninstallPreviewReport(UninstallPreviewReport(remaining));
            // lastUninstallCount becomes this run's handled count and replaces the earlier value.
            writeRunSummary({{Persisted::lastUninstallDate, nowSeconds()}, {Persisted::lastUninstallCount, handled}});
            QString detail;
            // failed counts leftovers too, so an app that went but left one leftover behind still
            // reports 1 failed.
            if (failed == 0)
                detail = text(QStringLiteral("已处理 ") + number(handled) + QStringLiteral(" 个应用项目。"),
                              QStringLiteral("Processed ") + appItemCount(handled) + QStringLiteral("."));
            else
                detail = text(QStringLiteral("已处理 ") + number(handled) + QStringLiteral(" 个应用项目，")
                                  + number(failed) + QStringLiteral(" 个没有成功。"),
                              QStringLiteral("Processed ") + appItemCount(handled) + QStringLiteral(". ")
                                  + number(failed) + QStringLiteral(" failed."));
            detail += notUninstalledText(outcome.notUninstalled) + notMovedText(outcome.left);
            if (failed > 0)
                logShownError(log::uninstall(), detail);
            endTrashRun(run, std::pair(text("卸载完成", "Uninstall Complete"), detail));
            done();
        });
}

// A path the purge report does not hold counts 0 bytes.
QFuture<void> AppModel::moveToTrash(const std::optional<QString>& path, AppFeature fromPage)
{
    if (!path)
        return QtFuture::makeReadyFuture();
    // The size is the one the preview knew before the move.
    qint64 size = 0;
    if (m_purgePreviewReport) {
        for (const auto& entry : m_purgePreviewReport->entries()) {
            if (entry.path == *path) {
                size = entry.byteCount;
                break;
            }
        }
    }
    return track([this, path = *path, fromPage, size](Done done) {
        const quint64 run = beginTrashRun(
            fromPage, text("正在移到废纸篓", "Moving to Trash"),
            text("正在把选中的项目移到废纸篓，请稍等。", "Moving the selected items to Trash, please wait."));
        const auto move = m_services.moveToTrash;
        const QString homeFolder = home();
        runOnTrashThread<MoveOutcome>(
            {path}, [move, path, homeFolder] { return guardedMove(move, path, homeFolder); },
            [this, run, done, path, fromPage, size](std::optional<MoveOutcome> result) {
                const MoveOutcome outcome = result.value_or(MoveOutcome{});
                if (!outcome.moved) {
                    // A failed or refused move gives no result, so the banner returns to its
                    // earlier text through endTrashRun, and the reason goes to an alert.
                    endTrashRun(run, std::nullopt);
                    if (outcome.refused)
                        showAlert(log::trash(),
                                  text("这个路径不在允许范围内，无法移到废纸篓。",
                                       "This path is outside the allowed scope and cannot be moved to Trash."));
                    else
                        showAlert(log::trash(),
                                  outcome.error.isEmpty() ? text("发生了未知错误。", "An unknown error occurred.")
                                                          : outcome.error);
                    done();
                    return;
                }
                if (m_purgePreviewReport) {
                    QList<PurgePreviewReport::Entry> entries = m_purgePreviewReport->entries();
                    // The report is replaced only when it held the path; the new one keeps its
                    // root path and generation time.
                    if (entries.removeIf([&path](const auto& entry) { return entry.path == path; }) > 0)
                        setPurgePreviewReport(PurgePreviewReport(m_purgePreviewReport->rootPath(), entries,
                                                                 m_purgePreviewReport->generatedAt()));
                }
                // Only moves from the purge page are counted; moves from other pages write no
                // summary.
                if (fromPage == AppFeature::purge) {
                    // Adds to the earlier totals. While a summary is still being written,
                    // readPersisted answers from m_unwrittenPersisted, so quick moves one after
                    // another each add 1 and their size.
                    writeRunSummary({{Persisted::lastPurgeScanDate, nowSeconds()},
                                     {Persisted::lastPurgeCleanedCount, lastPurgeCleanedCount() + 1},
                                     {Persisted::lastPurgeCleanedBytes, lastPurgeCleanedBytes() + size}});
                }
                endTrashRun(run,
                            std::pair(text("已移到废纸篓", "Moved to Trash"),
                                      text("选中的项目已放入废纸篓。", "The selected item has been moved to Trash.")));
                done();
            });
    });
}

// Moves a batch of installer files in one trash job and reports them as a single run.
QFuture<void> AppModel::moveInstallersToTrash(const QStringList& paths)
{
    if (paths.isEmpty()) {
        showAlert(log::installer(),
                  text("请先选择要清理的安装包。", "Choose the installer files you want to clean up first."));
        return QtFuture::makeReadyFuture();
    }
    // moved holds the paths that went; failed counts the distinct paths that did not.
    struct BatchOutcome {
        QSet<QString> moved;
        qint64 failed = 0;
        QList<LeftBehind> left; // one per failure
    };
    return track([this, paths](Done done) {
        const quint64 run = beginTrashRun(
            AppFeature::installer, text("正在移到废纸篓", "Moving to Trash"),
            text("正在把选中的项目移到废纸篓，请稍等。", "Moving the selected items to Trash, please wait."));
        const auto move = m_services.moveToTrash;
        const QString homeFolder = home();
        const StopFlag stop = m_trashStop;
        runOnTrashThread<BatchOutcome>(
            paths,
            [move, paths, homeFolder, stop] {
                BatchOutcome outcome;
                QSet<QString> tried;
                for (const QString& path : paths) {
                    // A stop leaves the remaining paths untried.
                    if (*stop)
                        break;
                    // A path chosen twice is moved, or named as failed, once.
                    if (tried.contains(path))
                        continue;
                    tried.insert(path);
                    const MoveOutcome moved = guardedMove(move, path, homeFolder);
                    if (moved.moved) {
                        outcome.moved.insert(path);
                    } else {
                        ++outcome.failed;
                        outcome.left.append({path, moved});
                    }
                }
                return outcome;
            },
            [this, run, done, paths](std::optional<BatchOutcome> result) {
                BatchOutcome outcome = result.value_or(BatchOutcome{});
                // A worker that threw counts every path as failed.
                if (!result)
                    outcome.failed = paths.size();
                const qint64 failed = outcome.failed;
                // What was moved is the chosen paths minus the failures: three distinct paths with
                // one failing give 2.
                const qint64 movedCount = static_cast<qint64>(paths.size()) - failed;
                if (movedCount == 0) {
                    const BilingualText title = both("没有完成", "Not Completed");
                    const BilingualText detail = inBoth([&] {
                        return text("选中的安装包没有移动成功。", "The selected installer files could not be moved.")
                            + notMovedText(outcome.left);
                    });
                    logShownError(log::installer(), title.shown() + QStringLiteral(": ") + detail.shown());
                    endTrashRun(run, std::pair(title.shown(), detail.shown()));
                    recordPageFailure(AppFeature::installer, title, detail);
                    done();
                    return;
                }
                // Only what really went to the Trash leaves the report and counts as freed.
                qint64 freed = 0;
                QList<InstallerPreviewReport::Entry> remaining;
                if (m_installerPreviewReport) {
                    for (const auto& entry : m_installerPreviewReport->entries()) {
                        // Paths missing from the preview report still count as moved but add no
                        // bytes.
                        if (outcome.moved.contains(entry.path))
                            freed += entry.byteCount;
                        else
                            remaining.append(entry);
                    }
                }
                // The remaining entries form a new report stamped with the current time; with no
                // preview report, it is empty.
                setInstallerPreviewReport(InstallerPreviewReport(remaining, m_services.now()));
                // Unlike the purge summary, these replace the earlier count and bytes with this
                // batch's values.
                writeRunSummary({{Persisted::lastInstallerScanDate, nowSeconds()},
                                 {Persisted::lastInstallerCleanedCount, movedCount},
                                 {Persisted::lastInstallerCleanedBytes, freed}});
                QString detail;
                if (failed == 0)
                    detail = text(QStringLiteral("已移动 ") + number(movedCount) + QStringLiteral(" 个安装包。"),
                                  QStringLiteral("Moved ") + installerFileCount(movedCount) + QStringLiteral("."));
                else
                    detail = text(QStringLiteral("已移动 ") + number(movedCount) + QStringLiteral(" 个安装包，")
                                      + number(failed) + QStringLiteral(" 个没有成功。"),
                                  QStringLiteral("Moved ") + installerFileCount(movedCount) + QStringLiteral(". ")
                                      + number(failed) + QStringLiteral(" failed."));
                detail += notMovedText(outcome.left);
                if (failed > 0)
                    logShownError(log::installer(), detail);
                endTrashRun(run, std::pair(text("已移到废纸篓", "Moved to Trash"), detail));
                done();
            });
    });
}

} // namespace roror
