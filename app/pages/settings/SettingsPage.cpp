/*
 * Backs the Settings page's QML with values read from the AppModel given through setModel and from
 * the shared LocalizationSettings. The model's many signals are relayed into a few grouped notify
 * signals (appearance, aura, updates), and a language change re-emits every group whose texts
 * depend on it. Actions forward to the model and do nothing without one. Version and feed sources
 * are std::function members filled in the constructor, so they can be replaced. The pictures
 * folder starts as the home folder and is replaced once the off-thread lookup reports back.
 */
#include "app/pages/settings/SettingsPage.h"

#include "app/kit/GlassSource.h"
#include "app/model/AppModel.h"
#include "app/model/WindowBackgroundStore.h"
#include "app/pages/common/WindowLook.h"
#include "core/model/AppActionFactory.h"
#include "core/model/LocalizationSettings.h"
#include "core/update/InstallTree.h"
#include "core/update/UpdateConfiguration.h"
#include "platform/AppBundle.h"
#include "base/PlaceCatalogue.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace roror {

// Passed to the model's openSystemSettingsPane to open the Full Disk Access and App Data privacy
// panes.
const QString SettingsPage::fullDiskAccessPane
    = QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles");
const QString SettingsPage::appDataAccessPane
    = QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_AppData");

// The defaults read the bundle and the update configuration; the getters call them on every read,
// so their values are never kept.
SettingsPage::SettingsPage(QObject* parent)
    : QObject(parent)
    , shortVersion([]() -> std::optional<QString> { return AppBundle::shortVersion(); })
    , buildVersion([] { return AppBundle::buildVersion(); })
    , feedURL([] { return UpdateConfiguration::feedURL(); })
{
    // Language, appearance and update texts all depend on the preference, so all three are
    // re-emitted.
    connect(&LocalizationSettings::shared(), &LocalizationSettings::preferenceChanged, this, [this] {
        emit languageChanged();
        emit appearanceChanged();
        emit updatesChanged();
    });
    // The status text depends on whether the desktop shows through the backdrop.
    connect(&GlassSource::shared(), &GlassSource::desktopShownChanged, this, &SettingsPage::appearanceChanged);
    const QString home = QDir::homePath();
    // Home is the chooser's start until the lookup answers; the pending flag stays true meanwhile.
    m_picturesFolder = QUrl::fromLocalFile(home);
    // The user's folder names are read from a file in the home, and the folder may lie on a share.
    lookOffWindow<QString>(
        this, home,
        [] {
            // The work returns the Pictures location only if it is an existing directory, else an
            // empty string.
            const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
            return QFileInfo(pictures).isDir() ? pictures : QString();
        },
        [this, home](std::optional<QString> pictures) {
            // A nullopt or empty answer falls back to the home folder; pending turns false either
            // way.
            m_picturesFolder = QUrl::fromLocalFile(pictures && !pictures->isEmpty() ? *pictures : home);
            m_picturesFolderPending = false;
            emit picturesFolderChanged();
        });
}

// Decided at compile time; the public privacyPanesAvailable field starts from this and may be
// overwritten.
bool SettingsPage::defaultPrivacyPanesAvailable()
{
#ifdef Q_OS_MACOS
    return true;
#else
    return false;
#endif
}

bool SettingsPage::showsMacSettings()
{
    return placeCatalogue() == PlaceCatalogue::macOS;
}

void SettingsPage::setModel(AppModel* model)
{
    // Setting the same model again keeps the existing connections and emits nothing.
    if (model == m_model)
        return;
    // The old model's connections go first, so its signals stop reaching this page.
    m_connections.disconnectAll();
    m_model = model;
    if (m_model) {
        m_connections
            << connect(m_model, &AppModel::customWindowBackgroundPathChanged, this, &SettingsPage::appearanceChanged)
            << connect(m_model, &AppModel::windowBackgroundRevisionChanged, this, &SettingsPage::appearanceChanged)
            << connect(m_model, &AppModel::showHealthAuraChanged, this, &SettingsPage::showHealthAuraChanged)
            << connect(m_model, &AppModel::latestUpdateVersionTextChanged, this, &SettingsPage::updatesChanged)
            << connect(m_model, &AppModel::updateStatusDetailChanged, this, &SettingsPage::updatesChanged)
            << connect(m_model, &AppModel::isCheckingForUpdatesChanged, this, &SettingsPage::updatesChanged)
            << connect(m_model, &AppModel::updateDownloadURLChanged, this, &SettingsPage::updatesChanged)
            << connect(m_model, &AppModel::updateOwnerChanged, this, &SettingsPage::updatesChanged);
    }
    // Every group is re-emitted after the swap, also to a null model, so all bindings re-read
    // their values.
    emit appearanceChanged();
    emit showHealthAuraChanged();
    emit updatesChanged();
    emit modelChanged();
}

void SettingsPage::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    // Showing the page re-reads the feed address and the background; hiding it emits only
    // activeChanged.
    if (m_active) {
        emit updatesChanged();
        emit appearanceChanged();
    }
    emit activeChanged();
}

bool SettingsPage::hasCustomBackground() const
{
    return m_model && m_model->customWindowBackgroundURL().has_value();
}

QUrl SettingsPage::backgroundUrl() const
{
    return m_model ? m_model->customWindowBackgroundURL().value_or(QUrl()) : QUrl();
}

int SettingsPage::backgroundRevision() const
{
    return m_model ? m_model->windowBackgroundRevision() : 0;
}

QString SettingsPage::backgroundStatusText() const
{
    const auto url = m_model ? m_model->customWindowBackgroundURL() : std::nullopt;
    const LocalizationSettings& language = LocalizationSettings::shared();
    // The wallpaper is claimed only while the window's backdrop really shows the desktop.
    if (!url && GlassSource::shared().desktopShown())
        return language.text(QStringLiteral("当前使用系统桌面壁纸作为背景。"),
                             QStringLiteral("Using the system desktop wallpaper as the background."));
    if (!url)
        return language.text(
            QStringLiteral("无法读取系统桌面壁纸，当前使用纯色背景。"),
            QStringLiteral("The system desktop wallpaper could not be read; using a plain background."));
    return language.text(QStringLiteral("已使用自定义图片："), QStringLiteral("Using custom image: "))
        + m_model->customWindowBackgroundName();
}

QString SettingsPage::imageNameFilter() const
{
    return imageNameFilter(LocalizationSettings::shared().resolvedLanguage() == AppResolvedLanguage::chinese);
}

QStringList SettingsPage::imageExtensions()
{
    return WindowBackgroundStore::offeredExtensions();
}

QString SettingsPage::imageNameFilter(bool chinese)
{
    // For example, extensions png and jpg give "Images (*.png *.jpg)".
    QStringList globs;
    for (const QString& extension : imageExtensions())
        globs.append(QStringLiteral("*.") + extension);
    return (chinese ? QStringLiteral("图片 (") : QStringLiteral("Images (")) + globs.join(QLatin1Char(' '))
        + QLatin1Char(')');
}

bool SettingsPage::showHealthAura() const
{
    // Without a model the aura is reported as shown.
    return m_model ? m_model->showHealthAura() : true;
}

void SettingsPage::setShowHealthAura(bool show)
{
    // Writes only on a real change, so the model is not asked to store the same value again.
    if (m_model && show != m_model->showHealthAura())
        m_model->setShowHealthAura(show);
}

int SettingsPage::languageIndex() const
{
    switch (LocalizationSettings::shared().preference()) {
    case AppLanguagePreference::system:
        return 0;
    case AppLanguagePreference::chinese:
        return 1;
    case AppLanguagePreference::english:
        return 2;
    }
    // Reached only for a value outside the three enumerators; it falls back to the system segment.
    return 0;
}

void SettingsPage::setLanguageIndex(int index)
{
    // The index order matches languageIndex: 0 system, 1 Chinese, 2 English.
    static const AppLanguagePreference choices[]
        = {AppLanguagePreference::system, AppLanguagePreference::chinese, AppLanguagePreference::english};
    // Indices outside 0 to 2 are ignored, which keeps the array access in bounds.
    if (index < 0 || index > 2)
        return;
    // The choice is taken once it is in the user defaults, written off the GUI thread.
    if (m_model)
        m_model->chooseLanguage(choices[index]);
    else
        LocalizationSettings::shared().setPreference(choices[index]);
}

QString SettingsPage::appVersionText() const
{
    // An empty std::function counts as no value rather than being called.
    return appVersionText(shortVersion ? shortVersion() : std::nullopt, buildVersion ? buildVersion() : std::nullopt,
                          LocalizationSettings::shared().resolvedLanguage() == AppResolvedLanguage::chinese);
}

QString SettingsPage::appVersionText(const std::optional<QString>& shortVersion,
                                     const std::optional<QString>& buildVersion, bool chinese)
{
    // For example, short "1.2" gives "v1.2"; an empty short version with build "45" gives "45".
    if (shortVersion && !shortVersion->isEmpty())
        return QStringLiteral("v") + *shortVersion;
    if (buildVersion && !buildVersion->isEmpty())
        return *buildVersion;
    return chinese ? QStringLiteral("未提供") : QStringLiteral("Not available");
}

bool SettingsPage::hasLatestVersion() const
{
    return m_model && m_model->latestUpdateVersionText().has_value();
}

QString SettingsPage::latestVersionText() const
{
    return m_model ? m_model->latestUpdateVersionText().value_or(QString()) : QString();
}

QString SettingsPage::updateStatusDetail() const
{
    return m_model ? m_model->updateStatusDetail() : QString();
}

bool SettingsPage::isCheckingForUpdates() const
{
    return m_model && m_model->isCheckingForUpdates();
}

bool SettingsPage::feedConfigured() const
{
    // An empty feedURL function counts as not configured instead of being called, which would
    // throw std::bad_function_call.
    return feedURL && feedURL().has_value();
}

bool SettingsPage::canInstall() const
{
    // Install is offered only with a download URL and a user-owned copy; otherwise updateOwnerText
    // fills that place.
    return m_model && m_model->updateDownloadURL().has_value() && m_model->updateOwner() == InstallTree::Owner::user;
}

QString SettingsPage::updateOwnerText() const
{
    // Empty exactly where canInstall could be true or nothing is downloadable, so the two never
    // show together.
    if (!m_model || !m_model->updateDownloadURL() || m_model->updateOwner() == InstallTree::Owner::user)
        return {};
    const InstallTree::Owner owner = m_model->updateOwner();
    return LocalizationSettings::shared().text(InstallTree::ownerWords(owner, true),
                                               InstallTree::ownerWords(owner, false));
}

void SettingsPage::openPane(const QString& pane, const QString& zhName, const QString& enName)
{
    if (!m_model)
        return;
    // Where the pane exists it is opened directly; otherwise an alert names the missing setting.
    if (privacyPanesAvailable) {
        m_model->openSystemSettingsPane(pane);
        return;
    }
    // Without the pane the press would do nothing at all; say why instead.
    m_model->setAlertMessage(LocalizationSettings::shared().text(
        QStringLiteral("这个系统没有可以打开的“") + zhName + QStringLiteral("”设置。"),
        QStringLiteral("This system has no ") + enName + QStringLiteral(" setting to open.")));
}

void SettingsPage::openFullDiskAccess()
{
    openPane(fullDiskAccessPane, QStringLiteral("完整磁盘访问权限"), QStringLiteral("Full Disk Access"));
}

void SettingsPage::openAppDataAccess()
{
    openPane(appDataAccessPane, QStringLiteral("App 数据权限"), QStringLiteral("App Data Access"));
}

void SettingsPage::openCleanProtectionList()
{
    // Opens the clean whitelist through the factory's action, handled by the model.
    if (m_model)
        m_model->request(AppActionFactory::cleanWhitelist());
}

void SettingsPage::openOptimizeSafeguards()
{
    if (m_model)
        m_model->request(AppActionFactory::optimizeWhitelist());
}

void SettingsPage::chooseBackgroundImage(const QUrl& file)
{
    // An empty URL is the dialog being cancelled; a URL that is not local is passed as its string.
    if (!m_model || file.isEmpty())
        return;
    m_model->chooseWindowBackgroundImage(file.isLocalFile() ? file.toLocalFile() : file.toString());
}

void SettingsPage::useDefaultBackground()
{
    if (m_model)
        m_model->clearWindowBackgroundImage();
}

void SettingsPage::checkForUpdates()
{
    // checkEnabled blocks a second check while one runs, or when no feed is configured.
    if (m_model && checkEnabled())
        m_model->checkForUpdates(false);
}

void SettingsPage::installUpdate()
{
    // The model decides what installing does; the page only forwards the press.
    if (m_model)
        m_model->installUpdate();
}

} // namespace roror
