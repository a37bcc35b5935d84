#include "app/kit/KitText.h"
#include "app/kit/RelativeDateText.h"
#include "app/kit/TextBreaks.h"
#include "core/model/LocalizationSettings.h"
#include "platform/SettingsStore.h"
#include "tests/support/TestEnv.h"

#include <QTimeZone>
#include <cmath>
#include <gtest/gtest.h>

namespace roror::test {
namespace {

const AppResolvedLanguage en = AppResolvedLanguage::english;
const AppResolvedLanguage zh = AppResolvedLanguage::chinese;

QDateTime at(const char* iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

TEST(RelativeDates, ShortPhraseTakesTheLargestWholeCalendarUnit)
{
    const QDateTime now = at("2024-03-31T12:00:00Z");
    struct Case {
        const char* date;
        const char* english;
        const char16_t* chinese;
    };
    const Case cases[] = {
        {"2024-03-31T12:00:00Z", "0 sec. ago", u"0秒前"},
        {"2024-03-31T11:59:15Z", "45 sec. ago", u"45秒前"},
        // Now is past; so is less than a second ahead (a stored date rounded up), but not a second.
        {"2024-03-31T12:00:00.999Z", "0 sec. ago", u"0秒前"},
        {"2024-03-31T11:59:59.999Z", "0 sec. ago", u"0秒前"},
        {"2024-03-31T12:00:01Z", "in 1 sec.", u"1秒后"},
        {"2024-03-31T11:58:59.5Z", "1 min. ago", u"1分钟前"},
        {"2024-03-31T11:59:00Z", "1 min. ago", u"1分钟前"},
        {"2024-03-31T10:01:00Z", "1 hr. ago", u"1小时前"},
        {"2024-03-30T12:00:01Z", "23 hr. ago", u"23小时前"},
        {"2024-03-30T12:00:00Z", "1 day ago", u"1天前"},
        {"2024-03-25T12:00:00Z", "6 days ago", u"6天前"},
        {"2024-03-24T12:00:00Z", "1 wk. ago", u"1周前"},
        {"2024-03-02T12:00:00Z", "4 wk. ago", u"4周前"},
        {"2024-02-29T12:00:00Z", "1 mo. ago", u"1个月前"},
        {"2023-04-01T12:00:00Z", "11 mo. ago", u"11个月前"},
        {"2023-03-31T12:00:00Z", "1 yr. ago", u"1年前"},
        {"2021-01-01T00:00:00Z", "3 yr. ago", u"3年前"},
        {"2024-03-31T14:30:00Z", "in 2 hr.", u"2小时后"},
        {"2024-04-03T12:00:00Z", "in 3 days", u"3天后"},
        {"2024-04-01T12:00:00Z", "in 1 day", u"1天后"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RelativeDateText::shortPhrase(at(c.date), now, en), QString::fromLatin1(c.english)) << c.date;
        EXPECT_EQ(RelativeDateText::shortPhrase(at(c.date), now, zh), QString::fromUtf16(c.chinese)) << c.date;
    }
}

// The phrase is rebuilt exactly when it would read differently: the wait is until the next whole
// unit since (or, ahead, until) the moment, at most an hour.
TEST(RelativeDates, TheWaitEndsWhenThePhraseWouldChange)
{
    const QDateTime now = at("2024-03-31T12:00:00Z");
    struct Case {
        const char* date;
        qint64 wait;
    };
    const Case cases[] = {
        {"2024-03-31T12:00:00Z", 1000},     // 0 sec. ago -> 1 sec. ago
        {"2024-03-31T11:59:59.250Z", 250},  // 0 sec. -> 1 sec.
        {"2024-03-31T12:00:00.400Z", 1400}, // now, from a date just ahead
        {"2024-03-31T11:59:01Z", 1000},     // 59 sec. -> 1 min.
        {"2024-03-31T11:58:55Z", 55000},    // 1 min. -> 2 min.
        {"2024-03-31T11:00:30Z", 30000},    // 59 min. -> 1 hr.
        {"2024-03-31T10:30:00Z", 1800000},  // 1 hr. -> 2 hr.
        {"2024-03-31T09:00:00Z", 3600000},  // 3 hr. -> 4 hr., the longest wait
        {"2024-03-30T12:00:01Z", 1000},     // 23 hr. -> 1 day
        {"2024-03-28T12:00:00Z", 3600000},  // days: an hour at most
        {"2024-03-24T12:00:00.5Z", 500},    // 6 days -> 1 wk.
        {"2024-02-29T12:00:00Z", 3600000},  // months
        {"2024-03-31T12:00:03.250Z", 251},  // in 3 sec. -> in 2 sec.
        {"2024-03-31T12:00:01Z", 1},        // in 1 sec. -> now
        {"2024-03-31T12:10:00Z", 1},        // in 10 min. -> in 9 min.
        {"2024-03-31T12:10:30Z", 30001},    // in 10 min. -> in 9 min.
    };
    for (const Case& c : cases)
        EXPECT_EQ(RelativeDateText::msUntilChange(at(c.date), now), c.wait) << c.date;

    // After the wait the phrase reads differently; a millisecond before it does not.
    for (const Case& c : cases) {
        const qint64 wait = RelativeDateText::msUntilChange(at(c.date), now);
        if (wait == 3600000)
            continue;
        const QString before = RelativeDateText::shortPhrase(at(c.date), now, en);
        EXPECT_EQ(RelativeDateText::shortPhrase(at(c.date), now.addMSecs(wait - 1), en), before) << c.date;
        EXPECT_NE(RelativeDateText::shortPhrase(at(c.date), now.addMSecs(wait), en), before) << c.date;
    }
}

TEST(RelativeDates, AStoredDateIsReadToTheMillisecond)
{
    const QDateTime now = at("2024-03-31T12:00:00Z");
    const double stored = double(now.toMSecsSinceEpoch()) / 1000.0;
    EXPECT_EQ(RelativeDateText::storedMoment(stored), now);
    for (double none : {0.0, -5.0, std::nan(""), double(INFINITY)})
        EXPECT_EQ(RelativeDateText::storedMoment(none), std::nullopt) << none;
    // Stored at the moment the line is built: now, never ahead.
    EXPECT_EQ(RelativeDateText::storedPhrase(stored, now, en), QStringLiteral("0 sec. ago"));
    EXPECT_EQ(RelativeDateText::storedPhrase(stored + 0.0004, now, zh), QStringLiteral("0秒前"));
}

TEST(RelativeDates, PhrasesSpeakTheInterfaceLanguageWhateverTheSystemSpeaks)
{
    TestEnv env({QStringLiteral("en-US")});
    LocalizationSettings& settings = LocalizationSettings::shared();
    const AppLanguagePreference before = settings.preference();
    settings.setPreference(AppLanguagePreference::chinese);
    EXPECT_EQ(RelativeDateText::phraseLanguage(), zh);
    env.setPreferredLanguages({QStringLiteral("zh-CN")});
    settings.setPreference(AppLanguagePreference::english);
    EXPECT_EQ(RelativeDateText::phraseLanguage(), en);
    settings.setPreference(AppLanguagePreference::system);
    EXPECT_EQ(RelativeDateText::phraseLanguage(), zh);
    settings.setPreference(before);
    SettingsStore::finishWrites(10000);
}

TEST(PageLastRunLines, NoLineWithoutAPositiveStoredDate)
{
    const QDateTime now = at("2024-03-31T12:00:00Z");
    for (double stored : {0.0, -5.0, std::nan(""), double(INFINITY)})
        EXPECT_EQ(PageLines::lastRunLine(PageLines::LastRun::clean, stored, 3, now, en, en), std::nullopt) << stored;
}

TEST(PageLastRunLines, LineInTheInterfaceLanguageAroundThePhraseInTheSystemLanguage)
{
    const QDateTime now = at("2024-03-31T12:00:00Z");
    const double threeDaysAgo = double(now.addDays(-3).toSecsSinceEpoch());
    using PageLines::LastRun;
    struct Case {
        LastRun kind;
        qint64 count;
        AppResolvedLanguage line;
        AppResolvedLanguage phrase;
        const char16_t* expected;
    };
    const Case cases[] = {
        {LastRun::clean, 42, en, en, u"Last cleaned 3 days ago · 42 items"},
        {LastRun::clean, 1, en, en, u"Last cleaned 3 days ago · 1 item"},
        {LastRun::clean, 0, zh, zh, u"上次清理 3天前 · 处理 0 项"},
        {LastRun::optimize, 7, en, en, u"Last optimized 3 days ago · 7 items"},
        {LastRun::optimize, 7, zh, zh, u"上次优化 3天前 · 执行 7 项"},
        // The application in English on a system set to Chinese.
        {LastRun::clean, 5, en, zh, u"Last cleaned 3天前 · 5 items"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PageLines::lastRunLine(c.kind, threeDaysAgo, c.count, now, c.line, c.phrase),
                  QString::fromUtf16(c.expected));
}

TEST(PageLastRunLines, SelectionCountAlwaysShowsTheNumber)
{
    EXPECT_EQ(PageLines::selectedCount(0, en), QStringLiteral("0 selected"));
    EXPECT_EQ(PageLines::selectedCount(0, zh), QStringLiteral("已选中 0 个"));
    EXPECT_EQ(PageLines::selectedCount(12, en), QStringLiteral("12 selected"));
}

// The last two characters of a paragraph ending in Chinese or Japanese are joined (after any
// closing punctuation and space is stepped over); anything else is left as it is.
TEST(TextBreaksCjk, TheLastTwoCharactersOfAParagraphAreJoined)
{
    const QString wj(QChar(0x2060));
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        {QStringLiteral("未保存的内容会丢失。"), QStringLiteral("未保存的内容会丢") + wj + QStringLiteral("失。")},
        {QStringLiteral("确认操作"), QStringLiteral("确认操") + wj + QStringLiteral("作")},
        {QStringLiteral("删除吗？」 "), QStringLiteral("删除") + wj + QStringLiteral("吗？」 ")},
        {QStringLiteral("第一段结束。\n第二段也结束。"),
         QStringLiteral("第一段结") + wj + QStringLiteral("束。\n第二段也结") + wj + QStringLiteral("束。")},
        {QStringLiteral("ファイルを開けません。"), QStringLiteral("ファイルを開けませ") + wj + QStringLiteral("ん。")},
        {QStringLiteral("Any unsaved work will be lost."), QStringLiteral("Any unsaved work will be lost.")},
        {QStringLiteral("无法打开 /home/u/x.txt"), QStringLiteral("无法打开 /home/u/x.txt")},
        {QStringLiteral("版本 2"), QStringLiteral("版本 2")},
        {QStringLiteral("好。"), QStringLiteral("好。")},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextBreaks::keepLastCjkPair(c.text), c.expected) << c.text.toStdString();
}

} // namespace
} // namespace roror::test
