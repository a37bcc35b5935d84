/*
 * Drives the Uninstall Apps page for its QML view. It listens to the app model's report and
 * last-run signals and rebuilds the entry model from each new report in the current sort. It turns
 * the selection, sort and confirmation state into properties and texts. The flow runs from
 * preview, which asks the model for a report, to entering selection, then requesting, then
 * confirming or cancelling. Confirming hands the selected entries to the model in report order and
 * leaves selection mode. Text and scan places for Linux appear only under the Linux desktop
 * catalogue.
 */
#include "app/pages/uninstall/UninstallPage.h"

#include "app/model/AppModel.h"
#include "app/pages/uninstall/AppIconProvider.h"
#include "app/pages/uninstall/UninstallTexts.h"
#include "core/engines/uninstall/LinuxAppScan.h"
#include "core/model/AppActionFactory.h"
#include "core/model/ShownText.h"
#include "core/model/LocalizationSettings.h"
#include "base/PlaceCatalogue.h"
#include "app/kit/RelativeDateText.h"

#include <QDir>
#include <QQmlEngine>

namespace roror {

namespace {
AppResolvedLanguage language()
{
    return LocalizationSettings::shared().resolvedLanguage();
}
} // namespace

UninstallPage::UninstallPage(QObject* parent)
    : PathSelectionPage(AppFeature::uninstall, parent)
{
    // The rows call back into the page, so their selected role and last-opened phrases follow the
    // page's current selection and clock.
    m_entries = new UninstallEntryModel([this](const QString& path) { return isSelected(path); },
                                        [this] { return now(); }, this);
}

void UninstallPage::classBegin()
{
    AppIconProvider::install(qmlEngine(this));
}

void UninstallPage::attach()
{
    if (AppModel* m = model()) {
        connect(m, &AppModel::uninstallPreviewReportChanged, this, &UninstallPage::reportArrived);
        connect(m, &AppModel::lastUninstallDateChanged, this, &UninstallPage::lastRunChanged);
        connect(m, &AppModel::lastUninstallCountChanged, this, &UninstallPage::lastRunChanged);
    }
    // The signals cover only later changes, so the current report and last run are read once here.
    reportArrived();
    emit lastRunChanged();
}

void UninstallPage::languageChanged()
{
    // Rows take their new phrases before the signals, so views that react read the new language.
    m_entries->textsChanged();
    emit reportChanged();
    emit lastRunChanged();
    emit selectionChanged();
}

// setSort returns early when the sort is already the default, so repeated busy states emit
// nothing.
void UninstallPage::busyStateChanged()
{
    // The list gives way to the busy strip and comes back as a new panel, in its first order.
    if (busy())
        setSort({});
}

bool UninstallPage::hasReport() const
{
    return model() && model()->uninstallPreviewReport().has_value();
}

QStringList UninstallPage::reportPaths() const
{
    QStringList paths;
    if (model()) {
        if (const auto report = model()->uninstallPreviewReport()) {
            paths.reserve(report->entries().size());
            for (const auto& entry : report->entries())
                paths.append(entry.path);
        }
    }
    return paths;
}

void UninstallPage::reportArrived()
{
    const std::optional<UninstallPreviewReport> report = model() ? model()->uninstallPreviewReport() : std::nullopt;
    // Without a report the sort goes back to its default, so the next report arrives in its first
    // order.
    if (!report)
        m_sort = {};
    // The entries themselves are new, so the model is reset rather than reordered.
    m_entries->setEntries(report ? sortedUninstallEntries(report->entries(), m_sort)
                                 : QList<UninstallPreviewReport::Entry>{});

    // Selected paths missing from the new report are dropped before selectionChanged is emitted.
    pruneSelectionToNewReport();
    emit reportChanged();
    emit sortChanged();
    emit selectionChanged();
    planRelativeRefresh();
}

QList<QDateTime> UninstallPage::relativeMoments() const
{
    // The base page's moments are kept, and each row's last opening is added to them.
    QList<QDateTime> moments = FeaturePage::relativeMoments();
    for (const UninstallRow& row : m_entries->records()) {
        if (row.entry.lastOpened)
            moments.append(*row.entry.lastOpened);
    }
    return moments;
}

QString UninstallPage::summaryText() const
{
    return UninstallTexts::summaryText(entryCount(), language());
}

bool UninstallPage::hasLastUninstall() const
{
    // A date of 0 or less means no uninstall has run.
    return model() && model()->lastUninstallDate() > 0;
}

QString UninstallPage::lastUninstallText() const
{
    if (!model())
        return QString();
    // When the stored date yields no phrase, the text is empty.
    return UninstallTexts::lastUninstallText(model()->lastUninstallDate(), model()->lastUninstallCount(), now(),
                                             language(), RelativeDateText::phraseLanguage())
        .value_or(QString());
}

QString UninstallPage::selectionCountText() const
{
    return UninstallTexts::selectionCountText(selectedPaths().size(), language());
}

void UninstallPage::setShowingUninstallConfirmation(bool showing)
{
    // An unchanged value returns early without a signal.
    if (showing == m_showingUninstallConfirmation)
        return;
    m_showingUninstallConfirmation = showing;
    emit showingUninstallConfirmationChanged();
}

QList<UninstallPreviewReport::Entry> UninstallPage::selectedEntries() const
{
    QList<UninstallPreviewReport::Entry> chosen;
    if (!model())
        return chosen;
    if (const auto report = model()->uninstallPreviewReport()) {
        for (const auto& entry : report->entries()) {
            // Walking the report, not the table or the selection set, keeps the report's order.
            if (isSelected(entry.path))
                chosen.append(entry);
        }
    }
    return chosen;
}

QString UninstallPage::confirmationMessage() const
{
    QStringList names;
    QStringList running;
    const QList<UninstallPreviewReport::Entry> chosen = selectedEntries();
    for (const auto& entry : chosen) {
        names.append(entry.name);
        if (entry.running)
            running.append(entry.name);
    }
    QString message = UninstallTexts::confirmationMessage(names, language(), running);
    // On Linux the rows are folders and files of the home: the confirmation names each one that goes.
    if (model() && placeCatalogue() == PlaceCatalogue::linuxDesktop) {
        if (const QString removal = UninstallTexts::removalText(chosen, QDir::homePath(), language());
            !removal.isEmpty())
            message += QStringLiteral("\n\n") + removal;
    }
    return message;
}

QVariantList UninstallPage::linuxScanPlaces()
{
    QVariantList tags;
    // Every other catalogue gets an empty list.
    if (placeCatalogue() != PlaceCatalogue::linuxDesktop)
        return tags;
    const QString home = QDir::homePath();
    const LinuxAppScan::ScanPlaces places = LinuxAppScan::scanPlaces(home);
    const auto add = [&](const QStringList& folders, const QString& symbol) {
        for (const QString& folder : folders)
            tags.append(QVariantMap{{QStringLiteral("title"), ShownText::homePath(folder, home)},
                                    {QStringLiteral("symbol"), symbol}});
    };
    // Places where apps are found come before places where leftovers are found.
    add(places.apps, QStringLiteral("folder"));
    add(places.leftovers, QStringLiteral("doc"));
    return tags;
}

UninstallPage::SortKey UninstallPage::sortKey() const
{
    // Any key other than size shows as LastOpened.
    return m_sort.key == UninstallSortKey::size ? SortKey::Size : SortKey::LastOpened;
}

UninstallPage::SortDirection UninstallPage::sortDirection() const
{
    return m_sort.direction == UninstallSortDirection::descending ? SortDirection::Descending
                                                                  : SortDirection::Ascending;
}

void UninstallPage::preview()
{
    if (model())
        model()->request(AppActionFactory::uninstall(true, false));
}

void UninstallPage::enterUninstallSelection()
{
    setSelecting(true);
    // Entering selection without a report also asks for one.
    if (model() && !model()->uninstallPreviewReport())
        preview();
}

void UninstallPage::requestUninstall()
{
    setShowingUninstallConfirmation(true);
}

void UninstallPage::toggleLastOpenedSort()
{
    setSort(m_sort.toggledLastOpened());
}

void UninstallPage::toggleSizeSort()
{
    setSort(m_sort.toggledSize());
}

void UninstallPage::setSort(UninstallSortState sort)
{
    // An equal sort neither reorders nor emits.
    if (sort == m_sort)
        return;
    m_sort = sort;
    if (model()) {
        // reorder keeps the delegates and moves their data, unlike the reset on a new report.
        if (const auto report = model()->uninstallPreviewReport())
            m_entries->reorder(sortedUninstallEntries(report->entries(), m_sort));
    }
    emit sortChanged();
}

void UninstallPage::confirmUninstall()
{
    // Continue is disabled with nothing selected; a stray call asks nothing and moves nothing.
    if (selectedPaths().isEmpty())
        return;
    // The entries are gathered before setSelection clears the paths they are matched against.
    const QList<UninstallPreviewReport::Entry> chosen = selectedEntries();
    setShowingUninstallConfirmation(false);
    if (model())
        model()->uninstallSelectedApps(chosen);
    setSelection({});
    setSelecting(false);
}

void UninstallPage::cancelUninstall()
{
    setShowingUninstallConfirmation(false);
}

} // namespace roror
