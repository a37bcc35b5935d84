/*
 * Moves items to the Trash of a temporary home made by TestEnv, the way the model does.
 * ScanPathGuard picks the allowed parent folder, and TrashMove::moveToTrash moves the item into
 * .local/share/Trash/files and writes its record in info. The standalone pieces (trashName,
 * encodeInfoPath, openFolderWithoutLinks, mountPointsBelow) are checked against tables. The
 * fixture tests then cover record contents, name collisions, links, other file systems and mounts,
 * settling before exit, and the journal notes that recoverInterruptedMoves settles at the next
 * start. Tests that mount need root and a private mount namespace from inPrivateMounts, and skip
 * otherwise; the before-rename hook is global, so every test that sets it clears it again.
 */
#include "core/model/AppLocalization.h"
#include "core/model/ScanPathGuard.h"
#include "core/model/TrashMoveText.h"
#include "platform/TrashMove.h"
#include "platform/linux/LinuxProcfs.h"
#include "tests/support/Shares.h"
#include "tests/support/TestEnv.h"
#include "tests/support/Unprivileged.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QThread>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <ostream>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <gtest/gtest.h>

// PrintTo sits in Qt's namespace so googletest finds it by argument-dependent lookup and prints a
// QString in a failure as quoted text.
QT_BEGIN_NAMESPACE
// Readable QString values in test failures.
inline void PrintTo(const QString& value, std::ostream* out)
{
    *out << '"' << value.toStdString() << '"';
}
QT_END_NAMESPACE

using namespace roror;
using roror::test::TestEnv;

namespace {

QByteArray bytes(const QString& path)
{
    // Gives the file-name bytes that the raw system calls below take, in the encoding Qt uses for
    // file names.
    return QFile::encodeName(path);
}

bool existsRaw(const QByteArray& path)
{
    struct stat st { };
    // lstat does not follow links, so a link, dangling or not, counts as existing in its own
    // right.
    return ::lstat(path.constData(), &st) == 0;
}

bool exists(const QString& path)
{
    return existsRaw(bytes(path));
}

// Names in a folder as bytes, "." and ".." left out.
QByteArrayList entries(const QString& folder)
{
    QByteArrayList names;
    // A missing or unreadable folder gives an empty list rather than a failure.
    if (DIR* dir = ::opendir(bytes(folder).constData())) {
        while (const dirent* ent = ::readdir(dir)) {
            const QByteArray name(ent->d_name);
            if (name != "." && name != "..")
                names.append(name);
        }
        ::closedir(dir);
    }
    // Sorted by bytes, so tests can compare the result against a literal list written in that
    // order.
    std::sort(names.begin(), names.end());
    return names;
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    // Returns empty when the file cannot be opened, which the recovery test relies on as the
    // content of an absent record.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray writeRaw(const QByteArray& path, const QByteArray& content = "x")
{
    // Raw bytes let tests create names that have no exact text form. A failed open writes nothing
    // and still returns the path.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t n = ::write(fd, content.constData(), content.size());
        ::close(fd);
    }
    return path;
}

// A Trash move as the model makes it: the guard judges the path, the move acts on what it judged.
class TrashMoveTest : public ::testing::Test {
protected:
    QString trash() const { return env.home() + QStringLiteral("/.local/share/Trash"); }
    QString files() const { return trash() + QStringLiteral("/files"); }
    QString info() const { return trash() + QStringLiteral("/info"); }

    std::optional<QString> judge(const QString& path) const
    {
        // The folder the guard allows as the item's parent, or no value when the path is outside
        // the home's scope.
        return ScanPathGuard::allowedParentFolder(path, env.home());
    }

    // Moves `path` from the folder given (the judged one unless told otherwise).
    bool move(const QString& path, std::optional<QString> folder = std::nullopt)
    {
        // Cleared first so that an expectation on the message never sees one left over from an
        // earlier move.
        error.clear();
        if (!folder)
            folder = judge(path);
        if (!folder) {
            ADD_FAILURE() << "the guard refused " << path.toStdString();
            return false;
        }
        // The same call the model makes: the item, the judged folder and the home, with the reason
        // written to error on failure.
        return TrashMove::moveToTrash(path, *folder, env.home(), &error);
    }

    // Switches later error messages to Chinese.
    void useChinese() const { env.setLanguagePreference(toRaw(AppLanguagePreference::chinese)); }

    TestEnv env;
    QString error;
};

// Runs `body` on a thread of its own in a private mount namespace, so mounts made there vanish with
// it and nothing else sees them. False when this system does not allow it.
bool inPrivateMounts(const std::function<void()>& body)
{
    bool available = false;
    std::thread worker([&] {
        // MS_REC | MS_PRIVATE stops mounts made here from propagating to the rest of the system,
        // even through shared parent mounts.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return;
        // Set only once both steps succeed. body runs on this same thread, inside the new
        // namespace.
        available = true;
        body();
    });
    // Joined before returning, so everything body captured by reference is still alive while it
    // runs.
    worker.join();
    return available;
}

// ---- Pieces ----------------------------------------------------------------------------------

TEST(TrashMovePieces, TrashNamesFitTheInfoFileUnderTheNameLimitAndKeepAFilesSuffix)
{
    // A 246-byte stem plus ".dmg" makes 250 bytes, too long to leave room for ".trashinfo" under
    // NAME_MAX.
    const QByteArray longStem(246, 'a');
    const QByteArray wide = QString(QChar(0x4E2D)).toUtf8().repeated(90); // 270 bytes of 3-byte characters
    struct Case {
        QByteArray name;
        int attempt;
        bool folder;
        QByteArray expected;
    };
    // Attempt 0 keeps the name, and attempt n inserts " n+1" before a file's last dot, so
    // "setup.dmg" at attempt 41 becomes "setup 42.dmg". A leading dot starts no suffix, so
    // ".hidden" becomes ".hidden 2". Long names are cut to 245 bytes: 241 a plus ".dmg" at attempt
    // 0, 239 a plus " 4.dmg" at attempt 3, and 240 bytes of 3-byte characters plus ".pkg", because
    // 241 would split a character.
    const Case cases[] = {
        {"setup.dmg", 0, false, "setup.dmg"},
        {"setup.dmg", 1, false, "setup 2.dmg"},
        {"setup.dmg", 41, false, "setup 42.dmg"},
        {".hidden", 0, false, ".hidden"},
        {".hidden", 1, false, ".hidden 2"},
        {".config.bak", 1, false, ".config 2.bak"},
        {"archive.tar.gz", 2, false, "archive.tar 3.gz"},
        {"no-suffix", 1, false, "no-suffix 2"},
        {longStem + ".dmg", 0, false, QByteArray(241, 'a') + ".dmg"},
        {longStem + ".dmg", 3, false, QByteArray(239, 'a') + " 4.dmg"},
        {wide + ".pkg", 0, false, wide.left(240) + ".pkg"}, // 241 would cut a character in two
        // A folder's dots end no type: the number goes at the end.
        {"com.example.Chat", 0, true, "com.example.Chat"},
        {"com.example.Chat", 1, true, "com.example.Chat 2"},
        {"Project.v2.final", 2, true, "Project.v2.final 3"},
        {".cache", 1, true, ".cache 2"},
        {".local.share", 1, true, ".local.share 2"},
        {"plain", 1, true, "plain 2"},
        {longStem + ".app", 1, true, (longStem + ".app").left(243) + " 2"},
        {wide + ".d", 9, true, wide.left(240) + " 10"}, // 242 would cut a character in two
    };
    for (const Case& c : cases) {
        const QByteArray name = TrashMove::trashName(c.name, c.attempt, c.folder);
        EXPECT_EQ(name, c.expected) << c.name.toStdString() << " #" << c.attempt << (c.folder ? " folder" : " file");
        // ".trashinfo" adds 10 bytes, so the record's name must fit NAME_MAX as well.
        EXPECT_LE(name.size() + 10, NAME_MAX) << c.name.toStdString();
        // Decoding and re-encoding gives back the same bytes only when no UTF-8 sequence was cut.
        EXPECT_EQ(QString::fromUtf8(name).toUtf8(), name) << "no character is cut";
    }
}

TEST(TrashMovePieces, InfoPathsArePercentEncodedWithTheSlashKept)
{
    struct Case {
        QByteArray path;
        QByteArray encoded;
    };
    // Percent signs, spaces, newlines, brackets and '=' are encoded, while the slash and
    // unreserved characters stay. "100%25 done" becomes "100%2525%20done", so the existing "%25"
    // is not read back as a percent sign. A name carrying a header and a second Path line stays on
    // one line once its newline becomes %0A.
    const Case cases[] = {
        {"/home/ann/Downloads/setup.dmg", "/home/ann/Downloads/setup.dmg"},
        {"/home/ann/100%25 done.dmg", "/home/ann/100%2525%20done.dmg"},
        {"/h/[Trash Info]\nPath=%2Fetc%2Fpasswd.dmg", "/h/%5BTrash%20Info%5D%0APath%3D%252Fetc%252Fpasswd.dmg"},
        {"/h/a\nb", "/h/a%0Ab"},
        {"/h/\xE4\xB8\xAD.txt", "/h/%E4%B8%AD.txt"},
        {"/h/~a-b_c.d", "/h/~a-b_c.d"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TrashMove::encodeInfoPath(c.path), c.encoded);
        // Percent decoding gives back the exact original bytes, which is what restoring the item
        // relies on.
        EXPECT_EQ(QByteArray::fromPercentEncoding(TrashMove::encodeInfoPath(c.path)), c.path);
    }
}

TEST(TrashMovePieces, FoldersOpenOnlyWithoutALinkOnTheWay)
{
    TestEnv env;
    const QString real = env.makeDir(QStringLiteral("real/inner"));
    ASSERT_TRUE(QFile::link(env.home() + QStringLiteral("/real"), env.home() + QStringLiteral("/link")));
    struct Case {
        QString path;
        bool opens;
    };
    const Case cases[] = {
        {real, true},
        {env.home() + QStringLiteral("/link"), false},       // the last component is a link
        {env.home() + QStringLiteral("/link/inner"), false}, // a link on the way
        {env.home() + QStringLiteral("/missing"), false},
        {QStringLiteral("relative/path"), false},
    };
    // Both ways of opening are checked: openat2, and walking the path one component at a time.
    for (const bool openat2 : {true, false}) {
        for (const Case& c : cases) {
            const int fd = TrashMove::openFolderWithoutLinks(bytes(c.path), openat2);
            EXPECT_EQ(fd >= 0, c.opens) << c.path.toStdString() << (openat2 ? " (openat2)" : " (walk)");
            if (fd >= 0) {
                // The link /proc/self/fd shows for the descriptor names the folder that was
                // actually opened, which must be the one asked for.
                char target[PATH_MAX];
                const ssize_t n
                    = ::readlink(("/proc/self/fd/" + QByteArray::number(fd)).constData(), target, sizeof target);
                EXPECT_EQ(QByteArray(target, n > 0 ? n : 0), bytes(c.path));
                ::close(fd);
            }
        }
    }
}

// ---- Info files ------------------------------------------------------------------------------

TEST_F(TrashMoveTest, EveryNameIsRecordedWithOnePathKeyThatRestoresItsExactBytes)
{
    const QString downloads = env.makeDir(QStringLiteral("Downloads"));
    struct Case {
        const char* what;
        QByteArray name;
    };
    const Case cases[] = {
        {"percent sign", "100%25 done.dmg"},
        {"a second Path key", "[Trash Info]\nPath=%2Fetc%2Fpasswd.dmg"},
        {"newline", "line\nbreak.dmg"},
        {"246 bytes and .dmg", QByteArray(246, 'n') + ".dmg"},
        {"Chinese", "\xE5\xAE\x89\xE8\xA3\x85.pkg"},
    };
    // A local time with seconds and no zone, which is the form the DeletionDate key holds.
    const QRegularExpression date(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built from bytes, because one name holds a newline and another a percent sign.
        const QByteArray item = bytes(downloads) + '/' + c.name;
        writeRaw(item, "payload");
        ASSERT_TRUE(move(QFile::decodeName(item))) << error.toStdString();
        EXPECT_FALSE(existsRaw(item));

        // The name for attempt 0. For the 246-byte case it is shortened, so the record's name has
        // to come from trashName rather than from the item.
        const QByteArray kept = TrashMove::trashName(c.name, 0, false);
        // However much is cut, the last suffix survives.
        EXPECT_TRUE(kept.endsWith(c.name.mid(c.name.lastIndexOf('.'))));
        QFile record(QFile::decodeName(bytes(info()) + '/' + kept + ".trashinfo"));
        ASSERT_TRUE(record.open(QIODevice::ReadOnly));
        const QByteArrayList lines = record.readAll().split('\n');
        // A file that ends in a newline splits into four pieces with the last one empty, so this
        // means exactly three lines. A newline left unencoded in the name would add a line.
        ASSERT_EQ(lines.size(), 4) << "three lines and the final newline";
        EXPECT_EQ(lines.at(0), "[Trash Info]");
        ASSERT_TRUE(lines.at(1).startsWith("Path="));
        // mid(5) skips "Path=", and decoding the rest must give back the original path bytes.
        EXPECT_EQ(QByteArray::fromPercentEncoding(lines.at(1).mid(5)), item);
        ASSERT_TRUE(lines.at(2).startsWith("DeletionDate="));
        // mid(13) skips "DeletionDate=".
        EXPECT_TRUE(date.match(QString::fromLatin1(lines.at(2).mid(13))).hasMatch()) << lines.at(2).toStdString();
        QFile moved(QFile::decodeName(bytes(files()) + '/' + kept));
        ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
        EXPECT_EQ(moved.readAll(), "payload");
    }
}

TEST_F(TrashMoveTest, SameNamesTakeTheNextFreeNameAndTheSearchIsBounded)
{
    const QString first = env.writeFile(QStringLiteral("Downloads/setup.dmg"), "1");
    ASSERT_TRUE(move(first)) << error.toStdString();
    env.writeFile(QStringLiteral("Downloads/setup.dmg"), "2");
    // An item left in the Trash without its info file is never replaced.
    env.writeFile(files() + QStringLiteral("/setup 2.dmg"), "orphan");
    // "setup 2.dmg" is taken in files even though it has no record, so this move lands on "setup
    // 3.dmg".
    ASSERT_TRUE(move(first)) << error.toStdString();
    EXPECT_EQ(entries(files()), (QByteArrayList{"setup 2.dmg", "setup 3.dmg", "setup.dmg"}));
    // The orphan gets no record made for it.
    EXPECT_EQ(entries(info()), (QByteArrayList{"setup 3.dmg.trashinfo", "setup.dmg.trashinfo"}));

    // A folder named like a reversed domain keeps its whole name before the number.
    const QString folder = env.writeFile(QStringLiteral("Downloads/com.example.Chat/state"), "1");
    // The folder itself, which is the parent of the file written inside it.
    const QString chat = QFileInfo(folder).path();
    ASSERT_TRUE(move(chat)) << error.toStdString();
    env.writeFile(QStringLiteral("Downloads/com.example.Chat/state"), "2");
    ASSERT_TRUE(move(chat)) << error.toStdString();
    EXPECT_TRUE(entries(files()).contains("com.example.Chat 2"));
    EXPECT_TRUE(entries(info()).contains("com.example.Chat 2.trashinfo"));

    const QString busy = env.writeFile(QStringLiteral("Downloads/busy.dmg"), "b");
    // Every name the bounded search would try already has a record, so no free name is left.
    for (int attempt = 0; attempt < TrashMove::maxNameAttempts; ++attempt)
        writeRaw(bytes(info()) + '/' + TrashMove::trashName("busy.dmg", attempt, false) + ".trashinfo");
    const qsizetype before = entries(info()).size();
    EXPECT_FALSE(move(busy));
    EXPECT_EQ(error, QStringLiteral("The Trash holds too many items of this name, so this item was not moved."));
    EXPECT_TRUE(exists(busy));
    // The refused move leaves the item in place and adds no record.
    EXPECT_EQ(entries(info()).size(), before);
}

// The info file cannot be made: the move fails at once with the reason, and leaves nothing behind.
TEST_F(TrashMoveTest, AnInfoFolderThatCannotBeWrittenFailsTheItemAtOnce)
{
    if (test::ranUnprivileged())
        return;
    const QString item = env.writeFile(QStringLiteral("Downloads/setup.dmg"), "x");
    env.makeDir(files());
    env.makeDir(info());
    // Mode 0500 gives the owner read and search but no write, so no record can be created in info.
    ASSERT_EQ(::chmod(bytes(info()).constData(), 0500), 0);
    EXPECT_FALSE(move(item));
    EXPECT_TRUE(error.startsWith(QStringLiteral("The item could not be recorded in the Trash: ")))
        << error.toStdString();
    EXPECT_TRUE(exists(item));
    // The item is not moved before its record exists.
    EXPECT_TRUE(entries(files()).isEmpty());
    EXPECT_TRUE(entries(info()).isEmpty());
    ::chmod(bytes(info()).constData(), 0700);
}

TEST_F(TrashMoveTest, ATrashFileSystemOutOfInodesFailsTheItemAtOnce)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system needs root";
    const bool ran = inPrivateMounts([&] {
        // The whole home on a file system with a handful of inodes.
        ASSERT_EQ(::mount("tmpfs", bytes(env.home()).constData(), "tmpfs", 0, "size=1m,nr_inodes=64"), 0)
            << std::strerror(errno);
        const QString first = env.writeFile(QStringLiteral("Downloads/first.dmg"), "1");
        const QString item = env.writeFile(QStringLiteral("Downloads/setup.dmg"), "2");
        // Made while inodes remain, so later the Trash folders already exist and only new files
        // fail.
        ASSERT_TRUE(move(first)) << error.toStdString(); // makes the Trash folders
        // Creates files until open fails, which uses up every remaining inode.
        for (int i = 0; i < 100; ++i) {
            const QByteArray filler = bytes(env.home()) + "/filler-" + QByteArray::number(i);
            const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT, 0600);
            if (fd < 0)
                break;
            ::close(fd);
        }
        EXPECT_FALSE(move(item));
        // The move's note, made before its record, is the first file it cannot make.
        EXPECT_EQ(error,
                  QStringLiteral("The move could not be noted down (which a program ending midway needs), so nothing "
                                 "was moved: ")
                      + qt_error_string(ENOSPC));
        EXPECT_TRUE(exists(item));
        EXPECT_EQ(entries(info()), QByteArrayList{"first.dmg.trashinfo"});
        // The note that could not be made leaves nothing behind in the journal folder.
        EXPECT_TRUE(entries(TrashMove::journalFolder(env.home())).isEmpty());
        ::umount2(bytes(env.home()).constData(), MNT_DETACH);
    });
    if (!ran)
        GTEST_SKIP() << "no private mount namespace here";
}

// ---- The folder the guard judged -------------------------------------------------------------

TEST_F(TrashMoveTest, AFolderSwappedForALinkAfterTheCheckFailsTheItemTable)
{
    struct Case {
        const char* what;
        const char* swapped;   // the folder below the home that becomes a link
        bool targetInsideHome; // where the link leads
    };
    const Case cases[] = {
        {"the item's folder, to a folder outside", "Downloads", false},
        {"a folder further up, to a folder outside", "Downloads", false},
        {"the item's folder, to another folder of the home", "Downloads", true},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++round;
        // Round two puts the item one folder deeper, so swapping Downloads replaces a folder above
        // the item's own.
        const bool deep = round == 2;
        const QString relative
            = deep ? QStringLiteral("Downloads/batch/setup.dmg") : QStringLiteral("Downloads/setup.dmg");
        const QString item = env.writeFile(relative, "inside");
        // Targets are numbered by round so the cases never share a folder.
        const QString target = c.targetInsideHome ? env.home() + QStringLiteral("/Documents%1").arg(round)
                                                  : env.outside() + QStringLiteral("/elsewhere%1").arg(round);
        // A file at the same relative spot under the target, which is what a move through the link
        // would take.
        const QString twin = env.writeFile(
            target + (deep ? QStringLiteral("/batch/setup.dmg") : QStringLiteral("/setup.dmg")), "twin");
        // Judged while Downloads is still a real folder; the swap comes afterwards.
        const std::optional<QString> judged = judge(item);
        ASSERT_TRUE(judged);

        const QString swapped = env.home() + QLatin1Char('/') + QString::fromUtf8(c.swapped);
        const QString aside = swapped + QStringLiteral(".aside%1").arg(round);
        ASSERT_TRUE(QDir().rename(swapped, aside));
        ASSERT_TRUE(QFile::link(target, swapped));

        // The move is handed the earlier judgement, as a model acting after its check would do.
        EXPECT_FALSE(move(item, judged));
        EXPECT_EQ(error,
                  QStringLiteral("The folder holding this item changed after it was checked, so the item was "
                                 "not moved."));
        // The twin behind the link is untouched, and nothing reached the Trash.
        EXPECT_TRUE(exists(twin));
        EXPECT_TRUE(entries(files()).isEmpty());
        EXPECT_TRUE(entries(info()).isEmpty());
        QFile::remove(swapped);
        // Puts the real folder back so the next round starts from it.
        ASSERT_TRUE(QDir().rename(aside, swapped));
        QDir(swapped).removeRecursively();
    }
}

// ---- The Trash folders -----------------------------------------------------------------------

TEST_F(TrashMoveTest, MissingTrashFoldersAreMadeForTheUserOnly)
{
    // There is no .local yet, so the move must make every Trash folder.
    ASSERT_FALSE(exists(env.home() + QStringLiteral("/.local")));
    const QString item = env.writeFile(QStringLiteral("Downloads/setup.dmg"));
    ASSERT_TRUE(move(item)) << error.toStdString();
    for (const QString& folder : {trash(), files(), info()}) {
        struct stat st { };
        ASSERT_EQ(::lstat(bytes(folder).constData(), &st), 0) << folder.toStdString();
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        // Only the owner may read, write or enter each folder the move made.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder.toStdString();
    }
}

TEST_F(TrashMoveTest, TrashFoldersThatAreLinksOrNotTheUsersRefuseEveryMoveTable)
{
    struct Case {
        const char* what;
        const char* link;   // below the home
        const char* target; // below the fake root ("outside" or "home/...")
        bool chownTrash = false;
    };
    const Case cases[] = {
        {"the Trash is a link outside", ".local/share/Trash", "outside/trash", false},
        {"files is a link to Documents", ".local/share/Trash/files", "home/tester/Documents", false},
        {"info is a link to Notes", ".local/share/Trash/info", "home/tester/Notes", false},
        {"the data folder is a link outside", ".local/share", "outside/share", false},
        {"the Trash belongs to someone else", nullptr, nullptr, true},
    };
    // The parent of the home's folder plus "..", which is the fake root the case targets are named
    // under.
    const QString root = QFileInfo(env.home()).absoluteDir().absolutePath() + QStringLiteral("/..");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round rebuilds the Trash from nothing, so one case's link cannot affect the next.
        QDir(env.home() + QStringLiteral("/.local")).removeRecursively();
        env.makeDir(files());
        env.makeDir(info());
        QString target;
        if (c.link) {
            const QString link = env.home() + QLatin1Char('/') + QString::fromUtf8(c.link);
            // The target gets files, info, Trash/files and Trash/info, so whichever level the link
            // replaces, a move through it would find folders to write into. Finding nothing landed
            // therefore shows a refusal, not a missing folder.
            target = env.makeDir(QDir::cleanPath(root + QLatin1Char('/') + QString::fromUtf8(c.target)));
            env.makeDir(target + QStringLiteral("/files"));
            env.makeDir(target + QStringLiteral("/info"));
            env.makeDir(target + QStringLiteral("/Trash/files"));
            env.makeDir(target + QStringLiteral("/Trash/info"));
            QDir(link).removeRecursively();
            ASSERT_TRUE(QFile::link(target, link));
        }
        if (c.chownTrash) {
            ASSERT_EQ(::chown(bytes(trash()).constData(), 65534, 65534), 0);
        }
        const QString item = env.writeFile(QStringLiteral("Downloads/setup.dmg"), "x");

        EXPECT_FALSE(move(item));
        EXPECT_EQ(error,
                  QStringLiteral("The Trash folder is not a real folder of yours (it may be a link), so nothing "
                                 "was moved."));
        EXPECT_TRUE(exists(item));
        if (!target.isEmpty()) {
            QStringList landed;
            // Any file under the target, at any depth, would be something the move put there.
            QDirIterator it(target, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString found = it.next();
                if (!QFileInfo(found).isDir())
                    landed.append(found);
            }
            EXPECT_TRUE(landed.isEmpty()) << landed.join(QLatin1Char(' ')).toStdString();
            // Only the link is removed here; the next round clears .local again.
            QFile::remove(env.home() + QLatin1Char('/') + QString::fromUtf8(c.link));
        }
    }
}

// ---- Names and links -------------------------------------------------------------------------

TEST_F(TrashMoveTest, NamesThatDoNotRoundTripAreRefusedAndNeverConfusedWithAnother)
{
    const QByteArray downloads = bytes(env.makeDir(QStringLiteral("Downloads")));
    // The first two names are not valid UTF-8, and the third holds the bytes they decode to, so
    // all three share one text form, as the next assertion checks.
    const QByteArrayList names{"setup-\xff.dmg", "setup-\xfe.dmg", "setup-\xEF\xBF\xBD.dmg"};
    for (const QByteArray& name : names)
        writeRaw(downloads + '/' + name);
    const QString shown = QFile::decodeName(downloads + "/setup-\xff.dmg");
    ASSERT_EQ(shown, QFile::decodeName(downloads + "/setup-\xEF\xBF\xBD.dmg")) << "all three read as one text";
    // hasExactBytes reports that this text no longer stands for a single set of bytes.
    EXPECT_FALSE(TrashMove::hasExactBytes(shown));

    // Refused before anything is made: none of the three files moves, and no Trash appears.
    EXPECT_FALSE(move(shown));
    EXPECT_EQ(error, QStringLiteral("This name cannot be handled safely."));
    useChinese();
    EXPECT_FALSE(move(shown));
    // The same refusal, in the chosen language.
    EXPECT_EQ(error, QStringLiteral("此名称无法被安全处理。"));
    for (const QByteArray& name : names)
        EXPECT_TRUE(existsRaw(downloads + '/' + name)) << name.toHex().toStdString();
    EXPECT_FALSE(exists(trash()));

    // A folder on the way with such a name is refused the same way.
    ASSERT_EQ(::mkdir(downloads + "/dir-\xff", 0700), 0);
    writeRaw(downloads + "/dir-\xff/a.dmg");
    // The folder is passed in directly, so the refusal comes from the move and not from the guard.
    EXPECT_FALSE(move(QFile::decodeName(downloads + "/dir-\xff/a.dmg"), QFile::decodeName(downloads + "/dir-\xff")));
    EXPECT_TRUE(existsRaw(downloads + "/dir-\xff/a.dmg"));

    // The temporary folder's own removal goes by text and would miss these.
    for (const QByteArray& name : names)
        ::unlink(downloads + '/' + name);
    ::unlink(downloads + "/dir-\xff/a.dmg");
    ::rmdir(downloads + "/dir-\xff");
}

TEST_F(TrashMoveTest, LinksMoveThemselvesNeverTheirTargetsDanglingOnesIncluded)
{
    const QString target = env.writeFile(env.outside() + QStringLiteral("/target.dmg"), "target");
    const QString downloads = env.makeDir(QStringLiteral("Downloads"));
    ASSERT_TRUE(QFile::link(target, downloads + QStringLiteral("/live.dmg")));
    // A dangling link, pointing at a name that does not exist.
    ASSERT_TRUE(QFile::link(env.outside() + QStringLiteral("/gone.dmg"), downloads + QStringLiteral("/dangling.dmg")));
    for (const char* name : {"live.dmg", "dangling.dmg"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(move(downloads + QLatin1Char('/') + QLatin1String(name))) << error.toStdString();
        EXPECT_FALSE(exists(downloads + QLatin1Char('/') + QLatin1String(name)));
        // The link itself is now in the Trash, still a link.
        EXPECT_TRUE(QFileInfo(files() + QLatin1Char('/') + QLatin1String(name)).isSymLink());
    }
    // The live link's target stayed where it was, and the dangling link's target was not created.
    EXPECT_TRUE(exists(target));
    EXPECT_FALSE(exists(env.outside() + QStringLiteral("/gone.dmg")));
}

// ---- File systems ----------------------------------------------------------------------------

TEST_F(TrashMoveTest, ItemsOnAnotherFileSystemOrMountPointsAreRefusedAndLeaveNothingTable)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting needs root";
    const QString downloads = env.makeDir(QStringLiteral("Downloads"));
    const QString disk = env.makeDir(QStringLiteral("Downloads/disk"));
    const QString bound = env.makeDir(QStringLiteral("Downloads/bound"));
    const QString source = env.makeDir(QStringLiteral("Library/source"));
    env.writeFile(source + QStringLiteral("/inner.dmg"), "inner");
    env.writeFile(QStringLiteral("Downloads/first.dmg"), "first");
    // Makes the Trash on the home's own file system before any mount exists.
    ASSERT_TRUE(move(downloads + QStringLiteral("/first.dmg"))) << error.toStdString(); // the Trash exists
    const bool ran = inPrivateMounts([&] {
        // A separate tmpfs, so a rename from it into the Trash would cross file systems.
        ASSERT_EQ(::mount("tmpfs", bytes(disk).constData(), "tmpfs", 0, "size=1m"), 0) << std::strerror(errno);
        // A bind mount of a home folder: the same file system, yet a mount point.
        ASSERT_EQ(::mount(bytes(source).constData(), bytes(bound).constData(), nullptr, MS_BIND, nullptr), 0)
            << std::strerror(errno);
        const QString onDisk = env.writeFile(disk + QStringLiteral("/setup.dmg"), "disk");
        struct Case {
            const char* what;
            QString path;
        };
        const Case cases[] = {
            {"a mount point of another file system", disk},
            {"a file on another file system", onDisk},
            {"a bind mount of the same file system", bound},
            {"a file below a bind mount", bound + QStringLiteral("/inner.dmg")},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_FALSE(move(c.path));
            EXPECT_EQ(error,
                      QStringLiteral("This item is on another file system than the Trash (or is a mount point "
                                     "itself), so it cannot be moved to Trash."));
            EXPECT_TRUE(exists(c.path));
        }
        // A folder used to be moved with the live mount inside it.
        const QString holder = env.makeDir(QStringLiteral("Downloads/holder/inner"));
        ASSERT_EQ(::mount(bytes(source).constData(), bytes(holder).constData(), nullptr, MS_BIND, nullptr), 0)
            << std::strerror(errno);
        // Both Downloads and Downloads/holder contain the mount at holder/inner.
        for (const QString& folder : {downloads, env.home() + QStringLiteral("/Downloads/holder")}) {
            SCOPED_TRACE(folder.toStdString());
            EXPECT_FALSE(move(folder));
            EXPECT_TRUE(error.startsWith(QStringLiteral("This folder holds a mount point"))) << error.toStdString();
            EXPECT_TRUE(exists(folder));
        }
        ::umount2(bytes(holder).constData(), MNT_DETACH);
        // Nothing was made on the mounted file systems, and the Trash still holds only the first
        // item.
        EXPECT_EQ(entries(disk), QByteArrayList{"setup.dmg"}) << "no Trash folder made on the mounted file system";
        EXPECT_EQ(entries(bound), QByteArrayList{"inner.dmg"});
        EXPECT_EQ(entries(info()), QByteArrayList{"first.dmg.trashinfo"});
        EXPECT_EQ(entries(files()), QByteArrayList{"first.dmg"});
        ::umount2(bytes(bound).constData(), MNT_DETACH);
        ::umount2(bytes(disk).constData(), MNT_DETACH);
    });
    if (!ran)
        GTEST_SKIP() << "no private mount namespace here";
}

TEST(TrashMovePieces, MountPointsBelowAFolderComeFromTheMountTable)
{
    TestEnv env;
    // In each mountinfo line the fifth field is the mount point, with a space escaped as \040 and
    // a backslash as \134.
    const QString table = env.writeFile(QStringLiteral("mountinfo"),
                                        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                                        "40 22 8:1 /src /home/u/proj/cache/mnt rw shared:2 - ext4 /dev/sda1 rw\n"
                                        "41 22 0:50 / /home/u/proj\\040x/m rw - tmpfs tmpfs rw\n"
                                        "42 22 0:51 / /home/u/projects/m rw - tmpfs tmpfs rw\n"
                                        "43 22 0:52 / /home/u/proj rw - tmpfs tmpfs rw\n"
                                        "44 22 0:53 / /home/u/proj/a\\134b rw - tmpfs tmpfs rw\n");
    // For "/home/u/proj" the expected results are cache/mnt and a\b. "proj x/m" and "projects/m"
    // only share the text prefix and do not count, and a folder is never below itself.
    // "/home/u/proj x" matches only once \040 is decoded.
    const struct {
        const char* folder;
        QByteArrayList below;
    } cases[] = {
        {"/home/u/proj", {"/home/u/proj/cache/mnt", "/home/u/proj/a\\b"}},
        {"/home/u/proj x", {"/home/u/proj x/m"}},
        {"/home/u/proj/cache/mnt", {}}, // itself a mount point: not below
        {"/home/u/other", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrashMove::mountPointsBelow(c.folder, table), c.below) << c.folder;
    // An unreadable table gives no list at all, which differs from a table with nothing below.
    EXPECT_FALSE(TrashMove::mountPointsBelow("/home/u/proj", env.home() + QStringLiteral("/missing")));
}

// A folder used to be moved with whatever was mounted below it; where no real mount can be made,
// a mount table says where the mounts are.
TEST_F(TrashMoveTest, AFolderWithAMountPointBelowItStaysWhereItIs)
{
    const QString project = env.makeDir(QStringLiteral("Downloads/project"));
    const QString mount = env.makeDir(QStringLiteral("Downloads/project/build/share"));
    const QString file = env.writeFile(QStringLiteral("Downloads/project/notes.txt"), "n");
    // The mount point is written escaped, as the kernel writes it, since the home's path may
    // contain spaces.
    const QString table = env.writeFile(env.outside() + QStringLiteral("/mountinfo"),
                                        "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n50 22 0:60 / "
                                            + bytes(mount).replace(" ", "\\040") + " rw - nfs srv:/x rw\n");
    // Passes a mount table path explicitly in place of the system's own.
    const auto moveWith = [&](const QString& path, const QString& mounts) {
        error.clear();
        return TrashMove::moveToTrash(path, *judge(path), env.home(), &error, mounts);
    };
    // The reason names the mount point decoded from the table.
    EXPECT_FALSE(moveWith(project, table));
    EXPECT_EQ(error,
              QStringLiteral("This folder holds a mount point (“") + mount
                  + QStringLiteral("”), so it cannot be moved to Trash."));
    // A folder between the project and the mount also contains the mount.
    EXPECT_FALSE(moveWith(env.home() + QStringLiteral("/Downloads/project/build"), table));
    // Without a readable table the move cannot tell, so it refuses.
    EXPECT_FALSE(moveWith(project, env.outside() + QStringLiteral("/no-table")));
    EXPECT_TRUE(error.startsWith(QStringLiteral("The mount table could not be read"))) << error.toStdString();
    EXPECT_TRUE(exists(mount));
    EXPECT_TRUE(entries(info()).isEmpty()) << "no info file is left behind";

    // A file has nothing mounted below it, whatever the table says.
    EXPECT_TRUE(moveWith(file, table)) << "a file holds no mount: " << error.toStdString();
    env.writeFile(env.outside() + QStringLiteral("/empty-table"), "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n");
    // A table with only the root mount lets the project move.
    EXPECT_TRUE(moveWith(project, env.outside() + QStringLiteral("/empty-table"))) << error.toStdString();
    EXPECT_FALSE(exists(project));
}

// A mount can arrive inside a folder after the check and before the rename (a mounter running at the
// same time); the folder must not stay in the Trash with it.
TEST_F(TrashMoveTest, AMountThatArrivesDuringTheMovePutsTheFolderBackTable)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting needs root";
    env.writeFile(QStringLiteral("Downloads/first.dmg"), "first");
    ASSERT_TRUE(move(env.home() + QStringLiteral("/Downloads/first.dmg"))) << error.toStdString(); // the Trash exists
    const struct {
        const char* what;
        const char* folder;  // below the home
        const char* mountAt; // below the folder
    } cases[] = {
        {"a mount right inside", "Downloads/project", "cache"},
        {"a mount deep down", "Downloads/tree", "a/b/c"},
        {"a folder whose name needs escaping", "Downloads/my project", "sub dir"},
    };
    const bool ran = inPrivateMounts([&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            const QString folder = env.makeDir(QString::fromUtf8(c.folder));
            const QString mountPoint = env.makeDir(folder + QLatin1Char('/') + QString::fromUtf8(c.mountAt));
            const QString notes = env.writeFile(folder + QStringLiteral("/notes.txt"), "kept");
            // The hook runs just before the rename, after the checks, and mounts a tmpfs inside
            // the folder.
            TrashMove::setBeforeRenameHookForTesting([&] {
                ASSERT_EQ(::mount("tmpfs", bytes(mountPoint).constData(), "tmpfs", 0, "size=1m"), 0)
                    << std::strerror(errno);
                // A file on the new mount shows later that the mount stayed where it was.
                env.writeFile(mountPoint + QStringLiteral("/on-the-mount"), "m");
            });
            // The move notices the mount after its rename and renames the folder back.
            EXPECT_FALSE(move(folder));
            // Cleared at once, because the hook is global and would fire on every later move.
            TrashMove::setBeforeRenameHookForTesting({});
            EXPECT_EQ(error,
                      QStringLiteral("This folder holds a mount point (“") + mountPoint
                          + QStringLiteral("”), so it cannot be moved to Trash."));
            // Back in place, whole, with the mount where it was; nothing of it in the Trash.
            EXPECT_EQ(contentOf(notes), "kept");
            EXPECT_TRUE(exists(mountPoint + QStringLiteral("/on-the-mount")));
            EXPECT_EQ(entries(files()), QByteArrayList{"first.dmg"});
            EXPECT_EQ(entries(info()), QByteArrayList{"first.dmg.trashinfo"});
            ::umount2(bytes(mountPoint).constData(), MNT_DETACH);
        }
        // Without a mount arriving the same folder moves.
        const QString folder = env.home() + QLatin1Char('/') + QString::fromUtf8(cases[0].folder);
        EXPECT_TRUE(move(folder)) << error.toStdString();
        EXPECT_FALSE(exists(folder));
        EXPECT_EQ(entries(files()), (QByteArrayList{"first.dmg", "project"}));
    });
    // Cleared again in case an ASSERT inside the lambda left the loop before the reset.
    TrashMove::setBeforeRenameHookForTesting({});
    if (!ran)
        GTEST_SKIP() << "no private mount namespace here";
}

TEST_F(TrashMoveTest, PathsNotInStandardFormAreRefused)
{
    const QString item = env.writeFile(QStringLiteral("Downloads/setup.dmg"));
    const QString folder = env.home() + QStringLiteral("/Downloads");
    for (const QString& path :
         {QStringLiteral("Downloads/setup.dmg"), env.home() + QStringLiteral("/Downloads/./setup.dmg"),
          env.home() + QStringLiteral("/Downloads/x/../setup.dmg")}) {
        // Called directly with the real folder, so only the path's form decides: a relative path,
        // a "." step and a ".." step are each refused.
        EXPECT_FALSE(TrashMove::moveToTrash(path, folder, env.home(), &error)) << path.toStdString();
        EXPECT_EQ(error, QStringLiteral("This path is outside the allowed scope and cannot be moved to Trash."));
    }
    EXPECT_TRUE(exists(item));
}

} // namespace

// A program that ends while a move stands between its info file and its rename must not leave the
// record without its item: it waits a little, then removes the info, and a rename that still
// returns puts the item back. Once it has settled no move begins.
TEST_F(TrashMoveTest, AnEndingProgramLeavesNoInfoWithoutItsItemTable)
{
    env.writeFile(QStringLiteral("Downloads/first.dmg"), "first");
    ASSERT_TRUE(move(env.home() + QStringLiteral("/Downloads/first.dmg"))) << error.toStdString(); // the Trash exists
    using namespace std::chrono_literals;
    const struct {
        const char* what;
        std::chrono::milliseconds held;      // how long the rename is held back
        std::chrono::milliseconds waitLimit; // what the ending program waits
        int abandoned;
        bool moved;
    } cases[] = {
        {"a rename that returns within the wait", 50ms, 5000ms, 0, true},
        {"a rename held past the wait", 400ms, 20ms, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString item = env.writeFile(QStringLiteral("Downloads/setup.pkg"), "pkg");
        std::mutex lock;
        std::condition_variable changed;
        bool inFlight = false;
        // Tells the test thread that the move has reached its rename, then holds it there for the
        // case's held time.
        TrashMove::setBeforeRenameHookForTesting([&] {
            {
                std::lock_guard guard(lock);
                inFlight = true;
            }
            changed.notify_all();
            std::this_thread::sleep_for(c.held);
        });
        bool moved = true;
        QString moveError;
        const std::optional<QString> folder = judge(item);
        ASSERT_TRUE(folder);
        // The move runs on its own thread so the test can settle while the rename is held.
        std::thread mover([&] { moved = TrashMove::moveToTrash(item, *folder, env.home(), &moveError); });
        {
            std::unique_lock guard(lock);
            // Settling starts only once a move is known to be between its record and its rename.
            changed.wait(guard, [&] { return inFlight; });
        }
        // In the first case the 50 ms hold ends within the 5000 ms wait, so nothing is abandoned.
        // In the second the 400 ms hold outlasts the 20 ms wait, so one move is abandoned.
        EXPECT_EQ(TrashMove::settleBeforeExit(c.waitLimit, 1000ms), c.abandoned);
        if (c.abandoned > 0) {
            // The abandoned move's record is already gone while its rename is still held.
            EXPECT_EQ(entries(info()), QByteArrayList{"first.dmg.trashinfo"}) << "removed before the rename returned";
        }
        // Once the held rename returns, the abandoned move puts the item back, so it ends where it
        // began.
        mover.join();
        TrashMove::setBeforeRenameHookForTesting({});
        EXPECT_EQ(moved, c.moved);
        EXPECT_EQ(exists(item), !c.moved);
        const QByteArrayList trashed = c.moved ? QByteArrayList{"first.dmg", "setup.pkg"} : QByteArrayList{"first.dmg"};
        EXPECT_EQ(entries(files()), trashed);
        QByteArrayList infos;
        for (const QByteArray& name : trashed)
            infos.append(name + ".trashinfo");
        EXPECT_EQ(entries(info()), infos);
        if (!c.moved) {
            EXPECT_EQ(moveError, QStringLiteral("The program is closing, so this item was not moved."));
        }

        // Settled, nothing more begins.
        const QString later = env.writeFile(QStringLiteral("Downloads/later.pkg"), "later");
        // After settling, every new move is refused, and the item and the records stay as they
        // are.
        EXPECT_FALSE(move(later));
        EXPECT_TRUE(exists(later));
        EXPECT_EQ(entries(info()), infos);
        // Lets moves begin again for the next case and for later tests.
        TrashMove::reopenAfterSettleForTesting();
        ::unlink(bytes(later).constData());
        ::unlink(bytes(files() + QStringLiteral("/setup.pkg")).constData());
        ::unlink(bytes(info() + QStringLiteral("/setup.pkg.trashinfo")).constData());
        ::unlink(bytes(item).constData());
    }
}

// ---- Moves the end of the process cut in two ---------------------------------------------------

namespace {

QString noteFolder(const TestEnv& env)
{
    return TrashMove::journalFolder(env.home());
}

QStringList notes(const TestEnv& env)
{
    // The journal notes are the *.move files in that folder.
    return QDir(noteFolder(env)).entryList({QStringLiteral("*.move")}, QDir::Files);
}

// The note as a process that is gone left it: the same one with another start of its process.
QByteArray ofAnEndedProcess(const QByteArray& note)
{
    // Adding 1 to the start value makes the note name a process whose start does not match this
    // one, so recovery treats its owner as gone; "start=500" becomes "start=501". Other lines are
    // unchanged.
    QByteArrayList lines = note.split('\n');
    for (QByteArray& line : lines) {
        if (line.startsWith("start="))
            line = "start=" + QByteArray::number(line.mid(6).toULongLong() + 1);
    }
    return lines.join('\n');
}

} // namespace

// A move that ended leaves no note; one cut in two is settled by the next start as the Trash and
// the item's folder then stand: the item in the Trash gets its record (kept, written again, or
// written whole over a torn one), an item back where it was loses its record (but never another
// item's), one in neither place is named and its record removed; a note whose process still runs,
// or that cannot be read, stays as it is.
TEST_F(TrashMoveTest, TheNextStartSettlesEveryMoveLeftUnderWayTable)
{
    // What the record's name should hold after recovery: nothing, this item's record, or another
    // item's.
    enum class Record { absent, ours, other };
    using R = TrashMove::Recovery;
    // A record for a different item, placed where it takes this item's record name.
    const QByteArray otherRecord = "[Trash Info]\nPath=/elsewhere/setup.pkg\nDeletionDate=2020-01-01T00:00:00\n";
    struct Paths {
        QString item, trashed, record;
    };
    const struct {
        const char* what;
        std::function<void(const Paths&)> arrange;
        bool ownerEnded;
        R outcome;
        bool inTrash;
        bool atOrigin;
        Record record;
        bool noteKept;
    } cases[] = {
        {"in the Trash with its record", [](const Paths&) {}, true, R::recordKept, true, false, Record::ours, false},
        {"in the Trash, its record removed by the ending program", [](const Paths& p) { QFile::remove(p.record); },
         true, R::recorded, true, false, Record::ours, false},
        {"in the Trash, its record torn", [](const Paths& p) { ::truncate(bytes(p.record).constData(), 9); }, true,
         R::recorded, true, false, Record::ours, false},
        {"in the Trash, an empty record", [](const Paths& p) { ::truncate(bytes(p.record).constData(), 0); }, true,
         R::recorded, true, false, Record::ours, false},
        {"back where it was with its record", [](const Paths& p) { QFile::rename(p.trashed, p.item); }, true,
         R::leftInPlace, false, true, Record::absent, false},
        {"back where it was, its record torn",
         [](const Paths& p) {
             QFile::rename(p.trashed, p.item);
             ::truncate(bytes(p.record).constData(), 20);
         },
         true, R::leftInPlace, false, true, Record::absent, false},
        {"back where it was, another item's record under the name",
         [&](const Paths& p) {
             QFile::rename(p.trashed, p.item);
             writeRaw(bytes(p.record), otherRecord);
         },
         true, R::leftInPlace, false, true, Record::other, false},
        {"in neither place, its record there", [](const Paths& p) { QFile::remove(p.trashed); }, true, R::missing,
         false, false, Record::absent, false},
        {"in neither place, no record",
         [](const Paths& p) {
             QFile::remove(p.trashed);
             QFile::remove(p.record);
         },
         true, R::missing, false, false, Record::absent, false},
        {"its process still runs", [](const Paths& p) { QFile::remove(p.record); }, false, R::ownerRunning, true, false,
         Record::absent, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Paths paths{env.writeFile(QStringLiteral("Downloads/setup.pkg"), "pkg"),
                          files() + QStringLiteral("/setup.pkg"), info() + QStringLiteral("/setup.pkg.trashinfo")};
        QByteArray note;
        QString noteName;
        // The note exists only while the move runs, so the hook copies it and its name just before
        // the rename.
        TrashMove::setBeforeRenameHookForTesting([&] {
            const QStringList under = notes(env);
            ASSERT_EQ(under.size(), 1);
            noteName = under.first();
            note = contentOf(noteFolder(env) + QLatin1Char('/') + noteName);
        });
        ASSERT_TRUE(move(paths.item)) << error.toStdString();
        TrashMove::setBeforeRenameHookForTesting({});
        // A finished move deletes its note.
        EXPECT_EQ(notes(env), QStringList()) << "a move that ended kept its note";
        ASSERT_FALSE(note.isEmpty());
        const QByteArray record = contentOf(paths.record);
        ASSERT_TRUE(record.startsWith("[Trash Info]\nPath="));

        // Puts the Trash and the origin into the case's state, as if the move had been cut at that
        // point.
        c.arrange(paths);
        // Writes the note back. With ownerEnded its start no longer matches this process, so its
        // owner counts as gone.
        writeRaw(bytes(noteFolder(env) + QLatin1Char('/') + noteName), c.ownerEnded ? ofAnEndedProcess(note) : note);
        const QList<TrashMove::RecoveredMove> recovered = TrashMove::recoverInterruptedMoves(env.home());
        ASSERT_EQ(recovered.size(), 1);
        EXPECT_EQ(recovered.first().outcome, c.outcome) << recovered.first().reason.toStdString();
        EXPECT_EQ(recovered.first().original, paths.item);
        EXPECT_EQ(recovered.first().trashed, paths.trashed);
        EXPECT_EQ(exists(paths.trashed), c.inTrash);
        EXPECT_EQ(exists(paths.item), c.atOrigin);
        // "ours" means the record the move wrote, byte for byte, even where recovery had to write
        // it again.
        const QByteArray expected = c.record == Record::ours ? record : c.record == Record::other ? otherRecord : "";
        EXPECT_EQ(exists(paths.record), c.record != Record::absent);
        EXPECT_EQ(contentOf(paths.record), expected);
        EXPECT_EQ(notes(env).size(), c.noteKept ? 1 : 0);
        // Once settled, a later start finds nothing more to do.
        if (!c.noteKept) {
            // A settled note is gone, so a second pass reports nothing.
            EXPECT_TRUE(TrashMove::recoverInterruptedMoves(env.home()).isEmpty());
        }

        // Clears files, info and the notes by raw name before the next case.
        for (const QString& folder : {files(), info(), noteFolder(env)}) {
            for (const QByteArray& name : entries(folder))
                ::unlink(bytes(folder + QLatin1Char('/') + QFile::decodeName(name)).constData());
        }
        QFile::remove(paths.item);
    }
}

// A note that cannot be read is never acted on, and stays for a later look.
TEST_F(TrashMoveTest, ANoteThatIsNotOneIsLeftAsItIs)
{
    // Only a header and a pid, which is not enough to act on.
    const QString note = env.writeFile(noteFolder(env) + QStringLiteral("/1-1-1.move"), "[Roror Trash Move]\npid=1\n");
    const QList<TrashMove::RecoveredMove> recovered = TrashMove::recoverInterruptedMoves(env.home());
    ASSERT_EQ(recovered.size(), 1);
    // Reported as failed, and the note is kept.
    EXPECT_EQ(recovered.first().outcome, TrashMove::Recovery::failed);
    EXPECT_TRUE(exists(note));
}

namespace {

// A child of this test program plays the Roror that is quit during a move: ROROR_TEST_TRASH_MOVER
// names the item, ROROR_TEST_TRASH_HOME the home, ROROR_TEST_TRASH_HELD the file the share makes
// once it holds the rename.
const char* const moverRole = "ROROR_TEST_TRASH_MOVER";
const char* const heldRole = "ROROR_TEST_TRASH_HELD";
const char* const homeRole = "ROROR_TEST_TRASH_HOME";

// Moves the item on a thread of its own and, once the share holds its rename, ends as Quit ends
// the program: the moves under way are settled, then the process ends at once.
[[noreturn]] void moveAndQuitMidRename(const QString& item, const QString& held)
{
    // The test program's start points the home elsewhere: the home is the share's.
    const QString home = QFile::decodeName(std::getenv(homeRole));
    ::setenv("HOME", std::getenv(homeRole), 1);
    ::setenv("XDG_DATA_HOME", bytes(home + QStringLiteral("/.local/share")).constData(), 1);
    // The item's folder holds no link: it is the folder the guard judges.
    const QString folder = QFileInfo(item).path();
    // The move runs on a detached thread, which the share will hold inside its rename.
    std::thread([item, folder, home] {
        QString error;
        if (!TrashMove::moveToTrash(item, folder, home, &error)) {
            // On failure it prints the reason, flushes and exits with 3 so the parent can read
            // why.
            std::printf("the move failed: %s\n", qPrintable(error));

            std::fflush(nullptr);
            std::_Exit(3);
        }
    }).detach();
    // The share creates the held file once it holds the rename, so from here on the move is
    // between its record and its rename.
    while (!QFileInfo::exists(held))
        QThread::msleep(10);
    using namespace std::chrono_literals;
    // 100 ms is shorter than the share's hold, so the move is abandoned and its record removed.
    TrashMove::settleBeforeExit(100ms, 5000ms);
    std::fflush(nullptr);
    // _Exit skips destructors and exit handlers, so the held thread is left alone while the rest
    // of the process ends.
    std::_Exit(0);
}

// The state letter of a process (its first thread's), '?' when it is gone.
char processState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return '?';
    const QByteArray line = stat.readAll();
    // parseProcessStat reads the fields of /proc/<pid>/stat, and state is the one-letter field
    // among them.
    const auto parsed = LinuxProcfs::parseProcessStat(std::string_view(line.constData(), size_t(line.size())));
    return parsed ? parsed->state : '?';
}

} // namespace

// Quit while a home on a share holds the rename of a Trash move: the ending program removes the
// record, then the share answers and the kernel finishes the rename after the process ended. The
// next start finds the move's note and writes the item's record, so the Trash shows it.
TEST(TrashMoveAcrossTheEnd, AnItemTheShareMovedAfterTheProcessEndedGetsItsRecordAtTheNextStart)
{
    // When run as the child, this test plays the mover and never returns.
    if (const char* item = std::getenv(moverRole))
        moveAndQuitMidRename(QFile::decodeName(item), QFile::decodeName(std::getenv(heldRole)));
    ROROR_WITH_DEAD_SHARES();
    TestEnv env;
    const QString source = env.outside() + QStringLiteral("/source");
    const QString home = env.outside() + QStringLiteral("/home");
    const QString control = env.outside() + QStringLiteral("/control");
    const QString held = env.outside() + QStringLiteral("/held");
    // The share serves source at home, holding one item and an empty Trash.
    env.writeFile(source + QStringLiteral("/Downloads/setup.pkg"), "pkg");
    env.makeDir(source + QStringLiteral("/.local/share/Trash/files"));
    env.makeDir(source + QStringLiteral("/.local/share/Trash/info"));
    env.makeDir(home);
    // "hold" in the control file keeps the share holding renames into Trash/files; writing
    // "answer" later lets them go on.
    writeRaw(bytes(control), "hold");
    QProcess server;
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start(QStringLiteral("/usr/bin/python3"),
                 {test::fixturePath(QStringLiteral("status/pausing-home-fuse.py")), source, home, control,
                  QStringLiteral("rename=/.local/share/Trash/files/"), held});
    // Waits for the mount or for the server to end, so a failed start fails fast and shows the
    // server's output.
    ASSERT_TRUE(test::eventually([&] { return test::mounted(home) || server.state() == QProcess::NotRunning; }));
    ASSERT_TRUE(test::mounted(home)) << server.readAll().toStdString();
    ::setenv("HOME", bytes(home).constData(), 1);
    ::setenv("XDG_DATA_HOME", bytes(home + QStringLiteral("/.local/share")).constData(), 1);
    const QString item = home + QStringLiteral("/Downloads/setup.pkg");
    const QString trashed = home + QStringLiteral("/.local/share/Trash/files/setup.pkg");
    const QString record = home + QStringLiteral("/.local/share/Trash/info/setup.pkg.trashinfo");

    QProcess mover;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(moverRole), item);
    environment.insert(QString::fromLatin1(heldRole), held);
    environment.insert(QString::fromLatin1(homeRole), home);
    mover.setProcessEnvironment(environment);
    mover.setProcessChannelMode(QProcess::MergedChannels);
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Runs this same program, filtered to this one test; the role variables send it into the mover
    // branch.
    mover.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2")
                     .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()))});
    ASSERT_TRUE(mover.waitForStarted(10000));
    // Ended but for the thread the share holds in the rename: its first thread is gone.
    ASSERT_TRUE(test::eventually([&] { return processState(mover.processId()) == 'Z'; }))
        << mover.readAll().toStdString();
    // The rename has not happened yet.
    EXPECT_TRUE(exists(item));
    EXPECT_FALSE(exists(record)) << "the ending program keeps no record of an item that has not arrived";
    // The share answers the held rename, and the kernel completes it even though the process is
    // gone.
    writeRaw(bytes(control), "answer");
    ASSERT_TRUE(mover.waitForFinished(60000));
    SCOPED_TRACE(mover.readAll().toStdString());
    // What the end of the process left: the item in the Trash, its record removed.
    EXPECT_FALSE(exists(item));
    // The rename completed after the record was removed, leaving an item in the Trash without a
    // record.
    ASSERT_TRUE(exists(trashed));
    EXPECT_FALSE(exists(record));

    const QList<TrashMove::RecoveredMove> recovered = TrashMove::recoverInterruptedMoves(home);
    ASSERT_EQ(recovered.size(), 1);
    // Recovery finds the note, sees the item in the Trash and writes its record again.
    EXPECT_EQ(recovered.first().outcome, TrashMove::Recovery::recorded) << recovered.first().reason.toStdString();
    EXPECT_TRUE(exists(trashed));
    // The record names the original path, percent-encoded the way the move writes it.
    EXPECT_TRUE(contentOf(record).startsWith("[Trash Info]\nPath=" + TrashMove::encodeInfoPath(bytes(item))
                                             + "\nDeletionDate="))
        << contentOf(record).toStdString();
    EXPECT_TRUE(entries(TrashMove::journalFolder(home)).isEmpty());
    ::umount2(bytes(home).constData(), MNT_DETACH);
    // The share is stopped only after its mount was detached.
    server.kill();
    server.waitForFinished(10000);
}
