/*
 * Tests the settings page model against an AppModel built on fake services, whose URL opener only
 * records addresses. It covers the version line, the privacy-pane buttons, the protection sheets,
 * the custom background image, the health aura and language choices, and the update check and
 * install controls. Many page actions finish off the window thread, so tests spin until the page
 * or model reports the result. The language and the shared glass backdrop are process-wide, so
 * tests set them and put them back.
 */
#include "app/pages/settings/SettingsPage.h"
#include "app/kit/GlassSource.h"
#include "core/model/AppLocalization.h"
#include "platform/SettingsStore.h"
#include "tests/app/model/ModelTestSupport.h"

#include <QImage>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace roror;
using namespace roror::test;

namespace {

// Each test builds its own AppModel and SettingsPage from these services, after changing any stubs
// it needs.
class SettingsPageModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The language is shared across tests, so each test starts and ends in English.
        useLanguage(AppLanguagePreference::english);
        // Records every address instead of opening it, and reports success.
        services.openURL = [this](const QUrl& url) {
            opened.append(url);
            return true;
        };
    }
    void TearDown() override { useLanguage(AppLanguagePreference::english); }

    TestEnv env;
    AppModelServices services = fakeServices(env);
    QList<QUrl> opened;
};

TEST(SettingsPageTexts, VersionTextPrefersTheShortVersionThenTheBuild)
{
    // A present, non-empty short version wins and gets a "v" prefix. An empty or missing one falls
    // back to the build as given. With neither, the placeholder comes back in the chosen language.
    const struct {
        std::optional<QString> shortVersion;
        std::optional<QString> build;
        const char* english;
        const char* chinese;
    } cases[] = {
        {QStringLiteral("1.4"), QStringLiteral("57"), "v1.4", "v1.4"},
        {QString(), QStringLiteral("57"), "57", "57"},
        {std::nullopt, QStringLiteral("57"), "57", "57"},
        {std::nullopt, QString(), "Not available", "未提供"},
        {std::nullopt, std::nullopt, "Not available", "未提供"},
    };
    for (const auto& c : cases) {
        // The third argument selects the Chinese text.
        EXPECT_EQ(SettingsPage::appVersionText(c.shortVersion, c.build, false), QString::fromUtf8(c.english));
        EXPECT_EQ(SettingsPage::appVersionText(c.shortVersion, c.build, true), QString::fromUtf8(c.chinese));
    }
}

TEST_F(SettingsPageModel, PermissionButtonsSayThisSystemHasNoSuchSetting)
{
    AppModel model(services);
    SettingsPage page;
    page.setModel(&model);
    // This build reports no privacy panes, so the buttons only set an alert.
    EXPECT_FALSE(page.privacyPanesAvailable) << "this build has no privacy panes";

    page.openFullDiskAccess();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(model.alertMessage(),
              std::optional<QString>(QStringLiteral("This system has no Full Disk Access setting to open.")));
    // The alert is written in the language current at the time of the press.
    useLanguage(AppLanguagePreference::chinese);
    page.openAppDataAccess();
    EXPECT_EQ(model.alertMessage(),
              std::optional<QString>(QStringLiteral("这个系统没有可以打开的“App 数据权限”设置。")));
    EXPECT_TRUE(opened.isEmpty());

    // Where the panes exist, each button hands its own address over once per press.
    page.privacyPanesAvailable = true;
    // Clears the earlier alert so the check below shows that a successful press sets none.
    model.setAlertMessage(std::nullopt);
    page.openFullDiskAccess();
    page.openAppDataAccess();
    page.openAppDataAccess();
    // Three presses give three addresses in press order: Full Disk Access once, then App Data
    // twice.
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened.at(0).toString(),
              QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles"));
    EXPECT_EQ(opened.at(1).toString(),
              QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_AppData"));
    EXPECT_FALSE(model.alertMessage());
}

TEST_F(SettingsPageModel, ProtectionButtonsOpenTheirSheetsWithoutScanning)
{
    // Stub lists: one clean entry, and an optimize state whose second list comes back as the
    // custom keys.
    services.loadCleanWhitelist = [](const QString&) { return CleanWhitelistState{{QStringLiteral("~/keep")}}; };
    services.loadOptimizeWhitelist = [](const QString&) {
        return OptimizeWhitelistState{{QStringLiteral("dns")}, {QStringLiteral("custom")}};
    };
    AppModel model(services);
    SettingsPage page;
    page.setModel(&model);
    page.openCleanProtectionList();
    // Opening one sheet leaves the other one closed.
    EXPECT_TRUE(model.showingCleanProtectionSheet());
    EXPECT_FALSE(model.showingOptimizeProtectionSheet());
    // The list is read off the window thread.
    ASSERT_TRUE(spinUntil([&] { return !model.cleanWhitelistLoading(); }));
    EXPECT_EQ(model.cleanWhitelistText(), QStringLiteral("~/keep"));
    // Closes the first sheet before the second is opened.
    model.setShowingCleanProtectionSheet(false);
    page.openOptimizeSafeguards();
    EXPECT_TRUE(model.showingOptimizeProtectionSheet());
    EXPECT_FALSE(model.showingCleanProtectionSheet());
    ASSERT_TRUE(spinUntil([&] { return !model.optimizeWhitelistLoading(); }));
    EXPECT_EQ(model.optimizeWhitelistCustomKeys(), QStringList{QStringLiteral("custom")});
    drainEvents();
    // Opening the sheets loads their lists but starts no run.
    EXPECT_FALSE(model.isRunning());
}

TEST_F(SettingsPageModel, BackgroundImageChooseAndResetFollowThroughTheModel)
{
    // The source lies outside the home and has a space and an upper-case extension in its name.
    const QString source = env.outside() + QStringLiteral("/Holiday Photo.PNG");
    // A 16 by 9 image filled with one colour and saved as PNG.
    QImage image(16, 9, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(source, "PNG"));

    AppModel model(services);
    SettingsPage page;
    page.setModel(&model);
    EXPECT_FALSE(page.hasCustomBackground());
    EXPECT_TRUE(page.backgroundUrl().isEmpty());
    // Without a custom image the line says whether the desktop's wallpaper is really shown.
    EXPECT_EQ(page.backgroundStatusText(),
              QStringLiteral("The system desktop wallpaper could not be read; using a plain background."));
    useLanguage(AppLanguagePreference::chinese);
    EXPECT_EQ(page.backgroundStatusText(), QStringLiteral("无法读取系统桌面壁纸，当前使用纯色背景。"));
    // The backdrop reports that it shows the desktop: the line follows, both ways.
    QSignalSpy shown(&page, &SettingsPage::appearanceChanged);
    GlassSource::shared().setDesktopShown(true);
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(page.backgroundStatusText(), QStringLiteral("当前使用系统桌面壁纸作为背景。"));
    useLanguage(AppLanguagePreference::english);
    EXPECT_EQ(page.backgroundStatusText(), QStringLiteral("Using the system desktop wallpaper as the background."));
    GlassSource::shared().setDesktopShown(false);
    EXPECT_EQ(page.backgroundStatusText(),
              QStringLiteral("The system desktop wallpaper could not be read; using a plain background."));
    // Leaves the desktop shown, so the status line later in the test is the wallpaper one.
    GlassSource::shared().setDesktopShown(true);

    // A fresh spy, so the counts below concern only the image choice.
    QSignalSpy appearance(&page, &SettingsPage::appearanceChanged);
    // An empty URL, as from a cancelled dialog, changes nothing: the revision stays 0.
    page.chooseBackgroundImage(QUrl());
    EXPECT_EQ(model.windowBackgroundRevision(), 0);
    page.chooseBackgroundImage(QUrl::fromLocalFile(source));
    // The copy happens off the window thread. Each successful choose or reset raises the revision
    // by one: 1 here, then 2 and 3 below.
    ASSERT_TRUE(spinUntil([&] { return page.backgroundRevision() == 1; }));
    EXPECT_GT(appearance.count(), 0);
    ASSERT_TRUE(page.hasCustomBackground());
    // The kept copy is named wallpaper-….png with a lower-case extension, whatever the source was
    // called.
    const QString stored = QFileInfo(page.backgroundUrl().toLocalFile()).fileName();
    EXPECT_TRUE(stored.startsWith(QStringLiteral("wallpaper-")) && stored.endsWith(QStringLiteral(".png")))
        << stored.toStdString();
    // The line names the picture chosen, not the copy kept of it.
    EXPECT_EQ(page.backgroundStatusText(), QStringLiteral("Using custom image: Holiday Photo.PNG"));
    useLanguage(AppLanguagePreference::chinese);
    EXPECT_EQ(page.backgroundStatusText(), QStringLiteral("已使用自定义图片：Holiday Photo.PNG"));
    useLanguage(AppLanguagePreference::english);

    // A stored image that disappeared falls back to the wallpaper text, once a look off the window
    // thread found it gone.
    QFile::remove(page.backgroundUrl().toLocalFile());
    // The missing copy is noticed by a check off the window thread, so the flag is waited for.
    EXPECT_TRUE(spinUntil([&] { return !page.hasCustomBackground(); }));
    page.chooseBackgroundImage(QUrl::fromLocalFile(source));
    ASSERT_TRUE(spinUntil([&] { return page.backgroundRevision() == 2; }));
    page.useDefaultBackground();
    ASSERT_TRUE(spinUntil([&] { return page.backgroundRevision() == 3; }));
    EXPECT_FALSE(page.hasCustomBackground());
    EXPECT_EQ(page.backgroundStatusText(), QStringLiteral("Using the system desktop wallpaper as the background."));

    // An image that cannot be copied is the model's alert; the page keeps its state.
    page.chooseBackgroundImage(QUrl::fromLocalFile(env.outside() + QStringLiteral("/missing.jpg")));
    // The failure reaches the model's alert asynchronously.
    ASSERT_TRUE(spinUntil([&] { return model.alertMessage().has_value(); }));
    EXPECT_FALSE(page.hasCustomBackground());
    // Puts the shared backdrop flag back to not shown for later tests.
    GlassSource::shared().setDesktopShown(false);
}

TEST_F(SettingsPageModel, HealthAuraAndLanguageAreWrittenAtOnce)
{
    AppModel model(services);
    SettingsPage page;
    page.setModel(&model);
    EXPECT_TRUE(page.showHealthAura());
    QSignalSpy aura(&page, &SettingsPage::showHealthAuraChanged);
    page.setShowHealthAura(false);
    EXPECT_EQ(aura.count(), 1);
    EXPECT_FALSE(model.showHealthAura());
    // The setting is in the store at once, with no wait.
    EXPECT_FALSE(SettingsStore::open()->value(QStringLiteral("showHealthAura")).toBool());

    QSignalSpy language(&page, &SettingsPage::languageChanged);
    // Index 0 is the system choice, 1 is Chinese and 2 is English. Under the system choice the
    // version placeholder comes out in English here.
    const struct {
        int index;
        AppLanguagePreference preference;
        const char* about;
    } choices[] = {
        {1, AppLanguagePreference::chinese, "未提供"},
        {0, AppLanguagePreference::system, "Not available"},
        {2, AppLanguagePreference::english, "Not available"},
    };
    // Both version sources return nothing, so the about text is the placeholder, which shows the
    // language in effect.
    page.shortVersion = [] { return std::optional<QString>(); };
    page.buildVersion = [] { return std::optional<QString>(); };
    for (const auto& c : choices) {
        page.setLanguageIndex(c.index);
        // Taken once the store's thread has it in the file.
        EXPECT_TRUE(spinUntil([&] { return language.count() > &c - choices; }));
        EXPECT_EQ(page.languageIndex(), c.index);
        EXPECT_EQ(LocalizationSettings::shared().preference(), c.preference);
        auto settings = SettingsStore::open();
        // Loading from a newly opened store shows that the preference reached storage.
        EXPECT_EQ(AppLocalization::loadPreference(*settings), c.preference);
        EXPECT_EQ(page.appVersionText(), QString::fromUtf8(c.about));
    }
    EXPECT_EQ(language.count(), 3);
    // An index outside 0 to 2 leaves languageIndex at 2, the last choice made.
    page.setLanguageIndex(7);
    EXPECT_EQ(page.languageIndex(), 2);
}

TEST_F(SettingsPageModel, UpdateControlsFollowTheCheck)
{
    // The feed's answer waits on this gate until the test resolves it.
    Gate<RororUpdateInfo> feed;
    std::optional<QUrl> address;
    services.updateFeedURL = [&address] { return address; };
    services.fetchLatestUpdate = [&feed](const QUrl&) { return feed.future(); };
    AppModel model(services);
    SettingsPage page;
    // The page reads the feed address through its own hook, which shares the same optional with
    // the model's hook.
    page.feedURL = [&address] { return address; };
    page.setModel(&model);

    // No feed: the button is disabled and pressing it changes nothing.
    EXPECT_FALSE(page.feedConfigured());
    EXPECT_FALSE(page.checkEnabled());
    // Without a feed, a press starts no fetch.
    page.checkForUpdates();
    EXPECT_FALSE(page.isCheckingForUpdates());
    EXPECT_EQ(feed.waiting(), 0);

    address = QUrl(QStringLiteral("http://127.0.0.1:9/feed.json"));
    // Activating the page reads the feed address again, so the newly set one is seen.
    page.setActive(true);
    EXPECT_TRUE(page.feedConfigured());
    EXPECT_TRUE(page.checkEnabled());
    EXPECT_FALSE(page.hasLatestVersion());
    EXPECT_FALSE(page.canInstall());

    page.checkForUpdates();
    EXPECT_TRUE(page.isCheckingForUpdates());
    // A check in flight disables the button, and exactly one fetch is waiting.
    EXPECT_FALSE(page.checkEnabled());
    ASSERT_EQ(feed.waiting(), 1);
    RororUpdateInfo info;
    info.version = QStringLiteral("9.0");
    info.downloadURL = QUrl(QStringLiteral("http://127.0.0.1:9/Roror-9.0.zip"));
    feed.resolve(info);
    ASSERT_TRUE(spinUntil([&] { return !page.isCheckingForUpdates(); }));
    EXPECT_TRUE(page.hasLatestVersion());
    // The version is shown with a "v" prefix.
    EXPECT_EQ(page.latestVersionText(), QStringLiteral("v9.0"));
    EXPECT_TRUE(page.canInstall());
    EXPECT_EQ(page.updateStatusDetail(), QStringLiteral("New version available: v9.0."));

    // Install opens the sheet and starts the download.
    page.installUpdate();
    EXPECT_TRUE(model.showingUpdateSheet());
    // Installing opens the update sheet and starts the download at 0.
    EXPECT_EQ(model.updateInstallerState(), UpdateInstallerState::downloading(0));
}

// A copy the package manager or another owner installed: the check still says a new version
// exists, the install button's place says who installs it (in the interface language), and
// pressing install starts no download.
TEST_F(SettingsPageModel, AnUpdateForACopyTheUserDoesNotOwnSaysWhoInstallsIt)
{
    const struct {
        InstallTree::Owner owner;
        const char* english;
        const char* chinese;
    } cases[] = {
        {InstallTree::Owner::packageManager, "installed by the system's package manager", "由系统的软件包管理器安装"},
        {InstallTree::Owner::someoneElse, "belongs to another user or to the system", "属于其他用户或系统"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.english);
        useLanguage(AppLanguagePreference::english);
        int downloads = 0;
        const QUrl address(QStringLiteral("http://127.0.0.1:9/feed.json"));
        // Every case gets a feed address and a ready update to 9.0; only the install owner
        // differs.
        services.updateFeedURL = [address]() -> std::optional<QUrl> { return address; };
        services.fetchLatestUpdate = [](const QUrl&) {
            RororUpdateInfo info;
            info.version = QStringLiteral("9.0");
            info.downloadURL = QUrl(QStringLiteral("http://127.0.0.1:9/Roror-9.0.tar.gz"));
            // The future is already finished, yet the test still spins until the page clears its
            // checking flag.
            return QtFuture::makeReadyFuture(info);
        };
        services.installOwner = [owner = c.owner] { return owner; };
        // Counts download starts; the count must stay 0 for copies the user does not own.
        services.startUpdateDownload = [&downloads](UpdateInstaller&, const QUrl&) { ++downloads; };
        // Each case builds a fresh model and page from the changed services.
        AppModel model(services);
        SettingsPage page;
        page.feedURL = [address]() -> std::optional<QUrl> { return address; };
        page.setModel(&model);
        page.checkForUpdates();
        ASSERT_TRUE(spinUntil([&] { return !page.isCheckingForUpdates(); }));
        EXPECT_EQ(page.updateStatusDetail(), QStringLiteral("New version available: v9.0."));
        EXPECT_FALSE(page.canInstall());
        // The owner line is matched by a phrase inside it, first in English and then in Chinese
        // after the switch.
        EXPECT_TRUE(page.updateOwnerText().contains(QString::fromUtf8(c.english)))
            << page.updateOwnerText().toStdString();
        useLanguage(AppLanguagePreference::chinese);
        EXPECT_TRUE(page.updateOwnerText().contains(QString::fromUtf8(c.chinese)))
            << page.updateOwnerText().toStdString();

        page.installUpdate();
        // Installing through the page and through the model directly both leave the sheet closed
        // and the installer idle.
        model.installUpdate();
        EXPECT_EQ(downloads, 0);
        EXPECT_FALSE(model.showingUpdateSheet());
        EXPECT_EQ(model.updateInstallerState(), UpdateInstallerState::idle());
    }
    // The user's own copy: the button, no words in its place.
    services.installOwner = [] { return InstallTree::Owner::user; };
    AppModel model(services);
    SettingsPage page;
    page.feedURL = [] { return std::optional<QUrl>(QUrl(QStringLiteral("http://127.0.0.1:9/feed.json"))); };
    page.setModel(&model);
    page.checkForUpdates();
    ASSERT_TRUE(spinUntil([&] { return !page.isCheckingForUpdates(); }));
    EXPECT_TRUE(page.canInstall());
    EXPECT_TRUE(page.updateOwnerText().isEmpty());
}

} // namespace
