/*
 * Tests check how a stored language choice and the preferred languages together pick Chinese or
 * English text. They go through three paths: the core reader (currentLanguage, coreText), the pure
 * functions (loadPreference, resolvedLanguage, text), and LocalizationSettings, which stores a
 * choice and signals observers. Most tests build a TestEnv with preferred languages first, so
 * stored values and language lists come from that environment. The shared settings instance drives
 * both the core reader and L.
 */
#include "core/model/AppActionFactory.h"
#include "core/model/AppLocalization.h"
#include "core/model/LocalizationSettings.h"
#include "platform/SettingsStore.h"
#include "tests/support/TestEnv.h"

#include <QSignalSpy>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>

using namespace roror;
using roror::test::TestEnv;

namespace {

// Reads the raw stored text through a newly opened store, so tests compare what was written rather
// than what a setter remembers; an absent key yields an empty string.
QString storedChoice()
{
    return SettingsStore::open()->value(AppLocalization::preferenceKey).toString();
}

} // namespace

// The rows show that only the first preferred language counts, matched without regard to case:
// "fr-FR, zh-Hans" gives English and "ZH-HANT-TW" gives Chinese. Stored text is matched exactly,
// so "Chinese", "english " or "" fall back to system.
TEST(LanguageRule, StoredChoiceTimesPreferredLanguages)
{
    // stored: nullptr = no entry; preferred languages; expected core-reader language.
    const struct {
        const char* stored;
        QStringList preferred;
        AppResolvedLanguage expected;
    } cases[] = {
        {nullptr, {"zh-Hans-CN", "en-US"}, AppResolvedLanguage::chinese},
        {nullptr, {"en-US", "zh-Hans-CN"}, AppResolvedLanguage::english},
        {nullptr, {}, AppResolvedLanguage::english},
        {nullptr, {"ZH-HANT-TW"}, AppResolvedLanguage::chinese},
        {nullptr, {"zh"}, AppResolvedLanguage::chinese},
        {nullptr, {"fr-FR", "zh-Hans"}, AppResolvedLanguage::english},
        {"system", {"zh-Hant-TW"}, AppResolvedLanguage::chinese},
        {"system", {"en-GB"}, AppResolvedLanguage::english},
        {"system", {}, AppResolvedLanguage::english},
        {"chinese", {"en-US"}, AppResolvedLanguage::chinese},
        {"chinese", {}, AppResolvedLanguage::chinese},
        {"english", {"zh-Hans"}, AppResolvedLanguage::english},
        {"english", {"en-US"}, AppResolvedLanguage::english},
        // Exact match only: anything else means system.
        {"Chinese", {"en-US"}, AppResolvedLanguage::english},
        {"Chinese", {"zh-Hans"}, AppResolvedLanguage::chinese},
        {"English", {"zh-Hans"}, AppResolvedLanguage::chinese},
        {"english ", {"zh-Hans"}, AppResolvedLanguage::chinese},
        {"", {"zh-Hans"}, AppResolvedLanguage::chinese},
        {"klingon", {"en-US"}, AppResolvedLanguage::english},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.stored ? c.stored : "<none>") + std::string(" / ") + c.preferred.join(',').toStdString());
        // Each row gets its own environment, so a stored value from one row cannot reach the next.
        TestEnv env(c.preferred);
        // Null leaves the key absent, unlike "", which is written and still read as system.
        if (c.stored)
            env.setLanguagePreference(QString::fromUtf8(c.stored));
        EXPECT_EQ(AppLocalization::currentLanguage(), c.expected);
        EXPECT_EQ(AppLocalization::coreText(QStringLiteral("中"), QStringLiteral("en")),
                  c.expected == AppResolvedLanguage::chinese ? QStringLiteral("中") : QStringLiteral("en"));
        const auto defaults = SettingsStore::open();
        const AppLanguagePreference loaded = AppLocalization::loadPreference(*defaults);
        // Checks the same outcome through the pure path, with the preferred list passed in
        // explicitly instead of read from the environment.
        EXPECT_EQ(AppLocalization::resolvedLanguage(loaded, c.preferred), c.expected);
        EXPECT_EQ(AppLocalization::text(QStringLiteral("z"), QStringLiteral("e"), loaded, c.preferred),
                  c.expected == AppResolvedLanguage::chinese ? QStringLiteral("z") : QStringLiteral("e"));
    }
}

TEST(LanguageRule, NonTextStoredValueMeansSystem)
{
    TestEnv env({QStringLiteral("zh-Hans")});
    {
        auto defaults = SettingsStore::open();
        // Stores the integer 2 so that the loaded value is not text; the sync and loadCopy come
        // before any later open reads it.
        defaults->setValue(AppLocalization::preferenceKey, 2);
        defaults->sync();
        SettingsStore::loadCopy();
    }
    auto defaults = SettingsStore::open();
    EXPECT_EQ(AppLocalization::loadPreference(*defaults), AppLanguagePreference::system);
    EXPECT_EQ(AppLocalization::currentLanguage(), AppResolvedLanguage::chinese);

    // Saving replaces the integer with the text "english", and the core reader follows at once.
    AppLocalization::savePreference(AppLanguagePreference::english, *defaults);
    EXPECT_EQ(storedChoice(), QStringLiteral("english"));
    EXPECT_EQ(AppLocalization::currentLanguage(), AppResolvedLanguage::english);
}

TEST(LocalizationSettings, SetterPublishesAndStoresEvenWhenUnchanged)
{
    TestEnv env({QStringLiteral("zh-Hans")});
    LocalizationSettings settings(AppLanguagePreference::system);
    QSignalSpy spy(&settings, &LocalizationSettings::preferenceChanged);

    // An observer sees the new value and, through the core reader, the new stored choice.
    QList<QString> seenByObserver;
    QObject::connect(&settings, &LocalizationSettings::preferenceChanged, &settings, [&](AppLanguagePreference p) {
        EXPECT_EQ(settings.preference(), p);
        seenByObserver.append(AppActionFactory::status(false).title);
    });

    settings.setPreference(AppLanguagePreference::english);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<AppLanguagePreference>(), AppLanguagePreference::english);
    EXPECT_EQ(storedChoice(), QStringLiteral("english"));
    EXPECT_EQ(settings.text(QStringLiteral("中"), QStringLiteral("en")), QStringLiteral("en"));

    // The same value again still announces and stores.
    {
        auto defaults = SettingsStore::open();
        // Removing the key shows that a second identical set writes again instead of being skipped
        // as unchanged.
        defaults->remove(AppLocalization::preferenceKey);
        defaults->sync();
        SettingsStore::loadCopy();
    }
    settings.setPreference(AppLanguagePreference::english);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(storedChoice(), QStringLiteral("english"));

    settings.setPreference(AppLanguagePreference::system);
    EXPECT_EQ(storedChoice(), QStringLiteral("system"));
    EXPECT_EQ(settings.text(QStringLiteral("中"), QStringLiteral("en")), QStringLiteral("中"));
    EXPECT_EQ(seenByObserver,
              (QList<QString>{QStringLiteral("Refresh Status"), QStringLiteral("Refresh Status"),
                              QStringLiteral("刷新状态")}));

    // Through the property, as a bound control would.
    EXPECT_TRUE(settings.setProperty("preference", QVariant::fromValue(AppLanguagePreference::chinese)));
    EXPECT_EQ(settings.property("preference").value<AppLanguagePreference>(), AppLanguagePreference::chinese);
    EXPECT_EQ(storedChoice(), QStringLiteral("chinese"));
    // Four signals: English twice, system once, then chinese through the property.
    EXPECT_EQ(spy.count(), 4);
}

TEST(LocalizationSettings, TextReturnsTheChosenArgumentWhateverItHolds)
{
    TestEnv env({QStringLiteral("en-US")});
    LocalizationSettings settings(AppLanguagePreference::chinese);
    // The chosen argument is returned even when it is empty; there is no fallback to the other
    // language.
    EXPECT_EQ(settings.text(QString(), QStringLiteral("en")), QString());
    settings.setPreference(AppLanguagePreference::english);
    EXPECT_EQ(settings.text(QStringLiteral("中"), QString()), QString());
    // The preferred languages are read at every text, not kept.
    settings.setPreference(AppLanguagePreference::system);
    EXPECT_EQ(settings.text(QStringLiteral("中"), QStringLiteral("en")), QStringLiteral("en"));
    // Only the preferred languages change here, yet the text flips to Chinese, so system is
    // resolved at each call.
    env.setPreferredLanguages({QStringLiteral("zh-Hant")});
    EXPECT_EQ(settings.text(QStringLiteral("中"), QStringLiteral("en")), QStringLiteral("中"));
}

TEST(LocalizationSettings, SharedSetterDrivesTheCoreAndLEvaluatesOnlyTheChosenText)
{
    TestEnv env({QStringLiteral("zh-Hans")});
    LocalizationSettings& shared = LocalizationSettings::shared();
    // Both calls return one address, so shared hands out a single instance.
    EXPECT_EQ(&shared, &LocalizationSettings::shared());

    shared.setPreference(AppLanguagePreference::english);
    EXPECT_EQ(storedChoice(), QStringLiteral("english"));
    EXPECT_EQ(AppActionFactory::clean(true, false).title, QStringLiteral("Preview Cleanup Items"));

    int zhCalls = 0;
    int enCalls = 0;
    auto zh = [&] {
        ++zhCalls;
        return QStringLiteral("中");
    };
    auto en = [&] {
        ++enCalls;
        return QStringLiteral("en");
    };
    // L calls only the chosen callable: under english, en runs once and zh never.
    EXPECT_EQ(L(zh, en), QStringLiteral("en"));
    EXPECT_EQ(zhCalls, 0);
    EXPECT_EQ(enCalls, 1);

    shared.setPreference(AppLanguagePreference::system);
    // Under system with zh-Hans, zh runs once, while en stays at its earlier single call.
    EXPECT_EQ(L(zh, en), QStringLiteral("中"));
    EXPECT_EQ(zhCalls, 1);
    EXPECT_EQ(enCalls, 1);
    EXPECT_EQ(AppActionFactory::clean(true, false).title, QStringLiteral("预览清理项目"));
}

TEST(LocalizationSettings, SharedLivesInTheMainThreadWhoeverAsksFirst)
{
    // The instance is fetched from a pool thread, yet its thread affinity must be the
    // application's main thread.
    const auto fromPool = QtConcurrent::run([] { return &LocalizationSettings::shared(); }).result();
    EXPECT_EQ(fromPool, &LocalizationSettings::shared());
    EXPECT_EQ(fromPool->thread(), QCoreApplication::instance()->thread());
}
