/*
 * Exercises the list model of the optimize safeguards sheet, with the whitelist load and save
 * services replaced by lambdas over a fixture field. Each test builds an AppModel, attaches the
 * sheet with setModel, requests the whitelist action and spins until loading ends before reading
 * rows, since the ticks follow the file only once the load has finished. The tests then drive
 * ticks through setChecked and setData. They check that the selection signal fires once per real
 * change, that cancel and restore never write, that save writes the ticks and custom keys once,
 * that a failed load blocks saving, and that a language switch retitles the rows.
 */
#include "app/pages/optimize/OptimizeSafeguards.h"
#include "core/engines/optimize/OptimizeWhitelistStore.h"
#include "core/model/AppActionFactory.h"
#include "tests/app/model/ModelTestSupport.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace roror;
using namespace roror::test;

namespace {

class SafeguardsSheet : public ::testing::Test {
protected:
    // English is set first because most expected strings are English, and each Chinese check
    // switches back at its end.
    void SetUp() override
    {
        useLanguage(AppLanguagePreference::english);
        // The load lambda returns stored, or throws the store's error while failLoad is set; it
        // reads failLoad at call time, so a test may flip it between requests.
        services.loadOptimizeWhitelist = [this](const QString&) {
            if (failLoad)
                throw OptimizeWhitelistStoreError(QStringLiteral("safeguards file unreadable"));
            return stored;
        };
        // The save lambda ignores the path and the optional previous state, counts each write in
        // saves and replaces stored, so a later load reads back what was saved.
        services.saveOptimizeWhitelist = [this](const OptimizeWhitelistState& state, const QString&,
                                                const std::optional<OptimizeWhitelistState>&) {
            ++saves;
            stored = state;
        };
    }

    // Linear search by OptionIdRole; gives -1 when no row carries the id.
    int rowOf(const OptimizeSafeguards& sheet, const QString& id) const
    {
        for (int i = 0; i < sheet.rowCount(); ++i) {
            if (sheet.index(i).data(OptimizeSafeguards::OptionIdRole).toString() == id)
                return i;
        }
        return -1;
    }

    // env is declared before services because members start in declaration order and fakeServices
    // reads env.
    TestEnv env;
    AppModelServices services = fakeServices(env);
    OptimizeWhitelistState stored;
    bool failLoad = false;
    int saves = 0;
};

TEST_F(SafeguardsSheet, TicksFollowTheSelectionAndEachClickIsOneChange)
{
    const QString first = OptimizeWhitelistStore::options().first().id;
    const QString last = OptimizeWhitelistStore::options().last().id;
    // Only the last catalogue option is stored, so row 0 loads unticked and row 22, the last of
    // the 23, loads ticked.
    stored.selectedKeys = {last};
    AppModel model(services);
    OptimizeSafeguards sheet;
    sheet.setModel(&model);
    model.request(AppActionFactory::optimizeWhitelist());
    ASSERT_TRUE(spinUntil([&] { return !model.optimizeWhitelistLoading(); }));
    ASSERT_TRUE(model.showingOptimizeProtectionSheet());
    ASSERT_EQ(sheet.rowCount(), 23);
    EXPECT_EQ(sheet.index(0).data(OptimizeSafeguards::OptionIdRole).toString(), first);
    EXPECT_FALSE(sheet.index(0).data(OptimizeSafeguards::CheckedRole).toBool());
    EXPECT_TRUE(sheet.index(22).data(OptimizeSafeguards::CheckedRole).toBool());
    // With no custom keys stored, the count text is empty rather than a sentence with zero in it.
    EXPECT_EQ(sheet.customCountText(), QString());

    QSignalSpy selection(&model, &AppModel::optimizeWhitelistSelectionChanged);
    QSignalSpy rows(&sheet, &QAbstractItemModel::dataChanged);
    sheet.setChecked(first, true);
    EXPECT_EQ(selection.count(), 1);
    EXPECT_GT(rows.count(), 0);
    EXPECT_TRUE(sheet.index(0).data(OptimizeSafeguards::CheckedRole).toBool());
    // Ticking an already ticked id and unticking an id that is no option both leave the selection
    // signal count at 1.
    sheet.setChecked(first, true);
    sheet.setChecked(QStringLiteral("not-ticked"), false);
    EXPECT_EQ(selection.count(), 1);
    // setData on CheckedRole reports success and counts as a second change, which brings the
    // selection back to just the stored key.
    EXPECT_TRUE(sheet.setData(sheet.index(0), false, OptimizeSafeguards::CheckedRole));
    EXPECT_EQ(selection.count(), 2);
    EXPECT_EQ(model.optimizeWhitelistSelection(), QSet<QString>{last});

    // Cancel keeps the clicks in memory, unsaved; the next opening reads the file again.
    sheet.setChecked(first, true);
    sheet.file()->cancel();
    EXPECT_FALSE(model.showingOptimizeProtectionSheet());
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(model.optimizeWhitelistSelection(), (QSet<QString>{first, last}));
    model.request(AppActionFactory::optimizeWhitelist());
    ASSERT_TRUE(spinUntil([&] { return !model.optimizeWhitelistLoading(); }));
    EXPECT_EQ(model.optimizeWhitelistSelection(), QSet<QString>{last});
}

TEST_F(SafeguardsSheet, CustomEntriesAreCountedKeptByRestoreAndSaved)
{
    stored.selectedKeys = {OptimizeWhitelistStore::options().at(3).id};
    // Custom keys are not catalogue ids; they show up only in the count text and must survive a
    // save.
    stored.customKeys = {QStringLiteral("my-check"), QStringLiteral("other-check")};
    AppModel model(services);
    OptimizeSafeguards sheet;
    sheet.setModel(&model);
    model.request(AppActionFactory::optimizeWhitelist());
    ASSERT_TRUE(spinUntil([&] { return !model.optimizeWhitelistLoading(); }));
    EXPECT_EQ(sheet.customCountText(), QStringLiteral("2 custom items are also preserved."));
    // The count text is built on each call from the current language, so no reload is needed after
    // the switch.
    useLanguage(AppLanguagePreference::chinese);
    EXPECT_EQ(sheet.customCountText(), QStringLiteral("另外保留了 2 个自定义项。"));
    useLanguage(AppLanguagePreference::english);

    // Restore unticks every catalogue row, the stored option 3 included, yet keeps the two custom
    // keys, leaves the sheet open and writes nothing.
    sheet.restoreDefaults();
    for (int i = 0; i < sheet.rowCount(); ++i)
        EXPECT_FALSE(sheet.index(i).data(OptimizeSafeguards::CheckedRole).toBool());
    EXPECT_EQ(sheet.customCountText(), QStringLiteral("2 custom items are also preserved."));
    EXPECT_TRUE(model.showingOptimizeProtectionSheet());
    EXPECT_EQ(saves, 0);

    const QString ticked = OptimizeWhitelistStore::options().at(5).id;
    sheet.setChecked(ticked, true);
    EXPECT_TRUE(sheet.file()->save());
    // The write runs off the window thread; the sheet waits for it.
    EXPECT_TRUE(spinUntil([&] { return !sheet.file()->saving(); }));
    EXPECT_FALSE(model.showingOptimizeProtectionSheet());
    EXPECT_EQ(saves, 1);
    // Restore cleared option 3, so after option 5 is ticked the saved set is exactly that one id,
    // and the custom keys keep their order.
    EXPECT_EQ(stored.selectedKeys, QSet<QString>{ticked});
    EXPECT_EQ(stored.customKeys, (QStringList{QStringLiteral("my-check"), QStringLiteral("other-check")}));
    EXPECT_EQ(model.statusTitle(), QStringLiteral("Safeguards Updated"));
}

TEST_F(SafeguardsSheet, AFileThatFailedToLoadIsShownAndNeverSavedOver)
{
    AppModel model(services);
    OptimizeSafeguards sheet;
    sheet.setModel(&model);
    // failLoad is set after the model exists but before the request, so the requested load is the
    // one that throws.
    failLoad = true;
    model.request(AppActionFactory::optimizeWhitelist());
    ASSERT_TRUE(spinUntil([&] { return !model.optimizeWhitelistLoading(); }));
    EXPECT_TRUE(model.showingOptimizeProtectionSheet());
    EXPECT_TRUE(sheet.file()->loadFailed());
    EXPECT_FALSE(sheet.file()->canSave());
    EXPECT_TRUE(sheet.file()->loadErrorText().contains(QStringLiteral("safeguards file unreadable")));
    // Ticks can still change, but save refuses and returns false, so nothing is written and the
    // sheet stays open.
    sheet.setChecked(OptimizeWhitelistStore::options().first().id, true);
    EXPECT_FALSE(sheet.file()->save());
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(model.showingOptimizeProtectionSheet());

    // A second request with loading working again clears the failed state, and save then writes
    // once.
    failLoad = false;
    model.request(AppActionFactory::optimizeWhitelist());
    ASSERT_TRUE(spinUntil([&] { return !model.optimizeWhitelistLoading(); }));
    EXPECT_FALSE(sheet.file()->loadFailed());
    EXPECT_TRUE(sheet.file()->save());
    // The write runs off the window thread; the sheet waits for it.
    EXPECT_TRUE(spinUntil([&] { return !sheet.file()->saving(); }));
    EXPECT_EQ(saves, 1);
}

TEST_F(SafeguardsSheet, ALanguageSwitchRetitlesTheOptions)
{
    AppModel model(services);
    OptimizeSafeguards sheet;
    sheet.setModel(&model);
    const QString english = sheet.index(0).data(OptimizeSafeguards::TitleRole).toString();
    QSignalSpy rows(&sheet, &QAbstractItemModel::dataChanged);
    // One language switch emits a single dataChanged for the rows; the expected title is read from
    // the catalogue after the switch, so it is the Chinese one.
    useLanguage(AppLanguagePreference::chinese);
    EXPECT_EQ(rows.count(), 1);
    const QString chinese = sheet.index(0).data(OptimizeSafeguards::TitleRole).toString();
    EXPECT_NE(english, chinese);
    EXPECT_EQ(chinese, OptimizeWhitelistStore::options().first().title());
    useLanguage(AppLanguagePreference::english);
}

} // namespace
