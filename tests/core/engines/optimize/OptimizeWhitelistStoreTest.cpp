/*
 * Tests the store that records which optimization steps are skipped. Save writes a fixed header,
 * then catalogue keys and custom keys. Load reads the current file, and only when that is absent
 * does it read two older files in turn. Each fixture test gets its own TestEnv home, and every
 * path below is built from it, so files written in one test never reach another. When a list
 * cannot be read, load raises OptimizeWhitelistStoreError naming the file instead of falling back
 * to an older list.
 */
#include "core/engines/optimize/OptimizePreviewCatalog.h"
#include "core/engines/optimize/OptimizeWhitelistStore.h"
#include "tests/core/engines/clean/CleanFixtures.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace roror;

namespace {

// Save writes this exact line first; load does not require it, as the tolerant-layout test starts
// with a different comment line.
const QString kHeader = QStringLiteral("# Roror Optimization Whitelist - These optimization steps will be skipped");

class OptimizeWhitelistStoreTest : public ::testing::Test {
protected:
    // The file save writes and load reads first.
    QString current() const { return env.home() + "/.config/roror/whitelist_optimize"; }
    // Read only when the current file is absent; it wins over legacyChecks, and save never touches
    // it.
    QString legacy() const { return env.home() + "/.config/zida/whitelist_optimize"; }
    QString legacyChecks() const { return env.home() + "/.config/zida/whitelist_checks"; }

    static QByteArray read(const QString& path)
    {
        QFile file(path);
        // An absent file reads as "<missing>" so that it cannot be mistaken for an empty file in
        // the byte comparisons.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    test::TestEnv env;
};

TEST_F(OptimizeWhitelistStoreTest, NoFileMeansNothingProtected)
{
    // With no file at all, load returns a default state rather than throwing, and no step is
    // preselected.
    EXPECT_EQ(OptimizeWhitelistStore::load(env.home()), OptimizeWhitelistState{});
    EXPECT_TRUE(OptimizeWhitelistStore::defaultSelectedKeys().isEmpty());
}

TEST_F(OptimizeWhitelistStoreTest, SaveWritesExactBytes)
{
    struct Case {
        OptimizeWhitelistState state;
        QByteArray bytes;
    };
    // An empty state still writes the header line but no blank line; any key adds a blank line
    // after the header.
    const Case cases[] = {
        {{}, kHeader.toUtf8() + "\n"},
        {{{"dock_refresh", "cache_refresh"}, {}}, kHeader.toUtf8() + "\n\ncache_refresh\ndock_refresh\n"},
        // Catalogue order for the selection, then the custom keys in their order, once each, without
        // the selected ones; selected keys outside the catalogue are not written.
        {{{"coreduet_cleanup", "system_maintenance", "not_in_catalogue", "my key"},
          {"zeta", "my key", "alpha", "zeta", "Dock_Refresh"}},
         kHeader.toUtf8() + "\n\nsystem_maintenance\ncoreduet_cleanup\nzeta\nalpha\nDock_Refresh\n"},
        {{{}, {"only_custom"}}, kHeader.toUtf8() + "\n\nonly_custom\n"},
    };
    // Every case saves over the same file, so each comparison sees only that case's bytes.
    for (const Case& c : cases) {
        OptimizeWhitelistStore::save(c.state, env.home());
        EXPECT_EQ(read(current()), c.bytes);
    }
}

TEST_F(OptimizeWhitelistStoreTest, RoundTripKeepsSelectionAndCustomKeys)
{
    const OptimizeWhitelistState state{{"dock_refresh", "sqlite_vacuum"}, {"custom-b", "custom-a"}};
    OptimizeWhitelistStore::save(state, env.home());
    EXPECT_EQ(OptimizeWhitelistStore::load(env.home()), state);

    // Saving an empty state replaces the earlier file, so nothing from the first save survives the
    // second load.
    OptimizeWhitelistStore::save({}, env.home());
    EXPECT_EQ(OptimizeWhitelistStore::load(env.home()), OptimizeWhitelistState{});
}

TEST_F(OptimizeWhitelistStoreTest, ReadingIsTolerantOfLayout)
{
    // Keys are trimmed, and lines starting with '#' after spaces are skipped. CRLF and a bare CR
    // end lines, and so do the vertical tab, the form feed and the two multibyte sequences before
    // ls_key and nel_key.
    env.writeFile(current(),
                  "# header\r\n\r\n   dock_refresh  \r\n# a comment between keys\r\n\tcache_refresh\r\n"
                  "  # indented comment\n\n"
                  "Dock_Refresh\ncustom\ncustom\ndock_refresh\x0b"
                  "vt_key\x0c"
                  "ff_key\r"
                  "cr_key\xe2\x80\xa8"
                  "ls_key\xc2\x85"
                  "nel_key   \n\n");
    // Matching is by exact case, so Dock_Refresh is not the catalogue's dock_refresh and lands
    // among the custom keys. Repeated keys such as custom are kept once, in first-seen order.
    const OptimizeWhitelistState state = OptimizeWhitelistStore::load(env.home());
    EXPECT_EQ(state.selectedKeys, (QSet<QString>{"dock_refresh", "cache_refresh"}));
    EXPECT_EQ(state.customKeys,
              (QStringList{"Dock_Refresh", "custom", "vt_key", "ff_key", "cr_key", "ls_key", "nel_key"}));
}

TEST_F(OptimizeWhitelistStoreTest, LegacyFilesAreReadInOrderAndNeverWritten)
{
    env.writeFile(legacyChecks(), "dock_refresh\n");
    // With only the oldest file present, its keys are read.
    EXPECT_EQ(OptimizeWhitelistStore::load(env.home()).selectedKeys, QSet<QString>{"dock_refresh"});

    env.writeFile(legacy(), "cache_refresh\n");
    // Once the newer legacy file exists it is read instead, so cache_refresh replaces dock_refresh
    // rather than joining it.
    EXPECT_EQ(OptimizeWhitelistStore::load(env.home()).selectedKeys, QSet<QString>{"cache_refresh"});

    // Save writes only the current file: both legacy files keep their bytes, and the new file then
    // takes precedence on load.
    OptimizeWhitelistStore::save({{"sqlite_vacuum"}, {}}, env.home());
    EXPECT_EQ(read(legacy()), "cache_refresh\n");
    EXPECT_EQ(read(legacyChecks()), "dock_refresh\n");
    EXPECT_EQ(OptimizeWhitelistStore::load(env.home()).selectedKeys, QSet<QString>{"sqlite_vacuum"});
}

TEST_F(OptimizeWhitelistStoreTest, UnreadableFileThrowsInsteadOfFallingBack)
{
    env.writeFile(legacy(), "dock_refresh\n");
    env.writeFile(current(), QByteArray("dock_refresh\n\xff\xfe broken\n"));
    // The current file exists but holds bytes that are not valid UTF-8, so load throws instead of
    // reading the legacy list beside it.
    EXPECT_THROW(OptimizeWhitelistStore::load(env.home()), OptimizeWhitelistStoreError);

    QFile::remove(current());
    QDir().mkpath(current()); // a folder where the file should be
    try {
        OptimizeWhitelistStore::load(env.home());
        // Reached only if load returns instead of throwing for a directory at the list's path.
        FAIL() << "a folder cannot be read as the list";
    } catch (const OptimizeWhitelistStoreError& error) {
        // The message must name the file in the form test::shownPath gives.
        EXPECT_TRUE(error.description().contains(test::shownPath(current()))) << error.description().toStdString();
    }
}

// The list was opened blocking, with no type or size check, on the GUI thread at start-up: a named
// pipe there hung the program; a list behind a dangling link read as no list at all.
TEST(OptimizeWhitelistStore, ReadLikeTheCleanListTable)
{
    const struct {
        const char* name;
        std::function<void(const test::TestEnv&, const QString& file)> make;
        bool readable;
        // Only the named pipe row sets this; its load runs under test::withFifoUnblocked so that a
        // blocking open cannot stall the test.
        bool fifo = false;
    } table[] = {
        {"a named pipe", [](const test::TestEnv&, const QString& file) { ASSERT_TRUE(test::makeFifo(file)); }, false,
         true},
        {"a link to a device", [](const test::TestEnv&, const QString& file) { QFile::link("/dev/zero", file); },
         false},
        {"larger than 1 MiB",
         [](const test::TestEnv& e, const QString& file) {
             // Every line after the first is comment bytes, yet the total passes 1 MiB, so the
             // size alone decides the refusal.
             e.writeFile(file, "dock_refresh\n" + QByteArray(1024 * 1024, '#'));
         },
         false},
        {"a link that leads nowhere",
         [](const test::TestEnv& e, const QString& file) { QFile::link(e.outside() + "/moved", file); }, false},
        {"its folder mode 0600",
         [](const test::TestEnv& e, const QString& file) {
             // Mode 0600 on the folder removes search permission, so the file inside cannot be
             // opened although it exists.
             e.writeFile(file, "dock_refresh\n");
             ::chmod(QFile::encodeName(QFileInfo(file).path()).constData(), 0600);
         },
         false},
        {"a link to a list",
         [](const test::TestEnv& e, const QString& file) {
             // A link to a regular file outside home is followed and read like the list itself.
             QFile::link(e.writeFile(e.outside() + "/dotfiles/whitelist_optimize", "dock_refresh\n"), file);
         },
         true},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        test::TestEnv env;
        // This second list holds a different key, so any fallback to it would show cache_refresh
        // and fail the selection check.
        env.writeFile(".config/zida/whitelist_checks", "cache_refresh\n"); // never read in place of the list
        const QString file = env.makeDir(".config/roror") + "/whitelist_optimize";
        c.make(env, file);
        const auto load = [&env] { return OptimizeWhitelistStore::load(env.home()); };
        try {
            // A readable row must yield exactly dock_refresh; an unreadable row must throw an
            // error that names the file.
            const OptimizeWhitelistState state = c.fifo ? test::withFifoUnblocked(file, load) : load();
            EXPECT_TRUE(c.readable);
            EXPECT_EQ(state.selectedKeys, QSet<QString>{"dock_refresh"});
        } catch (const OptimizeWhitelistStoreError& error) {
            EXPECT_FALSE(c.readable) << error.description().toStdString();
            EXPECT_TRUE(error.description().contains(test::shownPath(file))) << error.description().toStdString();
        }
        // Gives the owner full access again, undoing the 0600 row before env goes out of scope.
        QFile::setPermissions(env.home() + "/.config/roror", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

TEST_F(OptimizeWhitelistStoreTest, SaveFailsWhenTheFolderCannotBeMade)
{
    // A plain file where the folder must be makes the folder impossible to create.
    env.writeFile(env.home() + "/.config/roror", "a file in the way");
    EXPECT_THROW(OptimizeWhitelistStore::save({{"dock_refresh"}, {}}, env.home()), OptimizeWhitelistStoreError);
    // The failed save leaves the bytes of the blocking file unchanged.
    EXPECT_EQ(read(env.home() + "/.config/roror"), "a file in the way");
}

TEST_F(OptimizeWhitelistStoreTest, OptionsCarryTheCatalogueTexts)
{
    const auto options = OptimizeWhitelistStore::options();
    // The options list the catalogue's 23 items in catalogue order, compared id by id.
    ASSERT_EQ(options.size(), 23);
    for (qsizetype i = 0; i < options.size(); ++i)
        EXPECT_EQ(options[i].id, OptimizePreviewCatalog::items()[i].id);

    env.setLanguagePreference("english");
    const OptimizeWhitelistOption dock{"dock_refresh"};
    EXPECT_EQ(dock.title(), QStringLiteral("Dock Refresh"));
    EXPECT_EQ(dock.detail(),
              QStringLiteral("Skipped during optimization: Refresh the Dock to fix icon and visual issues."));
    // A key outside the catalogue keeps its own text as its title and gets a generic detail.
    const OptimizeWhitelistOption custom{"my_custom"};
    EXPECT_EQ(custom.title(), QStringLiteral("my_custom"));
    EXPECT_EQ(custom.detail(), QStringLiteral("Skip this optimization step."));

    // The same objects answer in Chinese after the preference changes, so the texts are looked up
    // on each call rather than fixed at construction.
    env.setLanguagePreference("chinese");
    EXPECT_EQ(dock.title(), QStringLiteral("Dock 刷新"));
    EXPECT_EQ(dock.detail(), QStringLiteral("优化执行时会跳过：刷新 Dock，修复图标异常和视觉问题。"));
    EXPECT_EQ(custom.detail(), QStringLiteral("跳过此优化步骤。"));
}

} // namespace
