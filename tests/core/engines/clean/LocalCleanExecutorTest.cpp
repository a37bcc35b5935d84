/*
 * Drives LocalCleanExecutor::clean with hand-built preview reports and checks, on real files, what
 * it removes, keeps, counts and refuses. Most cases go through runCase: a fresh TestEnv is filled,
 * an optional protection list is saved with CleanWhitelistStore, and every object below the
 * fixture's root is recorded with its allocated size. The clean then runs and the record is taken
 * again, so the reported count and bytes can be compared with what actually vanished. Separate
 * tests cover the home Trash, hard links, unusable protection lists, wildcards, logging,
 * permission failures under an unprivileged file-system identity, very deep trees and bind mounts
 * through the CleanAcrossMounts fixture.
 */
#include "core/engines/clean/CleanWhitelistStore.h"
#include "core/engines/clean/LocalCleanExecutor.h"
#include "core/engines/clean/LocalCleanPreview.h"
#include "base/ByteCountFormat.h"
#include "base/FolderWalker.h"
#include "tests/core/engines/clean/CleanFixtures.h"
#include "tests/core/engines/clean/CleanLog.h"
#include "tests/support/DeepTree.h"
#include "tests/support/TestEnv.h"
#include "tests/support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QThread>
#include <cstring>
#include <functional>
#include <memory>
#include <gtest/gtest.h>
#include <cerrno>
#include <fcntl.h>
#include <sys/fsuid.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace roror;
using roror::test::TestEnv;
using Status = CleanPreviewEntryStatus;

namespace {

// "{home}" and "{outside}" stand for the fixture's folders.
QString expand(const TestEnv& env, QString text)
{
    // Plain text replacement, so {home}-old becomes the home's path with -old after it, a sibling
    // of the home rather than a folder inside it.
    text.replace("{home}", env.home());
    text.replace("{outside}", env.outside());
    return text;
}

// Uses lstat so a link counts as present even when it leads nowhere; the link's own existence is
// tested, not its target's.
bool exists(const QString& path)
{
    struct stat st { };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Creates the link's parent folders first; the target is expanded but otherwise left as given, so
// a relative target like ../.npm/caches is resolved from the link's folder.
void link(const TestEnv& env, const QString& target, const QString& linkPath)
{
    const QString from = expand(env, linkPath);
    QDir().mkpath(QFileInfo(from).absolutePath());
    ASSERT_TRUE(QFile::link(expand(env, target), from)) << from.toStdString();
}

// Every object below the fixture's root (home, its siblings and the outside folder) with its
// allocated size, links not followed.
QMap<QString, qint64> allObjects(const TestEnv& env)
{
    QMap<QString, qint64> objects;
    // Two levels up from the home is the fixture's root, which holds the home, siblings such as
    // {home}-old and the outside folder.
    const QString root = QFileInfo(QFileInfo(env.home()).absolutePath()).absolutePath();
    walkFolder(root, {}, [&](const WalkEntry& e) {
        // Keyed by path, so a path found in both records is an object that survived the clean.
        objects.insert(e.path, e.info.allocatedSize);
        return WalkAction::Continue;
    });
    return objects;
}

// Builds a report of the given paths and statuses; each entry gets a fresh id, the section S and
// no note, so the clean works from path and status alone.
CleanPreviewReport reportOf(const TestEnv& env, const QList<std::pair<QString, Status>>& entries)
{
    CleanPreviewReport report;
    report.generatedAt = QDateTime::currentDateTime();
    for (const auto& [path, status] : entries)
        report.entries.append({QUuid::createUuid(), "S", expand(env, path), std::nullopt, status});
    return report;
}

// One row of a table run by runCase: removed and failed are the expected counts, survive and gone
// are paths checked after the clean, and running is the process set handed to the clean.
struct Case {
    const char* name;
    std::function<void(const TestEnv&)> setup;
    QList<std::pair<QString, Status>> entries;
    qint64 removed;
    qint64 failed;
    QStringList survive;
    QStringList gone;
    QSet<QString> running = {};
    bool fromHome = false;           // run with the home folder as the current folder
    QStringList protectionList = {}; // saved as the user's list when not empty
    qsizetype skipped = 0;           // entries refused for a link, named and counted nowhere
};

constexpr Status C = Status::cleanable;

void fill(const TestEnv& env, const QStringList& files)
{
    // Sizes grow with the path's length, 1500 bytes plus 37 per character, so a 40-character path
    // gets 2980 bytes and files of different paths rarely share a size.
    for (const QString& f : files)
        env.writeFile(expand(env, f), QByteArray(1500 + f.size() * 37, 'x'));
}

// Runs one case in a fresh fixture and checks the counts, the bytes against what really vanished,
// and that nothing outside the home folder went.
void runCase(const Case& c)
{
    SCOPED_TRACE(c.name);
    TestEnv env;
    c.setup(env);
    // Saved before the first record is taken, so the list file is in both records and never
    // counted as vanished.
    if (!c.protectionList.isEmpty())
        CleanWhitelistStore::save({c.protectionList}, env.home());
    const QMap<QString, qint64> before = allObjects(env);
    const QString previousFolder = QDir::currentPath();
    // A relative entry would resolve against the current folder; the previous folder is put back
    // straight after so later tests are not affected.
    if (c.fromHome)
        QDir::setCurrent(env.home());
    const LocalCleanResult result = LocalCleanExecutor::clean(reportOf(env, c.entries), {env.home()}, c.running);
    QDir::setCurrent(previousFolder);
    const QMap<QString, qint64> after = allObjects(env);

    EXPECT_EQ(result.removedCount, c.removed);
    // Counted as the preview counts: every file and folder that went, at any depth.
    EXPECT_EQ(result.removedCount, before.size() - after.size());
    EXPECT_EQ(result.failedCount, c.failed);
    EXPECT_EQ(result.skipped.size(), c.skipped);
    // A refusal message is expected exactly when some entry was skipped for a link.
    EXPECT_EQ(result.refusal.has_value(), c.skipped > 0);
    EXPECT_FALSE(result.errorDescription.has_value());
    // The bytes reported are those of exactly what vanished, hidden files included.
    qint64 vanishedBytes = 0;
    // Sums the allocated size of every path that is gone; e.g. one removed 4096-byte file in a
    // removed 4096-byte folder gives 8192.
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (!after.contains(it.key()))
            vanishedBytes += it.value();
    }
    EXPECT_EQ(result.removedBytes, vanishedBytes);
    // A removal that frees no measurable space would still satisfy the equality above, so bytes
    // must be positive whenever something was expected to go.
    if (c.removed > 0) {
        EXPECT_GT(result.removedBytes, 0);
    }
    for (const QString& path : c.survive)
        EXPECT_TRUE(exists(expand(env, path))) << "should survive: " << path.toStdString();
    for (const QString& path : c.gone)
        EXPECT_FALSE(exists(expand(env, path))) << "should be gone: " << path.toStdString();
    // Nothing outside the home folder ever goes.
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (!it.key().startsWith(env.home() + "/")) {
            EXPECT_TRUE(after.contains(it.key())) << "outside the root: " << it.key().toStdString();
        }
    }
}

} // namespace

TEST(LocalCleanExecutor, GuardsLinksAndProtectionTable)
{
    // Each row reads: name, setup, entries, removed, failed, paths that survive, paths that are
    // gone, then the optional running set, fromHome, protection list and skipped count. Rows that
    // save no list run with the clean's defaults.
    const QList<Case> table = {
        {"outside the root",
         [](const TestEnv& e) { fill(e, {"{outside}/cache/canary"}); },
         {{"{outside}/cache", C}},
         0,
         0,
         {"{outside}/cache/canary"},
         {}},
        {"sibling folder sharing the root's prefix",
         [](const TestEnv& e) { fill(e, {"{home}-old/canary"}); },
         {{"{home}-old", C}},
         0,
         0,
         {"{home}-old/canary"},
         {}},
        {"'..' escapes the root",
         [](const TestEnv& e) { fill(e, {"{outside}/cache/canary"}); },
         {{"{home}/Library/../../../outside/cache", C}},
         0,
         0,
         {"{outside}/cache/canary"},
         {}},
        {"relative path",
         [](const TestEnv& e) { fill(e, {"{home}/Library/Caches/app/a"}); },
         {{"Library/Caches", C}},
         0,
         0,
         {"{home}/Library/Caches/app/a"},
         {},
         {},
         true},
        {"the root itself",
         [](const TestEnv& e) {
             // The home given plainly, through Library/.. and with a trailing slash: none of the
             // three spellings may empty the home itself.
             fill(e, {"{home}/Library/Caches/app/a", "{home}/notes.txt"});
         },
         {{"{home}", C}, {"{home}/Library/..", C}, {"{home}/", C}},
         0,
         0,
         {"{home}/Library/Caches/app/a", "{home}/notes.txt"},
         {}},
        {"statuses other than cleanable",
         [](const TestEnv& e) { fill(e, {"{home}/Library/Caches/app/a"}); },
         {{"{home}/Library/Caches", Status::done},
          {"{home}/Library/Caches", Status::skipped},
          {"{home}/Library/Caches", Status::info},
          {"{home}/Library/Caches", Status::detail},
          {"{home}/Library/Caches", Status::review},
          {"{home}/Library/Caches", Status::summary}},
         0,
         0,
         {"{home}/Library/Caches/app/a"},
         {}},
        {"protected entry",
         [](const TestEnv& e) { fill(e, {"{home}/Library/Caches/JetBrains/idea/x"}); },
         {{"{home}/Library/Caches/JetBrains", C}},
         0,
         0,
         {"{home}/Library/Caches/JetBrains/idea/x"},
         {}},
        {"protected children survive, the rest goes, a second pass changes nothing",
         [](const TestEnv& e) {
             // With no list saved, the defaults keep JetBrains, com.apple.finder and .DS_Store.
             // The 4 removed are app, its two files and top.bin; the second entry, the same folder
             // with a slash, finds nothing more to take.
             fill(e,
                  {"{home}/Library/Caches/JetBrains/x", "{home}/Library/Caches/com.apple.finder/y",
                   "{home}/Library/Caches/.DS_Store", "{home}/Library/Caches/app/z",
                   "{home}/Library/Caches/app/.hidden", "{home}/Library/Caches/top.bin"});
         },
         {{"{home}/Library/Caches", C}, {"{home}/Library/Caches/", C}},
         4,
         0,
         {"{home}/Library/Caches/JetBrains/x", "{home}/Library/Caches/com.apple.finder/y",
          "{home}/Library/Caches/.DS_Store"},
         {"{home}/Library/Caches/app", "{home}/Library/Caches/top.bin"}},
        {"protected grandchildren: the folders holding them are emptied and kept",
         [](const TestEnv& e) {
             // The 6 removed are pypoetry/cache and pypoetry/artifacts with their files,
             // foo/bar/data and foo/other; pypoetry, foo and foo/bar stay, emptied, because
             // something protected lies below each.
             fill(e,
                  {"{home}/Library/Caches/pypoetry/virtualenvs/env/bin/python",
                   "{home}/Library/Caches/pypoetry/cache/c", "{home}/Library/Caches/pypoetry/artifacts/a",
                   "{home}/Library/Caches/foo/bar/.DS_Store", "{home}/Library/Caches/foo/bar/data",
                   "{home}/Library/Caches/foo/other"});
         },
         {{"{home}/Library/Caches", C}},
         6,
         0,
         {"{home}/Library/Caches/pypoetry/virtualenvs/env/bin/python", "{home}/Library/Caches/foo/bar/.DS_Store"},
         {"{home}/Library/Caches/pypoetry/cache", "{home}/Library/Caches/pypoetry/artifacts",
          "{home}/Library/Caches/foo/bar/data", "{home}/Library/Caches/foo/other"}},
        {"a folder whose every child is protected",
         [](const TestEnv& e) {
             // Both children of repository are protected, so the entry yields nothing to remove
             // and nothing fails.
             fill(e, {"{home}/.m2/repository/org/lib.jar", "{home}/.m2/repository/com/x.jar"});
         },
         {{"{home}/.m2/repository", C}},
         0,
         0,
         {"{home}/.m2/repository/org/lib.jar", "{home}/.m2/repository/com/x.jar"},
         {}},
        {"missing path and a path with a star",
         [](const TestEnv& e) { fill(e, {"{home}/Library/Caches/app/a"}); },
         {{"{home}/Library/Caches/nothing", C}, {"{home}/Library/Caches/*", C}},
         0,
         0,
         {"{home}/Library/Caches/app/a"},
         {}},
        {"a file entry",
         [](const TestEnv& e) {
             // A file entry is removed itself, counting 1; its neighbour is untouched.
             fill(e, {"{home}/Library/Logs/app.log", "{home}/Library/Logs/keep.log"});
         },
         {{"{home}/Library/Logs/app.log", C}},
         1,
         0,
         {"{home}/Library/Logs/keep.log"},
         {"{home}/Library/Logs/app.log"}},
        {"link: an entry linked to a folder outside is skipped, one linked to a file passed over",
         [](const TestEnv& e) {
             // Library/Caches is a link to a folder outside and is skipped, counting once in
             // skipped; app.log is a link to a file outside and is passed over without being
             // counted anywhere.
             fill(e, {"{outside}/caches/canary", "{outside}/file-canary"});
             link(e, "{outside}/caches", "{home}/Library/Caches");
             link(e, "{outside}/file-canary", "{home}/Library/Logs/app.log");
         },
         {{"{home}/Library/Caches", C}, {"{home}/Library/Logs/app.log", C}},
         0,
         0,
         {"{outside}/caches/canary", "{outside}/file-canary", "{home}/Library/Caches", "{home}/Library/Logs/app.log"},
         {},
         {},
         false,
         {},
         1},
        {"link: an entry linked into another entry is emptied there; the link and the folder stay",
         [](const TestEnv& e) {
             // Library/Caches leads to .npm/caches, which is also an entry: the folder is emptied
             // once, removing app, app/a and top.bin for 3, while .npm/keep, the link and the
             // folder stay.
             fill(e, {"{home}/.npm/caches/app/a", "{home}/.npm/caches/top.bin", "{home}/.npm/keep"});
             link(e, "../.npm/caches", "{home}/Library/Caches");
         },
         {{"{home}/Library/Caches", C}, {"{home}/.npm/caches", C}},
         3,
         0,
         {"{home}/Library/Caches", "{home}/.npm/caches", "{home}/.npm/keep"},
         {"{home}/.npm/caches/app", "{home}/.npm/caches/top.bin"}},
        {"link: an entry linked, itself or on its way, into a folder of the home that no entry names is skipped",
         [](const TestEnv& e) {
             // Four links, each leading into a home folder no entry names, either directly or
             // through a link further up the path: all four entries are skipped and nothing goes.
             fill(e, {"{home}/dotfiles/caches/app/a", "{home}/Documents/report.odt", "{home}/Documents/lib/Logs/l"});
             link(e, "../dotfiles/caches", "{home}/Library/Caches");
             link(e, "{home}/Documents", "{home}/.npm");
             link(e, "{home}/.npm", "{home}/.cache");
             link(e, "{home}/Documents/lib", "{home}/Library2");
         },
         {{"{home}/Library/Caches", C}, {"{home}/.npm", C}, {"{home}/.cache", C}, {"{home}/Library2/Logs", C}},
         0,
         0,
         {"{home}/dotfiles/caches/app/a", "{home}/Documents/report.odt", "{home}/Documents/lib/Logs/l",
          "{home}/Library/Caches", "{home}/.npm", "{home}/.cache"},
         {},
         {},
         false,
         {},
         4},
        {"link: an entry linked to the home itself, to a folder holding it, or leading nowhere, is passed over",
         [](const TestEnv& e) {
             // The links lead to the home, to a path that does not exist, and to .var, which holds
             // the link itself; each entry is passed over without counting as skipped, so skipped
             // stays 0.
             fill(e, {"{home}/notes.txt", "{home}/Library/Logs/l", "{home}/.var/app/X/data/d"});
             link(e, "{home}", "{home}/Library/Caches");
             link(e, "{home}/gone", "{home}/Library/Logs/app");
             link(e, "../..", "{home}/.var/app/X/cache");
         },
         {{"{home}/Library/Caches", C}, {"{home}/Library/Logs/app", C}, {"{home}/.var/app/X/cache", C}},
         0,
         0,
         {"{home}/notes.txt", "{home}/Library/Logs/l", "{home}/Library/Caches", "{home}/Library/Logs/app",
          "{home}/.var/app/X/data/d", "{home}/.var/app/X/cache"},
         {}},
        {"link: a child that is a link is removed as a link",
         [](const TestEnv& e) {
             // Links met inside the entry are removed as links: escape, filelink, and real with r
             // and deeper-link make 5, while what the links point to outside stays.
             fill(e, {"{outside}/dir/canary", "{outside}/file-canary", "{home}/Library/Caches/real/r"});
             link(e, "{outside}/dir", "{home}/Library/Caches/escape");
             link(e, "{outside}/file-canary", "{home}/Library/Caches/filelink");
             link(e, "{outside}/dir", "{home}/Library/Caches/real/deeper-link");
         },
         {{"{home}/Library/Caches", C}},
         5,
         0,
         {"{outside}/dir/canary", "{outside}/file-canary"},
         {"{home}/Library/Caches/escape", "{home}/Library/Caches/filelink", "{home}/Library/Caches/real"}},
        {"link: a link in the middle of the path leads outside",
         [](const TestEnv& e) {
             // Library itself leads outside, so both entries are reached through it and both are
             // skipped, giving 2.
             fill(e, {"{outside}/lib/Caches/canary", "{outside}/lib/Logs/log-canary"});
             link(e, "{outside}/lib", "{home}/Library");
         },
         {{"{home}/Library/Caches", C}, {"{home}/Library/Logs/log-canary", C}},
         0,
         0,
         {"{outside}/lib/Caches/canary", "{outside}/lib/Logs/log-canary"},
         {},
         {},
         false,
         {},
         2},
        {"a running browser keeps its caches",
         [](const TestEnv& e) {
             // Only Google/Chrome is kept while its helper runs: Google stays as its holder, and
             // Update, other and Firefox go with their files, 6 in all, although a firefox process
             // is also in the running set.
             fill(e,
                  {"{home}/Library/Caches/Google/Chrome/x", "{home}/Library/Caches/Google/Update/u",
                   "{home}/Library/Caches/other/y", "{home}/Library/Caches/Firefox/f"});
         },
         {{"{home}/Library/Caches/Google/Chrome", C}, {"{home}/Library/Caches", C}},
         6,
         0,
         {"{home}/Library/Caches/Google/Chrome/x"},
         {"{home}/Library/Caches/Google/Update", "{home}/Library/Caches/other", "{home}/Library/Caches/Firefox"},
         {"Google Chrome Helper", "firefox"}},
        {"no entries", [](const TestEnv&) {}, {}, 0, 0, {}, {}},
        {"the home's Library and Applications folders are roots and are never emptied",
         [](const TestEnv& e) {
             // Library and Applications in any of these spellings are treated as roots, and
             // nothing below them goes.
             fill(e,
                  {"{home}/Library/Caches/app/a", "{home}/Library/Preferences/p.plist", "{home}/Applications/X.app/x"});
         },
         {{"{home}/Library", C}, {"{home}/Library/", C}, {"{home}/Library/Caches/..", C}, {"{home}/Applications", C}},
         0,
         0,
         {"{home}/Library/Caches/app/a", "{home}/Library/Preferences/p.plist", "{home}/Applications/X.app/x"},
         {}},
        {"an entry path holding a NUL is refused, not cut short by the kernel",
         [](const TestEnv& e) {
             // A NUL would end the path as the kernel reads it, turning the first entry into
             // com.apple.finder and the second into Logs; both entries are refused whole.
             fill(e, {"{home}/Library/Caches/com.apple.finder/f", "{home}/Library/Logs/l"});
         },
         {{QStringLiteral("{home}/Library/Caches/com.apple.finder") + QChar(0) + QStringLiteral("x"), C},
          {QStringLiteral("{home}/Library/Logs") + QChar(0), C}},
         0,
         0,
         {"{home}/Library/Caches/com.apple.finder/f", "{home}/Library/Logs/l"},
         {}},
    };

    // Each case builds its own TestEnv, so rows share no files.
    for (const Case& c : table)
        runCase(c);
}

// Each pattern here used to let the folder it names be deleted.
TEST(LocalCleanExecutor, ProtectionPatternsKeepWhatTheyNameTable)
{
    // The same name composed and decomposed; the patterns use the first, the files on disk the
    // second.
    const QString nfc = QStringLiteral("Caf\u00E9");
    const QString nfd = QStringLiteral("Cafe\u0301");
    // A protected keep folder with a nested file, beside an unprotected other; used by the first
    // three rows.
    const auto keepAndOther = [](const TestEnv& e) {
        fill(e, {"{home}/Library/Caches/keep/a", "{home}/Library/Caches/keep/sub/b", "{home}/Library/Caches/other/o"});
    };
    const QStringList keepSurvives = {"{home}/Library/Caches/keep/a", "{home}/Library/Caches/keep/sub/b"};
    // In each row the pattern in the last field must keep what it names; the keepAndOther rows
    // remove exactly other and other/o, giving 2.
    QList<Case> table = {
        {"a doubled slash",
         keepAndOther,
         {{"{home}/Library/Caches", C}},
         2,
         0,
         keepSurvives,
         {"{home}/Library/Caches/other"},
         {},
         false,
         {"~/Library/Caches//keep"}},
        {"a '.' component",
         keepAndOther,
         {{"{home}/Library/Caches", C}},
         2,
         0,
         keepSurvives,
         {"{home}/Library/Caches/other"},
         {},
         false,
         {"~/Library/Caches/./keep"}},
        {"a '..' component",
         keepAndOther,
         {{"{home}/Library/Caches", C}},
         2,
         0,
         keepSurvives,
         {"{home}/Library/Caches/other"},
         {},
         false,
         {"~/Library/Caches/x/../keep"}},
        {"a composed name for a name stored decomposed",
         [nfd](const TestEnv& e) {
             // The composed pattern must match the decomposed name on disk, so only other and its
             // file go.
             fill(e, {"{home}/Library/Caches/" + nfd + "/menu", "{home}/Library/Caches/other/o"});
         },
         {{"{home}/Library/Caches", C}},
         2,
         0,
         {"{home}/Library/Caches/" + nfd + "/menu"},
         {"{home}/Library/Caches/other"},
         {},
         false,
         {"~/Library/Caches/" + nfc}},
        {"a wildcard covers an entry below what it matches",
         [](const TestEnv& e) {
             // Each entry lies below a folder that a wildcard pattern matches, so each entry is
             // kept whole and nothing is removed.
             fill(e,
                  {"{home}/Library/Developer/Xcode/DerivedData/ModuleCache.noindex/m.pcm",
                   "{home}/Library/Application Support/Google/Chrome/Default/Code Cache/js/i"});
         },
         {{"{home}/Library/Developer/Xcode/DerivedData/ModuleCache.noindex", C},
          {"{home}/Library/Application Support/Google/Chrome/Default/Code Cache", C}},
         0,
         0,
         {"{home}/Library/Developer/Xcode/DerivedData/ModuleCache.noindex/m.pcm",
          "{home}/Library/Application Support/Google/Chrome/Default/Code Cache/js/i"},
         {},
         {},
         false,
         {"~/Library/Developer/*/DerivedData", "~/Library/Application Support/Google/*/Default"}},
        {"a pattern naming a link keeps the link and what it points to",
         [](const TestEnv& e) {
             fill(e, {"{home}/Library/Caches/com.vendor.models-store/weights.bin", "{home}/Library/Caches/other/o"});
             // models is a link to com.vendor.models-store; the pattern names the link, so both
             // the link and its target's file stay while other and its file go.
             link(e, "{home}/Library/Caches/com.vendor.models-store", "{home}/Library/Caches/models");
         },
         {{"{home}/Library/Caches", C}},
         2,
         0,
         {"{home}/Library/Caches/models", "{home}/Library/Caches/com.vendor.models-store/weights.bin"},
         {"{home}/Library/Caches/other"},
         {},
         false,
         {"~/Library/Caches/models"}},
        {"a pattern through a version link keeps the link and the versioned folder",
         [](const TestEnv& e) {
             fill(e,
                  {"{home}/Library/Caches/tool/v2/models/m.bin", "{home}/Library/Caches/tool/v2/bin/tool",
                   "{home}/Library/Caches/tool/v1/old"});
             // current leads to v2, and the pattern reaches v2/models through it; the 4 removed
             // are v2/bin with its file and v1 with its file.
             link(e, "{home}/Library/Caches/tool/v2", "{home}/Library/Caches/tool/current");
         },
         {{"{home}/Library/Caches", C}},
         4,
         0,
         {"{home}/Library/Caches/tool/current", "{home}/Library/Caches/tool/v2/models/m.bin"},
         {"{home}/Library/Caches/tool/v2/bin", "{home}/Library/Caches/tool/v1"},
         {},
         false,
         {"~/Library/Caches/tool/current/models"}},
        {"an entry linked into another entry keeps what a pattern on the folder it leads to names",
         [](const TestEnv& e) {
             fill(e, {"{home}/.npm/caches/keep/a", "{home}/.npm/caches/other/o"});
             // Library/Caches leads to .npm/caches; whichever entry reaches the folder, the
             // pattern on .npm/caches/keep holds, and only other and its file go.
             link(e, "{home}/.npm/caches", "{home}/Library/Caches");
         },
         {{"{home}/Library/Caches", C}, {"{home}/.npm/caches", C}},
         2,
         0,
         {"{home}/.npm/caches/keep/a"},
         {"{home}/.npm/caches/other"},
         {},
         false,
         {"~/.npm/caches/keep"}},
        {"an entry linked into another entry that is protected stays whole",
         [](const TestEnv& e) {
             fill(e, {"{home}/.npm/caches/a", "{home}/.npm/caches/sub/b"});
             // The pattern protects all of .npm, so reaching .npm/caches through the
             // Library/Caches link removes nothing either.
             link(e, "{home}/.npm/caches", "{home}/Library/Caches");
         },
         {{"{home}/Library/Caches", C}, {"{home}/.npm", C}},
         0,
         0,
         {"{home}/.npm/caches/a", "{home}/.npm/caches/sub/b"},
         {},
         {},
         false,
         {"~/.npm"}},
        {"a folder on the way to a protected path stays, emptied, though that path is not there yet",
         [](const TestEnv& e) {
             // tool/models does not exist, yet tool stays, emptied, as the way to it; tool/old,
             // old/x, other and other/o make 4.
             fill(e, {"{home}/Library/Caches/tool/old/x", "{home}/Library/Caches/other/o"});
         },
         {{"{home}/Library/Caches", C}},
         4,
         0,
         {"{home}/Library/Caches/tool"},
         {"{home}/Library/Caches/tool/old", "{home}/Library/Caches/other"},
         {},
         false,
         {"~/Library/Caches/tool/models"}},
    };
    for (const Case& c : table)
        runCase(c);
}

TEST(LocalCleanExecutor, TheHomeTrashIsEmptiedThroughItsContentFoldersWhichStay)
{
    TestEnv env;
    // The Trash under ~/.local/share, with items in files and their records in info.
    const QString trash = env.home() + "/.local/share/Trash";
    fill(env,
         {trash + "/files/old.dmg", trash + "/files/dir/y", trash + "/info/old.dmg.trashinfo",
          trash + "/info/dir.trashinfo"});
    // One entry naming the whole Trash; the 5 are old.dmg, dir, dir/y and both .trashinfo files.
    const LocalCleanResult result = LocalCleanExecutor::clean(reportOf(env, {{trash, C}}), {env.home()}, {});
    EXPECT_EQ(result.removedCount, 5) << "dir counts with what it held";
    EXPECT_EQ(result.failedCount, 0);
    // files and info must remain, as empty folders, after the clean.
    for (const char* folder : {"/files", "/info"}) {
        EXPECT_TRUE(QFileInfo(trash + folder).isDir()) << folder;
        EXPECT_TRUE(QDir(trash + folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            << folder;
    }
}

// A protected Trash item kept its file but lost its info file, so no file manager could restore it.
TEST(LocalCleanExecutor, AnItemOfTheTrashAndItsInfoFileStayOrGoTogetherTable)
{
    // Nine objects: five under files (two items, the project folder and its two files) and four
    // records, one of them for an item already gone.
    const auto setup = [](const TestEnv& e) {
        fill(e,
             {"{home}/.local/share/Trash/files/old notes.txt", "{home}/.local/share/Trash/files/other.txt",
              "{home}/.local/share/Trash/files/project/keep", "{home}/.local/share/Trash/files/project/drop",
              "{home}/.local/share/Trash/info/old notes.txt.trashinfo",
              "{home}/.local/share/Trash/info/other.txt.trashinfo", "{home}/.local/share/Trash/info/project.trashinfo",
              // An info file whose item is gone already.
              "{home}/.local/share/Trash/info/gone.txt.trashinfo"});
    };
    const QString t = QStringLiteral("{home}/.local/share/Trash");
    const QList<std::pair<QString, Status>> entries = {{t, C}};
    const QStringList otherGone
        = {t + "/files/other.txt", t + "/info/other.txt.trashinfo", t + "/info/gone.txt.trashinfo"};
    const QStringList notesStay = {t + "/files/old notes.txt", t + "/info/old notes.txt.trashinfo"};
    // Counts follow from the nine: protecting notes or its record keeps that pair and removes 7;
    // protecting project/keep keeps it, its folder and project's record and removes 6; protecting
    // every record removes 0; nothing protected removes all 9.
    const QList<Case> table = {
        {"the item protected",
         setup,
         entries,
         7,
         0,
         notesStay,
         otherGone + QStringList{t + "/files/project"},
         {},
         false,
         {"$HOME/.local/share/Trash/files/old notes.txt"}},
        {"its info file protected",
         setup,
         entries,
         7,
         0,
         notesStay,
         otherGone + QStringList{t + "/files/project", t + "/info/project.trashinfo"},
         {},
         false,
         {"~/.local/share/Trash/info/old notes.txt.trashinfo"}},
        {"something inside a trashed folder protected",
         setup,
         entries,
         6,
         0,
         {t + "/files/project/keep", t + "/info/project.trashinfo"},
         otherGone + QStringList{t + "/files/project/drop", t + "/files/old notes.txt"},
         {},
         false,
         {"~/.local/share/Trash/files/project/keep"}},
        {"every info file protected",
         setup,
         entries,
         0,
         0,
         notesStay + QStringList{t + "/files/project/drop"},
         {},
         {},
         false,
         {"~/.local/share/Trash/info/*.trashinfo"}},
        {"nothing protected",
         setup,
         entries,
         9,
         0,
         {t + "/files", t + "/info"},
         otherGone + QStringList{t + "/files/project", t + "/files/old notes.txt", t + "/info/project.trashinfo"}},
    };
    for (const Case& c : table)
        runCase(c);
}

// The preview counted a Trash item that the clean keeps because its info file is protected, and the
// info file of a protected item: its figure was more than the clean then removed.
TEST(LocalCleanExecutor, TheTrashPreviewCountsWhatTheCleanOfItRemovesTable)
{
    // One row: a protection list and the paths below the Trash that must remain.
    struct TrashCase {
        const char* name;
        QStringList protectionList;
        QStringList stay; // below the Trash
    };
    // The last record's item is gone already.
    const QStringList all = {"/files/notes.txt", "/files/draft-with-a-longer-name.odt", "/info/notes.txt.trashinfo",
                             "/info/draft-with-a-longer-name.odt.trashinfo", "/info/gone-long-ago.png.trashinfo"};
    const QStringList notes = {"/files/notes.txt", "/info/notes.txt.trashinfo"};
    const QList<TrashCase> table = {
        {"the item protected", {"~/.local/share/Trash/files/notes.txt"}, notes},
        {"its info file protected", {"~/.local/share/Trash/info/notes.txt.trashinfo"}, notes},
        {"the item protected by a wildcard", {"~/.local/share/Trash/files/notes*"}, notes},
        {"the items folder protected", {"~/.local/share/Trash/files"}, all},
        {"neither protected", {}, {}},
    };
    // For each row the preview's Trash note must equal the text built from the clean's own count
    // and bytes, so the preview promises what the clean then frees.
    for (const TrashCase& c : table) {
        SCOPED_TRACE(c.name);
        TestEnv env;
        const QString t = env.home() + "/.local/share/Trash";
        for (const QString& path : all)
            fill(env, {t + path});
        if (!c.protectionList.isEmpty())
            CleanWhitelistStore::save({c.protectionList}, env.home());
        CleanPreviewReport preview;
        // Only the Trash rows are previewed, so entries[0], when present, is the Trash row.
        preview.entries = LocalCleanPreview::trashEntries(env.home());

        const LocalCleanResult result = LocalCleanExecutor::clean(preview, {env.home()}, {});
        EXPECT_EQ(result.failedCount, 0);
        // The preview lists no Trash where nothing would go.
        const QString previewed = preview.entries.isEmpty() ? QString() : preview.entries[0].note.value_or("");
        // No removal means no Trash row is expected; otherwise the note reads "User Trash ·
        // <bytes>, <count> items".
        const QString removed = result.removedCount == 0 ? QString()
                                                         : "User Trash \u00B7 " + formatByteCount(result.removedBytes)
                + ", " + QString::number(result.removedCount) + " items";
        EXPECT_EQ(previewed.toStdString(), removed.toStdString());
        // Each of the five paths exists afterwards exactly when the row lists it as staying.
        for (const QString& path : all)
            EXPECT_EQ(exists(t + path), c.stay.contains(path)) << path.toStdString();
    }
}

// A Trash item that failed to go whole lost its info file, so what was left could not be restored;
// an entry naming the Trash's info folder removed every record and left the items.
TEST(LocalCleanExecutor, TheTrashIsEmptiedOnlyWholeAndARecordGoesOnlyWithItsItem)
{
    if (test::ranUnprivileged())
        return;
    TestEnv env;
    const QString t = env.home() + "/.local/share/Trash";
    fill(env,
         {t + "/files/locked/inner/file", t + "/info/locked.trashinfo", t + "/files/a.txt",
          t + "/info/a.txt.trashinfo"});
    // Entries naming the info folder, the files folder, one item or one record must each give an
    // empty result and leave the pair in place: only the Trash as a whole is emptied.
    for (const QString& inside : {t + "/info", t + "/files", t + "/files/a.txt", t + "/info/a.txt.trashinfo"}) {
        SCOPED_TRACE(inside.toStdString());
        EXPECT_EQ(LocalCleanExecutor::clean(reportOf(env, {{inside, C}}), {env.home()}, {}), LocalCleanResult{});
        EXPECT_TRUE(exists(t + "/info/a.txt.trashinfo"));
        EXPECT_TRUE(exists(t + "/files/a.txt"));
    }

    // Without write permission on inner its file cannot be removed; the mode is restored straight
    // after the clean so the fixture can be deleted.
    QFile::setPermissions(t + "/files/locked/inner", QFile::ReadOwner | QFile::ExeOwner);
    const LocalCleanResult result = LocalCleanExecutor::clean(reportOf(env, {{t, C}}), {env.home()}, {});
    QFile::setPermissions(t + "/files/locked/inner", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // a.txt and its record go for 2; the locked item fails once and keeps its record because its
    // files did not all go.
    EXPECT_EQ(result.removedCount, 2);
    EXPECT_EQ(result.failedCount, 1);
    EXPECT_TRUE(exists(t + "/files/locked/inner/file"));
    EXPECT_TRUE(exists(t + "/info/locked.trashinfo")) << "what is left of the item can still be restored";
    EXPECT_FALSE(exists(t + "/files/a.txt"));
    EXPECT_FALSE(exists(t + "/info/a.txt.trashinfo"));
}

TEST(LocalCleanExecutor, AHardLinkedFileCountsItsSpaceOnce)
{
    TestEnv env;
    fill(env, {"{home}/Library/Caches/a/file"});
    env.makeDir("Library/Caches/b");
    const QString caches = env.home() + "/Library/Caches";
    // Three names for one file: a/file, b/twin and third.
    ASSERT_EQ(
        ::link(QFile::encodeName(caches + "/a/file").constData(), QFile::encodeName(caches + "/b/twin").constData()),
        0);
    ASSERT_EQ(
        ::link(QFile::encodeName(caches + "/a/file").constData(), QFile::encodeName(caches + "/third").constData()), 0);
    // Allocated bytes as stat reports them, in 512-byte blocks.
    const auto size = [](const QString& path) {
        struct stat st { };
        ::lstat(QFile::encodeName(path).constData(), &st);
        return static_cast<qint64>(st.st_blocks) * 512;
    };
    // The shared data counts once, through a/file, plus the two folders; twin and third add no
    // blocks.
    const qint64 expected = size(caches + "/a/file") + size(caches + "/a") + size(caches + "/b");
    const LocalCleanResult result
        = LocalCleanExecutor::clean(reportOf(env, {{"{home}/Library/Caches", C}}), {env.home()}, {});
    EXPECT_EQ(result.removedCount, 5) << "a, its file, b, its twin and third";
    EXPECT_EQ(result.removedBytes, expected);
}

// Its bytes used to be reported as freed though the other link kept them on the disk.
TEST(LocalCleanExecutor, AFileStillLinkedOutsideTheCacheFreesNothing)
{
    TestEnv env;
    fill(env, {"{home}/Library/Caches/app/shared.bin", "{home}/Library/Caches/app/own.bin"});
    // A second name for shared.bin made outside the cache, so removing the one inside frees no
    // blocks.
    const QString outside = env.makeDir(env.outside() + "/keep") + "/shared.bin";
    ASSERT_EQ(::link(QFile::encodeName(env.home() + "/Library/Caches/app/shared.bin").constData(),
                     QFile::encodeName(outside).constData()),
              0);
    struct stat own { };
    struct stat folder { };
    ::lstat(QFile::encodeName(env.home() + "/Library/Caches/app/own.bin").constData(), &own);
    ::lstat(QFile::encodeName(env.home() + "/Library/Caches/app").constData(), &folder);

    const LocalCleanResult result
        = LocalCleanExecutor::clean(reportOf(env, {{"{home}/Library/Caches", C}}), {env.home()}, {});
    EXPECT_EQ(result.removedCount, 3) << "app and both its files";
    // Only own.bin and the app folder free space; shared.bin's blocks stay in use through the
    // outside name.
    EXPECT_EQ(result.removedBytes, (own.st_blocks + folder.st_blocks) * 512);
    EXPECT_FALSE(exists(env.home() + "/Library/Caches/app"));
    EXPECT_TRUE(exists(outside));
}

TEST(LocalCleanExecutor, AFolderEntryIsEmptiedAndKept)
{
    TestEnv env;
    // Counted 5: a, a/b, a/b/c, .hidden-dir and h.
    fill(env, {"{home}/Library/Caches/a/b/c", "{home}/Library/Caches/.hidden-dir/h"});
    const LocalCleanResult result
        = LocalCleanExecutor::clean(reportOf(env, {{"{home}/Library/Caches", C}}), {env.home()}, {});
    EXPECT_EQ(result.removedCount, 5) << "every file and folder below the entry";
    EXPECT_TRUE(QFileInfo(env.home() + "/Library/Caches").isDir());
    EXPECT_TRUE(QDir(env.home() + "/Library/Caches")
                    .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
}

TEST(LocalCleanExecutor, NoAllowedRootsRemovesNothing)
{
    TestEnv env;
    fill(env, {"{home}/Library/Caches/a"});
    // With no allowed root every entry lies outside, so the result equals a default-constructed
    // one.
    EXPECT_EQ(LocalCleanExecutor::clean(reportOf(env, {{"{home}/Library/Caches", C}}), {}, {}), LocalCleanResult{});
    EXPECT_TRUE(exists(env.home() + "/Library/Caches/a"));
}

TEST(LocalCleanExecutor, TheFileSystemRootIsNoAllowedRoot)
{
    TestEnv env;
    fill(env, {"{outside}/cache/canary"});
    // A link to / inside the home is tried as a root too, next to / itself.
    link(env, "/", "{home}/rootlink");
    for (const QString& root : {QStringLiteral("/"), env.home() + "/rootlink"}) {
        SCOPED_TRACE(root.toStdString());
        // With / as root the entry is the outside path itself; with the link as root it is that
        // path reached through the link.
        const QString entry = (root == "/" ? QString() : root) + env.outside() + "/cache";
        EXPECT_EQ(LocalCleanExecutor::clean(reportOf(env, {{entry, C}}), {root}, {}), LocalCleanResult{});
        EXPECT_TRUE(exists(env.outside() + "/cache/canary"));
    }
}

TEST(LocalCleanExecutor, AProtectionListThatCannotBeUsedStopsTheCleanTable)
{
    // Each row breaks the protection list in one way; mentions is text the error must carry, and
    // fifo marks the row whose list is a named pipe.
    const struct {
        const char* name;
        std::function<void(const TestEnv&)> breakList;
        QString mentions; // besides "protection list"
        bool fifo = false;
    } table[] = {
        {"not UTF-8", [](const TestEnv& e) { e.writeFile(".config/roror/whitelist", QByteArray("/x\n\xff\xfe\n")); },
         "whitelist"},
        {"not a file", [](const TestEnv& e) { e.makeDir(".config/roror/whitelist"); }, "whitelist"},
        {"legacy list not UTF-8",
         [](const TestEnv& e) { e.writeFile(".config/zida/whitelist", QByteArray("\xc3\x28")); }, "zida/whitelist"},
        // Used to hang the clean until something wrote to the pipe.
        {"a named pipe",
         [](const TestEnv& e) { ASSERT_TRUE(test::makeFifo(e.makeDir(".config/roror") + "/whitelist")); }, "whitelist",
         true},
        {"a link to a device", [](const TestEnv& e) { link(e, "/dev/zero", "{home}/.config/roror/whitelist"); },
         "whitelist"},
        {"larger than 1 MiB",
         [](const TestEnv& e) {
             // A valid line followed by 1 MiB of filler, so the file is just over the limit.
             e.writeFile(".config/roror/whitelist", "~/Library/Caches/app\n" + QByteArray(1024 * 1024, '#'));
         },
         "1 MiB"},
        // A relative line used to protect nothing, and what it named was deleted.
        {"a relative line",
         [](const TestEnv& e) {
             // A comment and a keyword line do not save the list: one relative line stops the
             // clean, and the error names it.
             e.writeFile(".config/roror/whitelist", "# mine\nFINDER_METADATA\nLibrary/Caches/app\n");
         },
         "Library/Caches/app"},
        {"another user's home",
         [](const TestEnv& e) { e.writeFile(".config/zida/whitelist", "~someone/Library/Logs\n"); },
         "~someone/Library/Logs"},
        // Each used to read as a missing list: the defaults were used and the protected caches went.
        {"the list a link that leads nowhere",
         [](const TestEnv& e) { link(e, "{outside}/moved/whitelist", "{home}/.config/roror/whitelist"); },
         "/.config/roror/whitelist"},
        {"~/.config a link that leads nowhere",
         [](const TestEnv& e) { link(e, "{outside}/dotfiles", "{home}/.config"); }, "/.config/roror/whitelist"},
        {"~/.config/roror mode 0600",
         [](const TestEnv& e) {
             // Without the search bit on .config/roror the list cannot be reached, though it
             // exists.
             e.writeFile(".config/roror/whitelist", "~/Library/Caches/app\n");
             ::chmod(QFile::encodeName(e.home() + "/.config/roror").constData(), 0600);
         },
         "/.config/roror/whitelist"},
        {"the list a link to a file nobody may read",
         [](const TestEnv& e) {
             ::chmod(QFile::encodeName(e.writeFile(e.outside() + "/dotfiles/whitelist", "~/Library/Caches/app\n"))
                         .constData(),
                     0);
             // The list becomes a link to a file whose mode is 0.
             link(e, "{outside}/dotfiles/whitelist", "{home}/.config/roror/whitelist");
         },
         "/.config/roror/whitelist"},
        // A line with a NUL protected nothing.
        {"a NUL ending a line",
         [](const TestEnv& e) { e.writeFile(".config/roror/whitelist", QByteArray("~/Library/Caches/app\0\n", 22)); },
         "~/Library/Caches/app<U+0000>"},
        {"a NUL inside a line",
         [](const TestEnv& e) { e.writeFile(".config/roror/whitelist", QByteArray("~/Library/Caches/a\0pp\n", 22)); },
         "~/Library/Caches/a<U+0000>pp"},
        {"a control character",
         [](const TestEnv& e) { e.writeFile(".config/roror/whitelist", "~/Library/Caches/a\x01pp\n"); },
         "~/Library/Caches/a<U+0001>pp"},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        TestEnv env;
        fill(env, {"{home}/Library/Caches/app/a", "{home}/Library/Logs/l"});
        c.breakList(env);
        const auto run = [&env] {
            return LocalCleanExecutor::clean(
                reportOf(env, {{"{home}/Library/Caches", C}, {"{home}/Library/Logs/l", C}}), {env.home()}, {});
        };
        // The pipe row runs through withFifoUnblocked so opening the pipe cannot block the test.
        const LocalCleanResult result
            = c.fifo ? test::withFifoUnblocked(env.home() + "/.config/roror/whitelist", run) : run();
        // A broken list stops the whole clean, so even Logs/l, which no line of any list names,
        // stays.
        EXPECT_EQ(result.removedCount, 0);
        EXPECT_EQ(result.failedCount, 0);
        EXPECT_EQ(result.removedBytes, 0);
        // ASSERT so the dereferences below never reach an empty optional.
        ASSERT_TRUE(result.errorDescription.has_value());
        EXPECT_TRUE(result.errorDescription->contains("protection list")) << result.errorDescription->toStdString();
        EXPECT_TRUE(result.errorDescription->contains(c.mentions)) << result.errorDescription->toStdString();
        EXPECT_TRUE(exists(env.home() + "/Library/Caches/app/a"));
        EXPECT_TRUE(exists(env.home() + "/Library/Logs/l"));
        // Gives .config/roror back search and write for the row that took them away, so the
        // fixture can be deleted.
        QFile::setPermissions(env.home() + "/.config/roror", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

// A wildcard used to keep every regular file below its fixed start, so nothing was removed.
TEST(LocalCleanExecutor, BelowAWildcardOnlyWhatItCoversAndTheWayThereStayTable)
{
    QList<Case> table = {
        {"a wildcard inside the entry",
         [](const TestEnv& e) {
             fill(e,
                  {"{home}/.npm/_cacache/index/a", "{home}/.npm/_cacache/keep/k", "{home}/.npm/x.json",
                   "{home}/.npm/_logs/l.log"});
         },
         {{"{home}/.npm", C}},
         3,
         0,
         {"{home}/.npm/_cacache/keep/k", "{home}/.npm/_cacache/index", "{home}/.npm/_logs"},
         {"{home}/.npm/_cacache/index/a", "{home}/.npm/x.json", "{home}/.npm/_logs/l.log"},
         {},
         false,
         {"~/.npm/*/keep"}},
        {"a wildcard further down, beside a link that may lead to it",
         [](const TestEnv& e) {
             fill(e,
                  {"{home}/Library/Caches/tool/models/m.bin", "{home}/Library/Caches/tool/cache.bin",
                   "{home}/Library/Caches/top.bin", "{outside}/elsewhere/models/n.bin"});
             // lnk leads outside to a folder holding models, so it may lead to a match and stays;
             // cache.bin and top.bin go for 2, while tool/models/m.bin is kept.
             link(e, "{outside}/elsewhere", "{home}/Library/Caches/lnk");
         },
         {{"{home}/Library/Caches", C}},
         2,
         0,
         {"{home}/Library/Caches/tool/models/m.bin", "{home}/Library/Caches/lnk"},
         {"{home}/Library/Caches/tool/cache.bin", "{home}/Library/Caches/top.bin"},
         {},
         false,
         {"~/Library/Caches/*/models/*"}},
        {"a wildcard's fixed start beside the entry",
         [](const TestEnv& e) {
             // keep*.log keeps keep.log; the app folder and its log go, making 2.
             fill(e, {"{home}/Library/Logs/app/a.log", "{home}/Library/Logs/keep.log"});
         },
         {{"{home}/Library/Logs", C}},
         2,
         0,
         {"{home}/Library/Logs/keep.log"},
         {"{home}/Library/Logs/app"},
         {},
         false,
         {"~/Library/Logs/keep*.log"}},
    };
    for (const Case& c : table)
        runCase(c);
}

TEST(LocalCleanExecutor, TheUsersListIsApplied)
{
    TestEnv env;
    fill(env, {"{home}/Library/Caches/keep-me/a", "{home}/Library/Caches/JetBrains/j", "{home}/Library/Caches/go/g"});
    CleanWhitelistStore::save({{"~/Library/Caches/keep-me"}}, env.home());
    const LocalCleanResult result
        = LocalCleanExecutor::clean(reportOf(env, {{"{home}/Library/Caches", C}}), {env.home()}, {});
    EXPECT_EQ(result.removedCount, 4) << "the list replaces the defaults, so JetBrains goes too";
    EXPECT_TRUE(exists(env.home() + "/Library/Caches/keep-me/a"));
    EXPECT_FALSE(exists(env.home() + "/Library/Caches/JetBrains"));
}

TEST(LocalCleanExecutor, ARefusedRelativeRootDoesNotChooseTheProtectionList)
{
    TestEnv env;
    // A .config/roror below outside/rel would be read if the relative root rel were resolved from
    // the current folder.
    fill(env, {"{home}/Library/Caches/keep-me/a", "{home}/Library/Caches/go/g", "{outside}/rel/.config/roror/x"});
    CleanWhitelistStore::save({{"~/Library/Caches/keep-me"}}, env.home());
    const QString previousFolder = QDir::currentPath();
    // The current folder is set to outside so rel would resolve to outside/rel.
    QDir::setCurrent(env.outside());
    const LocalCleanResult result
        = LocalCleanExecutor::clean(reportOf(env, {{"{home}/Library/Caches", C}}), {"rel", env.home()}, {});
    QDir::setCurrent(previousFolder);
    // go and its file are removed while keep-me stays, so the home's own list is the one applied.
    EXPECT_EQ(result.removedCount, 2);
    EXPECT_TRUE(exists(env.home() + "/Library/Caches/keep-me/a"));
    EXPECT_FALSE(exists(env.home() + "/Library/Caches/go"));
}

// With the home's Library a link to another disk, the preview and the clean agree: the preview
// measures nothing there and says which link leads out; a clean of entries there (from a preview
// made before the link) skips them, naming each and the link, and counts them nowhere.
TEST(LocalCleanExecutor, ALibraryLinkedOutsideTheHomeIsRefusedByPreviewAndCleanAlike)
{
    TestEnv env;
    fill(env, {"{outside}/lib/Caches/app/canary", "{outside}/lib/Logs/log-canary", "{home}/.npm/_cacache/n"});
    link(env, "{outside}/lib", "{home}/Library");
    // The exact text both the preview notes and the clean's refusal must carry.
    const QString why = env.home() + "/Library leads to " + env.outside()
        + "/lib, outside the home folder, so nothing there is cleaned.";

    const CleanPreviewReport preview = LocalCleanPreview::snapshot(env.home(), [] { return QSet<QString>(); });
    QList<std::pair<QString, QString>> refused;
    QStringList cleanable;
    for (const CleanPreviewReport::Entry& entry : preview.entries) {
        if (entry.status == Status::skipped)
            refused.append({entry.path, entry.note.value_or(QString())});
        else
            cleanable.append(entry.path);
    }
    // Both Library rows are skipped with the same reason, each behind its label.
    EXPECT_EQ(refused,
              (QList<std::pair<QString, QString>>{{env.home() + "/Library/Caches", "User app caches \u00B7 " + why},
                                                  {env.home() + "/Library/Logs", "User app logs \u00B7 " + why}}));
    EXPECT_EQ(cleanable, QStringList{env.home() + "/.npm"});
    // The summary counts only the two objects below .npm, in one category.
    EXPECT_TRUE(preview.summary->endsWith(" | Items: 2 | Categories: 1")) << preview.summary->toStdString();

    // The preview's own report cleans what it listed and nothing through the link.
    const LocalCleanResult fromPreview = LocalCleanExecutor::clean(preview, {env.home()}, {});
    EXPECT_EQ(fromPreview.removedCount, 2) << "as many as the preview counted";
    EXPECT_EQ(fromPreview.failedCount, 0);
    // The preview's report holds no cleanable entry through the link, so no refusal arises.
    EXPECT_FALSE(fromPreview.refusal.has_value());
    EXPECT_FALSE(exists(env.home() + "/.npm/_cacache"));

    // A report made as if before the link existed still reaches both entries through it; both are
    // skipped, each named with the same reason, in the order given.
    const LocalCleanResult throughLink = LocalCleanExecutor::clean(
        reportOf(env, {{"{home}/Library/Caches", C}, {"{home}/Library/Logs/log-canary", C}}), {env.home()}, {});
    EXPECT_EQ(throughLink.removedCount, 0);
    EXPECT_EQ(throughLink.failedCount, 0);
    EXPECT_EQ(throughLink.refusal, why);
    EXPECT_EQ(throughLink.skipped,
              (QList<LocalCleanResult::Failure>{{env.home() + "/Library/Caches", why},
                                                {env.home() + "/Library/Logs/log-canary", why}}));
    EXPECT_TRUE(exists(env.outside() + "/lib/Caches/app/canary"));
    EXPECT_TRUE(exists(env.outside() + "/lib/Logs/log-canary"));
}

TEST(LocalCleanExecutor, FailedRemovalsAreCountedAsFailed)
{
    if (test::ranUnprivileged())
        return;
    TestEnv env;
    fill(env, {"{home}/Library/Caches/locked/inner/f", "{home}/Library/Caches/free/g"});
    const QString locked = env.home() + "/Library/Caches/locked/inner";
    ::chmod(QFile::encodeName(locked).constData(), 0500);
    const LocalCleanResult result
        = LocalCleanExecutor::clean(reportOf(env, {{"{home}/Library/Caches", C}}), {env.home()}, {});
    ::chmod(QFile::encodeName(locked).constData(), 0700);
    EXPECT_EQ(result.removedCount, 2) << "free and its file";
    EXPECT_EQ(result.failedCount, 1);
    EXPECT_TRUE(exists(locked + "/f"));
}

TEST(LocalCleanExecutor, TheProcessTableOverloadCleansToo)
{
    TestEnv env;
    fill(env, {"{home}/Library/Logs/app.log"});
    const LocalCleanResult result
        = LocalCleanExecutor::clean(reportOf(env, {{"{home}/Library/Logs/app.log", C}}), {env.home()});
    EXPECT_EQ(result.removedCount, 1);
    EXPECT_FALSE(exists(env.home() + "/Library/Logs/app.log"));
}

TEST(LocalCleanExecutor, WhatIsPassedOverOrKeptIsLogged)
{
    TestEnv env;
    // One object for each log message checked below.
    fill(env,
         {"{home}/Library/Caches/app/.DS_Store", "{home}/Library/Caches/app/x", "{home}/Library/Caches/go/g",
          "{home}/Library/Caches/tool/old/o", "{outside}/o"});
    // Logs becomes a link to a file outside the home.
    link(env, "{outside}/o", "{home}/Library/Logs");
    // FINDER_METADATA keeps .DS_Store, and the tool/models pattern keeps tool as the way to it.
    CleanWhitelistStore::save({{"FINDER_METADATA", "~/Library/Caches/tool/models"}}, env.home());
    const test::CleanLog log;
    const LocalCleanResult result = LocalCleanExecutor::clean(
        reportOf(env,
                 {{"{home}/Library/Caches", C}, {"{home}/Library/Logs", C}, {"{home}/missing", C}, {"{outside}/o", C}}),
        {env.home()}, {});
    EXPECT_EQ(result.removedCount, 5) << "app/x, go with its file and tool/old with its file";
    const QStringList lines = log.lines();
    // True when some log line carries both the words and the expanded path.
    const auto logged = [&](const QString& words, const QString& path) {
        return std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
            return line.contains(words) && line.contains(expand(env, path));
        });
    };
    EXPECT_TRUE(logged("protected", "{home}/Library/Caches/app/.DS_Store")) << lines.join('\n').toStdString();
    EXPECT_TRUE(logged("on the way to a protected path", "{home}/Library/Caches/tool"));
    EXPECT_TRUE(logged("a link", "{home}/Library/Logs"));
    EXPECT_TRUE(logged("missing", "{home}/missing"));
    EXPECT_TRUE(logged("not inside an allowed root", "{outside}/o"));
}

namespace {

// Runs the calling thread with the file-system identity of an unprivileged user, so permissions stop
// it as they stop a normal user (the fixture is handed to that user first). Nothing changes when the
// test already runs unprivileged. Only this thread is affected, and the identity is restored.
class UnprivilegedThread {
public:
    // Hands the fixture's whole root to kNobody, then sets this thread's file-system group and
    // user to it; when not running as root nothing is done and m_switched stays false.
    explicit UnprivilegedThread(const TestEnv& env)
    {
        if (::geteuid() != 0)
            return;
        // Same root as allObjects uses: two levels above the home.
        const QString root = QFileInfo(QFileInfo(env.home()).absolutePath()).absolutePath();
        chownTree(root);
        ::setfsgid(kNobody);
        ::setfsuid(kNobody);
        m_switched = true;
    }
    // Puts the file-system user and group back to 0, only when the constructor switched them.
    ~UnprivilegedThread()
    {
        if (m_switched) {
            ::setfsuid(0);
            ::setfsgid(0);
        }
    }
    // Not copyable, so only one object restores the identity.
    UnprivilegedThread(const UnprivilegedThread&) = delete;
    UnprivilegedThread& operator=(const UnprivilegedThread&) = delete;

    // setfsuid answers with the previous identity, so asking twice reads the current one.
    static bool isUnprivileged()
    {
        return ::geteuid() != 0 || static_cast<int>(::setfsuid(static_cast<uid_t>(-1))) == kNobody;
    }

private:
    static constexpr int kNobody = 65534;
    // lchown changes links themselves rather than what they point to, so nothing outside the
    // fixture changes owner through a link.
    static void chownTree(const QString& root)
    {
        ::lchown(QFile::encodeName(root).constData(), kNobody, kNobody);
        walkFolder(root, {}, [](const WalkEntry& e) {
            ::lchown(QFile::encodeName(e.path).constData(), kNobody, kNobody);
            return WalkAction::Continue;
        });
    }
    // True only when the identity was changed and must be restored.
    bool m_switched = false;
};

void setMode(const QString& path, mode_t mode)
{
    ::chmod(QFile::encodeName(path).constData(), mode);
}

} // namespace

TEST(LocalCleanExecutor, AnEntryThatCannotBeOpenedCountsAsFailedTable)
{
    // Each row names the folder made unreadable and untraversable, and the entry reached through
    // it.
    const struct {
        const char* name;
        const char* locked; // made unreadable and untraversable
        const char* entry;
    } table[] = {
        {"the entry folder", "{home}/Library/Caches", "{home}/Library/Caches"},
        {"the folder holding the entry", "{home}/Library/Logs", "{home}/Library/Logs/app"},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        TestEnv env;
        fill(env, {"{home}/Library/Caches/app/a", "{home}/Library/Logs/app/l"});
        const QString locked = expand(env, QString::fromUtf8(c.locked));
        LocalCleanResult result;
        {
            // The block ends the unprivileged identity, after the mode is restored, before the
            // checks below run.
            const UnprivilegedThread unprivileged(env);
            // Mode 0 only stops the clean without root's file-system identity, so the row must run
            // unprivileged.
            ASSERT_TRUE(UnprivilegedThread::isUnprivileged());
            // Mode 0 on the entry folder, or on the folder holding the entry, keeps the clean from
            // getting in, which counts as one failure.
            setMode(locked, 0);
            result = LocalCleanExecutor::clean(reportOf(env, {{QString::fromUtf8(c.entry), C}}), {env.home()}, {});
            setMode(locked, 0700);
        }
        EXPECT_EQ(result.removedCount, 0);
        EXPECT_EQ(result.failedCount, 1);
        EXPECT_TRUE(exists(env.home() + "/Library/Caches/app/a"));
        EXPECT_TRUE(exists(env.home() + "/Library/Logs/app/l"));
    }
}

namespace {

// Number of nested folders in the chain built below Library/Caches/deep.
constexpr int kDeepLevels = 19500;

} // namespace

TEST(LocalCleanExecutor, AFolderTreeNestedThousandsDeepIsRemovedWithoutExhaustingTheStack)
{
    TestEnv env;
    fill(env, {"{home}/Library/Caches/top.bin"});
    const QString deep = env.makeDir("Library/Caches/deep");
    ASSERT_TRUE(test::makeFolderChain(deep, kDeepLevels, 0));

    // The preview and the clean run on pool threads, whose stacks are small on some platforms (512 KB
    // for a secondary thread on macOS); the walks must not depend on the depth of the tree for stack.
    using test::onSmallStack;
    LocalCleanPreview::LocationSummary measured;
    onSmallStack([&] { measured = LocalCleanPreview::directorySummary(env.home() + "/Library/Caches"); });
    EXPECT_EQ(measured.items, 1 + 1 + kDeepLevels + 1); // top.bin, deep, its chain and the bottom file
    EXPECT_TRUE(measured.complete);
    LocalCleanResult result;
    onSmallStack([&] {
        result = LocalCleanExecutor::clean(reportOf(env, {{"{home}/Library/Caches", C}}), {env.home()}, {});
    });
    // Whatever is left is removed by test::removeDeepTree, so a failing clean does not leave the
    // deep tree behind.
    const bool left = exists(deep);
    if (left)
        test::removeDeepTree(deep);
    EXPECT_FALSE(left);
    // The clean's count must equal the preview's item count for the same folder.
    EXPECT_EQ(result.removedCount, measured.items) << "counted as the preview counts";
    EXPECT_EQ(result.failedCount, 0);
    // Each level adds a folder, so the bytes must exceed 512 per level.
    EXPECT_GT(result.removedBytes, qint64(kDeepLevels) * 512);
}

using test::CleanAcrossMounts;

// The entry's own device used to be the reference, so a mount named by an entry was emptied.
TEST_F(CleanAcrossMounts, AnEntryThatIsAMountPointIsNeitherEnteredNorRemovedTable)
{
    // Each row binds from onto the mount point; file marks a file mount, link makes the entry a
    // link to the mount point, and place adds an entry holding the mount point.
    const struct {
        const char* name;
        const char* from;
        const char* onto; // the entry
        bool file;
        const char* link = nullptr;  // the entry instead, a link to `onto`
        const char* place = nullptr; // another entry holding `onto`
    } table[] = {
        {"a folder bound from elsewhere", "{outside}/shared-npm", "{home}/.npm", false},
        {"a folder bound from inside the home", "{home}/Documents/project-cache", "{home}/Library/Caches/tool", false},
        {"a file bound from elsewhere", "{outside}/shared.log", "{home}/Library/Logs/app.log", true},
        {"a link to a folder bound inside another entry", "{outside}/shared-cache", "{home}/mnt/cache", false,
         "{home}/.cache", "{home}/mnt"},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        const QString from = expand(env, QString::fromUtf8(c.from));
        const QString mountPoint = expand(env, QString::fromUtf8(c.onto));
        // The link is made before the mount, pointing at the mount point's path.
        if (c.link)
            link(env, mountPoint, c.link);
        const QString onto = c.link ? expand(env, QString::fromUtf8(c.link)) : mountPoint;
        const QString precious = c.file ? from : from + "/precious.txt";
        env.writeFile(precious, "keep me");
        // A file mount needs an existing file to bind onto.
        if (c.file)
            env.writeFile(onto, QByteArray());
        // Binding may not be allowed where the test runs; the test is then skipped with the reason
        // from why().
        if (!bind(from, mountPoint))
            GTEST_SKIP() << why().toStdString();
        const test::CleanLog log;
        QList<std::pair<QString, Status>> entries{{onto, C}};
        if (c.place)
            entries.append({QString::fromUtf8(c.place), C});
        const LocalCleanResult result = LocalCleanExecutor::clean(reportOf(env, entries), {env.home()}, {});
        EXPECT_EQ(result.removedCount, 0);
        EXPECT_EQ(result.failedCount, c.place ? 2 : 1); // the place's own walk meets the mount too
        // Exactly one failure line names the entry.
        EXPECT_TRUE(log.lines().filter("failed").filter(onto).size() == 1) << log.lines().join('\n').toStdString();
        EXPECT_EQ(result.removedBytes, 0);
        EXPECT_TRUE(exists(precious));
    }
}

TEST_F(CleanAcrossMounts, NothingOnAnotherMountIsEnteredOrRemoved)
{
    fill(env,
         {"{outside}/shared/precious.txt", "{outside}/shared/inner/deep.txt", "{outside}/volume/data.db",
          "{home}/Library/Caches/app/cache.bin", "{home}/Library/Caches/other/o"});
    // Two bind mounts below the entry: one inside app, one as a direct child of Caches.
    if (!bind(env.outside() + "/shared", env.home() + "/Library/Caches/app/mnt")
        || !bind(env.outside() + "/volume", env.home() + "/Library/Caches/volume"))
        GTEST_SKIP() << why().toStdString();

    const LocalCleanResult result
        = LocalCleanExecutor::clean(reportOf(env, {{"{home}/Library/Caches", C}}), {env.home()}, {});
    EXPECT_EQ(result.removedCount, 3) << "cache.bin, other and its file";
    EXPECT_EQ(result.failedCount, 2) << "each mount counts as failed";
    // Everything on either mount stays, checked at its source and through the mount point.
    for (const char* kept :
         {"{outside}/shared/precious.txt", "{outside}/shared/inner/deep.txt", "{outside}/volume/data.db",
          "{home}/Library/Caches/app/mnt/precious.txt", "{home}/Library/Caches/volume/data.db"})
        EXPECT_TRUE(exists(expand(env, QString::fromUtf8(kept)))) << kept;
    EXPECT_FALSE(exists(env.home() + "/Library/Caches/app/cache.bin"));
    EXPECT_FALSE(exists(env.home() + "/Library/Caches/other"));
}
