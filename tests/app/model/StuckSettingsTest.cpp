/*
 * Checks that AppModel answers settings reads at once while its writes wait behind another process
 * holding the settings file's lock. A LockHolder takes the lock on the save target. A toggle and a
 * language choice are then made, and expectReadsAtOnce requires the background name, a core text
 * (still Chinese) and the toggle to answer without waiting. Once the holder ends, the test waits
 * for the language, the writes and the event queue. It then checks that both values reached the
 * INI file and that no alert was raised.
 */
#include "app/model/AppModel.h"
#include "core/model/AppLocalization.h"
#include "core/model/LocalizationSettings.h"
#include "base/AtomicFile.h"
#include "platform/SettingsStore.h"
#include "tests/app/model/ModelTestSupport.h"
#include "tests/support/LockHolder.h"
#include "tests/support/TestEnv.h"

#include <QSettings>
#include <functional>
#include <gtest/gtest.h>

namespace roror::test {
namespace {

// Another Roror process holds the settings file's lock while the user flips a toggle and picks a
// language: both saves wait for it. The window meanwhile reads what the Settings page shows and
// the core's texts, each at once.
TEST(StuckSettings, TheWindowReadsWhileTwoSavesWaitForAnotherProcess)
{
    LockHolder::actIfChild();
    TestEnv env;
    useLanguage(AppLanguagePreference::chinese);
    const QString background = env.home() + QStringLiteral("/.local/share/roror/wallpaper-1.png");
    // Seeds a chosen background whose stored name value pairs the copy's path with Beach.png, the
    // name the window must show.
    ASSERT_EQ(SettingsStore::write({{QStringLiteral("customWindowBackgroundPath"), background},
                                    {QStringLiteral("customWindowBackgroundChosenName"),
                                     QStringList{background, QStringLiteral("Beach.png")}}}),
              std::nullopt);
    AppModel model(fakeServices(env));
    int error = 0;
    // The lock is taken on the save target's path plus .lock, the file the model's saves must wait
    // on.
    LockHolder other(saveTarget(env.settingsPath(), &error) + QStringLiteral(".lock"), 4000);
    ASSERT_TRUE(other.held());

    model.setShowHealthAura(false);
    model.chooseLanguage(AppLanguagePreference::english);
    expectReadsAtOnce({
        {"the background's name", [&] { return model.customWindowBackgroundName(); }, QStringLiteral("Beach.png")},
        {"an update text", [] { return AppLocalization::coreText(QStringLiteral("中"), QStringLiteral("en")); },
         QStringLiteral("中")},
        {"the toggle", [&] { return model.showHealthAura() ? QStringLiteral("on") : QStringLiteral("off"); },
         QStringLiteral("off")},
    });

    // After the other process lets go, the test waits for the language to apply, for the pending
    // writes and for queued events before checking the file.
    ASSERT_TRUE(other.waitForEnd(20000));
    ASSERT_TRUE(
        spinUntil([] { return LocalizationSettings::shared().preference() == AppLanguagePreference::english; }, 20000));
    SettingsStore::waitForWrites();
    drainEvents();
    EXPECT_FALSE(model.alertMessage());
    EXPECT_EQ(AppLocalization::coreText(QStringLiteral("中"), QStringLiteral("en")), QStringLiteral("en"));
    EXPECT_FALSE(model.showHealthAura());
    // Both values reached the INI file: the toggle as the text false and the language as english.
    QSettings file(env.settingsPath(), QSettings::IniFormat);
    EXPECT_EQ(file.value(QStringLiteral("showHealthAura")).toString(), QStringLiteral("false"));
    EXPECT_EQ(file.value(AppLocalization::preferenceKey).toString(), QStringLiteral("english"));
    // The language is shared across tests, so English is restored.
    useLanguage(AppLanguagePreference::english);
}

} // namespace
} // namespace roror::test
