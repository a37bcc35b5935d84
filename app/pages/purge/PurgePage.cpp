/*
 * Binds the purge feature's model state to the Project Cleanup page. attach() relays the model's
 * signals to the page's notify signals, and reportArrived() copies the preview report's entries
 * and root path into the entry model. The getters read the model afresh on each call and return
 * empty values when there is no model. Trashing takes two steps: askTrash() checks one row off the
 * window thread and, if the move is offered, sets the pending entry that raises the alert.
 * confirmTrash() then clears that entry, starts the move, and requests a new preview once the
 * move's future finishes.
 */
#include "app/pages/purge/PurgePage.h"

#include "app/model/AppModel.h"
#include "app/pages/purge/PurgeTexts.h"
#include "core/model/AppActionFactory.h"
#include "core/model/LocalizationSettings.h"
#include "app/kit/RelativeDateText.h"

#include <QFutureWatcher>

namespace roror {

namespace {
// Read at every call, so texts built after a language switch follow it without anything being
// cached.
AppResolvedLanguage language()
{
    return LocalizationSettings::shared().resolvedLanguage();
}
} // namespace

// The entry model is parented to the page, so Qt deletes it with the page.
PurgePage::PurgePage(QObject* parent)
    : FeaturePage(AppFeature::purge, parent)
    , m_entries(new PurgeEntryModel(this))
{
}

void PurgePage::attach()
{
    // Without a model nothing is connected, but the calls below still run, so the view gets its
    // empty state.
    if (AppModel* m = model()) {
        connect(m, &AppModel::purgePreviewReportChanged, this, &PurgePage::reportArrived);
        connect(m, &AppModel::scanPathChanged, this, &PurgePage::scanPathChanged);
        // All three last-run fields feed the one signal, because lastPurgeText combines date,
        // count and bytes.
        connect(m, &AppModel::lastPurgeScanDateChanged, this, &PurgePage::lastRunChanged);
        connect(m, &AppModel::lastPurgeCleanedCountChanged, this, &PurgePage::lastRunChanged);
        connect(m, &AppModel::lastPurgeCleanedBytesChanged, this, &PurgePage::lastRunChanged);
    }
    // Signals fire only on later changes, so the current report, path and last run are pushed once
    // here.
    reportArrived();
    emit scanPathChanged();
    emit lastRunChanged();
}

void PurgePage::languageChanged()
{
    // The rows' texts depend on the language, so the entry model is told as well as the page's own
    // text properties.
    m_entries->textsChanged();
    emit reportChanged();
    emit lastRunChanged();
    emit languageSwitched();
}

void PurgePage::reportArrived()
{
    // nullopt when there is no model or no preview yet; the list is then emptied and the root path
    // cleared.
    const auto report = model() ? model()->purgePreviewReport() : std::nullopt;
    m_entries->setEntries(report ? report->entries() : QList<PurgePreviewReport::Entry>{},
                          report ? report->rootPath() : QString());
    emit reportChanged();
}

bool PurgePage::hasReport() const
{
    return model() && model()->purgePreviewReport().has_value();
}

QStringList PurgePage::skippedShares() const
{
    const auto report = model() ? model()->purgePreviewReport() : std::nullopt;
    return report ? report->skippedShares() : QStringList();
}

QString PurgePage::summaryText() const
{
    const auto report = model() ? model()->purgePreviewReport() : std::nullopt;
    // Without a report the summary is built from a default-constructed one, so the text is still
    // produced.
    const PurgePreviewReport shown = report.value_or(PurgePreviewReport{});
    return PurgeTexts::summaryText(shown.entries().size(), shown.totalSizeText(), language());
}

QString PurgePage::scanPath() const
{
    return model() ? model()->scanPath() : QString();
}

QUrl PurgePage::scanFolderUrl() const
{
    const QString path = scanPath();
    // An empty path gives an empty QUrl rather than a file URL of an empty path.
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

bool PurgePage::hasLastPurge() const
{
    // A stored date above 0 is what marks that a purge has run; lastPurgeText returns nothing
    // otherwise.
    return model() && model()->lastPurgeScanDate() > 0;
}

QString PurgePage::lastPurgeText() const
{
    if (!model())
        return QString();
    return PurgeTexts::lastPurgeText(model()->lastPurgeScanDate(), model()->lastPurgeCleanedCount(),
                                     model()->lastPurgeCleanedBytes(), now(), language(),
                                     RelativeDateText::phraseLanguage())
        .value_or(QString());
}

QString PurgePage::contractSubtitle() const
{
    // Counts the same list the tags show, so the number in the subtitle and the tags shown always
    // agree.
    return PurgeTexts::contractSubtitle(PurgeTexts::contractTargetNames().size(), language());
}

QStringList PurgePage::contractTargetNames() const
{
    return PurgeTexts::contractTargetNames();
}

const PurgePreviewReport::Entry* PurgePage::entryAt(int row) const
{
    return m_entries->entryAt(row);
}

void PurgePage::preview()
{
    if (model())
        model()->request(AppActionFactory::purge(true, false));
}

void PurgePage::chooseScanFolder(const QUrl& folder)
{
    // A URL that is not a local file becomes an empty path and is ignored.
    const QString path = folder.isLocalFile() ? folder.toLocalFile() : QString();
    if (model() && !path.isEmpty())
        model()->chooseScanPath(path);
}

void PurgePage::reveal(int row)
{
    // A row with no entry, or an entry with an empty path, does nothing.
    if (const auto* entry = entryAt(row); model() && entry && !entry->path.isEmpty())
        model()->revealFile(entry->path);
}

void PurgePage::open(int row)
{
    if (const auto* entry = entryAt(row); model() && entry && !entry->path.isEmpty())
        model()->openFile(entry->path);
}

void PurgePage::setPendingTrash(const std::optional<PurgePreviewReport::Entry>& entry)
{
    // Emits even when the value is the same, so the alert's bindings always re-read.
    m_pendingTrash = entry;
    emit pendingTrashChanged();
}

void PurgePage::askTrash(int row)
{
    const auto* entry = entryAt(row);
    if (!entry || entry->path.isEmpty())
        return;
    // The guard's full answer is looked for off the window thread, the row's button waiting
    // meanwhile; what it refuses is not asked for: the button is off and says why.
    const PurgePreviewReport::Entry asked = *entry;
    // The entry is copied so the callback holds no pointer into the model's list, which a new
    // report may replace meanwhile.
    m_entries->setOffer(asked.path, TrashOffer::pending);
    TrashOffers::lookAtOne(this, asked.path, [this, asked](TrashOffer offer) {
        m_entries->setOffer(asked.path, offer);
        const QList<PurgePreviewReport::Entry> listed = m_entries->entries();
        // The alert rises only if the move is offered and the entry is still listed; a preview
        // that arrived during the look may have dropped it.
        if (offer == TrashOffer::offered && listed.contains(asked))
            setPendingTrash(asked);
    });
}

void PurgePage::cancelTrash()
{
    setPendingTrash(std::nullopt);
}

void PurgePage::confirmTrash()
{
    // The path is taken before the pending entry is cleared, and is nullopt if nothing was
    // pending.
    const std::optional<QString> path = m_pendingTrash ? std::optional<QString>(m_pendingTrash->path) : std::nullopt;
    setPendingTrash(std::nullopt);
    if (!model())
        return;
    // A fresh preview of the same folder follows every confirmed move, also a failed one, once the
    // move (which runs off the GUI thread) is done, so the new list never shows the folder again.
    auto* watcher = new QFutureWatcher<void>(this);
    // The watcher is parented to the page and deletes itself when finished, so nothing is left
    // behind per move.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        preview();
    });
    // Connecting before setFuture means the finished signal is caught even if the future is
    // already done.
    watcher->setFuture(model()->moveToTrash(path, AppFeature::purge));
}

} // namespace roror
