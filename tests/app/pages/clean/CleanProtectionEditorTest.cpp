/*
 * Tests the protection-list sheet, where CleanProtectionEditor edits the model's whitelist text
 * and its ProtectionFile reports load state and runs save and cancel. The fixture fakes the loader
 * and saver over an in-memory pattern list, and the loader can be made to throw. Each test opens
 * the sheet through the cleanWhitelist action and waits for loading to end before checking text or
 * load state. The cases cover saving edits, restoring defaults, cancelling, a failed load that
 * blocks saving, and a failed write that keeps the sheet open.
 */
#include "app/pages/clean/CleanProtectionEditor.h"
#include "core/model/AppActionFactory.h"
#include "core/engines/clean/CleanWhitelistStore.h"
#include "tests/app/model/ModelTestSupport.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace roror;
using namespace roror::test;

namespace {

class CleanProtectionSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        useLanguage(AppLanguagePreference::english);
        services.loadCleanWhitelist = [this](const QString&) {
            // The thrown message is expected to appear inside the sheet's load error text.
            if (failLoad)
                throw std::runtime_error("whitelist is not UTF-8");
            return CleanWhitelistState{stored};
        };
        // The saver counts writes and keeps the saved patterns, so the next open reads back what
        // was written.
        services.saveCleanWhitelist
            = [this](const CleanWhitelistState& state, const QString&, const std::optional<CleanWhitelistState>&) {
                  ++saves;
                  stored = state.patterns;
              };
    }

    // Opens the sheet and waits for the list, which is read off the window thread.
    void open(AppModel& model)
    {
        model.request(AppActionFactory::cleanWhitelist());
        ASSERT_TRUE(spinUntil([&] { return !model.cleanWhitelistLoading(); }));
    }

    TestEnv env;
    AppModelServices services = fakeServices(env);
    // Loaded patterns appear one per line with no trailing newline.
    QStringList stored{QStringLiteral("~/Projects"), QStringLiteral("~/Library/Caches/keep*")};
    bool failLoad = false;
    int saves = 0;
};

TEST_F(CleanProtectionSheetTest, EditsLiveInTheModelAndSaveWritesThemAndCloses)
{
    AppModel model(services);
    CleanProtectionEditor editor;
    editor.setModel(&model);
    open(model);
    ASSERT_TRUE(model.showingCleanProtectionSheet());
    EXPECT_EQ(editor.text(), QStringLiteral("~/Projects\n~/Library/Caches/keep*"));
    EXPECT_FALSE(editor.file()->loadFailed());
    EXPECT_TRUE(editor.file()->canSave());

    QSignalSpy textSpy(&editor, &CleanProtectionEditor::textChanged);
    // Surrounding spaces and blank lines are kept in the model's text but dropped from what is
    // saved: two patterns are stored.
    editor.setText(QStringLiteral("  ~/Projects  \n\n~/Music\n"));
    EXPECT_EQ(model.cleanWhitelistText(), QStringLiteral("  ~/Projects  \n\n~/Music\n"));
    EXPECT_EQ(textSpy.count(), 1);
    // Setting the text the editor already holds emits no second textChanged.
    editor.setText(model.cleanWhitelistText());
    EXPECT_EQ(textSpy.count(), 1);

    // save returns true once the write has started; the outcome is checked after saving ends.
    EXPECT_TRUE(editor.file()->save());
    // The write runs off the window thread; the sheet waits for it.
    EXPECT_TRUE(spinUntil([&] { return !editor.file()->saving(); }));
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(stored, (QStringList{QStringLiteral("~/Projects"), QStringLiteral("~/Music")}));
    EXPECT_FALSE(model.showingCleanProtectionSheet());
    EXPECT_EQ(model.statusTitle(), QStringLiteral("Protection List Updated"));
}

TEST_F(CleanProtectionSheetTest, RestoreDefaultsReplacesTheTextAndCancelWritesNothing)
{
    AppModel model(services);
    CleanProtectionEditor editor;
    editor.setModel(&model);
    open(model);
    editor.setText(QStringLiteral("my edit"));
    // Restoring defaults replaces the typed text with the 21 default patterns, with no trailing
    // newline, and neither saves nor closes the sheet.
    editor.restoreDefaults();
    const QStringList lines = editor.text().split(QLatin1Char('\n'));
    EXPECT_EQ(lines, CleanWhitelistStore::defaultPatterns());
    EXPECT_EQ(lines.size(), 21);
    EXPECT_FALSE(editor.text().endsWith(QLatin1Char('\n')));
    EXPECT_TRUE(model.showingCleanProtectionSheet());

    // Cancel closes the sheet without a write, but the model keeps the default text until the next
    // open reloads the stored list.
    editor.file()->cancel();
    EXPECT_FALSE(model.showingCleanProtectionSheet());
    EXPECT_EQ(saves, 0);
    // The unsaved text stays until the next request reloads it from the store.
    EXPECT_EQ(model.cleanWhitelistText().split(QLatin1Char('\n')).size(), 21);
    open(model);
    EXPECT_EQ(editor.text(), QStringLiteral("~/Projects\n~/Library/Caches/keep*"));
}

TEST_F(CleanProtectionSheetTest, AListThatFailedToLoadIsShownAndNeverSavedOver)
{
    AppModel model(services);
    CleanProtectionEditor editor;
    editor.setModel(&model);
    // The spy is attached before opening so the load-state change from the failed read is counted.
    QSignalSpy loadState(editor.file(), &ProtectionFile::loadStateChanged);
    failLoad = true;
    open(model);
    EXPECT_TRUE(model.showingCleanProtectionSheet());
    EXPECT_GT(loadState.count(), 0);
    EXPECT_TRUE(editor.file()->loadFailed());
    EXPECT_FALSE(editor.file()->canSave());
    EXPECT_TRUE(editor.file()->loadErrorText().contains(QStringLiteral("whitelist is not UTF-8")));
    EXPECT_TRUE(editor.file()->loadErrorText().startsWith(QStringLiteral("The protection list could not be read")));

    editor.setText(QStringLiteral("~/only-this"));
    // save refuses and returns false while the load has failed, even with new text, so the unread
    // list is never overwritten.
    EXPECT_FALSE(editor.file()->save());
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(model.showingCleanProtectionSheet()) << "the sheet stays open instead of closing as if saved";

    useLanguage(AppLanguagePreference::chinese);
    // The error text follows the language switch.
    EXPECT_TRUE(editor.file()->loadErrorText().startsWith(QStringLiteral("保护名单没有读取成功")));
    useLanguage(AppLanguagePreference::english);

    // Once the list loads again the sheet saves as usual.
    editor.file()->cancel();
    failLoad = false;
    open(model);
    EXPECT_FALSE(editor.file()->loadFailed());
    EXPECT_EQ(editor.file()->loadErrorText(), QString());
    EXPECT_TRUE(editor.file()->save());
    // The write runs off the window thread; the sheet waits for it.
    EXPECT_TRUE(spinUntil([&] { return !editor.file()->saving(); }));
    EXPECT_EQ(saves, 1);
}

// What was typed stays on the open sheet under the alert, to be saved again.
TEST_F(CleanProtectionSheetTest, AFailedWriteKeepsTheSheetOpenAndTheAlertSaysWhy)
{
    // This saver always throws, so the write fails after save has already returned true.
    services.saveCleanWhitelist
        = [](const CleanWhitelistState&, const QString&, const std::optional<CleanWhitelistState>&) {
              throw std::runtime_error("disk full");
          };
    AppModel model(services);
    CleanProtectionEditor editor;
    editor.setModel(&model);
    open(model);
    editor.setText(QStringLiteral("~/x"));
    EXPECT_TRUE(editor.file()->save());
    // The write runs off the window thread; the sheet waits for it.
    EXPECT_TRUE(spinUntil([&] { return !editor.file()->saving(); }));
    EXPECT_TRUE(model.showingCleanProtectionSheet());
    // The alert carries the thrown message, and the typed text stays for another save.
    EXPECT_EQ(model.alertMessage(), std::optional<QString>(QStringLiteral("disk full")));
    EXPECT_EQ(editor.text(), QStringLiteral("~/x"));
    EXPECT_TRUE(editor.file()->canSave());
}

} // namespace
