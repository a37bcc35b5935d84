/*
 * Drives the Installer Cleanup page. It mirrors the model's installer report into
 * InstallerEntryModel and keeps the base class's path selection in step with each report. It words
 * the summary, last-scan, selection and confirmation lines in the current language. Separately, it
 * looks off the window thread for the scan locations that exist, keeping at most one look out and
 * running one more if asked meanwhile. Deleting hands the selected paths to the model's move to
 * the Trash, then leaves selection mode.
 */
#include "app/pages/installer/InstallerPage.h"

#include "app/model/AppModel.h"
#include "app/pages/common/WindowLook.h"
#include "app/pages/installer/InstallerTexts.h"
#include "core/engines/installer/InstallerPlaces.h"
#include "core/engines/installer/LocalInstallerPreview.h"
#include "core/model/AppActionFactory.h"
#include "core/model/LocalizationSettings.h"
#include "app/kit/RelativeDateText.h"
#include "core/model/ShownText.h"
#include "core/model/SizeText.h"
#include "base/PlaceCatalogue.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <atomic>
#include <memory>
#include <utility>

namespace roror {

namespace {
AppResolvedLanguage language()
{
    return LocalizationSettings::shared().resolvedLanguage();
}

QString sharedRoot()
{
    return QStringLiteral("/Users/Shared");
}

// The kinds of installer of the system in force; on a Linux desktop the others (a Mac's disk
// images and packages) are still found, and named apart.
QStringList ownKinds()
{
    return placeCatalogue() == PlaceCatalogue::linuxDesktop ? InstallerPlaces::linuxOwnKinds()
                                                            : LocalInstallerPreview::scannedFileExtensions();
}
} // namespace

InstallerPage::InstallerPage(QObject* parent)
    : PathSelectionPage(AppFeature::installer, parent)
{
    // The rows read their selection through this callback, so the selected role follows the set
    // that PathSelectionPage keeps.
    m_entries = new InstallerEntryModel([this](const QString& path) { return isSelected(path); }, this);
    lookAtScanLocations();
}

void InstallerPage::attach()
{
    if (AppModel* m = model()) {
        connect(m, &AppModel::installerPreviewReportChanged, this, &InstallerPage::reportArrived);
        connect(m, &AppModel::lastInstallerScanDateChanged, this, &InstallerPage::lastRunChanged);
        connect(m, &AppModel::lastInstallerCleanedCountChanged, this, &InstallerPage::lastRunChanged);
        connect(m, &AppModel::lastInstallerCleanedBytesChanged, this, &InstallerPage::lastRunChanged);
    }
    // Called once directly, so a report the model already holds when the page attaches is taken
    // in, not just later ones.
    reportArrived();
    emit lastRunChanged();
}

void InstallerPage::languageChanged()
{
    m_entries->textsChanged();
    // Both languages' labels were kept by the look, so a language change only picks the other
    // label and needs no new look at the disk.
    showScanLocations();
    emit reportChanged();
    emit lastRunChanged();
    emit selectionChanged();
}

// One look at the locations: what it found so far, kept when a location stops answering, and
// whether its thread came back.
struct InstallerPage::LocationLook {
    // Guards found and lookedFor, which the look's thread writes and the window thread reads.
    QMutex mutex;
    QList<FoundLocation> found;
    QStringList lookedFor; // every location's path, found or not
    // Set only when the look's thread got through every location. A look given up on leaves it
    // false while its thread may still be running.
    std::atomic<bool> ended{false};
};

void InstallerPage::lookAtScanLocations()
{
    // While a look is out, a new request only marks that one more is needed. The delivery starts
    // it, so any number of requests meanwhile makes at most one extra look.
    if (m_locationLookOut) {
        m_locationLookAgain = true;
        return;
    }
    // A look still held by a location that stopped answering is not joined by another.
    if (m_locationLook && !m_locationLook->ended.load())
        return;
    m_locationLookOut = true;
    const QString home = QDir::homePath();
    const auto look = std::make_shared<LocationLook>();
    m_locationLook = look;
    lookOffWindow<bool>(
        this, home,
        [home, look] {
            // The locations read the home (its user folders, the browsers' profiles): read once here
            // with their labels in both languages.
            const auto locations = [&home](AppResolvedLanguage language) {
                const AppLocalization::LanguageScope scope(language);
                return LocalInstallerPreview::installerScanPaths(home, sharedRoot());
            };
            // The labels are worded when the paths are built, so the list is read once under each
            // language.
            const auto chinese = locations(AppResolvedLanguage::chinese);
            const auto english = locations(AppResolvedLanguage::english);
            {
                const QMutexLocker lock(&look->mutex);
                for (const auto& location : english)
                    look->lookedFor.append(location.path);
            }
            for (qsizetype i = 0; i < english.size(); ++i) {
                // The Chinese label is used only when the same index names the same path.
                // Otherwise the English label stands in, so the two lists cannot pair a label with
                // the wrong location.
                const QString chineseLabel = i < chinese.size() && chinese.at(i).path == english.at(i).path
                    ? chinese.at(i).source
                    : english.at(i).source;
                // Only existing locations count as found; every location, existing or not, is
                // already recorded in lookedFor.
                if (QFileInfo::exists(english.at(i).path)) {
                    const QMutexLocker lock(&look->mutex);
                    look->found.append({chineseLabel, english.at(i).source});
                }
            }
            look->ended.store(true);
            return true;
        },
        [this, look](std::optional<bool> ended) {
            {
                const QMutexLocker lock(&look->mutex);
                // What was found is taken even from a look that was given up on, since found only
                // grows as each location is checked.
                m_foundLocations = look->found;
                // A look given up on a share that stopped answering does not tell that none exists.
                m_lookedForLocations = ended ? look->lookedFor : QStringList();
            }
            // The flag is cleared before the rerun below, so that rerun is not itself deferred.
            m_locationLookOut = false;
            m_scanLocationsPending = false;
            showScanLocations();
            // std::exchange reads and clears the flag together, so one deferred request starts
            // exactly one new look.
            if (std::exchange(m_locationLookAgain, false))
                lookAtScanLocations();
        });
}

void InstallerPage::showScanLocations()
{
    QStringList sources;
    const bool chinese = language() == AppResolvedLanguage::chinese;
    for (const FoundLocation& location : m_foundLocations)
        sources.append(chinese ? location.chinese : location.english);
    m_scanLocationSources = sources;
    emit scanLocationsChanged();
}

QStringList InstallerPage::reportPaths() const
{
    QStringList paths;
    if (model()) {
        // With no model or no report, the paths list is empty.
        if (const auto report = model()->installerPreviewReport()) {
            for (const auto& entry : report->entries())
                paths.append(entry.path);
        }
    }
    return paths;
}

void InstallerPage::reportArrived()
{
    const auto report = model() ? model()->installerPreviewReport() : std::nullopt;
    m_entries->setEntries(report ? report->entries() : QList<InstallerPreviewReport::Entry>{});
    // The rows are replaced first, so the pruned selection and the rows that show it agree when
    // the signals below go out.
    pruneSelectionToNewReport();
    // The card shows what exists now; a scan is when that is most likely to have changed.
    lookAtScanLocations();
    emit reportChanged();
    emit selectionChanged();
}

bool InstallerPage::hasReport() const
{
    return model() && model()->installerPreviewReport().has_value();
}

QString InstallerPage::summaryText() const
{
    const auto report = model() ? model()->installerPreviewReport() : std::nullopt;
    // Without a report, the summary is worded for an empty report: zero entries and its total
    // size.
    const InstallerPreviewReport shown = report.value_or(InstallerPreviewReport{});
    return InstallerTexts::summaryText(shown.entries().size(), shown.totalSizeText(), isSelecting(), language());
}

bool InstallerPage::hasLastScan() const
{
    // A scan date of zero or less counts as no scan recorded.
    return model() && model()->lastInstallerScanDate() > 0;
}

QString InstallerPage::lastScanText() const
{
    if (!model())
        return QString();
    return InstallerTexts::lastScanText(model()->lastInstallerScanDate(), model()->lastInstallerCleanedCount(),
                                        model()->lastInstallerCleanedBytes(), now(), language(),
                                        RelativeDateText::phraseLanguage())
        .value_or(QString());
}

qint64 InstallerPage::selectedBytes() const
{
    qint64 total = 0;
    // Only entries the list shows add bytes. A selected path the report no longer lists adds
    // nothing here, although selectedPaths().size() still counts it.
    for (const auto& entry : m_entries->entries()) {
        if (isSelected(entry.path))
            total += entry.byteCount;
    }
    return total;
}

QString InstallerPage::selectedSizeText() const
{
    return SizeText::bytes(selectedBytes());
}

QString InstallerPage::selectionLine() const
{
    return InstallerTexts::selectionLine(selectedPaths().size(), selectedSizeText(), language());
}

QString InstallerPage::filterCountText() const
{
    return InstallerTexts::filterCountText(selectedPaths().size(), language());
}

void InstallerPage::setShowingDeleteConfirmation(bool showing)
{
    // Setting the same value again emits nothing.
    if (showing == m_showingDeleteConfirmation)
        return;
    m_showingDeleteConfirmation = showing;
    emit showingDeleteConfirmationChanged();
}

QString InstallerPage::confirmationMessage() const
{
    return InstallerTexts::confirmationMessage(selectedPaths().size(), selectedSizeText(), language());
}

QString InstallerPage::contractSubtitle() const
{
    if (m_scanLocationsPending)
        return InstallerTexts::lookingAtLocations(language());
    // lookedFor is filled only by a look that finished. So the card names the missing paths only
    // when every location was checked and none exists. A look that was given up on falls back to
    // the ordinary subtitle with a count of zero.
    if (m_scanLocationSources.isEmpty() && !m_lookedForLocations.isEmpty()) {
        QStringList shown;
        for (const QString& path : m_lookedForLocations)
            shown.append(ShownText::homePath(path, QDir::homePath()));
        return InstallerTexts::noLocationSubtitle(shown, language());
    }
    return InstallerTexts::contractSubtitle(m_scanLocationSources.size(), language());
}

QStringList InstallerPage::fileTypeTexts() const
{
    // The last argument chooses between two texts for the same scanned extensions and own kinds;
    // otherFileTypeTexts passes false.
    return InstallerTexts::fileTypeTexts(LocalInstallerPreview::scannedFileExtensions(), ownKinds(), true);
}

QStringList InstallerPage::otherFileTypeTexts() const
{
    return InstallerTexts::fileTypeTexts(LocalInstallerPreview::scannedFileExtensions(), ownKinds(), false);
}

QStringList InstallerPage::selectedPathList() const
{
    QStringList paths;
    QSet<QString> left = selectedPaths();
    for (const auto& entry : m_entries->entries()) {
        // QSet::remove reports whether the path was there, so each selected path is listed once,
        // in report order. For example, selection {b, z, a} with rows a, b, c gives a, b, then z
        // from the sorted rest.
        if (left.remove(entry.path))
            paths.append(entry.path);
    }
    QStringList rest(left.cbegin(), left.cend());
    rest.sort();
    return paths + rest;
}

void InstallerPage::preview()
{
    if (model())
        model()->request(AppActionFactory::installer(true, false));
}

void InstallerPage::enterInstallerSelection()
{
    setSelecting(true);
    const auto report = model() ? model()->installerPreviewReport() : std::nullopt;
    // With no report, or an empty one, there is nothing to choose from: the selection is cleared
    // and a preview scan is requested.
    if (!report || report->entries().isEmpty()) {
        setSelection({});
        preview();
        return;
    }
    // Otherwise the earlier selection carries over, minus the paths the report no longer lists.
    keepListedSelection();
}

void InstallerPage::requestDelete()
{
    setShowingDeleteConfirmation(true);
}

void InstallerPage::confirmDelete()
{
    // The alert's button is disabled with nothing selected; a stray call moves nothing.
    if (selectedPaths().isEmpty())
        return;
    // The list is taken before the selection is cleared below, since clearing first would leave
    // nothing to move.
    const QStringList paths = selectedPathList();
    setShowingDeleteConfirmation(false);
    if (model())
        model()->moveInstallersToTrash(paths);
    // The selection is cleared and selection mode left straight away, without waiting for the
    // move's outcome.
    setSelection({});
    setSelecting(false);
}

void InstallerPage::cancelDelete()
{
    setShowingDeleteConfirmation(false);
}

} // namespace roror
