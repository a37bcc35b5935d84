#pragma once

#include "app/pages/common/PathSelectionPage.h"
#include "app/pages/installer/InstallerEntryModel.h"

#include <memory>

namespace roror {

// The state and rules of the Installer Cleanup page behind its QML view: selection mode with its
// set of file paths (pruned to each new report), the size of the selection, the existing scan
// locations of the contract card and the page's own "Move to Trash?" confirmation.
class InstallerPage : public roror::PathSelectionPage {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString summaryText READ summaryText NOTIFY selectionChanged)
    Q_PROPERTY(bool hasLastScan READ hasLastScan NOTIFY lastRunChanged)
    Q_PROPERTY(QString lastScanText READ lastScanText NOTIFY lastRunChanged)
    Q_PROPERTY(bool isSelectingInstallers READ isSelectingInstallers NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedSizeText READ selectedSizeText NOTIFY selectionChanged)
    Q_PROPERTY(QString selectionLine READ selectionLine NOTIFY selectionChanged)
    Q_PROPERTY(QString filterCountText READ filterCountText NOTIFY selectionChanged)
    Q_PROPERTY(bool showingDeleteConfirmation READ showingDeleteConfirmation WRITE setShowingDeleteConfirmation NOTIFY
                   showingDeleteConfirmationChanged)
    Q_PROPERTY(QString confirmationMessage READ confirmationMessage NOTIFY selectionChanged)
    Q_PROPERTY(QStringList scanLocationSources READ scanLocationSources NOTIFY scanLocationsChanged)
    Q_PROPERTY(QString contractSubtitle READ contractSubtitle NOTIFY scanLocationsChanged)
    // Set until the first look at which locations exist came back.
    Q_PROPERTY(bool scanLocationsPending READ scanLocationsPending NOTIFY scanLocationsChanged)
    // The kinds of file listed: those of the system in force, then those of other systems (on Linux,
    // a Mac's disk images and packages found among the downloads).
    Q_PROPERTY(QStringList fileTypeTexts READ fileTypeTexts CONSTANT)
    Q_PROPERTY(QStringList otherFileTypeTexts READ otherFileTypeTexts CONSTANT)

public:
    explicit InstallerPage(QObject* parent = nullptr);

    bool hasReport() const override;
    InstallerEntryModel* entries() const { return m_entries; }
    QString summaryText() const;
    bool hasLastScan() const;
    QString lastScanText() const;
    bool isSelectingInstallers() const { return isSelecting(); }
    const QSet<QString>& selectedInstallerPaths() const { return selectedPaths(); }
    // The size of the selected files the report lists.
    qint64 selectedBytes() const;
    QString selectedSizeText() const;
    QString selectionLine() const;
    QString filterCountText() const;
    bool showingDeleteConfirmation() const { return m_showingDeleteConfirmation; }
    void setShowingDeleteConfirmation(bool showing);
    QString confirmationMessage() const;
    QStringList scanLocationSources() const { return m_scanLocationSources; }
    bool scanLocationsPending() const { return m_scanLocationsPending; }
    QString contractSubtitle() const;
    QStringList fileTypeTexts() const;
    QStringList otherFileTypeTexts() const;

    // The paths "Move to Trash" hands over: the listed ones in report order, then any others.
    QStringList selectedPathList() const;

    Q_INVOKABLE void preview();
    Q_INVOKABLE void enterInstallerSelection();
    Q_INVOKABLE void requestDelete();
    Q_INVOKABLE void confirmDelete();
    Q_INVOKABLE void cancelDelete();

signals:
    void showingDeleteConfirmationChanged();
    void scanLocationsChanged();

private:
    void attach() override;
    double lastRunDate() const override { return model() ? model()->lastInstallerScanDate() : 0; }
    void languageChanged() override;
    void reportArrived();
    // Looks again, off the window thread, at which locations exist; one look at a time.
    void lookAtScanLocations();
    // The sources of the existing locations, in the language in force.
    void showScanLocations();
    RecordListModelBase* entryList() const override { return m_entries; }
    QStringList reportPaths() const override;

    InstallerEntryModel* m_entries;
    bool m_showingDeleteConfirmation = false;
    QStringList m_scanLocationSources;
    // The locations found there, with their label in each language: a change of language picks the
    // other label and reads nothing again.
    struct FoundLocation {
        QString chinese;
        QString english;
    };
    QList<FoundLocation> m_foundLocations;
    // Every location looked at, found or not, once a look ended; empty before.
    QStringList m_lookedForLocations;
    struct LocationLook;
    std::shared_ptr<LocationLook> m_locationLook;
    bool m_scanLocationsPending = true;
    bool m_locationLookOut = false;
    bool m_locationLookAgain = false;
};

} // namespace roror
