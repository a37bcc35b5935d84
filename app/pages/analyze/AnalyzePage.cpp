/*
 * Backs the Storage Analysis page. It listens to the app model, keeps the one report it shows in
 * m_shown, and feeds that report's entries and large files into two row models cut to the current
 * row limit. reportArrived is the single way new data comes in. Row actions find rows by table and
 * index through entryAt. Trash goes askTrash, then the off-thread guard, then m_pendingTrash, then
 * confirmTrash, which moves the item and analyses again once it has gone.
 */
#include "app/pages/analyze/AnalyzePage.h"

#include "app/model/AppModel.h"
#include "app/pages/common/WindowLook.h"
#include "app/pages/analyze/AnalyzeTexts.h"
#include "core/model/SizeText.h"
#include "core/model/AppActionFactory.h"
#include "core/model/LocalizationSettings.h"
#include "app/kit/RelativeDateText.h"

#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>

namespace roror {

namespace {
// Read at each call, so every text follows the interface language chosen at that moment.
AppResolvedLanguage language()
{
    return LocalizationSettings::shared().resolvedLanguage();
}
} // namespace

// Only the main entries table lets a row start an analysis of its folder; the large files table
// never does.
AnalyzePage::AnalyzePage(QObject* parent)
    : FeaturePage(AppFeature::analyze, parent)
    , m_entries(new AnalysisEntryModel(true, this))
    , m_largeFiles(new AnalysisEntryModel(false, this))
{
}

void AnalyzePage::attach()
{
    if (AppModel* m = model()) {
        // A path change also runs reportArrived, so the current report is checked against the new
        // folder and hidden if it describes the old one.
        connect(m, &AppModel::analysisReportChanged, this, &AnalyzePage::reportArrived);
        connect(m, &AppModel::analysisPathChanged, this, &AnalyzePage::reportArrived);
        connect(m, &AppModel::analysisPathChanged, this, &AnalyzePage::analysisPathChanged);
        connect(m, &AppModel::lastAnalysisDateChanged, this, &AnalyzePage::lastRunChanged);
        connect(m, &AppModel::lastAnalysisTotalSizeChanged, this, &AnalyzePage::lastRunChanged);
        connect(m, &AppModel::lastAnalysisTotalFilesChanged, this, &AnalyzePage::lastRunChanged);
        connect(m, &AppModel::lastAnalysisPathStoredChanged, this, &AnalyzePage::lastRunChanged);
        connect(m, &AppModel::analysisPathChanged, this, &AnalyzePage::lastRunChanged);
    }
    // Brings the page up to the model's present state, since the connected signals only report
    // later changes.
    reportArrived();
    emit analysisPathChanged();
    emit lastRunChanged();
}

void AnalyzePage::languageChanged()
{
    // The rows' names, sizes and refusals are read again in the new language, and the summary and
    // last-run lines are read again through their signals.
    m_entries->textsChanged();
    m_largeFiles->textsChanged();
    emit reportChanged();
    emit lastRunChanged();
}

void AnalyzePage::reportArrived()
{
    std::optional<AnalysisReport> report = model() ? model()->analysisReport() : std::nullopt;
    // A report of another folder than the one on screen is an older request's.
    if (report && report->path && *report->path != analysisPath())
        report.reset();
    // An equal report, or none before and after, changes nothing: the tables are not refilled and
    // no signal is sent.
    if (report == m_shown && report.has_value() == m_shown.has_value())
        return;
    m_shown = report;
    showRows();
    emit reportChanged();
}

void AnalyzePage::showRows()
{
    // A report without its own path takes the folder on screen as its rows' root; with no report
    // both tables are emptied.
    const QString root = m_shown ? m_shown->path.value_or(analysisPath()) : QString();
    m_entries->setEntries(m_shown ? m_shown->entries : QList<AnalysisReport::Entry>{}, rowLimit(), root);
    m_largeFiles->setEntries(m_shown ? m_shown->largeFiles : QList<AnalysisReport::Entry>{}, rowLimit(), root);
}

QString AnalyzePage::analysisPath() const
{
    return model() ? model()->analysisPath() : QString();
}

QUrl AnalyzePage::analysisFolderUrl() const
{
    const QString path = analysisPath();
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

bool AnalyzePage::parentPathUnavailable() const
{
    return AnalyzeTexts::parentPathUnavailable(analysisPath());
}

bool AnalyzePage::lastAnalysisIsOfThisFolder() const
{
    // A store written before the folder was kept with the totals names none: nothing to contradict.
    const QString stored = model() ? model()->lastAnalysisPathStored() : QString();
    // cleanPath makes "/home/a/" and "/home/a" count as the same folder.
    return stored.isEmpty() || QDir::cleanPath(stored) == QDir::cleanPath(analysisPath());
}

bool AnalyzePage::hasLastAnalysis() const
{
    return model() && model()->lastAnalysisDate() > 0 && lastAnalysisIsOfThisFolder();
}

QString AnalyzePage::lastAnalysisText() const
{
    if (!model() || !lastAnalysisIsOfThisFolder())
        return QString();
    // The relative date follows RelativeDateText's phrase language while the rest follows the
    // interface language; a line that cannot be made reads as empty.
    return AnalyzeTexts::lastAnalysisText(model()->lastAnalysisDate(), model()->lastAnalysisTotalSize(),
                                          model()->lastAnalysisTotalFiles(), now(), language(),
                                          RelativeDateText::phraseLanguage())
        .value_or(QString());
}

QString AnalyzePage::scannedValue() const
{
    return m_shown ? AnalyzeTexts::scannedValue(*m_shown) : QString();
}

QString AnalyzePage::scannedNote() const
{
    return m_shown ? AnalyzeTexts::scannedNote(*m_shown, QDir::homePath(), language()) : QString();
}

QString AnalyzePage::leftOutNote() const
{
    return m_shown ? AnalyzeTexts::leftOutNote(*m_shown, QDir::homePath(), language()) : QString();
}

QString AnalyzePage::filesValue() const
{
    return m_shown ? AnalyzeTexts::filesValue(*m_shown, language()) : QString();
}

QString AnalyzePage::topItemsValue() const
{
    // Counts the report's whole list, not the rowLimit rows the table shows.
    return m_shown ? SizeText::count(m_shown->entries.size(), language()) : QString();
}

QString AnalyzePage::largeFilesValue() const
{
    return m_shown ? SizeText::count(m_shown->largeFiles.size(), language()) : QString();
}

void AnalyzePage::setShowAdvancedResults(bool value)
{
    if (value == m_showAdvancedResults)
        return;
    m_showAdvancedResults = value;
    // The shown report is cut again to the new limit at once, before any new report arrives; the
    // one signal also tells rowLimit's readers.
    showRows();
    emit showAdvancedResultsChanged();
}

void AnalyzePage::analyze()
{
    // Both actions request the same analysis of the current folder; they differ only in the row
    // limit set before it.
    setShowAdvancedResults(false);
    if (model())
        model()->request(AppActionFactory::analyze(model()->analysisPath(), true));
}

void AnalyzePage::analyzeAdvanced()
{
    setShowAdvancedResults(true);
    if (model())
        model()->request(AppActionFactory::analyze(model()->analysisPath(), true));
}

void AnalyzePage::goToParent()
{
    if (model() && !parentPathUnavailable())
        model()->analyzeParentPath();
}

void AnalyzePage::chooseFolder(const QUrl& folder)
{
    // A non-local URL is treated like a cancelled dialog.
    const QString path = folder.isLocalFile() ? folder.toLocalFile() : QString();
    if (model() && !path.isEmpty())
        model()->chooseAnalysisPath(path);
}

const AnalysisReport::Entry* AnalyzePage::entryAt(int table, int row) const
{
    // Any table value other than the two Table values gives no entry; the row's range is checked
    // by the model's own entryAt.
    const AnalysisEntryModel* rows = table == int(Table::LargeFiles) ? m_largeFiles : m_entries;
    if (table != int(Table::Entries) && table != int(Table::LargeFiles))
        return nullptr;
    return rows->entryAt(row);
}

void AnalyzePage::drillDown(int table, int row)
{
    const AnalysisEntryModel* rows = table == int(Table::LargeFiles) ? m_largeFiles : m_entries;
    const auto* entry = entryAt(table, row);
    // isDrillable has already required a non-empty path, so the dereference below has a value.
    if (model() && entry && AnalyzeTexts::isDrillable(*entry, rows->allowsDrillDown()))
        model()->analyzePath(*entry->path);
}

void AnalyzePage::reveal(int table, int row)
{
    if (const auto* entry = entryAt(table, row); model() && entry && entry->path && !entry->path->isEmpty())
        model()->revealFile(*entry->path);
}

void AnalyzePage::open(int table, int row)
{
    if (const auto* entry = entryAt(table, row); model() && entry && entry->path && !entry->path->isEmpty())
        model()->openFile(*entry->path);
}

void AnalyzePage::askTrash(int table, int row)
{
    // A row without a path has nothing to move, and what the Trash guard refuses (the Trash, what
    // it holds, a place outside the home) is never moved; nothing is asked for them.
    // The guard's full answer is looked for off the window thread, the row's button waiting
    // meanwhile.
    const auto* entry = entryAt(table, row);
    if (!entry || !entry->path || entry->path->isEmpty())
        return;
    AnalysisEntryModel* list = table == int(Table::LargeFiles) ? m_largeFiles : m_entries;
    // The entry is copied because a newer report may replace the rows before the guard answers;
    // the callback works on this copy.
    const AnalysisReport::Entry asked = *entry;
    list->setOffer(*asked.path, TrashOffer::pending);
    TrashOffers::lookAtOne(this, *asked.path, [this, list, asked](TrashOffer offer) {
        list->setOffer(*asked.path, offer);
        // A row that a newer report no longer lists never opens a confirmation, even when its move
        // is offered.
        if (offer != TrashOffer::offered || !list->lists(asked))
            return;
        m_pendingTrash = asked;
        emit pendingTrashChanged();
    });
}

void AnalyzePage::cancelTrash()
{
    m_pendingTrash.reset();
    emit pendingTrashChanged();
}

void AnalyzePage::confirmTrash()
{
    // The path is taken before the pending entry is cleared, so the dialog closes at once while
    // the move still knows its target.
    const std::optional<QString> path = m_pendingTrash ? m_pendingTrash->path : std::nullopt;
    m_pendingTrash.reset();
    emit pendingTrashChanged();
    if (!model() || !path)
        return;
    // Once the item has gone the shown folder is analysed again, so the tables and totals never
    // list it; a refused or failed move keeps the report (the alert says why). Only a move from
    // Project Cleanup counts in that page's totals.
    auto* watcher = new QFutureWatcher<void>(this);
    // The watcher is parented to the page and deleted once the move's future has finished,
    // whatever its outcome.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, moved = *path] {
        watcher->deleteLater();
        // Whether it has gone is looked at off the window thread; a place that stopped answering
        // keeps the report.
        lookOffWindow<bool>(
            this, moved,
            [moved] {
                const QFileInfo item(moved);
                // QFileInfo::exists follows symbolic links, so a link whose target is gone reads
                // as missing; isSymLink keeps such a link counted as still there.
                return !item.exists() && !item.isSymLink();
            },
            [this](std::optional<bool> gone) {
                // An empty answer counts as not gone. The new analysis takes the folder on screen
                // when the answer arrives, not the one shown when the move was confirmed.
                if (model() && gone.value_or(false))
                    model()->request(AppActionFactory::analyze(model()->analysisPath(), true));
            });
    });
    watcher->setFuture(model()->moveToTrash(path, AppFeature::analyze));
}

} // namespace roror
