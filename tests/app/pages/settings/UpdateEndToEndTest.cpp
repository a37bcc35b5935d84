/*
 * Runs the settings page and the update progress sheet against the real update service, with the
 * feed served by a local HTTP server on this machine. SetUp points ROROR_UPDATE_FEED_URL at the
 * server's /feed.json before the real services are taken, and gives those services the test
 * environment's home. offer() routes a feed record and its archive, and check() starts a manual
 * check and waits for it to end. The tests then read the page's texts and follow the sheet's stage
 * as a download ends on readyToInstall or failed.
 */
#include "app/pages/settings/SettingsPage.h"
#include "app/pages/settings/UpdateProgress.h"
#include "tests/app/model/ModelTestSupport.h"
#include "tests/app/pages/settings/LocalHttpServer.h"

#include <gtest/gtest.h>

using namespace roror;
using namespace roror::test;

namespace {

// The real update service against a feed and an archive served from this machine.
class UpdateEndToEnd : public ::testing::Test {
protected:
    // The variable and the home path are in place before any test builds its AppModel from these
    // services, so the model sees the local feed and the fake home rather than the user's.
    void SetUp() override
    {
        useLanguage(AppLanguagePreference::english);
        qputenv("ROROR_UPDATE_FEED_URL", server.url(QStringLiteral("/feed.json")).toString().toUtf8());
        services = AppModelServices::real();
        services.homePath = [h = env.home()] { return h; };
    }
    // Environment variables belong to the whole process, so the feed URL is removed after each
    // test and does not carry over into the next one.
    void TearDown() override { qunsetenv("ROROR_UPDATE_FEED_URL"); }

    // For version 99.0 the feed names a download_url of /Roror-99.0.tar.gz on the same server.
    // That path answers with archiveStatus and a body of 256 * 1024 = 262144 'z' bytes.
    void offer(const QString& version, int archiveStatus)
    {
        const QUrl archive = server.url(QStringLiteral("/Roror-") + version + QStringLiteral(".tar.gz"));
        server.route(QStringLiteral("/feed.json"), 200,
                     QStringLiteral("{\"version\": \"%1\", \"download_url\": \"%2\"}")
                         .arg(version, archive.toString())
                         .toUtf8());
        // The archive route is keyed by the URL's path, just as the feed's route is.
        server.route(archive.path(), archiveStatus, QByteArray(256 * 1024, 'z'));
    }

    // The check button must be enabled first. The page must report checking as soon as the call
    // returns, and the model's flag must clear within 30 seconds.
    void check(AppModel& model, SettingsPage& page)
    {
        ASSERT_TRUE(page.checkEnabled());
        page.checkForUpdates();
        EXPECT_TRUE(page.isCheckingForUpdates());
        ASSERT_TRUE(spinUntil([&] { return !model.isCheckingForUpdates(); }, 30000));
    }

    // Each test builds its own AppModel from these services, so the model and its update state
    // never outlive one test.
    TestEnv env;
    LocalHttpServer server;
    AppModelServices services;
};

// The page and the sheet share one model, so an install started from the page appears on the
// sheet.
TEST_F(UpdateEndToEnd, CheckThenDownloadToTheReadyState)
{
    offer(QStringLiteral("99.0"), 200);
    AppModel model(services);
    SettingsPage page;
    UpdateProgress sheet;
    page.setModel(&model);
    sheet.setModel(&model);
    EXPECT_TRUE(page.feedConfigured());
    check(model, page);
    // The feed's bare "99.0" is shown with a leading v.
    EXPECT_EQ(page.latestVersionText(), QStringLiteral("v99.0"));
    EXPECT_EQ(page.updateStatusDetail(), QStringLiteral("New version available: v99.0."));
    ASSERT_TRUE(page.canInstall());

    QStringList stages;
    // Each distinct stage is recorded once, in order, and repeats of the same stage are skipped.
    // The list must therefore be exactly downloading then readyToInstall, with no pass through
    // failed or idle.
    QObject::connect(&sheet, &UpdateProgress::stateChanged, &sheet, [&] {
        if (stages.isEmpty() || stages.last() != sheet.stage())
            stages.append(sheet.stage());
    });
    // The sheet opens and reads downloading as soon as installUpdate returns; only the end of the
    // download is waited for.
    page.installUpdate();
    EXPECT_TRUE(model.showingUpdateSheet());
    EXPECT_EQ(sheet.stage(), QStringLiteral("downloading"));
    ASSERT_TRUE(spinUntil([&] { return sheet.stage() != QLatin1String("downloading"); }, 30000));
    // If the end stage is wrong, the sheet's failure message is printed to explain it.
    EXPECT_EQ(sheet.stage(), QStringLiteral("readyToInstall")) << sheet.failureMessage().toStdString();
    EXPECT_EQ(stages, (QStringList{QStringLiteral("downloading"), QStringLiteral("readyToInstall")}));

    // Later keeps the download; asking again only shows the sheet.
    sheet.later();
    EXPECT_FALSE(model.showingUpdateSheet());
    // With the download already done, the stage stays readyToInstall when the sheet reopens.
    page.installUpdate();
    EXPECT_TRUE(model.showingUpdateSheet());
    EXPECT_EQ(sheet.stage(), QStringLiteral("readyToInstall"));
}

// offer() is not called, so /feed.json has no route, and the test expects the server to answer it
// with 404.
TEST_F(UpdateEndToEnd, AFeedAnswering404ShowsItsError)
{
    AppModel model(services);
    SettingsPage page;
    page.setModel(&model);
    check(model, page);
    EXPECT_TRUE(page.updateStatusDetail().startsWith(QStringLiteral("Update check failed: ")))
        << page.updateStatusDetail().toStdString();
    EXPECT_TRUE(page.updateStatusDetail().contains(QStringLiteral("404")));
    ASSERT_TRUE(model.alertMessage());
    // A manual check raises an alert, and the status detail is the fixed prefix followed by that
    // same alert text.
    EXPECT_TRUE(page.updateStatusDetail().endsWith(*model.alertMessage()));
    EXPECT_FALSE(page.canInstall());
    EXPECT_TRUE(page.checkEnabled());
}

// Each bad feed is checked in both languages, each time with a fresh model and page, through
// checkForUpdates(true), the start-up check.
TEST_F(UpdateEndToEnd, AFeedTooLargeOrWithAHostileVersionIsRefusedAtStartUpToo)
{
    const QByteArray record = R"({"version": "99.0"})";
    struct Case {
        const char* name;
        QByteArray body;
        QString english;
        QString chinese;
    };
    // 3 << 20 adds 3145728 spaces, about 3 MiB, after a valid record. Trailing whitespace keeps
    // the JSON valid, so only its size can refuse it. The other two cases put a right-to-left
    // override or a line break inside the version string.
    const Case cases[] = {
        {"too large", record + QByteArray(3 << 20, ' '),
         QStringLiteral("Update check failed: The update information is larger than 1 MiB."),
         QStringLiteral("检查更新失败：更新信息太大，超过了 1 MiB。")},
        {"right-to-left override", QStringLiteral("{\"version\": \"\u202E0.99\"}").toUtf8(),
         QStringLiteral("Update check failed: The update information's \"version\" is invalid."),
         QStringLiteral("检查更新失败：更新信息中的 \"version\" 无效。")},
        {"a line break", QByteArray(R"({"version": "99.0\nUp to date"})"),
         QStringLiteral("Update check failed: The update information's \"version\" is invalid."),
         QStringLiteral("检查更新失败：更新信息中的 \"version\" 无效。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.route(QStringLiteral("/feed.json"), 200, c.body);
        // The language is set before the model and page are built on every pass, and each expected
        // message is picked to match it.
        for (const auto language : {AppLanguagePreference::english, AppLanguagePreference::chinese}) {
            useLanguage(language);
            AppModel model(services);
            SettingsPage page;
            page.setModel(&model);
            // The silent check at start-up: the page says why, nothing alerts, nothing is offered.
            ASSERT_TRUE(finish(model.checkForUpdates(true)));
            EXPECT_EQ(page.updateStatusDetail(), language == AppLanguagePreference::english ? c.english : c.chinese);
            EXPECT_FALSE(model.alertMessage());
            EXPECT_FALSE(model.latestUpdateVersionText());
            EXPECT_FALSE(page.canInstall());
        }
    }
    // The loop ends on Chinese, so English is set again for whatever runs next.
    useLanguage(AppLanguagePreference::english);
}

// The feed offers a version but its archive answers 404. The download must end on failed with a
// non-empty message, and closing the sheet hides it and returns the stage to idle.
TEST_F(UpdateEndToEnd, AnArchiveAnswering404EndsOnTheFailureWithItsMessage)
{
    offer(QStringLiteral("99.0"), 404);
    AppModel model(services);
    SettingsPage page;
    UpdateProgress sheet;
    page.setModel(&model);
    sheet.setModel(&model);
    check(model, page);
    ASSERT_TRUE(page.canInstall());
    page.installUpdate();
    ASSERT_TRUE(spinUntil([&] { return sheet.stage() != QLatin1String("downloading"); }, 30000));
    EXPECT_EQ(sheet.stage(), QStringLiteral("failed"));
    EXPECT_FALSE(sheet.failureMessage().isEmpty());
    sheet.close();
    EXPECT_FALSE(model.showingUpdateSheet());
    EXPECT_EQ(sheet.stage(), QStringLiteral("idle"));
}

} // namespace
