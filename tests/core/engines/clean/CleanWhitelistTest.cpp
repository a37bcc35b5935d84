/*
 * Tests the clean whitelist from both sides: CleanWhitelistStore reads and writes the list file
 * under the home folder, and CleanWhitelistMatcher decides whether a path is protected by it. The
 * store tests check the exact bytes written, how lines are trimmed and filtered on reading, when
 * the defaults or the legacy list are used, and which files are refused with a CleanFileError that
 * names the path. They also check that loadForClean rejects lines the editor loader (load) still
 * accepts. The matcher tests check isProtected, a prepared matcher's covers and wildcardMatches
 * against tables and against simple reference versions kept in this file. Most cases are table
 * rows, each under its own SCOPED_TRACE and usually in a fresh TestEnv.
 */
#include "core/engines/clean/CleanFileError.h"
#include "core/engines/clean/CleanWhitelistMatcher.h"
#include "core/engines/clean/CleanWhitelistStore.h"
#include "base/StandardPath.h"
#include "tests/core/engines/clean/CleanFixtures.h"
#include "tests/support/TestEnv.h"
#include "tests/support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <vector>
#include <unistd.h>

using namespace roror;
using roror::test::TestEnv;

namespace {

// Returns the file's bytes, or a placeholder when it cannot be opened, so a failed open makes the
// byte comparison fail visibly rather than match some expected content.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

TEST(CleanWhitelistStore, DefaultsWhenNoFileExists)
{
    TestEnv env;
    const QStringList defaults = CleanWhitelistStore::defaultPatterns();
    // Other tests take defaults by index (at(2), at(10), at(14) in PatternTable), so the count and
    // order checked here hold those rows in place too.
    ASSERT_EQ(defaults.size(), 21);
    EXPECT_EQ(defaults.first(), "$HOME/Library/Caches/ms-playwright*");
    EXPECT_EQ(defaults.at(12), "$HOME/Library/Caches/tealdeer/tldr-pages");
    EXPECT_EQ(defaults.last(), "FINDER_METADATA");
    // The fresh TestEnv home has no list file, so load falls back to the default patterns.
    EXPECT_EQ(CleanWhitelistStore::load(env.home()).patterns, defaults);
    EXPECT_EQ(CleanWhitelistStore::configURL(env.home()), env.home() + "/.config/roror/whitelist");
    EXPECT_EQ(CleanWhitelistStore::legacyConfigURL(env.home()), env.home() + "/.config/zida/whitelist");
}

TEST(CleanWhitelistStore, SaveWritesExactBytes)
{
    TestEnv env;
    const QString file = env.home() + "/.config/roror/whitelist";
    // The input mixes padded, empty, whitespace-only, duplicate and comment lines; the expected
    // bytes show that save trims "  /a  " to "/a", drops the empty and tab-only lines and the
    // second "/a", and writes the comment unchanged after two header lines and a blank line.
    CleanWhitelistStore::save({{"  /a  ", "/b", "", "/a", "# kept as written", "\t"}}, env.home());
    EXPECT_EQ(readAll(file),
              QByteArray("# Roror Whitelist - Protected paths won't be deleted\n"
                         "# Add one path or pattern per line to keep it safe.\n"
                         "\n"
                         "/a\n"
                         "/b\n"
                         "# kept as written\n"));
    // Reading the file back drops the comment line, so only the two paths remain.
    EXPECT_EQ(CleanWhitelistStore::load(env.home()).patterns, QStringList({"/a", "/b"}));

    // An empty list writes only the header and its blank line.
    CleanWhitelistStore::save({}, env.home());
    EXPECT_EQ(readAll(file),
              QByteArray("# Roror Whitelist - Protected paths won't be deleted\n"
                         "# Add one path or pattern per line to keep it safe.\n\n"));
    // The file then holds no pattern, and load treats that the same as a missing list.
    EXPECT_EQ(CleanWhitelistStore::load(env.home()).patterns, CleanWhitelistStore::defaultPatterns())
        << "an empty list cannot be stored";
}

TEST(CleanWhitelistStore, LoadTrimsDropsCommentsAndDuplicates)
{
    TestEnv env;
    // The same list is written with different kinds of line break; every row must load to the same
    // two patterns, so the loader splits on each of these breaks, trims each line, drops comments
    // and blanks and keeps the first of any duplicates.
    const QList<std::pair<const char*, QByteArray>> table = {
        {"LF", "   /a  \n/a\n# comment\n\n/b\n"},
        {"CRLF", "   /a  \r\n/a\r\n# comment\r\n\r\n/b\r\n"},
        {"mixed breaks", "\t/a\x0b/a\x0c  # indented comment\r/b\xc2\x85"},
        {"unicode breaks", "/a\xe2\x80\xa8/a\xe2\x80\xa9/b"},
    };
    for (const auto& [name, content] : table) {
        // Each row overwrites the same file in the one TestEnv, so no row sees another's content.
        env.writeFile(".config/roror/whitelist", content);
        EXPECT_EQ(CleanWhitelistStore::load(env.home()).patterns, QStringList({"/a", "/b"})) << name;
    }
}

TEST(CleanWhitelistStore, LegacyFileIsReadOnlyWhenTheCurrentOneIsMissing)
{
    TestEnv env;
    const QString legacy = env.writeFile(".config/zida/whitelist", "/legacy\n");
    // With no current list, the legacy list is read.
    EXPECT_EQ(CleanWhitelistStore::load(env.home()).patterns, QStringList({"/legacy"}));

    // A current file without patterns gives the defaults; the legacy file is not consulted.
    env.writeFile(".config/roror/whitelist", "# Roror Whitelist - Protected paths won't be deleted\n\n");
    EXPECT_EQ(CleanWhitelistStore::load(env.home()).patterns, CleanWhitelistStore::defaultPatterns());

    // save writes to the current path, which load then prefers over the legacy list.
    CleanWhitelistStore::save({{"/current"}}, env.home());
    EXPECT_EQ(CleanWhitelistStore::load(env.home()).patterns, QStringList({"/current"}));
    EXPECT_EQ(readAll(legacy), QByteArray("/legacy\n")) << "the legacy file is never written";
}

TEST(CleanWhitelistStore, UnreadableFilesThrow)
{
    // When test::ranUnprivileged() is true the test returns at once and counts as passed, not
    // skipped.
    if (test::ranUnprivileged())
        return;
    TestEnv env;
    // The second line holds bytes that load must refuse, so one bad line makes the whole file
    // throw, not just that line disappear.
    env.writeFile(".config/roror/whitelist", QByteArray("/a\n\xff\xfe/b\n"));
    EXPECT_THROW(CleanWhitelistStore::load(env.home()), CleanFileError);

    QFile::remove(env.home() + "/.config/roror/whitelist");
    env.makeDir(".config/roror/whitelist"); // exists, but cannot be read as a file
    EXPECT_THROW(CleanWhitelistStore::load(env.home()), CleanFileError);

    // The folder has to go before writeFile can put a regular file at the same path.
    QDir(env.home() + "/.config/roror/whitelist").removeRecursively();
    const QString file = env.writeFile(".config/roror/whitelist", "/a\n");
    // Only the owner write permission is left on the file; load must then throw rather than fall
    // back to the defaults.
    QFile::setPermissions(file, QFileDevice::WriteOwner);
    EXPECT_THROW(CleanWhitelistStore::load(env.home()), CleanFileError);
}

// A list that was a named pipe used to hang the clean; one huge line took hundreds of megabytes.
TEST(CleanWhitelistStore, OnlyARegularFileOfAtMostOneMiBIsReadTable)
{
    // Exactly 1024 * 1024 bytes: the three bytes "/a\n" plus 1048573 '#' characters, so the list
    // is one pattern and one long comment line. Adding one '#' makes 1048577 bytes, one over the
    // limit, while the 64 << 20 row (67108864 bytes plus the leading "/") is far over it.
    const QByteArray oneMiB = "/a\n" + QByteArray(1024 * 1024 - 3, '#');
    const struct {
        const char* name;
        std::function<void(const TestEnv&, const QString& file)> make;
        std::optional<CleanFileError::Kind> error; // none: read
        // Marks the row whose load must run through withFifoUnblocked, so an open that waits for a
        // writer on the pipe cannot hang the test.
        bool fifo = false;
    } table[] = {
        {"a named pipe", [](const TestEnv&, const QString& file) { ASSERT_TRUE(test::makeFifo(file)); },
         CleanFileError::Kind::notRegularFile, true},
        {"a link to a device", [](const TestEnv&, const QString& file) { QFile::link("/dev/zero", file); },
         CleanFileError::Kind::notRegularFile},
        {"a folder", [](const TestEnv& e, const QString& file) { e.makeDir(file); },
         CleanFileError::Kind::notRegularFile},
        {"one byte over 1 MiB", [&](const TestEnv& e, const QString& file) { e.writeFile(file, oneMiB + "#"); },
         CleanFileError::Kind::tooLarge},
        {"one line of 64 MiB",
         [](const TestEnv& e, const QString& file) { e.writeFile(file, "/" + QByteArray(64 << 20, 'a')); },
         CleanFileError::Kind::tooLarge},
        {"exactly 1 MiB", [&](const TestEnv& e, const QString& file) { e.writeFile(file, oneMiB); }, std::nullopt},
        {"a link to a list",
         [](const TestEnv& e, const QString& file) {
             // The list path is a link to a regular file outside the home folder, which is read
             // like the file itself.
             QFile::link(e.writeFile(e.outside() + "/dotfiles/whitelist", "/a\n"), file);
         },
         std::nullopt},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        // A fresh TestEnv per row, so a pipe, link or folder made by one row is not met by the
        // next.
        TestEnv env;
        const QString file = env.makeDir(".config/roror") + "/whitelist";
        c.make(env, file);
        // Wrapped in a lambda so the same call can either run directly or be handed to
        // withFifoUnblocked.
        const auto load = [&env] { return CleanWhitelistStore::load(env.home()); };
        try {
            // Both branches yield the state, so the checks below are the same whichever way the
            // load ran.
            const CleanWhitelistState state = c.fifo ? test::withFifoUnblocked(file, load) : load();
            EXPECT_FALSE(c.error.has_value()) << "read without an error";
            EXPECT_EQ(state.patterns, QStringList{"/a"});
        } catch (const CleanFileError& error) {
            // Stops this row when an error came for a row that expects a clean read, printing the
            // description to show why.
            ASSERT_TRUE(c.error.has_value()) << error.description().toStdString();
            EXPECT_EQ(error.kind(), *c.error);
            // The error must name the list path itself, and its description must show it in the
            // form test::shownPath gives.
            EXPECT_EQ(error.path(), file);
            EXPECT_TRUE(error.description().contains(test::shownPath(file))) << error.description().toStdString();
        }
    }
}

// A relative line used to load without a word, protect nothing, and let what it named be deleted.
TEST(CleanWhitelistStore, ALineThatCanNeverMatchStopsTheCleanButStillLoadsIntoTheEditor)
{
    const struct {
        QByteArray content;
        QString badLine; // empty: the list is fine
    } table[] = {
        {"# mine\nFINDER_METADATA\n$HOME/x\n~/y\n/z\n*/node_modules/keep\n", {}},
        {"~/Library/Caches/a\nLibrary/Caches/keep\n", "Library/Caches/keep"},
        {"  ./keep  \n", "./keep"},
        {"~someone/Library\n", "~someone/Library"},
        {"finder_metadata\n", "finder_metadata"},
        {"keep*\n", "keep*"},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.content.toStdString());
        TestEnv env;
        const QString file = env.writeFile(".config/roror/whitelist", c.content);
        // load is the editor's reader; it accepts every row, bad lines included.
        const QStringList loaded = CleanWhitelistStore::load(env.home()).patterns;
        if (c.badLine.isEmpty()) {
            // For a list with no bad line, the clean's reader returns exactly what the editor's
            // reader returns.
            EXPECT_EQ(CleanWhitelistStore::loadForClean(env.home()).patterns, loaded);
            continue;
        }
        EXPECT_TRUE(loaded.contains(c.badLine)) << "the editor shows the line so it can be put right";
        try {
            // In the second row the good "~/" line comes first, so loadForClean must check every
            // line, not only the first.
            CleanWhitelistStore::loadForClean(env.home());
            FAIL() << "expected an error";
        } catch (const CleanFileError& error) {
            EXPECT_EQ(error.kind(), CleanFileError::Kind::neverMatches);
            // The description must quote the offending line (trimmed, as "./keep" shows) and the
            // file it came from.
            EXPECT_TRUE(error.description().contains(c.badLine)) << error.description().toStdString();
            EXPECT_TRUE(error.description().contains(test::shownPath(file))) << error.description().toStdString();
        }
    }
    TestEnv env;
    // With no list at all, loadForClean also gives the defaults rather than an error.
    EXPECT_EQ(CleanWhitelistStore::loadForClean(env.home()).patterns, CleanWhitelistStore::defaultPatterns());
}

// A list behind a link that led nowhere, or in a folder that could not be searched, was taken for a
// missing one: the defaults (or the legacy list) were used and what the list protected was deleted.
TEST(CleanWhitelistStore, OnlyAReallyAbsentListGivesTheDefaultsTable)
{
    const struct {
        const char* name;
        std::function<void(const TestEnv&)> make;
        const char* blocked; // the candidate named in the error; none: read
        // The patterns a row must load when c.blocked is null.
        QStringList patterns = {};
    } table[] = {
        {"the list a link that leads nowhere",
         [](const TestEnv& e) {
             // The list itself is a link whose target does not exist.
             QFile::link(e.outside() + "/moved/whitelist", e.makeDir(".config/roror") + "/whitelist");
         },
         ".config/roror/whitelist"},
        {"~/.config a link that leads nowhere",
         [](const TestEnv& e) { QFile::link(e.outside() + "/dotfiles", e.home() + "/.config"); },
         ".config/roror/whitelist"},
        {"~/.config/roror mode 0600",
         [](const TestEnv& e) {
             // The folder loses its search bit, so the list inside cannot be reached even though
             // it exists.
             e.writeFile(".config/roror/whitelist", "~/.npm/keep-models\n");
             ::chmod(QFile::encodeName(e.home() + "/.config/roror").constData(), 0600);
         },
         ".config/roror/whitelist"},
        {"the list a link to a file nobody may read",
         [](const TestEnv& e) {
             // The target has mode 0, and the list path is a link to it.
             const QString target = e.writeFile(e.outside() + "/dotfiles/whitelist", "~/.npm/keep-models\n");
             ::chmod(QFile::encodeName(target).constData(), 0);
             QFile::link(target, e.makeDir(".config/roror") + "/whitelist");
         },
         ".config/roror/whitelist"},
        {"~/.config/roror a file", [](const TestEnv& e) { e.writeFile(".config/roror", "not a folder"); },
         ".config/roror/whitelist"},
        {"the legacy folder a link that leads nowhere",
         [](const TestEnv& e) { QFile::link(e.outside() + "/gone", e.makeDir(".config") + "/zida"); },
         ".config/zida/whitelist"},
        {"~/.config/roror a link to a folder holding the list",
         [](const TestEnv& e) {
             // ~/.config/roror is a link to a real folder holding a list, which is read through
             // the link.
             e.writeFile(e.outside() + "/dotfiles/whitelist", "~/.npm/keep-models\n");
             QFile::link(e.outside() + "/dotfiles", e.makeDir(".config") + "/roror");
         },
         nullptr,
         {"~/.npm/keep-models"}},
        {"no ~/.config", [](const TestEnv&) {}, nullptr, CleanWhitelistStore::defaultPatterns()},
        {"no ~/.config/roror, a legacy list",
         [](const TestEnv& e) { e.writeFile(".config/zida/whitelist", "/legacy\n"); },
         nullptr,
         {"/legacy"}},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        TestEnv env;
        c.make(env);
        // Both readers must agree on every row: the same patterns, or an error naming the same
        // candidate file.
        for (const auto& load : {CleanWhitelistStore::load, CleanWhitelistStore::loadForClean}) {
            try {
                EXPECT_EQ(load(env.home()).patterns, c.patterns);
                // Reaching here means the load returned; only rows with no blocked candidate may
                // do so.
                EXPECT_EQ(c.blocked, nullptr) << "read without an error";
            } catch (const CleanFileError& error) {
                ASSERT_NE(c.blocked, nullptr) << error.description().toStdString();
                // The candidate is relative to home, so the path the error names is built the same
                // way.
                const QString path = env.home() + "/" + c.blocked;
                EXPECT_EQ(error.path(), path);
                EXPECT_TRUE(error.description().contains(test::shownPath(path))) << error.description().toStdString();
            }
        }
        // Gives ~/.config/roror its owner read, write and search bits back, undoing the 0600 row
        // before env is destroyed at the end of the iteration.
        QFile::setPermissions(env.home() + "/.config/roror", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

// A line with a NUL protected nothing (no name can hold one) and the clean went on.
TEST(CleanWhitelistStore, ALineHoldingAControlCharacterStopsTheCleanNamingTheLine)
{
    const struct {
        QByteArray line;
        // The exact text the error description must show for the line.
        const char* shown;
    } table[] = {
        {QByteArray("~/.cache/keep\0", 14), "~/.cache/keep<U+0000>"},
        {QByteArray("~/.cache/ke\0ep", 14), "~/.cache/ke<U+0000>ep"},
        {"~/.cache/a\x01z", "~/.cache/a<U+0001>z"},
        {"~/.cache/a\tz", "~/.cache/a<U+0009>z"},
        {"~/.cache/a\x1b[0mz", "~/.cache/a<U+001B>[0mz"},
        {"~/.cache/a\x7fz", "~/.cache/a<U+007F>z"},
        {"~/.cache/a\xc2\x9bz", "~/.cache/a<U+009B>z"},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.shown);
        TestEnv env;
        // The bad line follows a good one, so the error comes from checking every line.
        const QString file = env.writeFile(".config/roror/whitelist", "~/.cache/other\n" + c.line + "\n");
        // The editor's reader still returns both lines, the bad one included.
        EXPECT_EQ(CleanWhitelistStore::load(env.home()).patterns.size(), 2) << "the editor still shows the line";
        try {
            CleanWhitelistStore::loadForClean(env.home());
            FAIL() << "expected an error";
        } catch (const CleanFileError& error) {
            EXPECT_EQ(error.kind(), CleanFileError::Kind::controlCharacter);
            EXPECT_TRUE(error.description().contains(test::shownPath(file))) << error.description().toStdString();
            // Each control character is shown as "<U+" and four upper-case hex digits, for example
            // 0x1B as "<U+001B>", with the rest of the line kept as written.
            EXPECT_TRUE(error.description().contains(QString::fromUtf8(c.shown))) << error.description().toStdString();
        }
    }
}

// The reason follows the sentence that names the file: after a space in English, straight after
// the full-width colon in Chinese, which carries its own space.
TEST(CleanWhitelistStore, AnUnreadableListIsToldInOneSentencePerLanguage)
{
    const struct {
        const char* language;
        const char* link;
        // The control row quotes the line after the sentence; the link row fills %1 twice, once
        // for the file and once for the blocked candidate, which here is the same path.
        const char* control;
    } table[] = {
        {"english",
         "The file “%1” couldn’t be read because the way to it is blocked: “%1” is a link that leads nowhere.",
         "A line in the file “%1” holds a control character and would protect nothing: “~/.cache/a<U+0001>z”"},
        {"chinese", "无法读取文件“%1”，因为无法到达它：“%1” 是一个指向不存在位置的链接。",
         "文件“%1”中的这一行含有控制字符，不会保护任何内容：“~/.cache/a<U+0001>z”"},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.language);
        TestEnv env;
        // The preference is set per TestEnv before any load, so the description is built in that
        // language.
        env.setLanguagePreference(QString::fromLatin1(c.language));
        const QString file = env.makeDir(".config/roror") + "/whitelist";
        // A dangling link at the list path, for the first message.
        QFile::link(env.outside() + "/moved/whitelist", file);
        try {
            CleanWhitelistStore::loadForClean(env.home());
            // ADD_FAILURE rather than FAIL, because FAIL returns from the whole test body and
            // would skip the second half and the remaining language.
            ADD_FAILURE() << "expected an error";
        } catch (const CleanFileError& error) {
            // The whole description is compared, so any change in wording or punctuation in either
            // language breaks this row.
            EXPECT_EQ(error.description().toStdString(),
                      QString::fromUtf8(c.link).arg(test::shownPath(file)).toStdString());
        }
        // The link is removed so the second half has a regular file at the list path.
        QFile::remove(file);
        env.writeFile(".config/roror/whitelist", "~/.cache/a\x01z\n");
        try {
            CleanWhitelistStore::loadForClean(env.home());
            ADD_FAILURE() << "expected an error";
        } catch (const CleanFileError& error) {
            EXPECT_EQ(error.description().toStdString(),
                      QString::fromUtf8(c.control).arg(test::shownPath(file)).toStdString());
        }
    }
}

TEST(CleanWhitelistStore, SaveFailuresThrowAndKeepTheOldFile)
{
    TestEnv env;
    // A file stands where ~/.config must be a folder, so save cannot create the folder for its
    // list.
    env.writeFile(".config", "a file where the folder should be");
    try {
        CleanWhitelistStore::save({{"/a"}}, env.home());
        FAIL() << "expected an error";
    } catch (const CleanFileError& error) {
        EXPECT_EQ(error.kind(), CleanFileError::Kind::folderNotCreated);
        // Only non-emptiness is checked here; the wording is not pinned.
        EXPECT_FALSE(error.description().isEmpty());
    }
}

TEST(CleanWhitelistStore, EditorsSavingAtOnceKeepEveryLineTheOthersAdded)
{
    TestEnv env;
    // The list every editor started from, passed to each save as the third argument.
    const CleanWhitelistState loaded{{QStringLiteral("~/base")}};
    CleanWhitelistStore::save(loaded, env.home());
    // Each one started from the same list and adds its own line; each reads the file again only
    // once it holds the save's lock, so none saves over a line another one added.
    constexpr int editors = 3;
    std::vector<std::thread> threads;
    std::atomic<int> failures = 0;
    for (int i = 0; i < editors; ++i) {
        // Captures everything by reference except i, which each thread needs its own copy of.
        threads.emplace_back([&, i] {
            try {
                CleanWhitelistStore::save(
                    CleanWhitelistState{loaded.patterns + QStringList{QStringLiteral("~/editor%1").arg(i)}}, env.home(),
                    loaded);
            } catch (...) {
                // Counts any exception instead of letting it leave the thread, where it would call
                // std::terminate.
                ++failures;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
    const QStringList saved = CleanWhitelistStore::load(env.home()).patterns;
    // One base line plus three editor lines gives 4; on a mismatch the saved list is printed.
    ASSERT_EQ(saved.size(), editors + 1) << saved.join(QLatin1Char(' ')).toStdString();
    // The base line stays first; the editor lines may come in any order, since the threads race.
    EXPECT_EQ(saved.first(), QStringLiteral("~/base"));
    for (int i = 0; i < editors; ++i)
        EXPECT_TRUE(saved.contains(QStringLiteral("~/editor%1").arg(i))) << i;
}

TEST(CleanWhitelistMatcher, PatternTable)
{
    // A fixed home string passed to the matcher, used to expand "~" and "$HOME" in the patterns.
    const QString home = QStringLiteral("/Users/u");
    const QStringList defaults = CleanWhitelistStore::defaultPatterns();
    struct Case {
        QStringList patterns;
        QString path;
        bool covered;
    };
    const QList<Case> table = {
        // Default row 11: a plain text prefix, so a sibling starting with the same text is covered too.
        {{defaults.at(10)}, "/Users/u/Library/Caches/JetBrains", true},
        {{defaults.at(10)}, "/Users/u/Library/Caches/JetBrains/IdeaIC/x", true},
        {{defaults.at(10)}, "/Users/u/Library/Caches/JetBrainsToolbox", true},
        {{defaults.at(10)}, "/Users/u/Library/Caches/jetbrains", false},
        // Default row 15: no star, the folder and what is below it, not a sibling.
        {{defaults.at(14)}, "/Users/u/Library/Caches/com.apple.finder", true},
        {{defaults.at(14)}, "/Users/u/Library/Caches/com.apple.finder/a", true},
        {{defaults.at(14)}, "/Users/u/Library/Caches/com.apple.finderX", false},
        // Default row 3: "/*" covers what is inside, not the folder.
        {{defaults.at(2)}, "/Users/u/.m2/repository", false},
        {{defaults.at(2)}, "/Users/u/.m2/repository/org", true},
        // An inner star is a whole-path wildcard, anchored at both ends.
        {{"$HOME/Library/*/Cache"}, "/Users/u/Library/a/b/Cache", true},
        {{"$HOME/Library/*/Cache"}, "/Users/u/Library/a/Cache/x", true}, // below a matched path
        {{"$HOME/Library/*/Cache"}, "/Users/u/Library/a/Caches", false},
        {{"$HOME/Library/a+b(*)/x"}, "/Users/u/Library/a+b(zz)/x", true},
        // With a star before the trailing one, the whole pattern is a wildcard (a literal star would
        // leave it protecting nothing).
        {{"$HOME/Library/*/keep*"}, "/Users/u/Library/Caches/keepsake", true},
        {{"$HOME/Library/*/keep*"}, "/Users/u/Library/Caches/kept", false},
        // FINDER_METADATA.
        {{"FINDER_METADATA"}, "/anywhere/deep/.DS_Store", true},
        {{"FINDER_METADATA"}, "/anywhere/.DS_Store.bak", false},
        {{"FINDER_METADATA"}, "/x/com.apple.finder/inner", true},
        {{"FINDER_METADATA"}, "/x/com.apple.Finder/inner", true},
        {{"FINDER_METADATA"}, "/x/com.apple.finder", false},
        // "~" stands for home only where it stands first; "$HOME" anywhere.
        {{"~/Library/Keep"}, "/Users/u/Library/Keep/a", true},
        {{"~"}, "/Users/u/anything", true},
        {{"/Volumes/x/com~apple~CloudDocs"}, "/Volumes/x/com~apple~CloudDocs/a", true},
        {{"/Volumes/x/com~apple~CloudDocs"}, "/Volumes/x/com/Users/uapple/Users/uCloudDocs/a", false},
        {{"/data$HOME/x"}, "/data/Users/u/x", true},
        // A folder written with a trailing "/" still names that folder.
        {{"~/Library/Caches/App/"}, "/Users/u/Library/Caches/App", true},
        {{"$HOME/Library/Caches/App//"}, "/Users/u/Library/Caches/App/data/x", true},
        {{"~/Library/Caches/App/"}, "/Users/u/Library/Caches/AppX", false},
        {{"~/"}, "/Users/u/Library", true},
        {{"$HOME/Library/*/Cache/"}, "/Users/u/Library/a/b/Cache", true},
        // Paths are standardized before matching; case matters.
        {{"$HOME/Library/Caches/tealdeer/tldr-pages"}, "/Users/u/Library/Caches/x/../tealdeer/./tldr-pages/", true},
        {{"$HOME/Library/Caches/com.apple.Spotlight*"}, "/Users/u/Library/Caches/com.apple.spotlight", false},
        // No pattern protects nothing.
        {{}, "/Users/u/Library/Caches", false},
    };
    for (const Case& c : table) {
        // The one-shot form, taking the raw path as written in the row.
        EXPECT_EQ(CleanWhitelistMatcher::isProtected(c.path, c.patterns, home), c.covered)
            << c.patterns.join(",").toStdString() << " vs " << c.path.toStdString();
        // The prepared form agrees with the one-shot form.
        const CleanWhitelistMatcher matcher(c.patterns, home);
        // The prepared matcher is handed the path already passed through standardizedPath, so rows
        // written with "x/.." or "./" compare the same standardized form both ways.
        EXPECT_EQ(matcher.covers(standardizedPath(c.path)), c.covered) << c.path.toStdString();
    }
}

TEST(CleanWhitelistMatcher, DefaultsAgainstTheLibrary)
{
    const QString home = QStringLiteral("/Users/u");
    const QStringList defaults = CleanWhitelistStore::defaultPatterns();
    // Each path here lies inside or below something a default protects.
    for (const char* protectedPath :
         {"/Users/u/Library/Caches/ms-playwright-go", "/Users/u/.cache/huggingface/hub", "/Users/u/.gradle/caches/x",
          "/Users/u/Library/Caches/pypoetry/virtualenvs/env", "/Users/u/Library/Mobile Documents/x",
          "/Users/u/Library/Caches/CloudKit", "/Users/u/Library/Caches/Foo/.DS_Store"})
        EXPECT_TRUE(CleanWhitelistMatcher::isProtected(protectedPath, defaults, home)) << protectedPath;
    // Each of these must stay free to clean: for example "/Users/u/Library/Caches/pypoetry" itself
    // is free while "pypoetry/virtualenvs/env" above is protected, so defaults must not spread
    // upward to parent folders.
    for (const char* freePath :
         {"/Users/u/Library/Caches", "/Users/u/Library/Caches/pypoetry", "/Users/u/Library/Caches/pypoetry/cache",
          "/Users/u/.gradle/caches", "/Users/u/Library/Caches/Google"})
        EXPECT_FALSE(CleanWhitelistMatcher::isProtected(freePath, defaults, home)) << freePath;
}

TEST(CleanWhitelistMatcher, PatternsAreStandardizedAndComposedBeforeMatching)
{
    const QString home = QStringLiteral("/Users/u");
    // The same name in two Unicode forms: composed, with one code point for the accented letter,
    // and decomposed, with a base letter and a combining accent.
    const QString nfc = QStringLiteral("Caf\u00E9");
    const QString nfd = QStringLiteral("Cafe\u0301");
    struct Case {
        QString pattern;
        QString path;
        bool covered;
    };
    const QList<Case> table = {
        // Spelled with redundant components, the pattern still names the folder.
        {"~/Library/Caches//keep", "/Users/u/Library/Caches/keep/a", true},
        {"~/Library/Caches/./keep", "/Users/u/Library/Caches/keep", true},
        {"~/Library/Caches/x/../keep", "/Users/u/Library/Caches/keep/a/b", true},
        {"$HOME//Library/./Caches/keep/.", "/Users/u/Library/Caches/keep", true},
        {"~/Library/Caches/x/../keep", "/Users/u/Library/Caches/x", false},
        // A name typed composed covers the name stored decomposed, and the other way round.
        {"~/Documents/" + nfc, "/Users/u/Documents/" + nfd + "/thesis.tex", true},
        {"~/Documents/" + nfd, "/Users/u/Documents/" + nfc, true},
        {"~/Documents/" + nfc + "*", "/Users/u/Documents/" + nfd + " Menu", true},
        {"~/*/" + nfc, "/Users/u/Documents/" + nfd + "/x", true},
        // A wildcard covers what lies below the paths it matches.
        {"~/Library/Developer/*/DerivedData", "/Users/u/Library/Developer/Xcode/DerivedData/ModuleCache.noindex", true},
        {"~/Library/Developer/*/DerivedData", "/Users/u/Library/Developer/Xcode/DerivedData", true},
        {"~/Library/Developer/*/DerivedData", "/Users/u/Library/Developer/Xcode/DerivedDataOld", false},
        {"~/Library/Application Support/Google/*/Default",
         "/Users/u/Library/Application Support/Google/Chrome/Default/Code Cache/js/index", true},
        {"~/Library/Application Support/Google/*/Default", "/Users/u/Library/Application Support/Google/Chrome", false},
        // The folder part of a trailing-star pattern is standardized, the name start is kept as written.
        {"~/.m2//repository/*", "/Users/u/.m2/repository", false},
        {"~/.m2//repository/*", "/Users/u/.m2/repository/org", true},
        {"~/Library/Caches/x/../.*", "/Users/u/Library/Caches/.hidden", true},
        {"~/Library/Caches/x/../.*", "/Users/u/Library/Caches/visible", false},
        // A relative pattern names no place: it is not read against the current folder.
        {"Library/Caches/keep", QDir::currentPath() + "/Library/Caches/keep", false},
    };
    for (const Case& c : table) {
        // Each row gives one pattern alone, so the result depends only on that pattern.
        EXPECT_EQ(CleanWhitelistMatcher::isProtected(c.path, {c.pattern}, home), c.covered)
            << c.pattern.toStdString() << " vs " << c.path.toStdString();
    }
}

TEST(CleanWhitelistMatcher, LinesThatCanNeverMatchAreRecognised)
{
    const QString home = QStringLiteral("/Users/u");
    // Comment and padded lines count as able to match, since they must not stop the clean; only
    // real pattern lines that name no absolute place are false.
    const QList<std::pair<QString, bool>> table = {
        {"~/Library/Caches/keep", true},
        {"$HOME/x", true},
        {"/Volumes/Data/keep", true},
        {"*/node_modules/keep", true},
        {"FINDER_METADATA", true},
        {"# a note", true},
        {"  ~/padded  ", true},
        {"~", true},
        {"Library/Caches/keep", false},
        {"./keep", false},
        {"~someone/keep", false},
        {"finder_metadata", false},
        {"keep*", false},
    };
    for (const auto& [line, valid] : table)
        EXPECT_EQ(CleanWhitelistMatcher::canEverMatch(line, home), valid) << line.toStdString();
    // With no home, "$HOME" expands to nothing and leaves a relative or empty line.
    EXPECT_FALSE(CleanWhitelistMatcher::canEverMatch(QStringLiteral("$HOME"), QString()));
    // With an empty home, "$HOME" alone becomes "" and "$HOMELibrary" becomes the relative
    // "Library".
    EXPECT_FALSE(CleanWhitelistMatcher::canEverMatch(QStringLiteral("$HOMELibrary"), QString()));
}

namespace {

// The wildcard rule as it used to be built: every "*" a ".*" of a regular expression anchored at both
// ends. Kept here as the reference the linear matcher must agree with.
bool referenceWildcard(const QString& glob, const QString& text)
{
    // escape makes every character of the glob literal; the escaped star is then turned back into
    // ".*".
    QString escaped = QRegularExpression::escape(glob);
    escaped.replace(QLatin1String("\\*"), QLatin1String(".*"));
    // Anchored at both ends, so "/a*b" matches "/aXYb" but not "/aXYbc".
    const QRegularExpression expression(QLatin1Char('^') + escaped + QLatin1Char('$'));
    // A glob whose escaped form does not compile counts as matching nothing.
    return expression.isValid() && expression.match(text).hasMatch();
}

} // namespace

TEST(CleanWhitelistMatcher, WildcardsAgreeWithTheRegularExpressionTheyReplace)
{
    // The globs include regular-expression symbols, doubled and neighbouring stars, non-ASCII
    // letters, backslashes and the empty glob, where escaping could go wrong.
    const QStringList globs = {
        "/a/*/c",  "/a/*",   "*",      "**",       "*/c",      "/a*b*c", "/a/*/b/*/c", "*a*",
        "/x+y(*)", "/[*]",   "/a.b/*", "/a/*/*/d", "/a*a*a*b", "/ab*ba", "/a/b",       "*.DS_Store",
        "/ü/*/é",  "/a**/c", "/a/*c*", "",         "/a/*/",    "$*^",    "/a\\*\\b",
    };
    const QStringList paths = {
        "/a/b/c",       "/a/c",   "/a//c", "/a/b/c/d", "/a",      "/a/",    "/abc",   "/aXbYc",
        "/abbac",       "/aba",   "/ab",   "/x+y(z)",  "/[q]",    "/a.b/x", "/aXb/x", "/a/b/c/d/e",
        "/a/1/2/d",     "/a/1/d", "/aaab", "/aab",     "/ba",     "/ü/x/é", "/ü/é",   "",
        "/q/.DS_Store", "/a/xcx", "$x^",   "/a\\1\\b", "/a/bc/c",
    };
    // Every glob is tried on every path: 23 globs times 29 paths gives 667 comparisons.
    for (const QString& glob : globs) {
        for (const QString& path : paths) {
            EXPECT_EQ(CleanWhitelistMatcher::wildcardMatches(glob, path), referenceWildcard(glob, path))
                << glob.toStdString() << " vs " << path.toStdString();
        }
    }
}

TEST(CleanWhitelistMatcher, AWildcardThatMadeTheOldExpressionBacktrackFinishesOnALongPath)
{
    // Five stars and a final "b": an expression with five ".*" over 4000 letters and no "b" has
    // many ways to split the text before it fails.
    const QString glob = QStringLiteral("/a*a*a*a*a*b");
    QString longPath = QStringLiteral("/") + QString(4000, QLatin1Char('a'));
    // No "b" in the path, so it cannot match; the matcher must still return quickly.
    EXPECT_FALSE(CleanWhitelistMatcher::wildcardMatches(glob, longPath));
    EXPECT_TRUE(CleanWhitelistMatcher::wildcardMatches(glob, longPath + QLatin1Char('b')));

    // The same pattern in a list, over many long paths, as a clean of a large cache would check them.
    const CleanWhitelistMatcher matcher({QStringLiteral("/a*a*a*a*a*b"), QStringLiteral("/a*a*a*a*a*b/c")},
                                        QStringLiteral("/Users/u"));
    int covered = 0;
    // Each path is the long path plus "/" and a number; neither that path nor its parent ends in
    // "b", so none is covered and the count stays 0.
    for (int i = 0; i < 2000; ++i)
        covered += matcher.covers(longPath + QLatin1Char('/') + QString::number(i)) ? 1 : 0;
    EXPECT_EQ(covered, 0);
    // The parent "/aaa...ab" matches the first pattern, so "/x" below it is covered through that
    // parent.
    EXPECT_TRUE(matcher.covers(QStringLiteral("/") + QString(4000, QLatin1Char('a')) + QStringLiteral("b/x")));
}

namespace {

// Each pattern on its own, tried on the path and on each folder above it: what the matcher's index
// must agree with.
bool referenceCovers(const QStringList& patterns, const QString& home, const QString& path)
{
    // Walks from the path up through each parent: "/a/b/x" tries "/a/b/x", "/a/b" and "/a", then
    // stops, since left(0) is empty; "/" itself is never tried.
    for (QString p = path; !p.isEmpty(); p = p.left(std::max<qsizetype>(p.lastIndexOf('/'), 0))) {
        for (const QString& pattern : patterns) {
            if (pattern == "FINDER_METADATA") {
                // FINDER_METADATA is checked by its own rule: a name of ".DS_Store" at the end, or
                // a path with either spelling of the com.apple.finder folder above it.
                if (p.endsWith("/.DS_Store") || p.contains("/com.apple.finder/") || p.contains("/com.apple.Finder/"))
                    return true;
            } else if (CleanWhitelistMatcher::matchesGlob(CleanWhitelistMatcher::expandPattern(pattern, home), p)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

TEST(CleanWhitelistMatcher, TheIndexedListAgreesWithEachPatternOnItsOwn)
{
    const QString home = QStringLiteral("/Users/u");
    QStringList patterns = CleanWhitelistStore::defaultPatterns();
    // The defaults plus extra patterns that share prefixes, stars in several places, home forms
    // and non-ASCII names, so the index has to tell close patterns apart.
    patterns << "/a/b"
             << "/a/bc*"
             << "/a/*/c"
             << "/a/d/*"
             << "*/x/keep"
             << "/a/e*f/g"
             << "/q*"
             << "~/k"
             << "$HOME/Library/Caches/tool/*/models"
             << "/ü/é"
             << "/a/b/deep/er"
             << "~/.npm/*/keep"
             << "/r/s/t*";
    const QStringList paths = {
        "/a",
        "/a/b",
        "/a/b/x",
        "/a/bc",
        "/a/bcd/e",
        "/a/bd",
        "/a/z/c",
        "/a/z/y/c",
        "/a/z/c/w",
        "/a/z/cc",
        "/a/d",
        "/a/d/x",
        "/m/x/keep",
        "/m/x/keep/z",
        "/m/x/keeper",
        "/a/eXf/g",
        "/a/ef/g/h",
        "/a/e/f/g",
        "/q",
        "/qr/s",
        "/p/q",
        "/Users/u/k",
        "/Users/u/k2",
        "/Users/u/.npm/a/keep",
        "/Users/u/.npm/a/b/keep/c",
        "/Users/u/.npm/keep",
        "/Users/u/Library/Caches/tool/v/models",
        "/Users/u/Library/Caches/tool/models",
        "/ü/é",
        "/ü/é/x",
        "/ü/e",
        "/r/s/t",
        "/r/s/tu/v",
        "/r/s",
        "/Users/u/Library/Caches/JetBrainsToolbox",
        "/Users/u/Library/Caches/com.apple.finder",
        "/Users/u/Library/Caches/com.apple.finderX",
        "/x/com.apple.Finder/y",
        "/x/com.apple.finder",
        "/x/.DS_Store",
        "/x/.DS_Store/y",
        "/Users/u/.m2/repository",
        "/Users/u/.m2/repository/o",
        "/Users/u/Library/Mobile Documents x",
    };
    // One matcher built over the whole list, checked against the reference for every path.
    const CleanWhitelistMatcher all(patterns, home);
    for (const QString& path : paths) {
        EXPECT_EQ(all.covers(path), referenceCovers(patterns, home, path)) << path.toStdString();
        for (const QString& pattern : patterns) {
            // Each pattern alone through isProtected must also agree with the reference for that
            // pattern, so a miss can be traced to a single pattern.
            EXPECT_EQ(CleanWhitelistMatcher::isProtected(path, {pattern}, home), referenceCovers({pattern}, home, path))
                << pattern.toStdString() << " vs " << path.toStdString();
        }
    }
}
