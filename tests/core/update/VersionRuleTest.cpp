/*
 * Tests the rule that decides whether an update is offered and the decoding of update information.
 * isUpdateAvailable compares versions piece by piece and turns to the builds only on a tie, and
 * compareVersionStrings is checked in both orders. RororUpdateInfo::decode is checked for full and
 * minimal input, for the error it throws at the first bad key, and for the version texts it
 * refuses. Error descriptions are checked in two languages, and installableDownloadURL is checked
 * against the same rule.
 */
#include "core/update/RororUpdateInfo.h"
#include "core/update/UpdateError.h"
#include "core/update/UpdateVersionComparator.h"
#include "tests/support/TestEnv.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <optional>

using namespace roror;

namespace {

// A null pointer becomes nullopt, an absent build. Any other text, even an empty one, becomes a
// present value, which is how the "" row differs from the absent one.
std::optional<QString> text(const char* value)
{
    return value ? std::optional<QString>(QString::fromUtf8(value)) : std::nullopt;
}

struct RuleCase {
    const char* current;
    const char* currentBuild; // nullptr = absent
    const char* latest;
    const char* latestBuild;
    bool available;
};

TEST(UpdateVersionRule, DecidesByVersionThenBuild)
{
    // Read together, the rows give the rule: when versions differ they decide, and on a tie latest
    // wins only if both builds parse as whole numbers and latest's is greater. Example: 1.2.0 and
    // 1.2 tie because the missing piece counts as 0, so builds 5 and 6 decide and the update is
    // offered. Builds may be trimmed or signed, but anything else in them, or an overflow, makes
    // no number.
    const RuleCase cases[] = {
        {"1.9", nullptr, "1.10", nullptr, true}, // numeric, not textual
        {"10.0", nullptr, "2.0", nullptr, false},
        {"1.1", nullptr, "1.2", nullptr, true},
        {"1.2", nullptr, "1.1", "99", false}, // an older version never wins on its build
        {"1.2.0", "5", "1.2", "6", true},     // versions tie, the build decides
        {"1.2.0", "5", "1.2", "5", false},
        {"1.2", "6", "1.2", "5", false},
        {"1.2", "5", "1.2", nullptr, false},
        {"1.2", "5", "1.2", "", false},
        {"1.2", "5", "1.2", "abc", false},
        {"1.2", "5", "1.2", "5a", false},
        {"1.2", nullptr, "1.2", "7", false}, // no current build: not newer
        {"1.2", "  4 ", "1.2", "5\n", true}, // builds are trimmed
        {"1.2", "-3", "1.2", "+7", true},
        {"1.2", "4", "1.2", "9223372036854775808", false}, // overflow is no number
        {"2.0", "1", "2.0-beta", "2", true},               // 2.0-beta equals 2.0
        {"2.0", "3", "2.0-beta", "2", false},
        {"1.0", nullptr, "1.99999999999999999999", nullptr, false}, // a 20-digit piece counts as 0
        {"0.4", nullptr, "rc1.5", nullptr, true},                   // rc1 counts as 0, then 5 > 4
        {"1.3", "1", "1..3", "2", true},                            // empty pieces are dropped
        {"", "1", "0.0", "2", true},                                // an empty text equals 0
    };
    for (const RuleCase& c : cases) {
        // Labels any failure with its row, showing an absent build as "-".
        SCOPED_TRACE(
            QStringLiteral("current %1 (%2) latest %3 (%4)")
                .arg(c.current, c.currentBuild ? c.currentBuild : "-", c.latest, c.latestBuild ? c.latestBuild : "-")
                .toStdString());
        EXPECT_EQ(UpdateVersionComparator::isUpdateAvailable(QString::fromUtf8(c.current), text(c.currentBuild),
                                                             QString::fromUtf8(c.latest), text(c.latestBuild)),
                  c.available);
    }
}

TEST(UpdateVersionRule, ComparesPartByPart)
{
    struct Case {
        const char* lhs;
        const char* rhs;
        int expected;
    };
    // Unlike builds, a sign makes a version piece count as 0, so "+1" equals "0".
    // 9223372036854775807, the largest 64-bit value, still compares as a number, while one more
    // overflows and counts as 0. ".1." equals "1" because empty pieces are dropped.
    const Case cases[] = {
        {"1.2", "1.2.0", 0},
        {"1.2", "1.2.0.0", 0},
        {"", "0", 0},
        {"1.10rc2", "1.10", 0},
        {"1.10rc2", "1.9", 1},
        {"1.2.3", "1.2.4", -1},
        {"+1", "0", 0},         // a sign is never part of the number
        {"\u0661.5", "0.5", 0}, // a non-ASCII digit counts as 0
        {"1\u00bd", "0", 0},    // so does a vulgar fraction after a digit
        {"9223372036854775807", "9223372036854775806", 1},
        {"9223372036854775808", "0", 0}, // overflow counts as 0
        {".1.", "1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lhs) + " vs " + c.rhs);
        EXPECT_EQ(UpdateVersionComparator::compareVersionStrings(QString::fromUtf8(c.lhs), QString::fromUtf8(c.rhs)),
                  c.expected);
        // The reversed call must give the negated result, so the comparison is antisymmetric: -1,
        // 0 or 1 as the left side is older, equal or newer.
        EXPECT_EQ(UpdateVersionComparator::compareVersionStrings(QString::fromUtf8(c.rhs), QString::fromUtf8(c.lhs)),
                  -c.expected);
    }
}

TEST(RororUpdateInfoDecoding, ReadsEveryFieldAndIgnoresUnknownKeys)
{
    // channel and size are not fields and are ignored. The expected values follow the field order:
    // version, build, download address, notes address, notes.
    const RororUpdateInfo info = RororUpdateInfo::decode(QByteArray(R"({
        "version": "2.1.0", "build": "42",
        "download_url": "https://updates.example.org/Roror-2.1.0.tar.gz",
        "release_notes_url": "https://updates.example.org/notes",
        "release_notes": "Faster scans.", "channel": "stable", "size": 12
    })"));
    const RororUpdateInfo expected{QStringLiteral("2.1.0"), QStringLiteral("42"),
                                   QUrl(QStringLiteral("https://updates.example.org/Roror-2.1.0.tar.gz")),
                                   QUrl(QStringLiteral("https://updates.example.org/notes")),
                                   QStringLiteral("Faster scans.")};
    EXPECT_EQ(info, expected);

    // A null build reads as absent, while a null version is an error (valueNotFound below).
    const RororUpdateInfo minimal = RororUpdateInfo::decode(QByteArray(R"({"version": "1.0", "build": null})"));
    EXPECT_EQ(minimal,
              (RororUpdateInfo{QStringLiteral("1.0"), std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_NE(minimal, expected);
    // Equality covers every field, so a difference in releaseNotes alone makes two values unequal.
    RororUpdateInfo otherNotes = expected;
    otherNotes.releaseNotes = QStringLiteral("Other notes.");
    EXPECT_NE(otherNotes, expected);
}

TEST(RororUpdateInfoDecoding, FailsAtTheFirstBadKey)
{
    using Kind = UpdateDecodingError::Kind;
    struct Case {
        const char* json;
        Kind kind;
        const char* key;
    };
    // An empty key marks errors about the whole document: text that is not JSON, or JSON that is
    // not an object. An address with a space, or an empty one, is dataCorrupted rather than
    // typeMismatch. The last row reports build, not download_url, though both are wrong.
    const Case cases[] = {
        {"not json at all", Kind::dataCorrupted, ""},
        {"[1, 2]", Kind::typeMismatch, ""},
        {R"({"build": "1"})", Kind::keyNotFound, "version"},
        {R"({"Version": "1.0"})", Kind::keyNotFound, "version"}, // keys match case-sensitively
        {R"({"version": null})", Kind::valueNotFound, "version"},
        {R"({"version": 2})", Kind::typeMismatch, "version"},
        {R"({"version": "1.0", "build": 42})", Kind::typeMismatch, "build"},
        {R"({"version": "1.0", "download_url": 7})", Kind::typeMismatch, "download_url"},
        {R"({"version": "1.0", "download_url": "https://exa mple.org/x"})", Kind::dataCorrupted, "download_url"},
        {R"({"version": "1.0", "release_notes_url": ""})", Kind::dataCorrupted, "release_notes_url"},
        {R"({"version": "1.0", "release_notes": ["a"]})", Kind::typeMismatch, "release_notes"},
        {R"({"version": "1.0", "build": 1, "download_url": 2})", Kind::typeMismatch, "build"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            RororUpdateInfo::decode(QByteArray(c.json));
            // decode must throw for every row, so reaching this line fails the test.
            ADD_FAILURE() << "decoded";
        } catch (const UpdateDecodingError& error) {
            EXPECT_EQ(error, UpdateDecodingError(c.kind, QString::fromUtf8(c.key)));
            EXPECT_FALSE(error.errorDescription().isEmpty());
        }
    }
}

TEST(RororUpdateInfoDecoding, AVersionThatCouldReorderTheTextOrTakeLongToCompareIsRefused)
{
    // 1,000,001 pieces in 2,000,001 characters, far beyond the length limit.
    const QString manyParts = QStringLiteral("1.").repeated(1000000) + QStringLiteral("1");
    struct Case {
        const char* name;
        QString version;
        bool accepted;
    };
    // The 64/65 rows fix the length limit: "1." plus 62 zeros is 64 characters long and passes,
    // and one more zero fails. Blanks, suffixes and other scripts' digits pass unchanged, while
    // control characters and invisible joining, direction or separator marks are refused.
    const Case cases[] = {
        {"plain", QStringLiteral("2.0.1"), true},
        {"blanks around, kept as given", QStringLiteral(" 1.2 "), true},
        {"a suffix", QStringLiteral("2.0-beta"), true},
        {"other scripts' digits", QStringLiteral("١.٢"), true},
        {"64 characters", QStringLiteral("1.") + QString(62, QLatin1Char('0')), true},
        {"65 characters", QStringLiteral("1.") + QString(63, QLatin1Char('0')), false},
        {"two million parts", manyParts, false},
        {"newline", QStringLiteral("2.0\n(security fix)"), false},
        {"carriage return", QStringLiteral("2.0\r"), false},
        {"tab", QStringLiteral("2.0\t"), false},
        {"NUL", QStringLiteral("2.0") + QChar(0) + QStringLiteral("1"), false},
        {"delete", QStringLiteral("2.0\u007F"), false},
        {"next line (C1 control)", QStringLiteral("2.0\u0085"), false},
        {"left-to-right mark", QStringLiteral("\u200E2.0"), false},
        {"right-to-left mark", QStringLiteral("2.0\u200F"), false},
        {"Arabic letter mark", QStringLiteral("2.0\u061C"), false},
        {"left-to-right embedding", QStringLiteral("\u202A2.0"), false},
        {"right-to-left embedding", QStringLiteral("\u202B2.0"), false},
        {"pop directional formatting", QStringLiteral("2.0\u202C"), false},
        {"left-to-right override", QStringLiteral("\u202D2.0"), false},
        {"right-to-left override", QStringLiteral("\u202E0.2"), false},
        {"left-to-right isolate", QStringLiteral("\u20662.0"), false},
        {"right-to-left isolate", QStringLiteral("\u20672.0"), false},
        {"first strong isolate", QStringLiteral("\u20682.0"), false},
        {"pop directional isolate", QStringLiteral("2.0\u2069"), false},
        {"zero-width joiner", QStringLiteral("2\u200D.0"), false},
        {"byte order mark", QStringLiteral("2.\uFEFF0"), false},
        {"line separator", QStringLiteral("2.0\u2028"), false},
        {"paragraph separator", QStringLiteral("2.0\u2029"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // QJsonDocument writes each test text as a well-formed JSON string, so any refusal comes
        // from the version check and not from the JSON syntax.
        const QByteArray json = QJsonDocument(QJsonObject{{QStringLiteral("version"), c.version}}).toJson();
        try {
            // An accepted version must come back exactly as given, blanks included.
            EXPECT_EQ(RororUpdateInfo::decode(json).version, c.version);
            EXPECT_TRUE(c.accepted) << "decoded";
        } catch (const UpdateDecodingError& error) {
            EXPECT_FALSE(c.accepted);
            // Every refusal is invalidValue on version, whatever the reason.
            EXPECT_EQ(error, UpdateDecodingError(UpdateDecodingError::Kind::invalidValue, QStringLiteral("version")));
        }
    }
}

TEST(RororUpdateInfoDecoding, DecodingMessagesFollowTheLanguage)
{
    // The same error objects give new text once the language changes, so the description is made
    // when it is asked for, not when the error is built.
    test::TestEnv env;
    const UpdateDecodingError error(UpdateDecodingError::Kind::keyNotFound, QStringLiteral("version"));
    EXPECT_EQ(error.errorDescription(), QStringLiteral("The update information has no \"version\"."));
    const UpdateDecodingError invalid(UpdateDecodingError::Kind::invalidValue, QStringLiteral("version"));
    EXPECT_EQ(invalid.errorDescription(), QStringLiteral("The update information's \"version\" is invalid."));
    env.setLanguagePreference(QStringLiteral("chinese"));
    EXPECT_EQ(error.errorDescription(), QStringLiteral("更新信息缺少 \"version\"。"));
    EXPECT_EQ(invalid.errorDescription(), QStringLiteral("更新信息中的 \"version\" 无效。"));
}

TEST(RororUpdateInfo, DisplayVersionAndInstallableAddress)
{
    const QUrl image(QStringLiteral("https://updates.example.org/Roror.tar.gz"));
    // displayVersion puts "v" in front and keeps the stored blanks.
    EXPECT_EQ((RororUpdateInfo{QStringLiteral(" 1.2 ")}.displayVersion()), QStringLiteral("v 1.2 ")); // as stored

    RororUpdateInfo info{QStringLiteral("1.2"), QStringLiteral("8"), image, std::nullopt, std::nullopt};

    // The address is given only when the rule offers an update. 1.1 is older, and at 1.2 build 7
    // is below 8. Build 8 itself, or version 1.3, gives none.
    EXPECT_EQ(info.installableDownloadURL(QStringLiteral("1.1"), std::nullopt), image);
    EXPECT_EQ(info.installableDownloadURL(QStringLiteral("1.2"), QStringLiteral("7")), image);
    EXPECT_EQ(info.installableDownloadURL(QStringLiteral("1.2"), QStringLiteral("8")), std::nullopt);
    EXPECT_EQ(info.installableDownloadURL(QStringLiteral("1.3"), std::nullopt), std::nullopt);

    // Newer but without an address: offered, yet nothing to install.
    info.downloadURL.reset();
    // isUpdateAvailable looks only at versions and builds, so it still offers the update without
    // an address.
    EXPECT_TRUE(
        UpdateVersionComparator::isUpdateAvailable(QStringLiteral("1.1"), std::nullopt, info.version, info.build));
    EXPECT_EQ(info.installableDownloadURL(QStringLiteral("1.1"), std::nullopt), std::nullopt);
}

} // namespace
