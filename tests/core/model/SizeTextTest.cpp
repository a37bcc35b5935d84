/*
 * Pins the text SizeText gives for sizes, percentages and counts, and the word it gives when a
 * value is missing. Each test holds a TestEnv for its whole body. Sizes use powers of 1000 and
 * pick the largest unit that fits, from KB to TB. Below a megabyte the text is whole kilobytes, so
 * any byte count from 1 to 1000 reads "1 KB". Megabytes show one decimal and gigabytes two. Counts
 * are grouped by the language passed in, never by the process locale. Only the "Unknown" text
 * follows the current language, which can come from the language preference or, under "system",
 * from the preferred languages.
 */
#include "core/model/SizeText.h"
#include "tests/support/TestEnv.h"

#include <QLocale>
#include <limits>
#include <gtest/gtest.h>

using namespace roror;
using roror::test::TestEnv;

TEST(SizeText, BytesAreDecimalKilobytesToTerabytes)
{
    TestEnv env;
    const struct {
        qint64 bytes;
        const char* text;
    } cases[] = {
        {0, "0 KB"},
        {1, "1 KB"},
        {999, "1 KB"},
        {1000, "1 KB"},
        {1500, "2 KB"},
        {999'000, "999 KB"},
        {1'000'000, "1 MB"},
        {1'234'567, "1.2 MB"},
        {1'000'000'000, "1 GB"},
        {1'234'567'890, "1.23 GB"},
        {1'000'000'000'000, "1 TB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SizeText::bytes(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
}

TEST(SizeText, PercentKeepsTheValueAndShowsOneDecimal)
{
    TestEnv env;
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {12.34, "12.3%"},  {0.0, "0.0%"},
        {45.678, "45.7%"}, {100.0, "100.0%"},
        {250.0, "250.0%"}, {-3.25, "-3.2%"},
        {0.25, "0.2%"},    {0.35, "0.3%"},
        {0.05, "0.1%"},    {std::numeric_limits<double>::infinity(), "inf%"},
    };
    // The binary value is what gets rounded. The ties 0.25 and -3.25 are exact in binary and go to
    // the even digit, giving "0.2" and "-3.2". 0.35 is stored just below its decimal and goes down
    // to "0.3". 0.05 is stored just above and goes up to "0.1".
    for (const auto& c : cases)
        EXPECT_EQ(SizeText::percent(c.value), QString::fromUtf8(c.text)) << c.value;
}

// Counts follow the language given, never the process locale: a "C" or German locale would write
// them without separators or with dots.
TEST(SizeText, CountsAreGroupedByTheLanguagesSeparators)
{
    TestEnv env;
    // QLocale::setDefault changes the whole process, so the old default is kept here and restored
    // at the end, before any later test runs.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const struct {
        qint64 value;
        const char* english;
        const char* chinese;
    } cases[] = {
        {0, "0", "0"},
        {80, "80", "80"},
        {1000, "1,000", "1,000"},
        {1'000'000, "1,000,000", "1,000,000"},
        {-12'345, "-12,345", "-12,345"},
    };
    // Both languages group thousands with commas, so the Chinese column matches the English one.
    // Under the German default set above, a locale-following count would read "1.000".
    for (const auto& c : cases) {
        EXPECT_EQ(SizeText::count(c.value, AppResolvedLanguage::english), QString::fromUtf8(c.english)) << c.value;
        EXPECT_EQ(SizeText::count(c.value, AppResolvedLanguage::chinese), QString::fromUtf8(c.chinese)) << c.value;
    }
    QLocale::setDefault(before);
}

TEST(SizeText, MissingValuesAreUnknownInTheCurrentLanguage)
{
    TestEnv env({QStringLiteral("en-US")});
    EXPECT_EQ(SizeText::bytes(std::nullopt), QStringLiteral("Unknown"));
    EXPECT_EQ(SizeText::percent(std::nullopt), QStringLiteral("Unknown"));
    env.setLanguagePreference(QStringLiteral("chinese"));
    EXPECT_EQ(SizeText::bytes(std::nullopt), QStringLiteral("未知"));
    EXPECT_EQ(SizeText::percent(std::nullopt), QStringLiteral("未知"));
    // A present value does not depend on the language.
    EXPECT_EQ(SizeText::bytes(1'000'000), QStringLiteral("1 MB"));
    // With the preference "system", the preferred language list decides. Here zh-Hans resolves to
    // Chinese.
    env.setLanguagePreference(QStringLiteral("system"));
    env.setPreferredLanguages({QStringLiteral("zh-Hans")});
    EXPECT_EQ(SizeText::bytes(std::nullopt), QStringLiteral("未知"));
}
