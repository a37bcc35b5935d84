#include "app/kit/GlassSource.h"
#include "app/shell/ContentController.h"
#include "app/shell/WindowBackdrop.h"
#include "core/model/AppActionFactory.h"
#include "base/WorkKind.h"
#include "tests/app/model/ModelTestSupport.h"
#include "platform/DesktopWallpaper.h"
#include "platform/desktop/CompositorBlur.h"
#include "platform/desktop/DesktopAppearance.h"
#include "tests/support/PlaceCatalogueScope.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/Shares.h"
#include "tests/support/TabChain.h"
#include "tests/support/ViewFixture.h"
#include "tests/support/TextFit.h"
#include "tests/support/WindowThreadWatch.h"

#include <QElapsedTimer>
#include <QFont>
#include <QMutex>
#include <QPointer>
#include <QQuickItem>
#include <QTest>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

namespace roror::test {
namespace {

QQuickItem* child(QQuickItem* item, const QString& name)
{
    if (!item)
        return nullptr;
    for (QQuickItem* c : item->childItems()) {
        if (c->objectName() == name)
            return c;
        if (QQuickItem* found = child(c, name))
            return found;
    }
    return nullptr;
}

QString textOf(QQuickItem* item)
{
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

class RootView : public ViewTest {
protected:
    QQuickItem* show()
    {
        QQuickItem* root = view().load(QStringLiteral("Roror.Shell"), QStringLiteral("ContentView"));
        EXPECT_NE(root, nullptr) << view().warnings().join(QLatin1Char('\n')).toStdString();
        // The start-up sequence begins after the first frame; let it end.
        auto* controller = root ? root->findChild<ContentController*>() : nullptr;
        EXPECT_TRUE(controller && spinUntil([&] { return controller->startupFinished(); }));
        view().settle();
        return root;
    }
    QQuickItem* page(AppFeature feature) { return view().find(QStringLiteral("page.") + toRaw(feature)); }
    QQuickItem* pageContent(AppFeature feature)
    {
        QQuickItem* slot = page(feature);
        return slot ? slot->property("item").value<QQuickItem*>() : nullptr;
    }
    // A clean's run starts with a preview: the count says whether a confirmed clean ran.
    std::shared_ptr<int> countCleanPreviews()
    {
        auto previews = std::make_shared<int>(0);
        options.services = [previews](AppModelServices& services, const TestEnv&) {
            services.cleanPreview = [previews] {
                ++*previews;
                return ready(CleanPreviewReport{});
            };
        };
        return previews;
    }
    QQuickItem* sidebarItem(AppFeature feature) { return view().find(QStringLiteral("sidebar.") + toRaw(feature)); }
    // The window's alerts are popups: objects of the root view drawn over the window.
    QObject* alert(const char* name) { return view().root()->findChild<QObject*>(QString::fromLatin1(name)); }
    bool alertOpen(const char* name)
    {
        QObject* popup = alert(name);
        return popup && popup->property("opened").toBool();
    }
    QQuickItem* alertPart(const char* name, const char* part)
    {
        QObject* popup = alert(name);
        return child(popup ? popup->property("contentItem").value<QQuickItem*>() : nullptr, QString::fromLatin1(part));
    }
};

// The window shows its sidebar first; the page is made right after that first frame.
TEST_F(RootView, ThePageIsMadeAfterTheWindowsFirstFrame)
{
    bool framed = false;
    bool sidebarInFirstFrame = false;
    bool pageInFirstFrame = true;
    QObject::connect(
        &view().window(), &QQuickWindow::frameSwapped, &view().window(),
        [&] {
            if (std::exchange(framed, true))
                return;
            sidebarInFirstFrame = sidebarItem(AppFeature::dashboard) != nullptr;
            pageInFirstFrame = pageContent(AppFeature::dashboard) != nullptr;
        },
        Qt::DirectConnection);
    show();
    ASSERT_TRUE(framed);
    EXPECT_TRUE(sidebarInFirstFrame);
    EXPECT_FALSE(pageInFirstFrame);
    EXPECT_NE(pageContent(AppFeature::dashboard), nullptr);
}

TEST_F(RootView, PageSwitchFollowsTheSidebar)
{
    show();
    EXPECT_EQ(view().model().selectedFeature(), AppFeature::dashboard);
    // Every item, Settings at the bottom included, shows its own page and only that one.
    for (AppFeature feature : allAppFeatures()) {
        SCOPED_TRACE(toRaw(feature).toStdString());
        view().click(sidebarItem(feature));
        EXPECT_EQ(view().model().selectedFeature(), feature);
        for (AppFeature other : allAppFeatures()) {
            ASSERT_NE(page(other), nullptr);
            EXPECT_EQ(page(other)->isVisible(), other == feature);
            EXPECT_EQ(pageContent(other) != nullptr, other == feature);
        }
        EXPECT_TRUE(sidebarItem(feature)->property("selected").toBool());
        // No text of the page or the sidebar is cut while it fits, in either language.
        for (const AppLanguagePreference language : {AppLanguagePreference::chinese, AppLanguagePreference::english}) {
            view().setLanguage(language);
            view().grab();
            EXPECT_EQ(textsCutWithRoom(view().root()), QStringList()) << static_cast<int>(language);
        }
    }
    // The model decides too: a page chosen elsewhere is shown and selected in the sidebar.
    view().model().setSelectedFeature(AppFeature::purge);
    view().settle();
    EXPECT_NE(pageContent(AppFeature::purge), nullptr);
    EXPECT_TRUE(sidebarItem(AppFeature::purge)->property("selected").toBool());
    EXPECT_FALSE(sidebarItem(AppFeature::maintenance)->property("selected").toBool());
}

TEST_F(RootView, APageShownAgainStartsAfresh)
{
    show();
    view().click(sidebarItem(AppFeature::clean));
    QPointer<QQuickItem> first = pageContent(AppFeature::clean);
    ASSERT_NE(first, nullptr);
    first->setProperty("pageLocalState", true);

    view().click(sidebarItem(AppFeature::uninstall));
    spinUntil([&] { return first.isNull(); }, 2000);
    EXPECT_TRUE(first.isNull()) << "a page left stays alive";

    view().click(sidebarItem(AppFeature::clean));
    QQuickItem* again = pageContent(AppFeature::clean);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->property("pageLocalState").isValid());
}

TEST_F(RootView, TheSelectionSurfaceSlidesToTheSelectedItem)
{
    show();
    QQuickItem* surface = view().find(QStringLiteral("sidebarSelection"));
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->y(), sidebarItem(AppFeature::dashboard)->y());
    view().click(sidebarItem(AppFeature::maintenance));
    const qreal target = sidebarItem(AppFeature::maintenance)->y();
    // It slides there, taking a moment.
    EXPECT_NE(surface->y(), target);
    EXPECT_TRUE(spinUntil([&] { return surface->y() == target; }, 3000));
    // A taller window moves Settings down; the surface stays on it without sliding after it.
    view().resize(QSize(1180, 900));
    EXPECT_GT(sidebarItem(AppFeature::maintenance)->y(), target);
    EXPECT_EQ(surface->y(), sidebarItem(AppFeature::maintenance)->y());
}

TEST_F(RootView, HoverRaisesOnlyAnUnselectedLabel)
{
    show();
    QQuickItem* selected = sidebarItem(AppFeature::dashboard);
    QQuickItem* other = sidebarItem(AppFeature::optimize);
    const QColor selectedColor = selected->property("labelColor").value<QColor>();
    const QColor restColor = other->property("labelColor").value<QColor>();
    EXPECT_GT(selectedColor.alphaF(), restColor.alphaF());

    view().hover(other);
    const QColor hoveredColor = other->property("labelColor").value<QColor>();
    EXPECT_GT(hoveredColor.alphaF(), restColor.alphaF());
    EXPECT_LT(hoveredColor.alphaF(), selectedColor.alphaF());

    view().hover(selected);
    EXPECT_EQ(selected->property("labelColor").value<QColor>(), selectedColor);
    EXPECT_EQ(other->property("labelColor").value<QColor>(), restColor);
}

// ---- Start-up ----

// Snapshots are taken on pool threads while the other steps run on the GUI thread.
struct StartupLog {
    void add(const QString& step)
    {
        const QMutexLocker lock(&mutex);
        steps << step;
    }
    QStringList calls() const
    {
        const QMutexLocker lock(&mutex);
        return steps;
    }

private:
    mutable QMutex mutex;
    QStringList steps;
};

// The Overview is the page shown at start and takes its own snapshots while it is live, so the
// start-up's own snapshot is needed only when none was taken; either way one is in before updates.
void expectStartupOrder(const QStringList& calls)
{
    QStringList steps = calls;
    steps.removeAll(QStringLiteral("status"));
    steps.removeAll(QStringLiteral("processes"));
    EXPECT_EQ(steps,
              (QStringList{QStringLiteral("environment"), QStringLiteral("safeguards"), QStringLiteral("updates")}));
    const qsizetype updates = calls.indexOf(QStringLiteral("updates"));
    EXPECT_TRUE(calls.first(updates).contains(QStringLiteral("status"))) << calls.join(' ').toStdString();
}

TEST_F(RootView, StartupCallsTheModelInOrder)
{
    auto log = std::make_shared<StartupLog>();
    options.services = [log](AppModelServices& services, const TestEnv& env) {
        // A stored background that is gone: the path check must forget it before the safeguards load.
        services.openSettings()->setValue(QStringLiteral("customWindowBackgroundPath"),
                                          env.home() + QStringLiteral("/gone.png"));
        services.bundleShortVersion = [log]() -> std::optional<QString> {
            log->add(QStringLiteral("environment"));
            return QStringLiteral("2.0");
        };
        // A read that takes a moment: the update check still waits for it.
        services.loadOptimizeWhitelist = [log, settings = services.openSettings](const QString&) {
            QThread::msleep(200);
            const QString path = settings()->value(QStringLiteral("customWindowBackgroundPath")).toString();
            log->add((path.isEmpty() ? QStringLiteral("safeguards") : QStringLiteral("safeguards before path check")));
            return OptimizeWhitelistState{};
        };
        services.statusSnapshot = [log](const std::optional<QList<SystemReport::ProcessInfo>>&) {
            log->add(QStringLiteral("status"));
            return SystemReport{};
        };
        services.processSnapshot = [log] {
            log->add(QStringLiteral("processes"));
            return QList<SystemReport::ProcessInfo>{};
        };
        services.updateFeedURL = [log]() -> std::optional<QUrl> {
            log->add(QStringLiteral("updates"));
            return std::nullopt;
        };
    };
    show();
    expectStartupOrder(log->calls());
    EXPECT_EQ(view().model().versionText(), QStringLiteral("2.0"));
}

TEST_F(RootView, AFailingStartupStepStillRunsTheRest)
{
    auto log = std::make_shared<StartupLog>();
    options.services = [log](AppModelServices& services, const TestEnv&) {
        services.bundleShortVersion = [log]() -> std::optional<QString> {
            log->add(QStringLiteral("environment"));
            throw std::runtime_error("no bundle");
        };
        services.loadOptimizeWhitelist = [log](const QString&) -> OptimizeWhitelistState {
            log->add(QStringLiteral("safeguards"));
            throw std::runtime_error("The safeguards file cannot be read.");
        };
        services.statusSnapshot = [log](const std::optional<QList<SystemReport::ProcessInfo>>&) -> SystemReport {
            log->add(QStringLiteral("status"));
            throw std::runtime_error("probe failed");
        };
        services.processSnapshot = [log] {
            log->add(QStringLiteral("processes"));
            return QList<SystemReport::ProcessInfo>{};
        };
        services.updateFeedURL = [log]() -> std::optional<QUrl> {
            log->add(QStringLiteral("updates"));
            return std::nullopt;
        };
    };
    show();
    expectStartupOrder(log->calls());
    // The safeguards error is in the message alert right after launch.
    EXPECT_TRUE(alertOpen("messageAlert"));
    EXPECT_EQ(textOf(alertPart("messageAlert", "alertMessage")), QStringLiteral("The safeguards file cannot be read."));
}

// ---- Confirmation ----

enum class Close { continueButton, cancelButton, escape };

class Confirmation : public RootView, public ::testing::WithParamInterface<Close> { };

TEST_P(Confirmation, OnlyContinueRunsTheParkedAction)
{
    const auto previews = countCleanPreviews();
    show();
    view().window().requestActivate();
    view().model().request(AppActionFactory::clean(false, false));
    view().settle();
    ASSERT_TRUE(alertOpen("confirmationAlert"));
    EXPECT_EQ(textOf(alertPart("confirmationAlert", "alertTitle")), QStringLiteral("Confirm Action"));
    EXPECT_EQ(textOf(alertPart("confirmationAlert", "alertMessage")), view().model().pendingAction()->detail);
    EXPECT_EQ(*previews, 0);

    switch (GetParam()) {
    case Close::continueButton:
        view().click(alertPart("confirmationAlert", "alertAccept"));
        break;
    case Close::cancelButton:
        view().click(alertPart("confirmationAlert", "alertCancel"));
        break;
    case Close::escape:
        QTest::keyClick(&view().window(), Qt::Key_Escape);
        view().settle();
        break;
    }
    spinUntil([&] { return !view().model().isRunning(); });
    view().settle();
    EXPECT_FALSE(view().model().pendingAction().has_value());
    EXPECT_FALSE(alertOpen("confirmationAlert"));
    EXPECT_EQ(*previews > 0, GetParam() == Close::continueButton);
}

INSTANTIATE_TEST_SUITE_P(Ways, Confirmation,
                         ::testing::Values(Close::continueButton, Close::cancelButton, Close::escape),
                         [](const ::testing::TestParamInfo<Close>& info) {
                             switch (info.param) {
                             case Close::continueButton:
                                 return std::string("Continue");
                             case Close::cancelButton:
                                 return std::string("Cancel");
                             case Close::escape:
                                 return std::string("Escape");
                             }
                             return std::string();
                         });

TEST_F(RootView, AnActionWithoutDetailIsConfirmedWithAnEmptyMessage)
{
    show();
    AppAction action = AppActionFactory::clean(false, false);
    action.detail.clear();
    view().model().setPendingAction(action);
    view().settle();
    ASSERT_TRUE(alertOpen("confirmationAlert"));
    EXPECT_EQ(textOf(alertPart("confirmationAlert", "alertMessage")), QString());
}

// ---- Message ----

TEST_F(RootView, MessageAlertShowsAndClearsTheModelsMessage)
{
    show();
    view().window().requestActivate();
    // Data text is shown as it stands, never read as markup; an empty message is still shown.
    for (const QString& message : {QStringLiteral("<b>x</b> could not be moved"), QString()}) {
        SCOPED_TRACE(message.toStdString());
        view().model().setAlertMessage(message);
        view().settle();
        ASSERT_TRUE(alertOpen("messageAlert"));
        QQuickItem* text = alertPart("messageAlert", "alertMessage");
        EXPECT_EQ(textOf(text), message);
        EXPECT_EQ(text->property("textFormat").toInt(), int(Qt::PlainText));
        EXPECT_EQ(textOf(alertPart("messageAlert", "alertTitle")), QStringLiteral("Roror"));
        view().click(alertPart("messageAlert", "alertAccept"));
        EXPECT_FALSE(view().model().alertMessage().has_value());
        EXPECT_FALSE(alertOpen("messageAlert"));
    }
    // Escape clears it too.
    view().model().setAlertMessage(QStringLiteral("again"));
    view().settle();
    QTest::keyClick(&view().window(), Qt::Key_Escape);
    view().settle();
    EXPECT_FALSE(view().model().alertMessage().has_value());
}

// A protection list refused for a typed line: the message comes over the sheet, which stays with
// the text as typed; once the message is read, the line is mended there and saved.
TEST_F(RootView, ARefusedProtectionListIsToldOverItsOpenSheet)
{
    auto saved = std::make_shared<QStringList>();
    options.services = [saved](AppModelServices& services, const TestEnv&) {
        services.loadCleanWhitelist = [](const QString&) { return CleanWhitelistState{{QStringLiteral("~/keep")}}; };
        services.saveCleanWhitelist = [saved](const CleanWhitelistState& state, const QString&,
                                              const std::optional<CleanWhitelistState>&) { *saved = state.patterns; };
    };
    show();
    view().window().requestActivate();
    view().click(sidebarItem(AppFeature::clean));
    view().model().request(AppActionFactory::cleanWhitelist());
    const auto sheetShown = [&] {
        QQuickItem* editor = view().find(QStringLiteral("cleanProtectionEditor"));
        return editor && editor->isVisible() && editor->window();
    };
    ASSERT_TRUE(spinUntil([&] {
        view().settle(2);
        return sheetShown();
    }));
    view().grab();
    // The list is read off the window thread; what is typed goes over what was read.
    ASSERT_TRUE(spinUntil([&] { return !view().model().cleanWhitelistLoading(); }));
    view().model().setCleanWhitelistText(QStringLiteral("~/keep\nDocuments/notes\n~/Music"));
    view().settle();
    view().click(view().find(QStringLiteral("cleanProtectionSave")));
    QTest::qWait(300); // a closing sheet would be gone by now: its fade is shorter
    view().settle();
    ASSERT_TRUE(alertOpen("messageAlert"));
    EXPECT_TRUE(textOf(alertPart("messageAlert", "alertMessage")).endsWith(QStringLiteral("Documents/notes")));
    EXPECT_TRUE(sheetShown());

    // The alert's button is reached through the sheet: the alert is on top.
    view().click(alertPart("messageAlert", "alertAccept"));
    view().settle();
    EXPECT_FALSE(alertOpen("messageAlert"));
    ASSERT_TRUE(sheetShown());
    EXPECT_EQ(textOf(view().find(QStringLiteral("cleanProtectionEditor"))),
              QStringLiteral("~/keep\nDocuments/notes\n~/Music"));
    EXPECT_TRUE(saved->isEmpty());

    view().model().setCleanWhitelistText(QStringLiteral("~/keep\n~/Documents/notes\n~/Music"));
    view().click(view().find(QStringLiteral("cleanProtectionSave")));
    ASSERT_TRUE(spinUntil([&] {
        view().settle(2);
        return !sheetShown();
    }));
    EXPECT_FALSE(alertOpen("messageAlert"));
    EXPECT_EQ(*saved, (QStringList{"~/keep", "~/Documents/notes", "~/Music"}));
}

TEST_F(RootView, AMessageWaitsWhileAConfirmationIsShown)
{
    show();
    view().model().setAlertMessage(QStringLiteral("Saved."));
    view().model().request(AppActionFactory::clean(false, false));
    view().settle();
    EXPECT_TRUE(alertOpen("confirmationAlert"));
    EXPECT_FALSE(alertOpen("messageAlert"));
    view().click(alertPart("confirmationAlert", "alertCancel"));
    EXPECT_TRUE(alertOpen("messageAlert"));
    EXPECT_EQ(view().model().alertMessage(), std::optional<QString>(QStringLiteral("Saved.")));
}

// ---- Language ----

TEST_F(RootView, TheTaglineSaysWhatTheProgramIsOnThisSystem)
{
    test::PlaceCatalogueScope linux(PlaceCatalogue::linuxDesktop);
    show();
    QQuickItem* tagline = view().find(QStringLiteral("brandTagline"));
    EXPECT_EQ(textOf(tagline), QStringLiteral("Linux Cleanup & Optimization"));
    view().setLanguage(AppLanguagePreference::chinese);
    EXPECT_EQ(textOf(tagline), QStringLiteral("Linux 清理与优化"));
}

TEST_F(RootView, SwitchingTheLanguageRetitlesTheWindow)
{
    show();
    view().model().request(AppActionFactory::clean(false, false));
    view().settle();
    QQuickItem* cleanTitle = child(sidebarItem(AppFeature::clean), QStringLiteral("sidebarTitle"));
    QQuickItem* name = view().find(QStringLiteral("brandName"));
    QQuickItem* tagline = view().find(QStringLiteral("brandTagline"));
    const auto font = [](QQuickItem* item) { return item->property("font").value<QFont>(); };
    // Fractional sizes are given in points.
    const auto size
        = [](const QFont& f) { return f.pixelSize() > 0 ? qreal(f.pixelSize()) : f.pointSizeF() * 96 / 72; };

    EXPECT_EQ(textOf(cleanTitle), QStringLiteral("Smart Clean"));
    EXPECT_EQ(textOf(tagline), QStringLiteral("Mac Cleanup & Optimization"));
    EXPECT_EQ(textOf(alertPart("confirmationAlert", "alertTitle")), QStringLiteral("Confirm Action"));
    EXPECT_EQ(textOf(alertPart("confirmationAlert", "alertAccept")->childItems().value(0)), QStringLiteral("Continue"));
    const QFont englishTitle = font(cleanTitle);
    const QFont englishName = font(name);
    const QFont englishTagline = font(tagline);

    view().setLanguage(AppLanguagePreference::chinese);
    EXPECT_EQ(textOf(cleanTitle), QStringLiteral("智能清理"));
    EXPECT_EQ(textOf(child(sidebarItem(AppFeature::maintenance), QStringLiteral("sidebarTitle"))),
              QStringLiteral("设置"));
    EXPECT_EQ(textOf(tagline), QStringLiteral("Mac 清理与优化"));
    // The last two characters are joined so that they wrap together.
    EXPECT_EQ(textOf(alertPart("confirmationAlert", "alertTitle")).remove(QChar(0x2060)), QStringLiteral("确认操作"));
    EXPECT_EQ(textOf(alertPart("confirmationAlert", "alertAccept")->childItems().value(0)), QStringLiteral("继续"));
    // Chinese is set a little larger and in the default design throughout.
    EXPECT_GT(size(font(cleanTitle)), size(englishTitle));
    EXPECT_NE(font(cleanTitle).family(), englishTitle.family());
    EXPECT_EQ(size(font(name)), size(englishName));
    EXPECT_NE(font(name).family(), englishName.family());
    EXPECT_GT(size(font(tagline)), size(englishTagline));
}

// ---- Keyboard ----

class KeyboardView : public RootView { };

TEST_F(KeyboardView, TabReachesEveryControlOfEachPageWithAFocusMark)
{
    show();
    for (AppFeature feature : allAppFeatures()) {
        SCOPED_TRACE(toRaw(feature).toStdString());
        view().click(sidebarItem(feature));
        view().settle();
        const QList<QQuickItem*> stops = walkTabChain(view(), sidebarItem(AppFeature::dashboard));
        for (AppFeature item : allAppFeatures())
            EXPECT_TRUE(stops.contains(sidebarItem(item))) << toRaw(item).toStdString();
        expectEveryControlReached(view(), stops);
    }
}

// A control reached with Tab keeps its focus when the user goes on with the mouse, but its ring goes
// until Tab (or Backtab) moves the focus again.
TEST_F(KeyboardView, TheFocusRingShowsOnlyWhileTheKeyboardLeads)
{
    show();
    QQuickWindow& window = view().window();
    sidebarItem(AppFeature::dashboard)->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(&window, Qt::Key_Tab);
    view().settle();
    QQuickItem* focused = window.activeFocusItem();
    ASSERT_EQ(focused, sidebarItem(AppFeature::clean));
    EXPECT_TRUE(showsFocusMark(view(), focused));

    // The pointer picks another page: the item keeps the focus, not the ring.
    view().click(sidebarItem(AppFeature::analyze));
    view().settle();
    EXPECT_EQ(window.activeFocusItem(), focused);
    EXPECT_FALSE(showsFocusMark(view(), focused));
    view().hover(sidebarItem(AppFeature::purge));
    EXPECT_FALSE(showsFocusMark(view(), focused));

    QTest::keyClick(&window, Qt::Key_Tab, Qt::ShiftModifier);
    view().settle();
    ASSERT_EQ(window.activeFocusItem(), sidebarItem(AppFeature::dashboard));
    EXPECT_TRUE(showsFocusMark(view(), window.activeFocusItem()));
    QTest::keyClick(&window, Qt::Key_Tab);
    view().settle();
    EXPECT_TRUE(showsFocusMark(view(), window.activeFocusItem()));
}

TEST_F(KeyboardView, SpaceAndReturnPressTheFocusedControl)
{
    show();
    QQuickWindow& window = view().window();
    // Sidebar items.
    const std::pair<AppFeature, Qt::Key> sidebarCases[] = {{AppFeature::clean, Qt::Key_Return},
                                                           {AppFeature::analyze, Qt::Key_Space},
                                                           {AppFeature::maintenance, Qt::Key_Enter}};
    for (const auto& [feature, key] : sidebarCases) {
        sidebarItem(feature)->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(&window, key);
        view().settle();
        EXPECT_EQ(view().model().selectedFeature(), feature) << toRaw(feature).toStdString();
    }
    // A page's button: the protection list sheet of the Settings page opens.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        view().model().setShowingCleanProtectionSheet(false);
        view().settle();
        QQuickItem* button = view().find(QStringLiteral("settingsCleanProtection"));
        ASSERT_TRUE(button);
        button->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(&window, key);
        view().settle();
        EXPECT_TRUE(view().model().showingCleanProtectionSheet()) << key;
    }
}

TEST_F(KeyboardView, ArrowsMoveWithinTheLanguageSelector)
{
    show();
    view().click(sidebarItem(AppFeature::maintenance));
    view().settle();
    QQuickItem* picker = view().find(QStringLiteral("settingsLanguagePicker"));
    ASSERT_TRUE(picker);
    picker->forceActiveFocus(Qt::TabFocusReason);
    view().settle();
    const int start = picker->property("currentIndex").toInt();
    EXPECT_EQ(picker->property("focusIndex").toInt(), start);
    // The arrows move the mark only; Space picks the marked segment.
    QTest::keyClick(&view().window(), Qt::Key_Left);
    QTest::keyClick(&view().window(), Qt::Key_Left);
    QTest::keyClick(&view().window(), Qt::Key_Right);
    view().settle();
    EXPECT_EQ(picker->property("focusIndex").toInt(), 1);
    EXPECT_EQ(picker->property("currentIndex").toInt(), start);
    QTest::keyClick(&view().window(), Qt::Key_Space);
    // A choice is taken once the store's thread has it in the file.
    const auto taken = [&](int index) {
        return spinUntil([&] {
            view().settle(2);
            return picker->property("currentIndex").toInt() == index;
        });
    };
    EXPECT_TRUE(taken(1));
    EXPECT_EQ(textOf(child(sidebarItem(AppFeature::clean), QStringLiteral("sidebarTitle"))),
              QStringLiteral("智能清理"));
    QTest::keyClick(&view().window(), Qt::Key_Right);
    QTest::keyClick(&view().window(), Qt::Key_Right);
    QTest::keyClick(&view().window(), Qt::Key_Return);
    EXPECT_TRUE(taken(2));
    EXPECT_EQ(textOf(child(sidebarItem(AppFeature::clean), QStringLiteral("sidebarTitle"))),
              QStringLiteral("Smart Clean"));
    EXPECT_TRUE(picker->hasActiveFocus());
}

// The window's alerts hold the keyboard: the focus starts in the alert, Tab and Backtab go round
// its buttons only, Space, Return and Enter press the focused button, Escape cancels even after
// Tab, and neither keys nor clicks reach the sidebar or the page behind. The focus goes back to
// where it was when the alert closes.
TEST_F(KeyboardView, TheWindowsAlertsHoldTheKeyboard)
{
    const auto previews = countCleanPreviews();
    show();
    QQuickWindow& window = view().window();
    window.requestActivate();
    view().click(sidebarItem(AppFeature::analyze));

    struct Case {
        const char* alert;
        QStringList ring; // the buttons in Tab order
        std::function<void(AppModel&)> raise;
        std::function<bool(AppModel&)> up;
    };
    const Case cases[] = {
        {"confirmationAlert",
         {QStringLiteral("alertCancel"), QStringLiteral("alertAccept")},
         [](AppModel& m) { m.request(AppActionFactory::clean(false, false)); },
         [](AppModel& m) { return m.pendingAction().has_value(); }},
        {"messageAlert",
         {QStringLiteral("alertAccept")},
         [](AppModel& m) { m.setAlertMessage(QStringLiteral("Saved.")); },
         [](AppModel& m) { return m.alertMessage().has_value(); }},
    };
    const auto focusName = [&] {
        QQuickItem* focused = window.activeFocusItem();
        return focused ? focused->objectName() : QString();
    };
    const auto raise = [&](const Case& c) {
        QQuickItem* behind = sidebarItem(AppFeature::purge);
        behind->forceActiveFocus(Qt::TabFocusReason);
        c.raise(view().model());
        view().settle();
        EXPECT_TRUE(alertOpen(c.alert));
        // On the alert itself: no button looks chosen before the keyboard is used.
        QObject* popup = alert(c.alert);
        QQuickItem* content = popup ? popup->property("contentItem").value<QQuickItem*>() : nullptr;
        QQuickItem* focused = window.activeFocusItem();
        EXPECT_TRUE(content && focused && (focused == content || content->isAncestorOf(focused)))
            << "the focus is not in the alert but on " << focusName().toStdString();
        EXPECT_FALSE(c.ring.contains(focusName()));
        return behind;
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.alert);
        QQuickItem* behind = raise(c);
        // Round and round, both ways.
        QStringList forward;
        for (int i = 0; i < 2 * c.ring.size() + 1; ++i) {
            QTest::keyClick(&window, Qt::Key_Tab);
            view().settle();
            forward << focusName();
        }
        QStringList expected;
        for (int i = 0; i < forward.size(); ++i)
            expected << c.ring.at(i % c.ring.size());
        EXPECT_EQ(forward, expected);
        QStringList backward;
        for (int i = 0; i < 2 * c.ring.size(); ++i) {
            QTest::keyClick(&window, Qt::Key_Backtab);
            view().settle();
            backward << focusName();
        }
        QStringList expectedBack;
        for (int i = 0; i < backward.size(); ++i)
            expectedBack << c.ring.at((forward.size() - 2 - i + 2 * c.ring.size()) % c.ring.size());
        EXPECT_EQ(backward, expectedBack);

        // Nothing behind reacts to the pointer either: moved onto the sidebar, it raises no hover.
        QTest::mouseMove(&window, QPoint(window.width() - 5, 5));
        view().hover(sidebarItem(AppFeature::uninstall));
        EXPECT_FALSE(sidebarItem(AppFeature::uninstall)->property("hovered").toBool());
        view().click(sidebarItem(AppFeature::uninstall));
        EXPECT_EQ(view().model().selectedFeature(), AppFeature::analyze);
        EXPECT_TRUE(alertOpen(c.alert));

        // Escape after Tab still cancels, and the focus goes back behind.
        QTest::keyClick(&window, Qt::Key_Escape);
        view().settle();
        EXPECT_FALSE(alertOpen(c.alert));
        EXPECT_FALSE(c.up(view().model()));
        EXPECT_EQ(window.activeFocusItem(), behind);
        EXPECT_EQ(view().model().selectedFeature(), AppFeature::analyze);

        // Return before any button has the focus answers the default button: the one-button alert's
        // only choice; a confirmation's Cancel, so that no destructive action runs by a stray key.
        raise(c);
        const int untouched = *previews;
        QTest::keyClick(&window, Qt::Key_Return);
        spinUntil([&] { return !view().model().isRunning(); });
        view().settle();
        EXPECT_FALSE(alertOpen(c.alert));
        EXPECT_FALSE(c.up(view().model()));
        EXPECT_EQ(*previews, untouched);

        // Each key presses the button the focus is on: the last of the ring is the accept button.
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
            raise(c);
            for (int i = 0; i < c.ring.size(); ++i)
                QTest::keyClick(&window, Qt::Key_Tab);
            view().settle();
            ASSERT_EQ(focusName(), c.ring.last());
            const int before = *previews;
            QTest::keyClick(&window, key);
            spinUntil([&] { return !view().model().isRunning(); });
            view().settle();
            EXPECT_FALSE(alertOpen(c.alert)) << key;
            EXPECT_FALSE(c.up(view().model())) << key;
            EXPECT_EQ(*previews > before, c.ring.size() == 2) << key << " did not run the confirmed action";
            EXPECT_EQ(view().model().selectedFeature(), AppFeature::analyze) << key;
            view().model().setAlertMessage(std::nullopt);
            view().settle();
        }
    }
}

// ---- Backdrop ----

TEST_F(RootView, BackdropDrawsTheAuraOnlyWithAScore)
{
    auto score = std::make_shared<std::optional<qint64>>();
    options.services = [score](AppModelServices& services, const TestEnv&) {
        services.statusSnapshot = [score](const std::optional<QList<SystemReport::ProcessInfo>>&) {
            SystemReport report;
            report.healthScore = *score;
            return report;
        };
    };
    // A report without a score.
    show();
    QQuickItem* backdrop = view().find(QStringLiteral("backdrop"));
    ASSERT_NE(backdrop, nullptr);
    ASSERT_TRUE(view().model().statusReport().has_value());
    EXPECT_FALSE(backdrop->property("auraShown").toBool());
    EXPECT_DOUBLE_EQ(backdrop->property("sheenTopOpacity").toDouble(), 0.1);

    *score = 52;
    ASSERT_TRUE(finish(view().model().refreshDashboardStatus(false)));
    view().settle();
    EXPECT_TRUE(backdrop->property("auraShown").toBool());
    EXPECT_EQ(backdrop->property("auraTone").toString(), QStringLiteral("amber"));
    EXPECT_DOUBLE_EQ(backdrop->property("sheenTopOpacity").toDouble(), 0.06);

    // Each live refresh brings a new score; the frame (and every glass surface over it) is painted
    // again only when the tone, which is all it shows of the score, changes.
    QSignalSpy frames(backdrop, SIGNAL(frameChanged()));
    view().grab();
    frames.clear();
    *score = 60;
    ASSERT_TRUE(finish(view().model().refreshDashboardStatus(false)));
    view().grab();
    EXPECT_EQ(frames.count(), 0);
    *score = 90;
    ASSERT_TRUE(finish(view().model().refreshDashboardStatus(false)));
    view().grab();
    EXPECT_EQ(backdrop->property("auraTone").toString(), QStringLiteral("mint"));
    EXPECT_GE(frames.count(), 1);

    // The aura switch off hides it although the report has a score.
    view().model().setShowHealthAura(false);
    view().settle();
    EXPECT_FALSE(backdrop->property("auraShown").toBool());
}

TEST_F(RootView, BackdropReadsTheImageOncePerPathAndRevision)
{
    show();
    QQuickItem* backdrop = view().find(QStringLiteral("backdrop"));
    QImage picture(640, 400, QImage::Format_RGB32);
    picture.fill(QColor(30, 90, 160));
    const QString file = view().env().home() + QStringLiteral("/sky.png");
    ASSERT_TRUE(picture.save(file));

    // The backdrop asks for the picture when the window renders a frame once the choice has reached
    // it (grab() renders one) and shows it once it is decoded, off the GUI thread. Waiting for the
    // reading to start as well as end: a frame rendered before the choice arrives reads nothing.
    const auto readsEnded = [&](int reads) {
        return [&, reads] {
            view().grab();
            return backdrop->property("imageReads").toInt() >= reads && !backdrop->property("imageReading").toBool();
        };
    };
    ASSERT_TRUE(finish(view().model().chooseWindowBackgroundImage(file)));
    ASSERT_TRUE(spinUntil(readsEnded(1)));
    EXPECT_TRUE(backdrop->property("imageShown").toBool());
    EXPECT_EQ(backdrop->property("imageReads").toInt(), 1);
    // A resize repaints from the decoded image.
    view().resize(QSize(1000, 740));
    EXPECT_EQ(backdrop->property("imageReads").toInt(), 1);
    const QColor shown = view().grab().pixelColor(600, 700);
    EXPECT_GT(shown.blue(), shown.red() + 60);

    // The same file chosen again is a new revision: read again.
    ASSERT_TRUE(finish(view().model().chooseWindowBackgroundImage(file)));
    ASSERT_TRUE(spinUntil(readsEnded(2)));
    view().grab();
    EXPECT_EQ(backdrop->property("imageReads").toInt(), 2);

    // Cleared: back to the plain backdrop.
    ASSERT_TRUE(finish(view().model().clearWindowBackgroundImage()));
    view().grab();
    EXPECT_FALSE(backdrop->property("imageShown").toBool());
}

// The desktop of a test: GNOME's settings in dconf's keyfile under the test's home, no gsettings.
class DesktopBackdrop : public RootView {
protected:
    void SetUp() override
    {
        qputenv("XDG_CURRENT_DESKTOP", "GNOME");
        DesktopWallpaper::setGsettingsSource([](const QString&) -> std::optional<QString> { return std::nullopt; });
    }
    void TearDown() override
    {
        RootView::TearDown();
        qunsetenv("XDG_CURRENT_DESKTOP");
        DesktopWallpaper::setGsettingsSource({});
        CompositorBlur::setProbe({});
        DesktopAppearance::shared().setForced(false);
    }
    QString picture(const char* name, const QColor& colour)
    {
        QImage image(800, 500, QImage::Format_RGB32);
        image.fill(colour);
        const QString file = view().env().home() + QStringLiteral("/Pictures/") + QString::fromLatin1(name);
        view().env().makeDir(QStringLiteral("Pictures"));
        EXPECT_TRUE(image.save(file, "PNG"));
        return file;
    }
    void nameWallpapers(const QString& light, const QString& dark)
    {
        view().env().writeFile(QStringLiteral(".config/dconf/user.txt"),
                               "[org/gnome/desktop/background]\npicture-uri='file://" + light.toUtf8()
                                   + "'\npicture-uri-dark='file://" + dark.toUtf8() + "'\n");
    }
    QQuickItem* backdrop() { return view().find(QStringLiteral("backdrop")); }
    bool layerBecomes(const char* layer)
    {
        return spinUntil([&] {
            view().grab();
            return backdrop()->property("desktopLayer").toString() == QLatin1String(layer);
        });
    }
};

TEST_F(DesktopBackdrop, TheDesktopsWallpaperIsDrawnForTheAppearanceAndSaidOnlyWhenShown)
{
    nameWallpapers(picture("day.png", QColor(220, 40, 40)), picture("night.png", QColor(40, 40, 220)));
    show();
    ASSERT_TRUE(layerBecomes("wallpaper"));
    EXPECT_TRUE(GlassSource::shared().desktopShown());
    QColor shown = view().grab().pixelColor(700, 700);
    EXPECT_GT(shown.red(), shown.blue() + 40);

    // Dark: the desktop's dark picture, under the dark window colour.
    DesktopAppearance::shared().setForced(true);
    ASSERT_TRUE(spinUntil([&] {
        const QColor c = view().grab().pixelColor(700, 700);
        return c.blue() > c.red() + 30;
    }));
    EXPECT_LT(view().grab().pixelColor(700, 700).lightness(), 110);

    // A custom image replaces the desktop; clearing it brings the desktop back.
    const QString mine = picture("mine.png", QColor(30, 200, 30));
    ASSERT_TRUE(finish(view().model().chooseWindowBackgroundImage(mine)));
    ASSERT_TRUE(spinUntil([&] {
        const QColor c = view().grab().pixelColor(700, 700);
        return c.green() > c.blue() + 40;
    }));
    ASSERT_TRUE(finish(view().model().clearWindowBackgroundImage()));
    shown = view().grab().pixelColor(700, 700);
    EXPECT_GT(shown.blue(), shown.green() + 30);
}

TEST_F(DesktopBackdrop, ABrokenOrMissingWallpaperLeavesThePlainBase)
{
    const QString broken = view().env().writeFile(QStringLiteral("Pictures/broken.png"), "not a picture");
    nameWallpapers(broken, view().env().home() + QStringLiteral("/Pictures/gone.png"));
    show();
    // The read happens off the GUI thread; wait for its answer, then for the frame.
    ASSERT_TRUE(spinUntil([&] {
        view().grab();
        return backdrop()->property("desktopLayer").toString() == QLatin1String("none")
            && !backdrop()->property("desktopReading").toBool();
    }));
    EXPECT_FALSE(GlassSource::shared().desktopShown());
    const QColor plain = view().grab().pixelColor(700, 700);
    EXPECT_LE(std::abs(plain.red() - plain.blue()), 2);
    EXPECT_GT(plain.lightness(), 200);
}

TEST_F(DesktopBackdrop, UnderTheCompositorsBlurTheBaseIsTranslucent)
{
    CompositorBlur::setProbe([] { return CompositorBlur::Desktop{QStringLiteral("KWin"), true}; });
    nameWallpapers(picture("day.png", QColor(220, 40, 40)), picture("night.png", QColor(40, 40, 220)));
    show();
    EXPECT_EQ(backdrop()->property("desktopLayer").toString(), QStringLiteral("blur"));
    EXPECT_TRUE(GlassSource::shared().desktopShown());
    // No picture is read: the compositor shows the desktop itself.
    EXPECT_FALSE(backdrop()->property("desktopReading").toBool());
    auto* painted = qobject_cast<WindowBackdrop*>(backdrop());
    ASSERT_NE(painted, nullptr);
    view().grab();
    const QImage frame = painted->frame();
    ASSERT_FALSE(frame.isNull());
    EXPECT_LT(frame.pixelColor(frame.width() / 2, frame.height() / 2).alpha(), 200);
}

// A one-line job on the global pool starts at once: nothing stuck holds the pool's threads.
bool globalPoolAnswers()
{
    const auto ran = std::make_shared<QSemaphore>();
    QThreadPool::globalInstance()->start([ran] { ran->release(); });
    return ran->tryAcquire(1, 1000);
}

// The dark wallpaper lives on a share that stopped answering. Readings for this window and for as
// many more backdrops as the global pool has threads hold one thread of their own between them,
// are given up, and keep the picture shown; more requests start no other reading while it is stuck.
TEST_F(DesktopBackdrop, AWallpaperOnADeadShareHoldsOneThreadOfItsOwn)
{
    ROROR_WITH_DEAD_SHARES();
    const DeadShare share(view().env().home() + QStringLiteral("/nas"));
    ASSERT_TRUE(share.problem().isEmpty()) << share.problem().toStdString();
    nameWallpapers(picture("day.png", QColor(220, 40, 40)), share.folder() + QStringLiteral("/night.png"));
    show();
    ASSERT_TRUE(layerBecomes("wallpaper"));
    WindowBackdrop::setDesktopReadLimit(std::chrono::milliseconds(500));

    DesktopAppearance::shared().setForced(true);
    view().grab();
    QList<QPointer<WindowBackdrop>> others;
    for (int i = 0; i < QThreadPool::globalInstance()->maxThreadCount(); ++i) {
        auto* other = new WindowBackdrop(view().root());
        other->setSize(QSizeF(40, 40));
        other->setDark(true);
        others.append(other);
    }
    view().window().grabWindow();
    // The readings start (queued calls) with no frame painted after them: painting uses the global
    // pool too, and the check is of the pool as the readings left it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    ASSERT_TRUE(globalPoolAnswers());
    EXPECT_LE(desktopReadings().stuckCount(), 1);

    // Given up: the light picture stays shown and nothing is still being read.
    const auto settled = [&] {
        view().grab();
        if (backdrop()->property("desktopReading").toBool())
            return false;
        return std::none_of(others.begin(), others.end(),
                            [](const QPointer<WindowBackdrop>& other) { return other && other->desktopReading(); });
    };
    ASSERT_TRUE(spinUntil(settled));
    EXPECT_EQ(backdrop()->property("desktopLayer").toString(), QStringLiteral("wallpaper"));
    EXPECT_EQ(desktopReadings().stuckCount(), 1);

    // More requests while the share holds that reading: larger windows, the appearance back and forth.
    const QList<std::function<void()>> requests{
        [&] { view().resize(QSize(1300, 860)); },
        [&] { DesktopAppearance::shared().setForced(false); },
        [&] { DesktopAppearance::shared().setForced(true); },
        [&] { view().resize(QSize(1400, 900)); },
    };
    for (const auto& request : requests) {
        request();
        ASSERT_TRUE(spinUntil(settled));
        ASSERT_TRUE(globalPoolAnswers());
        EXPECT_EQ(desktopReadings().stuckCount(), 1);
        // The stuck reading has left the kind's count, and no other was started.
        EXPECT_EQ(desktopReadings().threadCount(), 0);
        EXPECT_EQ(backdrop()->property("desktopLayer").toString(), QStringLiteral("wallpaper"));
    }
}

// The stored copy of the custom background lies on a share that stopped answering. While this
// window and a second backdrop ask for it, the window thread keeps serving its events; the readings
// hold one thread of their own between them, are given up, and the picture shown before stays.
TEST_F(RootView, ABackgroundOnADeadShareLeavesTheWindowFree)
{
    ROROR_WITH_DEAD_SHARES();
    const DeadShare share(view().env().home() + QStringLiteral("/nas"));
    ASSERT_TRUE(share.problem().isEmpty()) << share.problem().toStdString();
    show();
    auto* backdrop = qobject_cast<WindowBackdrop*>(view().find(QStringLiteral("backdrop")));
    ASSERT_NE(backdrop, nullptr);
    QImage sky(640, 400, QImage::Format_RGB32);
    sky.fill(QColor(30, 90, 160));
    const QString local = view().env().home() + QStringLiteral("/sky.png");
    ASSERT_TRUE(sky.save(local));
    ASSERT_TRUE(finish(view().model().chooseWindowBackgroundImage(local)));
    ASSERT_TRUE(spinUntil([&] {
        view().grab();
        return backdrop->imageShown() && !backdrop->imageReading();
    }));
    WindowBackdrop::setImageReadLimit(std::chrono::milliseconds(1500));

    WindowThreadWatch watch({share.serverProcessId()});

    auto* other = new WindowBackdrop(view().root());
    other->setSize(QSizeF(40, 40));
    const QUrl onShare = QUrl::fromLocalFile(share.folder() + QStringLiteral("/background.png"));
    backdrop->setBackgroundImageUrl(onShare);
    other->setBackgroundImageUrl(onShare);
    view().window().grabWindow();
    // Not how fast: a window held by the share never gets here; one that is not gets here at once.
    QElapsedTimer sinceAsked;
    sinceAsked.start();
    EXPECT_TRUE(backdrop->imageReading() && other->imageReading()) << "the picture was read on the window thread";
    EXPECT_TRUE(watch.servesAgain());
    EXPECT_LT(sinceAsked.elapsed(), 100) << "the window thread waited on the dead share";
    EXPECT_LE(backgroundReadings().threadCount(), 1);

    // Given up: the picture shown before stays.
    const auto settled = [&] {
        view().grab();
        return !backdrop->imageReading() && !other->imageReading();
    };
    ASSERT_TRUE(spinUntil(settled));
    // The window's own frame (the glass surfaces show whichever backdrop painted last).
    const auto showsSky = [&] {
        const QImage frame = backdrop->frame();
        const QColor c = frame.pixelColor(frame.width() / 2, frame.height() / 2);
        return c.blue() > c.red() + 60;
    };
    EXPECT_TRUE(backdrop->imageShown());
    EXPECT_TRUE(showsSky());
    EXPECT_EQ(backgroundReadings().stuckCount(), 1);

    // More requests while the share holds that reading start no other.
    for (int revision = 1; revision <= 3; ++revision) {
        backdrop->setBackgroundImageRevision(backdrop->backgroundImageRevision() + 1);
        other->setBackgroundImageRevision(revision);
        ASSERT_TRUE(spinUntil(settled));
        EXPECT_EQ(backgroundReadings().stuckCount(), 1);
        // The stuck reading has left the kind's count, and no other was started.
        EXPECT_EQ(backgroundReadings().threadCount(), 0);
        EXPECT_TRUE(backdrop->imageShown());
    }
    EXPECT_TRUE(showsSky());

    watch.stop();
    EXPECT_FALSE(watch.held()) << "the window thread waited on the dead share";
}

} // namespace
} // namespace roror::test
