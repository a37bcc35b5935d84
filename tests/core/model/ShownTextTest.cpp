#include "core/engines/clean/CleanListText.h"
#include "core/model/ShownText.h"
#include "core/model/SystemReport.h"

#include <gtest/gtest.h>

using namespace roror;

// Names from outside shown on one line and in their own order: what could break the line or turn
// the text around is shown as its code, everything a real name is written with stays.
TEST(ShownText, ControlsSeparatorsAndDirectionMarksShowAsCodes)
{
    const struct {
        const char* given;
        const char* shown;
    } cases[] = {
        {"", ""},
        {"Editor", "Editor"},
        {"my editor ", "my editor "},
        {"/usr/lib/编辑器/editor", "/usr/lib/编辑器/editor"},
        {"محرر النصوص", "محرر النصوص"},                 // letters of a right-to-left script
        {"👩\u200D💻 dev", "👩\u200D💻 dev"},               // a joiner inside an emoji
        {"نامه\u200Cها", "نامه\u200Cها"},               // a non-joiner inside a word
        {"bad\xEF\xBF\xBDutf8", "bad\xEF\xBF\xBDutf8"}, // bytes that were no UTF-8, as decoded
        {"evil\nsecond line", "evil<U+000A>second line"},
        {"a\tb\rc", "a<U+0009>b<U+000D>c"},
        {"esc\x1B[31mred\x7F", "esc<U+001B>[31mred<U+007F>"},
        {"nel\xC2\x85"
         "end",
         "nel<U+0085>end"},
        {"line\u2028para\u2029", "line<U+2028>para<U+2029>"},
        {"\u202Eexe.tsil", "<U+202E>exe.tsil"},
        {"a\u202Ab\u202Bc\u202Cd\u202De", "a<U+202A>b<U+202B>c<U+202C>d<U+202D>e"},
        {"\u2066x\u2067y\u2068z\u2069", "<U+2066>x<U+2067>y<U+2068>z<U+2069>"},
        {"\u200Ex\u200Fy\u061Cz", "<U+200E>x<U+200F>y<U+061C>z"},
        {"\xF0\x9F\x98\x80\n", "\xF0\x9F\x98\x80<U+000A>"}, // after a character outside the first plane
    };
    for (const auto& c : cases) {
        const QString given = QString::fromUtf8(c.given);
        SCOPED_TRACE(given.toStdString());
        EXPECT_EQ(ShownText::visible(given), QString::fromUtf8(c.shown));
        // The protection list's messages show a line the same way.
        EXPECT_EQ(CleanListText::visibleLine(given), QString::fromUtf8(c.shown));
    }
    EXPECT_EQ(ShownText::visible(QString(QChar(0))), QStringLiteral("<U+0000>"));
}

// A process's name is shown through the same rule wherever it is named; a blank one is no name.
TEST(ShownText, ProcessNamesAreShownOnOneLineInTheirOwnOrder)
{
    EXPECT_EQ(SystemReport::ProcessInfo::shownName(QStringLiteral("\u202Eexe.tsil")),
              QStringLiteral("<U+202E>exe.tsil"));
    EXPECT_EQ(SystemReport::ProcessInfo::shownName(QStringLiteral("two\nlines")), QStringLiteral("two<U+000A>lines"));
    EXPECT_EQ(SystemReport::ProcessInfo::shownName(QStringLiteral("\n \t")), std::nullopt);
    EXPECT_EQ(SystemReport::ProcessInfo::shownName(std::nullopt), std::nullopt);
}
