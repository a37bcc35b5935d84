/*
 * Tests the settings page as it is drawn in QML, driving it by clicks on items found by object
 * name. SetUp swaps the model's services for recording fakes: opened URLs and started downloads go
 * into lists, whitelists come back fixed, and update checks wait on a gate that each test resolves
 * itself. Each test then clicks, waits with settleUntil for work done off the window thread, and
 * checks what is shown and what the model holds. Helpers open the picture chooser and read its
 * rows by their shown names, and colour helpers give the contrast used for the legibility check.
 */
#include "app/pages/common/FolderBrowser.h"
#include "app/pages/settings/SettingsPage.h"
#include "core/model/AppActionFactory.h"
#include "core/model/AppLocalization.h"
#include "platform/SettingsStore.h"
#include "platform/desktop/DesktopAppearance.h"
#include "tests/app/pages/PageViewSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QQmlComponent>
#include <cmath>
#include <memory>
#include "tests/support/PlaceCatalogueScope.h"

#include <gtest/gtest.h>

namespace roror::test {
namespace {

// Fixture shared by every test below; its fields are what the fake services write to and read
// from, so a test inspects or steers them directly.
class SettingsView : public ViewTest {
protected:
    void SetUp() override
    {
        // The fakes capture `this`, so the model talks to this test's lists, feed and gate rather
        // than to the system.
        options.services = [this](AppModelServices& s, const TestEnv&) {
            // Records the URL and reports success; tests that expect nothing to open check that
            // `opened` stays empty.
            s.openURL = [this](const QUrl& url) {
                opened.append(url);
                return true;
            };
            // The clean list always holds the single entry "~/keep", which the clean protection
            // test expects to see in its editor.
            s.loadCleanWhitelist = [](const QString&) { return CleanWhitelistState{{QStringLiteral("~/keep")}}; };
            // No built-in entries and one custom one, which gives the sheet's "1 custom items are
            // also preserved." line.
            s.loadOptimizeWhitelist = [](const QString&) {
                return OptimizeWhitelistState{{}, {QStringLiteral("custom")}};
            };
            // Read each time it is asked, so useFeed before open changes what the model sees; left
            // empty, there is no feed and Check for Updates stays off.
            s.updateFeedURL = [this] { return feed; };
            // Every check returns the gate's future: nothing resolves until a test calls
            // checks.resolve, and checks.waiting() counts the checks still pending.
            s.fetchLatestUpdate = [this](const QUrl&) { return checks.future(); };
            // Downloads are only recorded, never run, so tests move the installer between states
            // by calling setUpdateInstallerState themselves.
            s.startUpdateDownload = [this](UpdateInstaller&, const QUrl& url) { downloads.append(url); };
        };
    }
    void TearDown() override
    {
        // useFeed sets this variable for the process, so it is cleared here so that the next test
        // starts without a feed.
        qunsetenv("ROROR_UPDATE_FEED_URL");
        ViewTest::TearDown();
    }

    // Loads the page and returns its root only after the pictures folder lookup has finished and a
    // frame has been grabbed, so the positions and visibility read afterwards are settled.
    QQuickItem* open()
    {
        QQuickItem* root = view().load(QStringLiteral("Roror.Pages.Settings"), QStringLiteral("SettingsView"));
        // On a failed load the QML warnings are printed with the failure.
        EXPECT_NE(root, nullptr) << view().warnings().join(QLatin1Char('\n')).toStdString();
        // Where the picture chooser starts is looked for off the window thread.
        EXPECT_TRUE(settleUntil(view(), [this] { return page() && !page()->picturesFolderPending(); }));
        view().grab();
        return root;
    }
    QQuickItem* item(const char* name) { return view().find(QString::fromLatin1(name)); }
    // The first SettingsPage under the root; open's wait checks that it exists before asking it
    // anything.
    SettingsPage* page() { return view().root()->findChild<SettingsPage*>(); }

    // Opens the picture chooser on `folder` and waits for it to list that folder.
    QObject* openChooser(const QString& folder)
    {
        // The chooser is looked up by object name; when it is missing the test fails here and
        // callers get null, which they assert on.
        QObject* chooser = view().root()->findChild<QObject*>(QStringLiteral("settingsImageChooser"));
        EXPECT_NE(chooser, nullptr);
        if (!chooser)
            return nullptr;
        // An empty folder leaves the chooser at whatever start folder it already has.
        if (!folder.isEmpty())
            chooser->setProperty("startFolder", QUrl::fromLocalFile(folder));
        clickInView(view(), item("settingsChooseBackground"));
        // Waits on `opened` rather than on `visible`, so the chooser has finished opening before
        // its browser is read.
        EXPECT_TRUE(settleUntil(view(), [&] { return chooser->property("opened").toBool(); }));
        // Its folder is listed off the window thread.
        auto* browser = chooser->property("browser").value<FolderBrowser*>();
        EXPECT_TRUE(settleUntil(view(), [&] { return browser && !browser->listing(); }));
        view().grab();
        return chooser;
    }
    // The chooser's rows by the names they show, top to bottom.
    QList<std::pair<QString, QQuickItem*>> chooserRows()
    {
        // Pairs each shown row with the text of its name label, in the order shownAll returns
        // them.
        QList<std::pair<QString, QQuickItem*>> out;
        for (QQuickItem* row : shownAll(view(), QStringLiteral("folderChooserRow")))
            out.append({textOf(row->findChild<QQuickItem*>(QStringLiteral("folderChooserRowName"))), row});
        return out;
    }
    QQuickItem* chooserRow(const QString& name)
    {
        // The first row showing that exact name; null when no row matches, so a later click has
        // nothing to hit.
        for (const auto& [shownName, row] : chooserRows()) {
            if (shownName == name)
                return row;
        }
        return nullptr;
    }

    // Configures the feed the page and the model read.
    void useFeed()
    {
        // The model never fetches this URL, because fetchLatestUpdate ignores its argument and
        // hands back the gate.
        feed = QUrl(QStringLiteral("http://127.0.0.1:9/feed.json"));
        // The same URL goes into the environment so that the page, which reads it from there,
        // agrees with the model.
        qputenv("ROROR_UPDATE_FEED_URL", feed->toString().toUtf8());
    }
    // Runs one update check to completion: click, wait for exactly one pending check, resolve it
    // with version 9.0, and wait for the model to stop checking, which leaves the Install button
    // on offer.
    void offerUpdate()
    {
        clickInView(view(), item("settingsCheckUpdates"));
        ASSERT_TRUE(settleUntil(view(), [&] { return checks.waiting() == 1; }));
        RororUpdateInfo info;
        info.version = QStringLiteral("9.0");
        info.downloadURL = QUrl(QStringLiteral("http://127.0.0.1:9/Roror-9.0.tar.gz"));
        checks.resolve(info);
        ASSERT_TRUE(settleUntil(view(), [&] { return !view().model().isCheckingForUpdates(); }));
        view().grab();
    }

    QList<QUrl> opened;
    QList<QUrl> downloads;
    // Empty unless useFeed has run; updateFeedURL returns it as it is.
    std::optional<QUrl> feed;
    // Holds the pending update checks until a test resolves them.
    Gate<RororUpdateInfo> checks;
};

// Checks all six sections in order with 20 points between one section's bottom and the next one's
// top, their English and Chinese titles, hidden subtitles, and that the page scrolls as a whole.
TEST_F(SettingsView, SixSectionsInOrderInBothLanguages)
{
    open();
    const char* sections[] = {"settingsPermissions", "settingsProtection", "settingsAppearance",
                              "settingsLanguage",    "settingsUpdates",    "settingsAbout"};
    const char* english[] = {"Permissions", "Protection Settings", "Appearance", "Language", "Updates", "About"};
    const char* chinese[] = {"权限", "保护设置", "外观", "语言", "更新", "关于"};
    // Starts at -1 so the first pass can be told apart from the rest.
    qreal previousBottom = -1;
    for (int i = 0; i < 6; ++i) {
        QQuickItem* section = item(sections[i]);
        ASSERT_TRUE(shown(section)) << sections[i];
        const QRectF rect = sceneRect(section);
        // The first section gets no gap rule. With previousBottom at -1, the gap is top + 1 and so
        // is the expected value: a top of 12 gives 13 against 13. Every later section must start
        // 20 ± 0.5 below the last bottom.
        EXPECT_NEAR(rect.top() - previousBottom, previousBottom < 0 ? rect.top() + 1 : 20, 0.5) << sections[i];
        previousBottom = rect.bottom();
        EXPECT_EQ(textOf(section->findChild<QQuickItem*>(QStringLiteral("nativeSectionTitle"))),
                  QString::fromUtf8(english[i]));
        EXPECT_FALSE(section->findChild<QQuickItem*>(QStringLiteral("nativeSectionSubtitle"))->isVisible());
    }
    EXPECT_GT(previousBottom, view().window().height()) << "the page is longer than the window and scrolls as a whole";
    EXPECT_TRUE(view().find(QStringLiteral("nativePageScroller"))->property("interactive").toBool());

    // Switching to Chinese must retitle the sections already on screen without reloading the page.
    view().setLanguage(AppLanguagePreference::chinese);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(textOf(item(sections[i])->findChild<QQuickItem*>(QStringLiteral("nativeSectionTitle"))),
                  QString::fromUtf8(chinese[i]));
    EXPECT_EQ(item("settingsFullDiskAccess")->property("title").toString(), QStringLiteral("打开完整磁盘访问权限"));
    EXPECT_EQ(textOf(item("settingsBackgroundStatus")), QStringLiteral("无法读取系统桌面壁纸，当前使用纯色背景。"));
}

// A Linux desktop has no privacy panes to open and no feed to set before a release: neither the
// Permissions section nor the feed note is shown there, and the page's subtitle does not name
// permissions; a Mac shows both.
TEST_F(SettingsView, ThePrivacyPanesAndTheFeedNoteAreShownOnlyForAMac)
{
    // Each pass loads the page under one place catalogue; the scope holds that catalogue only for
    // the pass.
    for (const PlaceCatalogue catalogue : {PlaceCatalogue::linuxDesktop, PlaceCatalogue::macOS}) {
        const bool mac = catalogue == PlaceCatalogue::macOS;
        SCOPED_TRACE(mac ? "macOS" : "Linux");
        const PlaceCatalogueScope scope(catalogue);
        // The inner loop leaves the language Chinese, so each pass starts again from English.
        view().setLanguage(AppLanguagePreference::english);
        open();
        EXPECT_EQ(shown(item("settingsPermissions")), mac);
        EXPECT_EQ(shown(item("settingsFeedNote")), mac);
        // Check for Updates is off on both platforms because this test sets no feed.
        EXPECT_FALSE(item("settingsCheckUpdates")->isEnabled());
        for (const AppLanguagePreference language : {AppLanguagePreference::english, AppLanguagePreference::chinese}) {
            view().setLanguage(language);
            const QString subtitle = textOf(view().find(QStringLiteral("sectionTitleSubtitle")));
            // The subtitle names permissions, in the current language, exactly when the catalogue
            // is the Mac one.
            EXPECT_EQ(subtitle.contains(language == AppLanguagePreference::english ? QStringLiteral("permissions")
                                                                                   : QStringLiteral("权限")),
                      mac)
                << subtitle.toStdString();
        }
    }
}

// On the default catalogue both permission buttons raise an alert saying the setting does not
// exist, and neither button opens a URL.
TEST_F(SettingsView, PermissionButtonsTellThatThisSystemHasNoSuchSetting)
{
    open();
    clickInView(view(), item("settingsFullDiskAccess"));
    EXPECT_EQ(view().model().alertMessage(),
              std::optional<QString>(QStringLiteral("This system has no Full Disk Access setting to open.")));
    clickInView(view(), item("settingsAppDataAccess"));
    EXPECT_EQ(view().model().alertMessage(),
              std::optional<QString>(QStringLiteral("This system has no App Data Access setting to open.")));
    EXPECT_TRUE(opened.isEmpty());
}

// Each protection button opens its own sheet while the others stay shut. The clean editor closes
// on Escape and the safeguards sheet closes on Cancel, and each leaves its model flag off.
TEST_F(SettingsView, ProtectionButtonsOpenBothSheetsOverThePage)
{
    open();
    clickInView(view(), item("settingsCleanProtection"));
    ASSERT_TRUE(settleUntil(
        view(), [&] { return shown(item("cleanProtectionEditor")) && !view().model().cleanWhitelistLoading(); }));
    EXPECT_EQ(textOf(item("cleanProtectionEditor")), QStringLiteral("~/keep"));
    EXPECT_FALSE(view().model().showingOptimizeProtectionSheet());
    EXPECT_FALSE(view().model().showingUpdateSheet());
    QTest::keyClick(&view().window(), Qt::Key_Escape);
    ASSERT_TRUE(settleUntil(view(), [&] { return !shown(item("cleanProtectionEditor")); }));
    EXPECT_FALSE(view().model().showingCleanProtectionSheet());

    clickInView(view(), item("settingsOptimizeSafeguards"));
    // The safeguards are read off the window thread; the count follows once they are in.
    ASSERT_TRUE(settleUntil(
        view(), [&] { return shown(item("optimizeSafeguardsList")) && !view().model().optimizeWhitelistLoading(); }));
    EXPECT_EQ(textOf(item("optimizeSafeguardsCustomCount")), QStringLiteral("1 custom items are also preserved."));
    clickInView(view(), item("optimizeSafeguardsCancel"));
    ASSERT_TRUE(settleUntil(view(), [&] { return !shown(item("optimizeSafeguardsList")); }));
    EXPECT_FALSE(view().model().showingOptimizeProtectionSheet());
    EXPECT_FALSE(view().model().showingCleanProtectionSheet());
}

// Two views share one model, and only the one on screen may show the clean protection sheet.
TEST_F(SettingsView, OnlyThePageOnScreenPresentsASheet)
{
    // Two pages that both carry the protection sheet; the hidden one never opens it.
    ASSERT_NE(
        view().loadText("import QtQuick\nimport Roror.App\nimport Roror.Pages.Clean\nimport Roror.Pages.Settings\n"
                        "Item { required property AppModel model\n"
                        " CleanView { anchors.fill: parent; model: parent.model; visible: false }\n"
                        " SettingsView { anchors.fill: parent; model: parent.model } }\n",
                        {{QStringLiteral("model"), QVariant::fromValue(&view().model())}}),
        nullptr);
    // The request goes through the model rather than a button, so both views receive it.
    view().model().request(AppActionFactory::cleanWhitelist());
    ASSERT_TRUE(
        settleUntil(view(), [&] { return !shownAll(view(), QStringLiteral("cleanProtectionEditor")).isEmpty(); }));
    // Exactly one editor is shown, although both views hold a sheet.
    EXPECT_EQ(shownAll(view(), QStringLiteral("cleanProtectionEditor")).size(), 1);
    const QList<QObject*> sheets = view().root()->findChildren<QObject*>(QStringLiteral("cleanProtectionSheet"));
    ASSERT_EQ(sheets.size(), 2);
    // Of the two sheets, exactly one is visible.
    EXPECT_NE(sheets[0]->property("visible").toBool(), sheets[1]->property("visible").toBool());
}

// The chooser sets and the default button clears a custom background, the model's revision
// counting each change. The aura switch toggles the model, and a language choice reaches the
// settings store and the page.
TEST_F(SettingsView, BackgroundImageAuraAndLanguage)
{
    open();
    // With no custom picture there is nothing to go back to, so Default is off and the placeholder
    // is drawn.
    EXPECT_FALSE(item("settingsDefaultBackground")->isEnabled());
    EXPECT_TRUE(item("windowBackgroundPlaceholder")->isVisible());

    // The chooser hands the chosen file to the model; the line names the picture chosen.
    const QString source = view().env().outside() + QStringLiteral("/Sunset.PNG");
    // A real PNG is saved so that the file can be read once chosen; the upper-case extension has
    // to be accepted too.
    QImage image(64, 36, QImage::Format_RGB32);
    image.fill(Qt::darkYellow);
    ASSERT_TRUE(image.save(source, "PNG"));
    openChooser(view().env().outside());
    clickInView(view(), chooserRow(QStringLiteral("Sunset.PNG")));
    clickInView(view(), item("folderChooserChoose"));
    // The revision goes up once for each background change: 1 after choosing the picture and 2
    // after going back to the default.
    ASSERT_TRUE(settleUntil(view(), [&] { return view().model().windowBackgroundRevision() == 1; }));
    ASSERT_TRUE(view().model().customWindowBackgroundURL());
    EXPECT_EQ(textOf(item("settingsBackgroundStatus")), QStringLiteral("Using custom image: Sunset.PNG"));
    EXPECT_TRUE(item("settingsDefaultBackground")->isEnabled());
    // The preview carries the same revision, which tells it to reload.
    EXPECT_EQ(item("settingsBackgroundPreview")->property("revision").toInt(), 1);

    clickInView(view(), item("settingsDefaultBackground"));
    ASSERT_TRUE(settleUntil(view(), [&] { return view().model().windowBackgroundRevision() == 2; }));
    EXPECT_FALSE(view().model().customWindowBackgroundURL());
    EXPECT_FALSE(item("settingsDefaultBackground")->isEnabled());
    EXPECT_EQ(item("settingsBackgroundPreview")->property("revision").toInt(), 2);

    QQuickItem* aura = item("settingsHealthAura");
    EXPECT_TRUE(aura->property("checked").toBool());
    // Each click flips the model's showHealthAura straight away, with no settling in between.
    clickInView(view(), aura);
    EXPECT_FALSE(view().model().showHealthAura());
    clickInView(view(), aura);
    EXPECT_TRUE(view().model().showHealthAura());

    clickInView(view(), item("languageChinese"));
    // Taken once the store's thread has it in the file.
    ASSERT_TRUE(settleUntil(
        view(), [] { return LocalizationSettings::shared().preference() == AppLanguagePreference::chinese; }));
    // A newly opened store is read, so the value checked is the one in the file, not the one in
    // memory.
    EXPECT_EQ(AppLocalization::loadPreference(*SettingsStore::open()), AppLanguagePreference::chinese);
    EXPECT_EQ(textOf(item("languageChinese")->findChild<QQuickItem*>()), QString());
    // The picker's index follows the preference: 1 for Chinese and 0 for System.
    EXPECT_EQ(item("settingsLanguagePicker")->property("currentIndex").toInt(), 1);
    EXPECT_EQ(textOf(item("settingsAppearance")->findChild<QQuickItem*>(QStringLiteral("nativeSectionTitle"))),
              QStringLiteral("外观"));
    clickInView(view(), item("languageSystem"));
    ASSERT_TRUE(settleUntil(
        view(), [] { return LocalizationSettings::shared().preference() == AppLanguagePreference::system; }));
    EXPECT_EQ(AppLocalization::loadPreference(*SettingsStore::open()), AppLanguagePreference::system);
    EXPECT_EQ(item("settingsLanguagePicker")->property("currentIndex").toInt(), 0);
}

// The background picture chooser says what the picture is for and chooses with "Choose", in both
// languages; the chooser on screen (the window's own where the desktop offers none) shows both.
TEST_F(SettingsView, TheBackgroundDialogSaysWhatThePictureIsFor)
{
    // In each language the chooser is opened, its title and accept label are checked on the object
    // and among the texts on screen, and it is rejected again.
    open();
    QObject* chooser = view().root()->findChild<QObject*>(QStringLiteral("settingsImageChooser"));
    ASSERT_NE(chooser, nullptr);
    const struct {
        AppLanguagePreference language;
        QString message;
        QString choose;
    } cases[] = {
        {AppLanguagePreference::english, QStringLiteral("Choose an image for the Roror window background."),
         QStringLiteral("Choose")},
        {AppLanguagePreference::chinese, QStringLiteral("选择一张用作 Roror 窗口背景的图片。"), QStringLiteral("选择")},
    };
    for (const auto& c : cases) {
        view().setLanguage(c.language);
        clickInView(view(), item("settingsChooseBackground"));
        // Waits on `visible` here, because this test reads the chooser's own properties rather
        // than its browser.
        ASSERT_TRUE(settleUntil(view(), [&] { return chooser->property("visible").toBool(); }));
        EXPECT_EQ(chooser->property("title").toString(), c.message);
        EXPECT_EQ(chooser->property("acceptLabel").toString(), c.choose);
        view().grab();
        QStringList texts;
        // A hidden item hides its whole subtree, so only text actually on screen is gathered;
        // std::function lets the lambda call itself.
        const std::function<void(QQuickItem*)> collect = [&](QQuickItem* at) {
            if (!at->isVisible())
                return;
            if (at->property("text").isValid())
                texts.append(at->property("text").toString());
            for (QQuickItem* child : at->childItems())
                collect(child);
        };
        collect(view().window().contentItem());
        EXPECT_TRUE(texts.contains(c.message)) << texts.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(texts.contains(c.choose)) << texts.join(QStringLiteral(" | ")).toStdString();
        // Rejected through its method rather than a click, which closes it without choosing
        // anything.
        QMetaObject::invokeMethod(chooser, "reject");
        ASSERT_TRUE(settleUntil(view(), [&] { return !chooser->property("visible").toBool(); }));
    }
    // Every dialog was rejected, so no custom background was set.
    EXPECT_FALSE(view().model().customWindowBackgroundURL());
}

// Cameras and phones name pictures in capitals: the chooser on screen lists every picture of
// the folder whatever the case of its extension, of the formats this program reads, and nothing
// else; its filter is named in words, in both languages.
TEST_F(SettingsView, TheBackgroundChooserListsReadablePicturesWhateverTheCaseOfTheirExtension)
{
    // Empty files are enough, since the listing is judged by name. The folder comes first, then
    // the pictures by name. d.txt and g.gif.txt are left out, and c.heic appears only where the
    // image reader supports HEIC.
    open();
    const QString folder = view().env().outside() + QStringLiteral("/camera");
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Holiday")));
    for (const char* name : {"a.JPG", "b.Png", "c.heic", "d.txt", "e.WEBP", "f.Tiff", "g.gif.txt"}) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const bool heic = QImageReader::supportedImageFormats().contains("heic");
    // With HEIC, inserting at index 3 gives Holiday, a.JPG, b.Png, c.heic, e.WEBP, f.Tiff.
    QStringList expected{"Holiday", "a.JPG", "b.Png", "e.WEBP", "f.Tiff"};
    if (heic)
        expected.insert(3, QStringLiteral("c.heic"));
    const struct {
        AppLanguagePreference language;
        const char* filter;
    } cases[] = {{AppLanguagePreference::english, "Images"}, {AppLanguagePreference::chinese, "图片"}};
    for (const auto& c : cases) {
        view().setLanguage(c.language);
        // The chooser is reopened for each language so that the filter label is read in that
        // language.
        QObject* chooser = openChooser(folder);
        ASSERT_NE(chooser, nullptr);
        QStringList listed;
        for (const auto& [name, row] : chooserRows())
            listed.append(name);
        EXPECT_EQ(listed, expected);
        EXPECT_EQ(textOf(item("folderChooserFilter")), QString::fromUtf8(c.filter));
        EXPECT_TRUE(shown(item("folderChooserFilter")));
        QMetaObject::invokeMethod(chooser, "reject");
        ASSERT_TRUE(settleUntil(view(), [&] { return !chooser->property("visible").toBool(); }));
    }
    // The desktop's own dialog, where there is one, gets the same formats as patterns.
    EXPECT_EQ(SettingsPage::imageNameFilter(true),
              heic ? QStringLiteral("图片 (*.png *.jpg *.jpeg *.heic *.tif *.tiff *.gif *.bmp *.webp)")
                   : QStringLiteral("图片 (*.png *.jpg *.jpeg *.tif *.tiff *.gif *.bmp *.webp)"));
}

// The relative luminance of an opaque colour (sRGB), and the contrast of two.
double luminance(const QColor& c)
{
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
// The lighter luminance plus 0.05 over the darker plus 0.05, always at least 1: white against
// black gives 1.05 / 0.05 = 21.
double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
// Blends `top` over `below` by top's alpha and returns an opaque colour. Black at alpha 0.5 over
// white gives mid grey, 0.5 in each channel.
QColor over(const QColor& top, const QColor& below)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + below.redF() * (1 - a), top.greenF() * a + below.greenF() * (1 - a),
                            top.blueF() * a + below.blueF() * (1 - a));
}

// The chooser's current row reads in both appearances, and nothing looks chosen while Choose is
// off: no row is marked until one is selected, and selecting one turns Choose on.
TEST_F(SettingsView, TheChoosersCurrentRowIsLegibleAndMarkedOnlyWhenChooseIsOn)
{
    // In light and then dark appearance: three pictures are listed, none looks selected and Choose
    // is off; selecting one marks it, turns Choose on, and its name must contrast at least 4.5
    // with what lies under it.
    open();
    const QString folder = view().env().outside() + QStringLiteral("/pictures");
    for (const char* name : {"Beach.jpg", "Mountains.png", "River.png"})
        view().env().writeFile(folder + QLatin1Char('/') + QLatin1String(name), "p");
    for (const bool dark : {false, true}) {
        // The appearance is forced for the test and set back to false at the end.
        DesktopAppearance::shared().setForced(dark);
        QObject* chooser = openChooser(folder);
        ASSERT_NE(chooser, nullptr);
        QQuickItem* choose = item("folderChooserChoose");
        ASSERT_EQ(chooserRows().size(), 3);
        EXPECT_FALSE(choose->isEnabled()) << dark;
        for (const auto& [name, row] : chooserRows())
            EXPECT_EQ(row->property("color").value<QColor>().alpha(), 0) << qPrintable(name) << " looks selected";

        QQuickItem* row = chooserRow(QStringLiteral("Mountains.png"));
        clickInView(view(), row);
        EXPECT_TRUE(choose->isEnabled()) << dark;
        EXPECT_GT(row->property("color").value<QColor>().alpha(), 0) << dark;
        // What the row's name is drawn on, from the frame, and the name's colour over it.
        const QImage shot = view().grab();
        // Samples 4 points in from the row's right end at half its height, a spot assumed to be
        // past the name, and scales it by the grab's device pixel ratio to get pixels.
        const QPointF spot = row->mapToScene(QPointF(row->width() - 4, row->height() / 2));
        const QColor background = shot.pixelColor((spot * shot.devicePixelRatio()).toPoint());
        const QColor ink
            = row->findChild<QQuickItem*>(QStringLiteral("folderChooserRowName"))->property("color").value<QColor>();
        // The ink may be translucent, so it is first blended over the sampled background before
        // the contrast is taken.
        const double ratio = contrast(over(ink, background), background);
        EXPECT_GE(ratio, 4.5) << (dark ? "dark" : "light") << ": " << qPrintable(background.name()) << " under "
                              << qPrintable(ink.name(QColor::HexArgb));
        QMetaObject::invokeMethod(chooser, "reject");
        ASSERT_TRUE(settleUntil(view(), [&] { return !chooser->property("visible").toBool(); }));
    }
    DesktopAppearance::shared().setForced(false);
}

// The aura switch reads as a switch: while on its track takes the accent, and the knob stays
// inside the track in both states.
TEST_F(SettingsView, AuraSwitchOnIsAnAccentTrackWithTheKnobInside)
{
    // The theme's accent is read through a small component built from text, so it can be compared
    // with the switch track's colour.
    open();
    QQmlComponent theme(&view().engine());
    theme.setData("import QtQuick\nimport Roror.Kit\nQtObject { readonly property color accent: AppTheme.accent }",
                  QUrl(QStringLiteral("qrc:/qt/qml/Roror/TestFrame.qml")));
    std::unique_ptr<QObject> colours(theme.create());
    ASSERT_NE(colours, nullptr) << theme.errorString().toStdString();
    const QColor accent = colours->property("accent").value<QColor>();

    QQuickItem* aura = item("settingsHealthAura");
    auto* track = aura->property("indicator").value<QQuickItem*>();
    ASSERT_NE(track, nullptr);
    ASSERT_FALSE(track->childItems().isEmpty());
    // The knob is taken to be the indicator's first child item.
    QQuickItem* knob = track->childItems().constFirst();
    const auto rect = [](QQuickItem* i) { return i->mapRectToScene(QRectF(0, 0, i->width(), i->height())); };
    for (const bool on : {true, false}) {
        // Clicks only when the switch is not already in the wanted state, so each pass ends in
        // `on`.
        if (aura->property("checked").toBool() != on)
            clickInView(view(), aura);
        // Settling and then waiting 300 ms lets the move finish before geometry is read.
        view().settle(40);
        QTest::qWait(300);
        view().grab();
        ASSERT_EQ(view().model().showHealthAura(), on);
        // The track takes the accent colour exactly when the switch is on.
        EXPECT_EQ(track->property("color").value<QColor>() == accent, on);
        // Shrinking the track by 1 on each side makes the knob fit strictly inside it.
        EXPECT_TRUE(rect(track).adjusted(1, 1, -1, -1).contains(rect(knob))) << (on ? "on" : "off");
        // On puts the knob at the trailing end.
        EXPECT_EQ(rect(knob).center().x() > rect(track).center().x(), on);
    }
}

// Without a feed, Check for Updates is off and its note shows, there is nothing to install or
// report, and the current version starts with "v" and matches the one in About.
TEST_F(SettingsView, UpdatesWithoutAFeedAreDisabledWithTheirNote)
{
    open();
    EXPECT_FALSE(item("settingsCheckUpdates")->isEnabled());
    EXPECT_EQ(item("settingsCheckUpdates")->property("title").toString(), QStringLiteral("Check for Updates"));
    EXPECT_TRUE(shown(item("settingsFeedNote")));
    EXPECT_FALSE(item("settingsInstallUpdate")->isVisible());
    EXPECT_FALSE(item("settingsLatestVersion")->isVisible());
    const QString version
        = textOf(item("settingsCurrentVersion")->findChild<QQuickItem*>(QStringLiteral("settingsInfoDetail")));
    EXPECT_TRUE(version.startsWith(QLatin1Char('v'))) << version.toStdString();
    EXPECT_EQ(textOf(item("settingsAboutVersion")->findChild<QQuickItem*>(QStringLiteral("settingsInfoDetail"))),
              version);
}

// With a feed, a check shows "Checking" and is off until it resolves. The result is then shown,
// and Install opens the sheet with one download started at 0%.
TEST_F(SettingsView, CheckThenInstallOpensTheProgressSheet)
{
    useFeed();
    open();
    EXPECT_FALSE(item("settingsFeedNote")->isVisible());
    ASSERT_TRUE(item("settingsCheckUpdates")->isEnabled());
    clickInView(view(), item("settingsCheckUpdates"));
    ASSERT_TRUE(settleUntil(view(), [&] { return checks.waiting() == 1; }));
    // The button is retitled and turned off only while a check is pending at the gate.
    EXPECT_EQ(item("settingsCheckUpdates")->property("title").toString(), QStringLiteral("Checking"));
    EXPECT_FALSE(item("settingsCheckUpdates")->isEnabled());
    RororUpdateInfo info;
    info.version = QStringLiteral("9.0");
    info.downloadURL = QUrl(QStringLiteral("http://127.0.0.1:9/Roror-9.0.tar.gz"));
    checks.resolve(info);
    ASSERT_TRUE(settleUntil(view(), [&] { return !view().model().isCheckingForUpdates(); }));
    view().grab();
    EXPECT_EQ(textOf(item("settingsLatestVersion")->findChild<QQuickItem*>(QStringLiteral("settingsInfoDetail"))),
              QStringLiteral("v9.0"));
    EXPECT_EQ(textOf(item("settingsUpdateStatus")), QStringLiteral("New version available: v9.0."));
    ASSERT_TRUE(shown(item("settingsInstallUpdate")));

    clickInView(view(), item("settingsInstallUpdate"));
    ASSERT_TRUE(settleUntil(view(), [&] { return shown(item("updateDownloading")); }));
    // Exactly one download was started through the fake.
    EXPECT_EQ(downloads.size(), 1);
    EXPECT_EQ(textOf(item("updatePercent")), QStringLiteral("0%"));
}

// The sheet's body and buttons for each installer state, and where each button leads.
TEST_F(SettingsView, UpdateSheetStatesAndButtons)
{
    useFeed();
    open();
    offerUpdate();
    clickInView(view(), item("settingsInstallUpdate"));
    ASSERT_TRUE(settleUntil(view(), [&] { return shown(item("updateDownloading")); }));
    AppModel& model = view().model();

    const struct {
        UpdateInstallerState state;
        const char* body;
        QStringList buttons;
    } cases[] = {
        {UpdateInstallerState::downloading(0.456), "updateDownloading", {"updateCancel"}},
        {UpdateInstallerState::readyToInstall(), "updateReady", {"updateLater", "updateInstall"}},
        {UpdateInstallerState::installing(), "updateInstalling", {}},
        {UpdateInstallerState::failed(QStringLiteral("The download failed: the server said 404.")),
         "updateFailed",
         {"updateClose", "updateRetry"}},
        {UpdateInstallerState::idle(), nullptr, {}},
    };
    const QStringList bodies{"updateDownloading", "updateReady", "updateInstalling", "updateFailed"};
    const QStringList allButtons{"updateCancel", "updateLater", "updateInstall", "updateClose", "updateRetry"};
    for (const auto& c : cases) {
        model.setUpdateInstallerState(c.state);
        view().settle();
        for (const QString& body : bodies)
            EXPECT_EQ(item(body.toLatin1())->isVisible(), c.body && body == QLatin1String(c.body))
                << body.toStdString();
        for (const QString& button : allButtons)
            EXPECT_EQ(item(button.toLatin1())->isVisible(), c.buttons.contains(button)) << button.toStdString();
    }
    model.setUpdateInstallerState(UpdateInstallerState::downloading(0.456));
    view().grab();
    // 0.456 shows as 46% after rounding, and the fill is 45.6% of the bar's width, within half a
    // point.
    EXPECT_EQ(textOf(item("updatePercent")), QStringLiteral("46%"));
    EXPECT_NEAR(item("updateProgressFill")->width(), item("updateProgressBar")->width() * 0.456, 0.5);

    model.setUpdateInstallerState(
        UpdateInstallerState::failed(QStringLiteral("The download failed: the server said 404.")));
    view().settle();
    EXPECT_EQ(textOf(item("updateFailureMessage")), QStringLiteral("The download failed: the server said 404."));
    clickInView(view(), item("updateRetry"));
    // Retry starts a second download through the fake and goes back to the downloading body.
    EXPECT_EQ(downloads.size(), 2);
    EXPECT_TRUE(item("updateDownloading")->isVisible());

    // The sheet stays modal while it fades out: the page takes clicks once it has gone, and a body
    // counts as shown only on an open sheet (not on one still fading out).
    QObject* sheet = view().root()->findChild<QObject*>(QStringLiteral("updateProgressSheet"));
    ASSERT_NE(sheet, nullptr);
    // Closed means no longer visible, so a sheet still fading out does not count as closed.
    const auto closed = [&] { return !sheet->property("visible").toBool(); };
    // A body counts as shown only while the sheet is fully open.
    const auto showing = [&](const char* body) { return sheet->property("opened").toBool() && shown(item(body)); };

    clickInView(view(), item("updateCancel"));
    ASSERT_TRUE(settleUntil(view(), closed));
    EXPECT_FALSE(model.showingUpdateSheet());
    // Cancel drops the download, leaving the installer idle.
    EXPECT_EQ(model.updateInstallerState(), UpdateInstallerState::idle());

    // Later keeps the ready state; asking again shows it without a new download.
    model.setUpdateInstallerState(UpdateInstallerState::readyToInstall());
    clickInView(view(), item("settingsInstallUpdate"));
    ASSERT_TRUE(settleUntil(view(), [&] { return showing("updateReady"); }));
    clickInView(view(), item("updateLater"));
    ASSERT_TRUE(settleUntil(view(), closed));
    EXPECT_EQ(model.updateInstallerState(), UpdateInstallerState::readyToInstall());
    // Reopening the ready sheet starts no new download, so the count stays at 2.
    EXPECT_EQ(downloads.size(), 2);

    // Close forgets a failure.
    model.setUpdateInstallerState(UpdateInstallerState::failed(QStringLiteral("x")));
    model.setShowingUpdateSheet(true);
    ASSERT_TRUE(settleUntil(view(), [&] { return showing("updateFailed"); }));
    // The sheet's button titles follow a language change while it is open.
    view().setLanguage(AppLanguagePreference::chinese);
    EXPECT_EQ(item("updateClose")->property("title").toString(), QStringLiteral("关闭"));
    clickInView(view(), item("updateClose"));
    ASSERT_TRUE(settleUntil(view(), closed));
    // Close returns a failed installer to idle and closes the sheet.
    EXPECT_EQ(model.updateInstallerState(), UpdateInstallerState::idle());
    EXPECT_FALSE(model.showingUpdateSheet());
}

// A copy the user owns is replaced while it still runs, then closes and reopens: the ready sheet says
// it in that order, never that Roror closes first.
TEST_F(SettingsView, TheReadySheetSaysTheUpdateIsInstalledBeforeTheClose)
{
    // The ready body is forced on through the model, and its note and Install button are checked
    // in each language.
    useFeed();
    open();
    view().model().setUpdateInstallerState(UpdateInstallerState::readyToInstall());
    view().model().setShowingUpdateSheet(true);
    ASSERT_TRUE(settleUntil(view(), [&] { return shown(item("updateReady")); }));
    const struct {
        AppLanguagePreference language;
        QString note;
        QString button;
    } cases[] = {
        {AppLanguagePreference::english,
         QStringLiteral("Click the button below. Roror will install the update, then close and reopen as the new "
                        "version."),
         QStringLiteral("Install & Restart")},
        {AppLanguagePreference::chinese,
         QStringLiteral("点击下方按钮，Roror 会先安装新版本，然后自动关闭并以新版本重新打开。"),
         QStringLiteral("安装并重启")},
    };
    for (const auto& c : cases) {
        view().setLanguage(c.language);
        // Settling after the switch lets the texts take the new language before they are read.
        view().settle();
        EXPECT_EQ(textOf(item("updateReadyNote")), c.note);
        EXPECT_EQ(item("updateInstall")->property("title").toString(), c.button);
    }
}

} // namespace
} // namespace roror::test
