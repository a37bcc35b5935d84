/*
 * Checks the settings store's threads, its background and direct saves, and its reads. Most tests
 * make the same change twice on twin temporary files, once through SettingsStore::writeFile and
 * once through QSettings, and then demand the same bytes, parsed values, link text and permission
 * bits. Tables of file layouts and of hand-edited byte strings drive loops in which each case gets
 * fresh directories. savedState, valuesIn and fileBytes turn each result into something
 * comparable. TestEnv scopes decide where the store's own file lives, and Warnings collects the
 * warnings logged during a save.
 */
#include "platform/SettingsStore.h"
#include "base/WorkKinds.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/TestEnv.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMutex>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>
#include <functional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace roror::test {
namespace {

// The writer and the follower of the file hold threads of their kind in the registry for the whole
// run, where Quit's log of what it leaves behind finds them.
TEST(SettingsStoreThreads, TheWriterAndTheFollowerRunOnTheirKind)
{
    // Both threads are brought up first: a background save that is waited for, and then
    // followFileChanges. Only after that is the kind's running count polled.
    TestEnv env;
    SettingsStore::writeInBackground({{QStringLiteral("count"), 1}});
    SettingsStore::waitForWrites();
    SettingsStore::followFileChanges();
    WorkKind& kind = settingsThreads();
    // Polls for up to 10 s in 10 ms steps, because the threads may come up after the calls return.
    // The test then requires exactly two running and none stuck.
    for (QDeadlineTimer budget(10000); kind.runningCount() < 2 && !budget.hasExpired();)
        QThread::msleep(10);
    EXPECT_EQ(kind.runningCount(), 2);
    EXPECT_EQ(kind.stuckCount(), 0);
    // Both still serve: a save lands, and the follower reads another process's change.
    SettingsStore::writeInBackground({{QStringLiteral("count"), 2}});
    SettingsStore::waitForWrites();
    EXPECT_EQ(SettingsStore::open()->value(QStringLiteral("count")).toInt(), 2);
    // A separate QSettings writes 3 and syncs it to disk, standing in for another process's save.
    // The loop then waits up to 10 s for the follower to bring it into the store's copy.
    QSettings other(env.settingsPath(), QSettings::IniFormat);
    other.setValue(QStringLiteral("count"), 3);
    other.sync();
    for (QDeadlineTimer budget(10000);
         SettingsStore::value(QStringLiteral("count")).toInt() != 3 && !budget.hasExpired();)
        QThread::msleep(10);
    EXPECT_EQ(SettingsStore::value(QStringLiteral("count")).toInt(), 3);
}

// Two saves are queued back to back, with callbacks. A handle opened right after must see both in
// effect: count 2 overrides count 1, and the first save's path survives. Both callbacks must also
// have run, in queue order.
TEST(SettingsStoreWrites, BackgroundWritesLandInTheirOrderBeforeTheNextHandleReads)
{
    TestEnv env;
    QMutex mutex;
    QStringList landed;
    // note(label) builds a callback that appends its label, plus " failed" when an error came. The
    // append is done under the mutex because the callbacks may run on the store's writer thread.
    const auto note = [&](const char* what) {
        return [&mutex, &landed, what](const std::optional<QString>& error) {
            QMutexLocker lock(&mutex);
            landed.append(QString::fromLatin1(what) + (error ? QStringLiteral(" failed") : QString()));
        };
    };
    SettingsStore::writeInBackground({{QStringLiteral("count"), 1}, {QStringLiteral("path"), QStringLiteral("/a")}},
                                     note("first"));
    SettingsStore::writeInBackground({{QStringLiteral("count"), 2}}, note("second"));
    // There is no waitForWrites here, so the test requires open() itself to let the queued saves
    // land before it reads.
    const auto store = SettingsStore::open();
    EXPECT_EQ(store->value(QStringLiteral("count")).toInt(), 2);
    EXPECT_EQ(store->value(QStringLiteral("path")).toString(), QStringLiteral("/a"));
    // landed is read under the same mutex the callbacks take.
    QMutexLocker lock(&mutex);
    EXPECT_EQ(landed, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
}

// The save is queued while the first environment is in place, and a nested TestEnv then moves the
// store to another file. The value must reach the earlier file and must not show up in the new
// one.
TEST(SettingsStoreWrites, AWriteGoesToTheFileOfItsMomentEvenWhenTheStoreMovesRightAfter)
{
    TestEnv env;
    const QString before = SettingsStore::filePath();
    SettingsStore::writeInBackground({{QStringLiteral("showHealthAura"), false}});
    {
        TestEnv other;
        EXPECT_NE(SettingsStore::filePath(), before);
        EXPECT_FALSE(SettingsStore::open()->contains(QStringLiteral("showHealthAura")));
    }
    // The earlier file is read straight from disk with QSettings once the nested environment has
    // ended.
    QSettings file(before, QSettings::IniFormat);
    ASSERT_TRUE(file.contains(QStringLiteral("showHealthAura")));
    EXPECT_FALSE(file.value(QStringLiteral("showHealthAura")).toBool());
}

// Values the ini format has to quote, escape or split, and keys it has to escape or nest.
const QList<std::pair<QString, QVariant>> awkwardValues{
    {QStringLiteral("equals"), QStringLiteral("a=b")},
    {QStringLiteral("semicolon"), QStringLiteral("a;b")},
    {QStringLiteral("hash"), QStringLiteral("#not a comment")},
    {QStringLiteral("quotes"), QStringLiteral("say \"hi\" and 'bye'")},
    {QStringLiteral("backslash"), QStringLiteral("C:\\dir\\")},
    {QStringLiteral("chinese"), QStringLiteral("清理完成 ✓")},
    {QStringLiteral("中文/键"), QStringLiteral("值")},
    {QStringLiteral("empty"), QString()},
    {QStringLiteral("padded"), QStringLiteral("  both ends  ")},
    {QStringLiteral("list"), QStringList{QStringLiteral("one"), QStringLiteral("two, three")}},
    {QStringLiteral("emptyList"), QStringList{}},
    {QStringLiteral("int"), 42},
    {QStringLiteral("negative"), -7},
    {QStringLiteral("double"), 2.5},
    {QStringLiteral("yes"), true},
    {QStringLiteral("no"), false},
    {QStringLiteral("group/key"), QStringLiteral("replaced")},
    {QStringLiteral("group/nested/deeper"), QStringLiteral("deep")},
    {QStringLiteral("key with spaces"), QStringLiteral("value with spaces")},
    {QStringLiteral("General/inGeneral"), 1},
};

// A second save over the first, changing some of what it wrote.
const QList<std::pair<QString, QVariant>> changedValues{
    {QStringLiteral("int"), 43},
    {QStringLiteral("list"), QStringList{QStringLiteral("solo")}},
    {QStringLiteral("group/nested/deeper"), QStringLiteral("a=b;#c")},
};

// How the settings file is set up before the saves; paths are below the layout's root.
struct FileLayout {
    // Label that SCOPED_TRACE prints for the case.
    const char* name;
    const char* path;               // what the save is given
    const char* target;             // the file the path names
    std::optional<QByteArray> link; // the link at `path` (a leading '@' stands for the root)
    // When false, buildLayout creates only the directories, so the first save has to create the
    // target.
    bool targetExists;
    // Permission bits that chmod puts on the target after it is written; the saves must keep them.
    std::optional<mode_t> mode;
};

// Seven layouts: a plain file, no file, an absolute link, a relative link, a relative link that
// climbs a directory, a 0600 file, and a link to a 0600 file.
const QList<FileLayout> fileLayouts{
    {"a plain file", "settings.ini", "settings.ini", std::nullopt, true, std::nullopt},
    {"no file yet", "settings.ini", "settings.ini", std::nullopt, false, std::nullopt},
    {"an absolute link", "settings.ini", "real/settings.ini", QByteArray("@/real/settings.ini"), true, std::nullopt},
    {"a relative link", "settings.ini", "real/settings.ini", QByteArray("real/settings.ini"), true, std::nullopt},
    {"a relative link up", "conf/settings.ini", "real/settings.ini", QByteArray("../real/settings.ini"), true,
     std::nullopt},
    {"a private file", "settings.ini", "settings.ini", std::nullopt, true, mode_t(0600)},
    {"a link to a private file", "settings.ini", "real/settings.ini", QByteArray("real/settings.ini"), true,
     mode_t(0600)},
};

// Requires layout.link to be set. A leading '@' becomes the encoded root: "@/real/settings.ini"
// with root /tmp/x gives "/tmp/x/real/settings.ini". Any other text is returned unchanged.
QByteArray linkText(const FileLayout& layout, const QString& root)
{
    QByteArray text = *layout.link;
    if (text.startsWith('@'))
        text.replace(0, 1, QFile::encodeName(root));
    return text;
}

// Creates the parent directories of both the path and the target, puts a symlink at the path when
// the layout has one, and then writes the target unless targetExists is false. A failed ASSERT
// returns only from this function.
void buildLayout(const FileLayout& layout, const QString& root)
{
    const QString path = root + QLatin1Char('/') + QLatin1String(layout.path);
    const QString target = root + QLatin1Char('/') + QLatin1String(layout.target);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(target).path()));
    if (layout.link) {
        ASSERT_EQ(::symlink(linkText(layout, root).constData(), QFile::encodeName(path).constData()), 0);
    }
    if (!layout.targetExists)
        return;
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The preset holds old and a quoted "a;b" in General, and key in group. group/key is
    // overwritten by awkwardValues, so old and quoted are the two extra keys counted later.
    file.write("[General]\nold=kept\nquoted=\"a;b\"\n\n[group]\nkey=before\n");
    file.close();
    if (layout.mode) {
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), *layout.mode), 0);
    }
}

// The settings `bytes` hold, read from a copy at a name QSettings has not seen, so that none of
// what it keeps of the files it read before answers instead of the bytes.
QMap<QString, QVariant> valuesIn(const QByteArray& bytes)
{
    QTemporaryDir readDir;
    const QString copy = readDir.filePath(QStringLiteral("copy.ini"));
    QFile out(copy);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(bytes);
        out.close();
    }
    QMap<QString, QVariant> values;
    const QSettings read(copy, QSettings::IniFormat);
    // A nameless key (a hand-written "=value") is listed, but QSettings looks up no empty name.
    for (const QString& key : read.allKeys())
        values.insert(key, key.isEmpty() ? QVariant() : read.value(key));
    return values;
}

// One side's result: the target's bytes, their parsed values, the target's permission bits, and
// the link text when the given path is a link.
struct SavedState {
    QByteArray bytes;
    QMap<QString, QVariant> values;
    mode_t mode = 0;
    std::optional<QByteArray> link; // what `path` holds when it is a link
};

// stat follows the link, so mode describes the target. lstat looks at the path itself, so the link
// is seen only when the path is one. A file that cannot be read yields empty bytes and an empty
// map.
SavedState savedState(const FileLayout& layout, const QString& root)
{
    SavedState state;
    const QString target = root + QLatin1Char('/') + QLatin1String(layout.target);
    QFile file(target);
    if (file.open(QIODevice::ReadOnly))
        state.bytes = file.readAll();
    if (struct stat st{}; ::stat(QFile::encodeName(target).constData(), &st) == 0)
        state.mode = st.st_mode & 07777;
    const QByteArray path = QFile::encodeName(root + QLatin1Char('/') + QLatin1String(layout.path));
    if (struct stat st{}; ::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
        QByteArray text(4096, '\0');
        // readlink does not add a terminator; a negative length (failure) leaves the text empty.
        const ssize_t length = ::readlink(path.constData(), text.data(), text.size());
        state.link = text.left(length < 0 ? 0 : length);
    }
    state.values = valuesIn(state.bytes);
    return state;
}

// Sets the process umask for its lifetime and restores the earlier one on destruction. Copying is
// deleted so the restore happens exactly once.
struct UmaskFor {
    explicit UmaskFor(mode_t mask)
        : before(::umask(mask))
    {
    }
    ~UmaskFor() { ::umask(before); }
    UmaskFor(const UmaskFor&) = delete;
    UmaskFor& operator=(const UmaskFor&) = delete;
    mode_t before;
};

// For each layout, the same tree is built in two directories. Two rounds of saves follow,
// awkwardValues and then changedValues, each done by writeFile on one tree and by QSettings
// setValue plus sync on the other, and the results are compared after every round.
TEST(SettingsStoreWrites, AWriteLeavesTheFileAsQSettingsWouldOnTheLayoutsItHandles)
{
    // A new file's mode comes from the umask; a fixed one makes it tell the same on every machine.
    const UmaskFor fixedMask(022);
    for (const FileLayout& layout : fileLayouts) {
        SCOPED_TRACE(layout.name);
        QTemporaryDir oursDir;
        QTemporaryDir qtDir;
        const QString ours = oursDir.path();
        const QString qt = qtDir.path();
        buildLayout(layout, ours);
        buildLayout(layout, qt);
        int round = 0;
        // The second round changes three keys that the first round wrote, so it exercises
        // rewriting a file this same code produced.
        for (const auto* values : {&awkwardValues, &changedValues}) {
            SCOPED_TRACE(++round == 1 ? "first save" : "second save");
            const std::optional<QString> error
                = SettingsStore::writeFile(ours + QLatin1Char('/') + QLatin1String(layout.path), *values);
            ASSERT_FALSE(error) << error->toStdString();
            {
                QSettings settings(qt + QLatin1Char('/') + QLatin1String(layout.path), QSettings::IniFormat);
                for (const auto& [key, value] : *values)
                    settings.setValue(key, value);
                settings.sync();
                ASSERT_EQ(settings.status(), QSettings::NoError);
            }

            const SavedState byUs = savedState(layout, ours);
            const SavedState byQt = savedState(layout, qt);
            EXPECT_EQ(byUs.bytes.toStdString(), byQt.bytes.toStdString());
            EXPECT_EQ(byUs.values, byQt.values);
            // awkwardValues has 20 keys and changedValues adds none. The preset file contributes
            // old and quoted, so the expected count is 22 on layouts with a file and 20 without.
            EXPECT_EQ(byUs.values.size(), awkwardValues.size() + (layout.targetExists ? 2 : 0));
            EXPECT_EQ(byUs.link.has_value(), byQt.link.has_value());
            // The link must still be there with its original text, so the save went through the
            // link to its target rather than replacing it.
            if (layout.link) {
                EXPECT_EQ(byUs.link, linkText(layout, ours));
                EXPECT_EQ(byQt.link, linkText(layout, qt));
            }
            // Modes print in octal so a mismatch reads as, for example, 600 against 644.
            EXPECT_EQ(byUs.mode, byQt.mode) << std::oct << byUs.mode << " against " << byQt.mode;
            // Beyond matching QSettings, a preset 0600 must come out as 0600.
            if (layout.mode) {
                EXPECT_EQ(byUs.mode, *layout.mode) << std::oct << byUs.mode;
            }
        }
    }
}

// Returns empty bytes when the file cannot be opened.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Far past the few kilobytes of a real settings file, and past any buffer of a reader.
QByteArray largeSettings()
{
    // Lines of the form "keyN=" followed by 2600 'v' characters are added until the size passes 5
    // MiB (5 << 20 = 5242880 bytes), which takes roughly two thousand lines.
    QByteArray bytes("[General]\n");
    const QByteArray value(2600, 'v');
    for (int i = 0; bytes.size() <= (5 << 20); ++i)
        bytes += "key" + QByteArray::number(i) + '=' + value + '\n';
    return bytes;
}

struct HandEdited {
    const char* name;
    QByteArray bytes;
    // Final values are the common pair followed by these, so a later key wins on a clash.
    QList<std::pair<QString, QVariant>> values; // set on top of the common ones
};

// Each malformed or unusual file is copied to two places. The same values are applied through
// writeFile and through QSettings, and the test expects identical bytes, identical parsed values,
// and the two common values read back as set.
TEST(SettingsStoreWrites, AHandEditedFileIsSavedAsQSettingsSavesIt)
{
    const QList<std::pair<QString, QVariant>> common{{QStringLiteral("showHealthAura"), false},
                                                     {QStringLiteral("group/key"), QStringLiteral("set")}};
    const QList<HandEdited> files{
        {"a stray line", "[General]\nold=kept\nstray line\n[group]\nkey=before\n", {}},
        {"merge-conflict markers",
         "[General]\nold=kept\n<<<<<<< HEAD\nlanguage=chinese\n=======\nlanguage=english\n>>>>>>> theirs\n",
         {}},
        {"an unclosed section", "[General]\nold=kept\n[group\nkey=before\nother=kept\n", {}},
        {"a NaN set", "[General]\nold=kept\n", {{QStringLiteral("ratio"), std::numeric_limits<double>::quiet_NaN()}}},
        {"a NaN in the file", "[General]\nratio=nan\n", {{QStringLiteral("size"), 2.5}}},
        {"a file over 4 MiB", largeSettings(), {}},
        {"duplicate keys and sections", "[General]\na=1\na=2\n[group]\nk=1\n[group]\nk=2\nj=3\n", {}},
        {"comments", "; top\n[General]\n# not a comment to QSettings\na=1 ; trailing\nb=\"x;y\"\n", {}},
        {"CRLF line ends", "[General]\r\na=1\r\n[group]\r\nkey=before\r\n", {}},
        {"a byte-order mark", "\xEF\xBB\xBF[General]\na=1\n", {}},
        {"keys that cannot be looked up by name", "/lead=1\ntrail/=2\na//b=3\n[]\nc=4\n", {}},
        {"a quote left open", "[General]\na=\"open\nb=2\n", {}},
        {"a line with no name in a section whose name holds a slash", "[a/b]\n=v\n[group]\nkey=before\n", {}},
    };
    for (const HandEdited& file : files) {
        SCOPED_TRACE(file.name);
        const QList<std::pair<QString, QVariant>> values = common + file.values;
        QTemporaryDir oursDir;
        QTemporaryDir qtDir;
        const QString ours = oursDir.filePath(QStringLiteral("settings.ini"));
        const QString qt = qtDir.filePath(QStringLiteral("settings.ini"));
        writeBytes(ours, file.bytes);
        writeBytes(qt, file.bytes);

        const std::optional<QString> error = SettingsStore::writeFile(ours, values);
        ASSERT_FALSE(error) << error->toStdString();
        {
            QSettings settings(qt, QSettings::IniFormat);
            for (const auto& [key, value] : values)
                settings.setValue(key, value);
            settings.sync();
        }
        const QByteArray byUs = fileBytes(ours);
        const QByteArray byQt = fileBytes(qt);
        // Requires that QSettings really rewrote the file, so the comparison with our bytes is not
        // between two untouched copies.
        EXPECT_NE(byQt, file.bytes);
        // Small files are compared as std::string so gtest prints both texts on failure. Large
        // ones print only their sizes, to keep the output short.
        if (byUs.size() < 4096) {
            EXPECT_EQ(byUs.toStdString(), byQt.toStdString());
        } else {
            EXPECT_TRUE(byUs == byQt) << byUs.size() << " bytes against " << byQt.size();
        }
        const QMap<QString, QVariant> read = valuesIn(byUs);
        EXPECT_EQ(read, valuesIn(byQt));
        EXPECT_EQ(read.value(QStringLiteral("showHealthAura")), QStringLiteral("false"));
        EXPECT_EQ(read.value(QStringLiteral("group/key")), QStringLiteral("set"));
    }
}

// Captures the warnings logged while it lives.
struct Warnings {
    // Installs a handler that keeps only QtWarningMsg texts, does not pass them on, and puts the
    // previous handler back on destruction.
    Warnings() { previous = qInstallMessageHandler(&Warnings::take); }
    ~Warnings() { qInstallMessageHandler(previous); }
    Warnings(const Warnings&) = delete;
    Warnings& operator=(const Warnings&) = delete;
    static void take(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type == QtWarningMsg)
            taken().append(message);
    }
    static QStringList& taken()
    {
        // The list is static, so it outlives each Warnings and holds messages from earlier
        // captures until it is cleared.
        static QStringList list;
        return list;
    }
    QtMessageHandler previous;
};

TEST(SettingsStoreWrites, ALineLeftOutIsLoggedWithItsFileAndNumber)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    // A quoted value goes on over a line end; a comment may hold a quote.
    writeBytes(path,
               "[General]\nold=kept ; \"\nquoted=\"two\nlines\"\n<<<<<<< HEAD\nlanguage=chinese\n[group\nkey=1\n");
    // Cleared first because the static list keeps older messages. The scope ends before the checks
    // so the previous handler is back by then.
    Warnings::taken().clear();
    {
        const Warnings warnings;
        ASSERT_FALSE(SettingsStore::writeFile(path, {{QStringLiteral("showHealthAura"), false}}));
    }
    // Keeps only messages that name this file's path.
    const QStringList logged = Warnings::taken().filter(path);
    ASSERT_EQ(logged.size(), 2) << logged.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(logged.at(0).contains(QStringLiteral("line 5"))
                && logged.at(0).contains(QStringLiteral("<<<<<<< HEAD")))
        << logged.at(0).toStdString();
    EXPECT_TRUE(logged.at(1).contains(QStringLiteral("line 7")) && logged.at(1).contains(QStringLiteral("[group")))
        << logged.at(1).toStdString();
}

// A FIFO, a directory, and a sparse 80 MiB file are each given to writeFile. Each save must fail
// with "<path>: " plus the cause, and the lstat results before and after must show the same inode
// and size, so nothing was replaced or rewritten.
TEST(SettingsStoreWrites, AFileThatCannotBeKeptIsNamedWithItsCause)
{
    struct Case {
        const char* name;
        std::function<void(const QString& path)> make;
        const char* cause;
    };
    const QList<Case> cases{
        {"a pipe", [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
         "not a regular file"},
        {"a folder", [](const QString& path) { ASSERT_TRUE(QDir().mkdir(path)); }, "not a regular file"},
        {"a file of 80 MiB",
         [](const QString& path) {
             writeBytes(path, "[General]\na=1\n");
             // 80 << 20 is 83886080 bytes, above 64 MiB (67108864).
             ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 80 << 20), 0);
         },
         "larger than the 64 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.ini"));
        c.make(path);
        struct stat before { };
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &before), 0);
        const std::optional<QString> error = SettingsStore::writeFile(path, {{QStringLiteral("a"), 2}});
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->startsWith(path + QStringLiteral(": "))) << error->toStdString();
        EXPECT_TRUE(error->contains(QLatin1String(c.cause))) << error->toStdString();
        struct stat after { };
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &after), 0);
        // An unchanged inode means no new file was renamed into place over the path.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_size, before.st_size);
    }
}

// What the store saves it reads back, also far past the few kilobytes of a real settings file;
// a file past the limit both share is named, keeps the values known, and is not saved over.
TEST(SettingsStoreReads, ALargeFileIsReadAsItIsSavedAndOnePastTheLimitIsNamed)
{
    // A large file with language=chinese is loaded, saved over with english, and must raise no
    // read failure. Then it is grown to 80 MiB: loading fails, the copy keeps english, readFailure
    // names the path and the limit, a save is refused, and the file's size stays as it was.
    TestEnv env;
    QByteArray bytes = largeSettings();
    // largeSettings contains "[General]\n" only once, so exactly one language line is inserted.
    bytes.replace("[General]\n", "[General]\nlanguage=chinese\n");
    writeBytes(env.settingsPath(), bytes);
    EXPECT_TRUE(SettingsStore::loadCopy());
    EXPECT_EQ(SettingsStore::value(QStringLiteral("language")).toString(), QStringLiteral("chinese"));
    ASSERT_EQ(SettingsStore::write({{QStringLiteral("language"), QStringLiteral("english")}}), std::nullopt);
    EXPECT_EQ(SettingsStore::value(QStringLiteral("language")).toString(), QStringLiteral("english"));
    EXPECT_EQ(SettingsStore::readFailure(), QString());

    ASSERT_EQ(::truncate(QFile::encodeName(env.settingsPath()).constData(), 80 << 20), 0);
    EXPECT_FALSE(SettingsStore::loadCopy());
    EXPECT_EQ(SettingsStore::value(QStringLiteral("language")).toString(), QStringLiteral("english"));
    const QString failure = SettingsStore::readFailure();
    EXPECT_TRUE(failure.startsWith(env.settingsPath() + QStringLiteral(": "))) << failure.toStdString();
    EXPECT_TRUE(failure.contains(QStringLiteral("larger than the 64 MiB"))) << failure.toStdString();
    const std::optional<QString> refused
        = SettingsStore::write({{QStringLiteral("language"), QStringLiteral("chinese")}});
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->contains(QStringLiteral("larger than the 64 MiB"))) << refused->toStdString();
    EXPECT_EQ(QFileInfo(env.settingsPath()).size(), 80 << 20);
}

// Mounts a 4 MiB tmpfs inside private mounts. It saves the round number 300 times and reads it
// back each time through a new QSettings, collecting every read that disagrees with what was just
// saved.
TEST(SettingsStoreWrites, AReadRightAfterASaveSeesTheSavedValueOnTmpfs)
{
    ROROR_IN_PRIVATE_MOUNTS();
    QTemporaryDir dir;
    ASSERT_EQ(mountTmpfs(dir.path(), QStringLiteral("size=4m")), QString());
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    // Every save the same size, so only the file's time can tell QSettings that it changed.
    QStringList stale;
    for (int round = 0; round < 300; ++round) {
        // The number is padded to three digits, so 7 becomes "007" and every save has the same
        // size.
        const QString value = QStringLiteral("%1").arg(round, 3, 10, QLatin1Char('0'));
        const std::optional<QString> error = SettingsStore::writeFile(path, {{QStringLiteral("round"), value}});
        ASSERT_FALSE(error) << error->toStdString();
        const QString read = QSettings(path, QSettings::IniFormat).value(QStringLiteral("round")).toString();
        if (read != value)
            stale.append(value + QStringLiteral(" read as ") + read);
    }
    ::umount2(QFile::encodeName(dir.path()).constData(), MNT_DETACH);
    EXPECT_TRUE(stale.isEmpty()) << stale.size() << " of 300 reads were stale, first: " << stale.value(0).toStdString();
}

} // namespace
} // namespace roror::test
