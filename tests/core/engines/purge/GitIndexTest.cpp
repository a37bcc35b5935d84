/*
 * Checks GitIndex::readPaths, which turns the bytes of a git index into its tracked paths or
 * refuses them. It is tested against indexes git itself wrote and against ones built byte by byte.
 * runGit and readAll feed real repositories to the reader, and the result is compared with git
 * ls-files. IndexBuilder lays out version 2 and version 4 entries so that single bytes can be
 * altered to trigger each refusal. Later tests check the name-byte and entry limits, and how
 * GitRepositories::unquotedPath reverses git's quoting of printed paths.
 */
#include "core/engines/purge/GitIndex.h"
#include "core/engines/purge/GitRepositories.h"
#include "platform/ToolRunner.h"
#include "tests/core/engines/QtPrinters.h"
#include "tests/support/ProjectFixtures.h"
#include "tests/support/TestEnv.h"

#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace roror;
using roror::test::TestEnv;

namespace {

// Runs /usr/bin/git in folder with a 30 s timeout; a failed run is reported, but its standard
// output is still returned and the test goes on.
QByteArray runGit(const QString& folder, const QStringList& arguments)
{
    ToolRunOptions options;
    options.workingDirectory = folder;
    options.timeoutMs = 30000;
    const ToolRunResult run = runTool(QStringLiteral("/usr/bin/git"), arguments, options);
    EXPECT_TRUE(run.succeeded()) << arguments.join(' ').toStdString() << ": " << run.standardError.toStdString();
    return run.standardOutput;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // An unreadable file gives empty bytes, which the reader must refuse.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray be32(quint32 value)
{
    // For example, 2 becomes 00 00 00 02, the form in which the index header stores version and
    // count.
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// One index written by hand: entries of the given names with a 20-byte object name.
struct IndexBuilder {
    // Only 2 and 4 change the layout here; any other value is written as it is, so that it can be
    // refused.
    quint32 version = 2;
    QList<QByteArray> entries;
    QByteArray extensions;
    // When set, the header claims this entry count instead of the real one.
    std::optional<quint32> count;

    QByteArray build() const
    {
        // The header is a 4-byte signature, the version and the count, 12 bytes in all, which is
        // why the byte offsets below start at 12.
        QByteArray data = "DIRC" + be32(version) + be32(count.value_or(entries.size()));
        QByteArray previous;
        for (const QByteArray& name : entries) {
            // 40 bytes of stat data and a 20-byte object name, all zero, so the 16-bit flags start
            // at offset 60 of the entry.
            QByteArray entry(40 + 20, '\0');
            // The low 12 bits of the flags hold the name length, capped at 0xfff for longer names.
            const quint16 flags = static_cast<quint16>(std::min<qsizetype>(name.size(), 0xfff));
            entry.append(static_cast<char>(flags >> 8)).append(static_cast<char>(flags & 0xff));
            if (version == 4) {
                // Version 4 stores how many bytes to drop from the end of the previous name, then
                // the new suffix and a NUL. For "a/c" after "a/b" the shared prefix is 2, so it
                // writes 1 and "c".
                qsizetype common = 0;
                while (common < previous.size() && common < name.size() && previous[common] == name[common])
                    ++common;
                entry.append(static_cast<char>(previous.size() - common)); // below 128 here
                entry.append(name.mid(common)).append('\0');
            } else {
                entry.append(name);
                // Version 2 pads each entry to a multiple of 8 with 1 to 8 NULs: "a/b" makes 65
                // bytes and gets 7, while "d" makes 63 and gets 1.
                entry.append(QByteArray(8 - (entry.size() % 8), '\0'));
            }
            data.append(entry);
            previous = name;
        }
        // Extensions follow the entries, then a 20-byte zero checksum.
        return data + extensions + QByteArray(20, '\0');
    }
};

} // namespace

// Indexes git itself wrote, in each format: the reader names what `git ls-files` names.
TEST(GitIndexReader, ReadsWhatGitWrote)
{
    TestEnv env;
    const struct {
        const char* name;
        QStringList init;
        QStringList afterAdd;
        int hashSize;
    } cases[] = {
        {"version 2", {"init", "-q"}, {}, 20},
        {"version 3 (intent to add)", {"init", "-q"}, {"add", "-N", "later.txt"}, 20},
        {"version 4 (prefix compressed)", {"init", "-q"}, {"update-index", "--index-version", "4"}, 20},
        {"SHA-256", {"init", "-q", "--object-format=sha256"}, {}, 32},
        {"version 3 (skip-worktree)", {"init", "-q"}, {"update-index", "--skip-worktree", "README"}, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own repository folder, named after the case with spaces turned into
        // dashes.
        const QString repo = env.makeDir(QString::fromUtf8(c.name).replace(' ', '-'));
        for (const char* path : {"README", "src/app/main.c", "src/app-x/x.c", "src/app/util.c", "naïve dir/f",
                                 "src/app/deep/er/still/deeper/file.txt", "z"})
            env.writeFile(repo + "/" + QString::fromUtf8(path), "x");
        runGit(repo, c.init);
        runGit(repo, {"add", "-A"});
        // later.txt is written after add -A, so it is tracked only where the case adds it with -N.
        env.writeFile(repo + "/later.txt", "y");
        if (!c.afterAdd.isEmpty())
            runGit(repo, c.afterAdd);
        const QByteArray index = readAll(repo + "/.git/index");
        const auto paths = GitIndex::readPaths(index, c.hashSize);
        ASSERT_TRUE(paths.has_value());
        // ls-files -z ends with a NUL, so the split leaves an empty last element, which is removed
        // below.
        QList<QByteArray> listed = runGit(repo, {"ls-files", "-z"}).split('\0');
        listed.removeAll(QByteArray());
        EXPECT_EQ(*paths, listed);
        // The SHA-256 case must be detected from the config, which decides the hash size passed to
        // the reader.
        EXPECT_EQ(GitRepositories::configUsesSha256(readAll(repo + "/.git/config")), c.hashSize == 32);
        if (c.hashSize == 32) {
            // Read as SHA-1, its entries do not line up.
            EXPECT_FALSE(GitIndex::readPaths(index, 20).has_value());
        }
    }
}

TEST(GitIndexReader, RefusesWhatItCannotReadWhole)
{
    IndexBuilder good;
    good.entries = {"a/b", "a/c", "d"};
    ASSERT_EQ(GitIndex::readPaths(good.build()), (QList<QByteArray>{"a/b", "a/c", "d"}));

    IndexBuilder v4 = good;
    v4.version = 4;
    ASSERT_EQ(GitIndex::readPaths(v4.build()), (QList<QByteArray>{"a/b", "a/c", "d"}));

    // A name of 0xfff bytes or more records 0xfff and is read up to its NUL.
    IndexBuilder longName;
    // 300 + 1 + 4500 = 4801 bytes, past 0xfff, so the length field saturates and the reader must
    // find the NUL itself.
    const QByteArray name = QByteArray(300, 'd') + '/' + QByteArray(4500, 'f');
    longName.entries = {name};
    EXPECT_EQ(GitIndex::readPaths(longName.build()), QList<QByteArray>{name});

    // Copies the builder, applies one change and builds, leaving good untouched for the other
    // cases.
    const auto with = [](IndexBuilder builder, auto change) {
        change(builder);
        return builder.build();
    };
    struct Case {
        const char* what;
        QByteArray data;
    };
    // In this layout the first entry spans bytes 12 to 83: 60 bytes, 2 bytes of flags, "a/b" and 7
    // bytes of padding.
    const QByteArray whole = good.build();
    const Case cases[] = {
        {"empty", QByteArray()},
        {"another signature", "DIRD" + whole.mid(4)},
        {"version 1", with(good, [](IndexBuilder& b) { b.version = 1; })},
        {"version 5", with(good, [](IndexBuilder& b) { b.version = 5; })},
        {"more entries than bytes", with(good, [](IndexBuilder& b) { b.count = 0xffffffffu; })},
        {"one entry more than written", with(good, [](IndexBuilder& b) { b.count = 4; })},
        {"cut inside an entry", whole.left(12 + 70)},
        {"cut inside the checksum", whole.chopped(1)},
        {"name length disagrees",
         [&] {
             QByteArray d = whole;
             // Offset 61 is the low byte of the first entry's flags, which holds its name length.
             d[12 + 61] = 2; // the first entry records 2 bytes for "a/b"
             return d;
         }()},
        {"extended flags in version 2",
         [&] {
             QByteArray d = whole;
             // Offset 60 is the high byte of the flags, and 0x40 there sets the extended-flag bit,
             // which version 2 does not allow.
             d[12 + 60] = 0x40;
             return d;
         }()},
        {"version 4 strips more than the previous name",
         [&] {
             QByteArray d = v4.build();
             // Offset 62 of a version-4 entry is its strip count, and no entry precedes the first
             // one.
             d[12 + 62] = 9; // the first entry has no previous name
             return d;
         }()},
        {"version 4 name without its NUL", v4.build().left(12 + 62 + 4) + QByteArray(20, 'x')},
        {"split index", with(good, [](IndexBuilder& b) { b.extensions = "link" + be32(20) + QByteArray(20, '\0'); })},
        {"extension longer than the file", with(good, [](IndexBuilder& b) { b.extensions = "TREE" + be32(1000); })},
        {"extension header cut", with(good, [](IndexBuilder& b) { b.extensions = "TRE"; })},
    };
    // Every case must be refused as a whole, not read in part.
    for (const Case& c : cases)
        EXPECT_FALSE(GitIndex::readPaths(c.data).has_value()) << c.what;

    // Extensions that only add to the index are passed over.
    EXPECT_EQ(GitIndex::readPaths(with(good, [](IndexBuilder& b) { b.extensions = "TREE" + be32(3) + "abc"; })),
              (QList<QByteArray>{"a/b", "a/c", "d"}));
}

// The names an index stands for, not its size, bound the work: a version-4 index of 5 MB whose
// names add up to 3.2 GB is refused as too large before they are made.
TEST(GitIndexReader, RefusesNamesPastTheLimitsAsTooLarge)
{
    const QByteArray growing = test::growingVersion4Index(80000);
    // Starts at notUnderstood so that only the reader's own write can make it tooLarge.
    GitIndex::Refusal refusal = GitIndex::Refusal::notUnderstood;
    EXPECT_FALSE(GitIndex::readPaths(growing, 20, &refusal).has_value());
    EXPECT_EQ(refusal, GitIndex::Refusal::tooLarge);

    IndexBuilder three;
    // 3 + 3 + 1 = 7 bytes in 3 entries.
    three.entries = {"a/b", "a/c", "d"}; // seven bytes of names
    // Limits equal to the need are accepted, while one byte or one entry fewer is refused as
    // tooLarge, in both versions.
    const struct {
        quint32 version;
        GitIndex::Limits limits;
        bool read;
    } cases[] = {
        {2, {7, 3}, true},  {4, {7, 3}, true},  {2, {6, 3}, false},
        {4, {6, 3}, false}, {2, {7, 2}, false}, {4, {7, 2}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << ", " << c.limits.nameBytes << " bytes, "
                                        << c.limits.entries << " entries");
        // The same builder is rebuilt for each case, with only the version changed.
        three.version = c.version;
        refusal = GitIndex::Refusal::notUnderstood;
        const auto paths = GitIndex::readPaths(three.build(), 20, &refusal, c.limits);
        EXPECT_EQ(paths.has_value(), c.read);
        if (!c.read) {
            EXPECT_EQ(refusal, GitIndex::Refusal::tooLarge);
        }
    }
}

TEST(GitIndexReader, PathsPrintedByGitAreUnquoted)
{
    // Only a path wrapped in double quotes is unquoted: escapes, including three-digit octal
    // bytes, turn back into bytes, and a lone quote comes back as it is.
    const struct {
        QByteArray printed;
        QByteArray path;
    } cases[] = {
        {"plain/dist", "plain/dist"},
        {"\"say \\\"hi\\\"/dist\"", "say \"hi\"/dist"},
        {"\"tab\\there\\\\x\"", "tab\there\\x"},
        {"\"\\347\\275\\221/dist\"", "\xe7\xbd\x91/dist"},
        {"\"a\\nb\"", "a\nb"},
        {"\"unfinished\\\"", "unfinished\\"},
        {"\"", "\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GitRepositories::unquotedPath(c.printed), c.path) << c.printed.toStdString();
}
