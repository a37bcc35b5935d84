/*
 * Checks that saving the settings, the clean protection list and the optimize safeguards writes
 * through whatever symlinks a dotfiles user set up. It also checks that a save keeps an existing
 * file's mode, owner and extended attributes, clears temporaries left by saves killed half-way,
 * and loses no value when two processes save at once. Each Store pairs a file name with a save
 * callback that returns an error text or nothing. Each Layout builds links in a fresh TestEnv home
 * and returns where the file really is. The test binary re-runs itself as a child with
 * ROROR_TEST_SAVER set, and a test body takes the child's branch before any setup of its own.
 */
#include "core/engines/clean/CleanFileError.h"
#include "core/engines/clean/CleanWhitelistStore.h"
#include "core/engines/optimize/OptimizeWhitelistStore.h"
#include "platform/SettingsStore.h"
#include "tests/support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>
#include <csignal>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace roror::test {
namespace {

// The three files a user may keep in a dotfiles folder, each with a save of new contents.
struct Store {
    const char* name;
    QString file; // in ~/.config/roror
    // Returns the error description on failure and std::nullopt on success, so every store is
    // tested the same way whatever its error type.
    std::function<std::optional<QString>(const QString& home)> save;
    QByteArray savedText; // what the saved file holds
};

const QList<Store>& stores()
{
    // Built once on first call and shared by every test; children index into it by position, so
    // its order must be the same in parent and child.
    static const QList<Store> list{
        {"settings", QStringLiteral("settings.ini"),
         [](const QString& home) {
             return SettingsStore::writeFile(home + QStringLiteral("/.config/roror/settings.ini"),
                                             {{QStringLiteral("fresh"), QStringLiteral("new")}});
         },
         "fresh=new"},
        {"protection list", QStringLiteral("whitelist"),
         [](const QString& home) -> std::optional<QString> {
             // The whitelist stores report failure by throwing, so the exception is turned into
             // the same optional text the settings writer returns.
             try {
                 CleanWhitelistStore::save(CleanWhitelistState{{QStringLiteral("~/fresh")}}, home);
             } catch (const CleanFileError& e) {
                 return e.description();
             }
             return std::nullopt;
         },
         "~/fresh"},
        {"safeguards", QStringLiteral("whitelist_optimize"),
         [](const QString& home) -> std::optional<QString> {
             try {
                 OptimizeWhitelistState state;
                 state.customKeys = {QStringLiteral("fresh_key")};
                 OptimizeWhitelistStore::save(state, home);
             } catch (const OptimizeWhitelistStoreError& e) {
                 return e.description();
             }
             return std::nullopt;
         },
         "fresh_key"},
    };
    return list;
}

// Starting contents of every prepared file; only the settings case later checks that old=kept
// survived the save.
const QByteArray oldText("[General]\nold=kept\n");

QByteArray contents(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file reads as a marker that holds none of the stores' saved texts,
    // so a content check fails rather than passing on nothing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList entries(const QString& folder)
{
    // Hidden entries are listed because temporaries start with a dot, and the listing is sorted by
    // name so that the joined output compares exactly.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

void link(const QString& text, const QString& at)
{
    QDir().mkpath(QFileInfo(at).path());
    // The link text is stored as given, so a relative text is resolved from the link's own folder,
    // not from the working directory.
    ASSERT_EQ(::symlink(QFile::encodeName(text).constData(), QFile::encodeName(at).constData()), 0) << at.toStdString();
}

// Where a dotfiles user may have put the file; `build` makes it in `home` for the file `name` and
// answers where the file really is.
struct Layout {
    const char* name;
    std::function<QString(const QString& home, const QString& name)> build;
    // False only for the dangling layout, where no file exists before the save and there are no
    // old settings to keep.
    bool targetThere = true;
};

const QList<Layout>& layouts()
{
    static const QList<Layout> list{
        {"absolute link",
         [](const QString& home, const QString& name) {
             const QString real = home + QStringLiteral("/dotfiles/") + name;
             write(real, oldText);
             link(real, home + QStringLiteral("/.config/roror/") + name);
             return real;
         }},
        {"relative link",
         [](const QString& home, const QString& name) {
             const QString real = home + QStringLiteral("/dotfiles/") + name;
             write(real, oldText);
             link(QStringLiteral("../../dotfiles/") + name, home + QStringLiteral("/.config/roror/") + name);
             return real;
         }},
        {"chain of links",
         [](const QString& home, const QString& name) {
             const QString real = home + QStringLiteral("/dotfiles/") + name;
             write(real, oldText);
             // Two hops: ~/links/name is resolved from ~/links and leads to ~/dotfiles/name, and
             // the config entry points at ~/links/name by absolute path.
             link(QStringLiteral("../dotfiles/") + name, home + QStringLiteral("/links/") + name);
             link(home + QStringLiteral("/links/") + name, home + QStringLiteral("/.config/roror/") + name);
             return real;
         }},
        {"~/.config/roror a link",
         [](const QString& home, const QString& name) {
             const QString real = home + QStringLiteral("/dotfiles/roror/") + name;
             write(real, oldText);
             link(QStringLiteral("../dotfiles/roror"), home + QStringLiteral("/.config/roror"));
             return real;
         }},
        // The link's ".." leaves the folder ~/.config really is, not ~/.config as written; a
        // ~/dotfiles there as well takes what a save reading the link as text would write.
        {"relative link inside a linked ~/.config",
         [](const QString& home, const QString& name) {
             const QString real = home + QStringLiteral("/elsewhere/deep/dotfiles/") + name;
             write(real, oldText);
             // Made empty so that a save following the link's text from ~/.config as written would
             // find a folder to write a stray file into, which the stray-file check then catches.
             QDir().mkpath(home + QStringLiteral("/dotfiles"));
             // Resolved from the real folder home/elsewhere/deep/config/roror, ../../ lands in
             // home/elsewhere/deep, so the target is home/elsewhere/deep/dotfiles/name.
             link(QStringLiteral("../../dotfiles/") + name,
                  home + QStringLiteral("/elsewhere/deep/config/roror/") + name);
             link(QStringLiteral("elsewhere/deep/config"), home + QStringLiteral("/.config"));
             return real;
         }},
        {"dangling link",
         [](const QString& home, const QString& name) {
             QDir().mkpath(home + QStringLiteral("/dotfiles"));
             link(QStringLiteral("../../dotfiles/") + name, home + QStringLiteral("/.config/roror/") + name);
             // Only the folder exists, so the save has to create the file at the link's target.
             return home + QStringLiteral("/dotfiles/") + name;
         },
         false},
    };
    return list;
}

// Every link under `folder` (not followed), with where it leads.
std::map<std::string, std::string> linksUnder(const QString& folder)
{
    std::map<std::string, std::string> links;
    QStringList pending{folder};
    while (!pending.isEmpty()) {
        const QString at = pending.takeLast();
        for (const QFileInfo& info :
             QDir(at).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            if (info.isSymLink()) {
                // One byte of the buffer is held back; readlink adds no terminator, and the string
                // is built from the returned length instead.
                char target[4096];
                const ssize_t size
                    = ::readlink(QFile::encodeName(info.filePath()).constData(), target, sizeof target - 1);
                // A failed readlink returns -1, which is clamped to 0 so that the entry records an
                // empty target rather than a negative length.
                links[info.filePath().toStdString()] = std::string(target, size_t(qMax<ssize_t>(size, 0)));
            } else if (info.isDir()) {
                pending.append(info.filePath());
            }
        }
    }
    return links;
}

// Every file under `folder` that is no link.
std::set<std::string> filesUnder(const QString& folder)
{
    std::set<std::string> files;
    QStringList pending{folder};
    while (!pending.isEmpty()) {
        const QString at = pending.takeLast();
        for (const QFileInfo& info :
             QDir(at).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            // Links are skipped before the folder test because QFileInfo::isDir follows links,
            // which would walk into a linked folder and list its files twice.
            if (info.isSymLink())
                continue;
            if (info.isDir())
                pending.append(info.filePath());
            else
                files.insert(info.filePath().toStdString());
        }
    }
    return files;
}

TEST(SavedFileSetup, ASaveWritesTheFileThePathNamesAndLinksStayLinks)
{
    for (const Store& store : stores()) {
        for (const Layout& layout : layouts()) {
            const std::string what = std::string(store.name) + ", " + layout.name;
            TestEnv env;
            const QString real = layout.build(env.home(), store.file);
            // Snapshots taken before the save: every link with its text, and every plain file
            // except the one the save is meant to change.
            const auto linksBefore = linksUnder(env.home());
            auto otherFiles = filesUnder(env.home());
            otherFiles.erase(real.toStdString());

            if (const std::optional<QString> error = store.save(env.home())) {
                ADD_FAILURE() << what << ": " << error->toStdString();
                continue;
            }

            const QByteArray saved = contents(real);
            EXPECT_TRUE(saved.contains(store.savedText)) << what << ": " << saved.toStdString();
            // Only a settings save is expected to merge with what was there; the list stores are
            // checked for their new text alone.
            if (layout.targetThere && store.file == QLatin1String("settings.ini")) {
                EXPECT_TRUE(saved.contains("old=kept")) << what << ": the earlier settings were lost";
            }
            EXPECT_EQ(linksUnder(env.home()), linksBefore) << what << ": a link was replaced";
            auto otherFilesAfter = filesUnder(env.home());
            otherFilesAfter.erase(real.toStdString());
            EXPECT_EQ(otherFilesAfter, otherFiles) << what << ": a stray file was written";
            // The folder holding the real file must hold nothing else afterwards, which catches
            // temporaries left beside it.
            EXPECT_EQ(entries(QFileInfo(real).path()).join(QLatin1Char(' ')).toStdString(), store.file.toStdString())
                << what << ": a temporary or the lock stayed";
        }
    }
}

// The ACL of a file of `mode` that also lets user 4321 read it (system.posix_acl_access).
QByteArray accessAcl(mode_t mode)
{
    // Builds the attribute value byte by byte in little-endian order: a leading 32-bit word, then
    // for each entry a 16-bit tag, a permission byte, a zero byte and a 32-bit id.
    QByteArray acl;
    const auto add32 = [&acl](quint32 v) {
        for (int i = 0; i < 4; ++i)
            acl.append(char((v >> (8 * i)) & 0xff));
    };
    const auto entry = [&](quint16 tag, quint16 perm, quint32 id) {
        acl.append(char(tag & 0xff)).append(char(tag >> 8)).append(char(perm)).append('\0');
        add32(id);
    };
    add32(2);
    // The permission bits come from the mode; for 0640 the owner gets 6, the mask gets 4 and
    // others get 0.
    entry(0x01, (mode >> 6) & 7, quint32(-1)); // owner
    entry(0x02, 4, 4321);                      // a named user
    entry(0x04, 4, quint32(-1));               // owning group
    entry(0x10, (mode >> 3) & 7, quint32(-1)); // mask
    entry(0x20, mode & 7, quint32(-1));        // others
    return acl;
}

QByteArray attribute(const QString& path, const char* name)
{
    char value[512];
    const ssize_t size = ::getxattr(QFile::encodeName(path).constData(), name, value, sizeof value);
    return size < 0 ? QByteArray("<none>") : QByteArray(value, size);
}

TEST(SavedFileSetup, AnExistingFileKeepsItsModeOwnerAndAttributes)
{
    const bool root = ::geteuid() == 0;
    for (const Store& store : stores()) {
        for (const mode_t mode : {mode_t(0600), mode_t(0640)}) {
            const std::string what = std::string(store.name) + ", mode " + QString::number(mode, 8).toStdString();
            TestEnv env;
            const QString path = env.home() + QStringLiteral("/.config/roror/") + store.file;
            write(path, oldText);
            const QByteArray encoded = QFile::encodeName(path);
            ASSERT_EQ(::chmod(encoded.constData(), mode), 0);
            // A group this user is in may always be given; another owner only by root.
            if (root) {
                ASSERT_EQ(::chown(encoded.constData(), 4321, 4321), 0);
            }
            const QByteArray note("kept");
            // Setting either attribute may fail on a file system without support for it; the
            // matching checks below then run only for what was actually set.
            const bool attributes
                = ::setxattr(encoded.constData(), "user.roror.note", note.constData(), note.size(), 0) == 0;
            const QByteArray acl = accessAcl(mode);
            const bool acls
                = ::setxattr(encoded.constData(), "system.posix_acl_access", acl.constData(), acl.size(), 0) == 0;
            struct stat before { };
            ASSERT_EQ(::stat(encoded.constData(), &before), 0);

            ASSERT_EQ(store.save(env.home()), std::nullopt) << what;
            struct stat after { };
            ASSERT_EQ(::stat(encoded.constData(), &after), 0);
            EXPECT_TRUE(contents(path).contains(store.savedText)) << what;
            EXPECT_EQ(after.st_mode & 07777, mode) << what;
            EXPECT_EQ(after.st_uid, before.st_uid) << what;
            EXPECT_EQ(after.st_gid, before.st_gid) << what;
            if (attributes) {
                EXPECT_EQ(attribute(path, "user.roror.note"), note) << what;
            }
            if (acls) {
                EXPECT_EQ(attribute(path, "system.posix_acl_access"), acl) << what;
            }
        }
    }
}

// A child of this test program plays another Roror process: ROROR_TEST_SAVER names its part.
const char* const saverRole = "ROROR_TEST_SAVER";

// Re-runs this same binary filtered to the current test, so the child enters that test body and
// takes the branch its role names. The QProcess is owned by parent and is freed with it.
QProcess* startSaver(QObject* parent, const QString& role)
{
    auto* child = new QProcess(parent);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(saverRole), role);
    child->setProcessEnvironment(environment);
    child->setProcessChannelMode(QProcess::MergedChannels);
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    child->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=%1.%2")
                      .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()))});
    return child;
}

// Saves with `store` over and over and is killed by itself as soon as a save made a temporary,
// so that the save stops half-way.
[[noreturn]] void saveUntilKilled(const Store& store, const QString& home)
{
    const QString folder = home + QStringLiteral("/.config/roror");
    // The watch is in place before the save thread starts, so no temporary made by the first save
    // is missed.
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ::inotify_add_watch(watch, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO);
    // Saves loop on their own thread while this one blocks on inotify reads; the thread is never
    // joined because the process ends by SIGKILL.
    QThread* saver = QThread::create([&store, home] {
        for (;;)
            store.save(home);
    });
    saver->start();
    // The prefix a temporary starts with: a dot, the file name and another dot, as in the live
    // writer's file of the later test.
    const QByteArray temporary = '.' + QFile::encodeName(store.file) + '.';
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(watch, buffer, sizeof buffer);
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && QByteArray(event->name).startsWith(temporary))
                ::kill(::getpid(), SIGKILL);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

TEST(SavedFileSetup, TheNextSaveRemovesWhatInterruptedSavesLeft)
{
    // A child's role reads interrupted, then the store's index, then the home; saveUntilKilled
    // never returns, so the parent's code below never runs in a child.
    if (const QString role = qEnvironmentVariable(saverRole); role.startsWith(QLatin1String("interrupted:"))) {
        const QStringList parts = role.split(QLatin1Char(':'));
        saveUntilKilled(stores().at(parts.at(1).toInt()), parts.at(2));
    }
    for (qsizetype i = 0; i < stores().size(); ++i) {
        const Store& store = stores().at(i);
        TestEnv env;
        const QString folder = env.home() + QStringLiteral("/.config/roror");
        write(folder + QLatin1Char('/') + store.file, oldText);
        // A writer still at work elsewhere keeps its temporary (process 1 never ends).
        const QString live = folder + QStringLiteral("/.") + store.file + QStringLiteral(".roror-1-live.tmp");
        // The expected listing after the save still holds this file, so a cleanup that removed
        // every temporary, including a live writer's, would fail.
        write(live, "another save under way");
        const auto leftovers = [&] {
            // Every entry made of a dot, the escaped file name and a dot counts as left over,
            // except the live writer's file.
            QStringList names = entries(folder).filter(
                QRegularExpression(QStringLiteral("^\\.%1\\.").arg(QRegularExpression::escape(store.file))));
            names.removeOne(QFileInfo(live).fileName());
            return names;
        };
        // A few saves cut short, each by its own process; each could leave a temporary.
        for (int child = 0; child < 20 && (child < 3 || leftovers().isEmpty()); ++child) {
            QObject owner;
            QProcess* saver = startSaver(&owner, QStringLiteral("interrupted:%1:%2").arg(i).arg(env.home()));
            // Not a timing check: only a child that never gets killed ends here.
            ASSERT_TRUE(saver->waitForFinished(60000)) << store.name;
            // A crash exit shows the child was killed mid-save; any other exit fails here and
            // shows the child's output.
            ASSERT_EQ(saver->exitStatus(), QProcess::CrashExit) << saver->readAll().toStdString();
        }
        ASSERT_FALSE(leftovers().isEmpty()) << store.name << ": no save was cut short";

        ASSERT_EQ(store.save(env.home()), std::nullopt) << store.name;
        EXPECT_EQ(entries(folder).join(QLatin1Char(' ')).toStdString(),
                  (QFileInfo(live).fileName() + QLatin1Char(' ') + store.file).toStdString())
            << store.name;
        EXPECT_TRUE(contents(folder + QLatin1Char('/') + store.file).contains(store.savedText)) << store.name;
    }
}

// The value of `key` in the settings file at `path`, read as text: a QSettings handle would keep
// what it read before.
int storedCount(const QString& path, const QString& key)
{
    // Raw lines are searched for key=; an absent key or a missing file reads as 0, which is also
    // the expected count before a child's first save.
    for (const QByteArray& line : contents(path).split('\n')) {
        if (line.startsWith(key.toUtf8() + '='))
            return line.mid(key.size() + 1).toInt();
    }
    return 0;
}

TEST(SavedFileSetup, TwoProcessesSavingSettingsLoseNoValueEitherWasToldWasSaved)
{
    const int saves = 300;
    // Child role: the role carries a key and a path, and each child counts its own key from 1 to
    // 300, checking before every write that its last value is still there.
    if (const QString role = qEnvironmentVariable(saverRole); role.startsWith(QLatin1String("counter:"))) {
        const QStringList parts = role.split(QLatin1Char(':'));
        const QString key = parts.at(1);
        const QString path = parts.at(2);
        for (int n = 1; n <= saves; ++n) {
            // What this process saved last is still there, whatever the other one saved meanwhile.
            ASSERT_EQ(storedCount(path, key), n - 1) << key.toStdString();
            ASSERT_EQ(SettingsStore::writeFile(path, {{key, n}}), std::nullopt) << key.toStdString();
        }
        return;
    }
    TestEnv env;
    const QString path = env.home() + QStringLiteral("/.config/roror/settings.ini");
    QObject owner;
    QList<QProcess*> savers;
    for (const QString& key : {QStringLiteral("first"), QStringLiteral("second")})
        savers.append(startSaver(&owner, QStringLiteral("counter:%1:%2").arg(key, path)));
    for (QProcess* saver : savers) {
        // Not a timing check: only a hung child ends here.
        ASSERT_TRUE(saver->waitForFinished(240000));
        const QString output = QString::fromLocal8Bit(saver->readAll());
        EXPECT_EQ(saver->exitCode(), 0) << output.toStdString();
        // A zero exit code alone is not enough: the filtered child run must report that exactly
        // one test passed.
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    }
    EXPECT_EQ(storedCount(path, QStringLiteral("first")), saves);
    EXPECT_EQ(storedCount(path, QStringLiteral("second")), saves);
    // After both children finish, nothing but settings.ini may remain in its folder.
    EXPECT_EQ(entries(QFileInfo(path).path()).join(QLatin1Char(' ')).toStdString(), "settings.ini");
}

} // namespace
} // namespace roror::test
