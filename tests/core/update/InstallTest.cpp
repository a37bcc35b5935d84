/*
 * Drives UpdateInstaller through download and install against a scratch prefix that already holds
 * an old copy beside other programs' files, with a local HTTP server serving the archive. Each
 * test sets a relaunch context, downloads, then calls performInstallAndRelaunch(). install() waits
 * until the installer has either reported a failure or asked this process to quit. The context's
 * process hooks write into a shared Probe, so a test sees whether the relaunch script was started,
 * with what arguments, and in what order termination and exit came. A snapshot of the prefix taken
 * in SetUp proves that a refused install left every file as it was.
 */
#include "TestHttpServer.h"

#include "base/ProgramStop.h"
#include "core/update/UpdateInstaller.h"
#include "core/update/UpdateRelaunchScript.h"
#include "platform/ToolRunner.h"
#include "tests/support/TestEnv.h"
#include "tests/support/Unprivileged.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMutex>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

using namespace roror;
using roror::test::TestHttpServer;
using Kind = UpdateInstallerState::Kind;

namespace {

// Path of the program inside an install tree, relative to its root; the context passes it as
// executablePath.
const QString executableInBundle = QStringLiteral("bin/roror");
// Appended to a root, never used alone. Its content, old or new, tells which copy is in place.
const QString versionFile = QStringLiteral("/share/doc/roror/VERSION");

// Empty for a file that cannot be opened, so a missing file compares unequal to any expected
// content.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folders, writes the content and gives the file 0755, so a shell script
// written here can run.
void writeExecutable(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                        | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                        | QFileDevice::ExeOther);
}

// An install tree whose program writes its own path into `marker` when started; the marker appears
// whole, so a test that sees it can read it.
void makeBundle(const QString& root, const QByteArray& version, const QString& marker)
{
    // Also creates the folder that the version file goes in.
    QDir().mkpath(root + QStringLiteral("/share/doc/roror"));
    QFile file(root + versionFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(version);
    file.close();
    // The rename from marker.part is what makes the marker appear whole. $0 records the exact path
    // the relaunch used to start the program.
    writeExecutable(root + QLatin1Char('/') + executableInBundle,
                    "#!/bin/sh\nprintf '%s' \"$0\" > '" + QFile::encodeName(marker) + ".part' && mv '"
                        + QFile::encodeName(marker) + ".part' '" + QFile::encodeName(marker) + "'\n");
    // The helper's content carries the version, so the old and new helpers differ byte for byte.
    writeExecutable(root + QStringLiteral("/libexec/roror/roror-mount-look"), "#!/bin/sh\n# " + version + "\n");
}

// Thread-safe record of what the install's process steps were asked to do.
struct Probe {
    // In run mode the script is executed to its end. In record mode the call is only noted and
    // reported as started, and in refuse mode it is noted and reported as failed.
    enum class Mode { run, record, refuse };

    // These three are set by the test before the install; the fields below are written from the
    // installer's side.
    Mode mode = Mode::run;
    QString workingDirectory;
    QStringList pathPrefix;

    // Guards arguments, scriptPermissions, exitCode and standardError; the flags and counters are
    // atomic instead.
    QMutex mutex;
    QStringList arguments;
    QFileDevice::Permissions scriptPermissions;
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    // Stays -1 until the script runs, and is also -1 for a script that did not exit normally.
    int exitCode = -1;
    QByteArray standardError;
    std::atomic<int> terminations{0};
    std::atomic<int> exits{0};
    // Whether the script had already finished when termination was requested.
    std::atomic<bool> scriptEndedBeforeTermination{false};
};

// One entry of a tar archive written byte by byte, so that any kind of entry (a device too) can be
// packed without the privileges making one on disk would need.
struct TarEntry {
    QByteArray name;
    char type = '0'; // '0' file, '2' symbolic link, '3' character device, '4' block device, '5' folder, '6' FIFO
    QByteArray data;
    QByteArray link;
    // Octal permission bits, stored in the header.
    int mode = 0644;
    // Device numbers, used by the character and block device types.
    int major = 0;
    int minor = 0;
};

// Builds the 512-byte ustar header. The name sits at 0; mode, owner and group at 100, 108 and 116;
// size at 124 and modification time at 136. The type sits at 156, the link target at 157, the
// magic and version at 257, and the device numbers at 329 and 337, with every unused byte left
// zero.
QByteArray tarHeader(const TarEntry& entry)
{
    QByteArray header(512, '\0');
    const auto put = [&header](int offset, const QByteArray& value) {
        std::copy(value.begin(), value.end(), header.begin() + offset);
    };
    // Numeric fields are octal with leading zeros and one byte shorter than the field, so the zero
    // fill ends them. For example, mode 0644 in width 8 becomes 0000644 followed by a zero byte,
    // and a size takes 11 digits.
    const auto octal
        = [](qint64 value, int width) { return QByteArray::number(value, 8).rightJustified(width - 1, '0'); };
    put(0, entry.name);
    put(100, octal(entry.mode, 8));
    put(108, octal(0, 8));
    put(116, octal(0, 8));
    put(124, octal(entry.data.size(), 12));
    // A fixed modification time keeps the archive identical from run to run.
    put(136, octal(1700000000, 12));
    // The checksum is summed with its own field filled with blanks, as the format defines.
    put(148, QByteArray(8, ' '));
    header[156] = entry.type;
    put(157, entry.link);
    // The ustar magic with its terminating zero, followed by the version 00.
    put(257,
        QByteArray("ustar\0"
                   "00",
                   8));
    put(329, octal(entry.major, 8));
    put(337, octal(entry.minor, 8));
    int sum = 0;
    for (const char byte : header)
        sum += static_cast<unsigned char>(byte);
    // Written over the blanks as six octal digits, leaving the last two blanks of the field in
    // place.
    put(148, octal(sum, 7));
    return header;
}

// A gzip-compressed tar archive of the entries.
QByteArray tarImage(const QList<TarEntry>& entries)
{
    // Each entry is its header, its data and zero padding up to the next 512-byte boundary. The
    // 17-byte program script gets 495 zeros, and an entry without data gets none.
    QByteArray tar;
    for (const TarEntry& entry : entries) {
        tar += tarHeader(entry);
        tar += entry.data;
        tar += QByteArray((512 - entry.data.size() % 512) % 512, '\0');
    }
    // Two zero blocks end the archive.
    tar += QByteArray(2 * 512, '\0');
    QProcess gzip;
    // -n leaves the name and the time out of the gzip header, so equal entries give equal bytes.
    gzip.start(QStringLiteral("/bin/gzip"), {QStringLiteral("-c"), QStringLiteral("-n")});
    EXPECT_TRUE(gzip.waitForStarted());
    gzip.write(tar);
    gzip.closeWriteChannel();
    EXPECT_TRUE(gzip.waitForFinished());
    // Empty when gzip could not run; the expectations above then fail the test.
    return gzip.readAllStandardOutput();
}

// A complete new install tree as archive entries.
QList<TarEntry> newBundleEntries()
{
    // The folders, the program, the helper and the version file. The program and the helper are
    // 0755, while the version file keeps TarEntry's default 0644. The tests add entries to this
    // list or take entries from it.
    return {
        {"bin/", '5', {}, {}, 0755},
        {"bin/roror", '0', "#!/bin/sh\nexit 0\n", {}, 0755},
        {"libexec/", '5', {}, {}, 0755},
        {"libexec/roror/", '5', {}, {}, 0755},
        {"libexec/roror/roror-mount-look", '0', "#!/bin/sh\n", {}, 0755},
        {"share/", '5', {}, {}, 0755},
        {"share/doc/", '5', {}, {}, 0755},
        {"share/doc/roror/", '5', {}, {}, 0755},
        {"share/doc/roror/VERSION", '0', "new"},
    };
}

// Holds an installer whose state reports collect in reports, a working folder for the script, and
// a prefix under a scratch home holding the old copy and two files of other programs.
class UpdateInstallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        installer = std::make_unique<UpdateInstaller>();
        installer->onStateChanged = [this](const UpdateInstallerState& state) { reports.append(state); };
        // The script's working directory; the hostile-name test expects it to be still empty
        // afterwards.
        cwd = env.makeDir(env.outside() + QStringLiteral("/cwd"));
        marker = env.outside() + QStringLiteral("/started-marker");
        // A prefix shared with other programs, as ~/.local is.
        target = env.outside() + QStringLiteral("/home/.local");
        // The old copy plus two foreign files, so tests can check that an install touches only its
        // own files.
        makeBundle(target, "old", marker);
        env.writeFile(target + QStringLiteral("/bin/other-tool"), "other");
        env.writeFile(target + QStringLiteral("/share/applications/org.example.Other.desktop"), "other");
        // The snapshot that every refused install is compared against.
        initialTree = tree();
    }

    // An exited process: started and reaped by us, so nobody has its identifier.
    static qint64 exitedProcessId()
    {
        // Passed as the running application's identifier, it lets the relaunch go ahead at once. A
        // live process is used where the wait itself is tested.
        QProcess child;
        child.start(QStringLiteral("/bin/true"), {});
        child.waitForStarted();
        const qint64 pid = child.processId();
        child.waitForFinished();
        return pid;
    }

    // A context for the scratch prefix, or for another root when one is given. Its owner check
    // always answers user, and its process hooks feed the current probe.
    UpdateInstaller::RelaunchContext context(qint64 pid, const QString& bundle = QString())
    {
        UpdateInstaller::RelaunchContext c;
        c.installRoot = bundle.isEmpty() ? target : bundle;
        c.executablePath = executableInBundle;
        c.processId = pid;
        c.owner = [] { return InstallTree::Owner::user; };
        // Binds the probe held now; a test that replaces probe must do so before building its
        // context.
        attachProbe(c);
        return c;
    }

    void attachProbe(UpdateInstaller::RelaunchContext& c)
    {
        probe->workingDirectory = cwd;
        std::shared_ptr<Probe> p = probe;
        // Stands in for starting the relaunch script. It records the program with its arguments
        // and the script's permissions, then answers as the mode says.
        c.startScript = [p](const QString& program, const QStringList& arguments) {
            {
                QMutexLocker lock(&p->mutex);
                p->arguments = QStringList{program} + arguments;
                // arguments holds the script file first, so scriptArguments().value(1) later gives
                // that same path.
                p->scriptPermissions = QFileInfo(arguments.value(0)).permissions();
            }
            p->started = true;
            if (p->mode == Probe::Mode::refuse)
                return false;
            if (p->mode == Probe::Mode::run) {
                // The real script, run to its end so the test knows when it is done.
                QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
                // A PATH prefix lets a test put its own tools ahead of the system's.
                if (!p->pathPrefix.isEmpty())
                    environment.insert(QStringLiteral("PATH"),
                                       p->pathPrefix.join(QLatin1Char(':')) + QLatin1Char(':')
                                           + environment.value(QStringLiteral("PATH")));
                ToolRunOptions options;
                options.workingDirectory = p->workingDirectory;
                options.environment = environment.toStringList();
                // Two minutes at most; finished is set only after the run has returned.
                options.timeoutMs = 120000;
                const ToolRunResult result = runTool(program, arguments, options);
                QMutexLocker lock(&p->mutex);
                // A script ended by a signal counts as -1, apart from any real exit code.
                p->exitCode = result.exitedNormally ? result.exitCode : -1;
                p->standardError = result.standardError;
            }
            p->finished = true;
            return true;
        };
        // Notes whether the script had finished by the time quitting was asked for.
        c.requestTermination = [p] {
            p->scriptEndedBeforeTermination = p->finished.load();
            ++p->terminations;
        };
        c.scheduleExit = [p] { ++p->exits; };
    }

    // Packs the given folder's entries into a gzip tar image and downloads it through the installer.
    void downloadImage(const QString& stagingFolder)
    {
        // A fixed name in the scratch folder, removed first so tar writes a fresh file.
        const QString imagePath = env.outside() + QStringLiteral("/image.tar.gz");
        QFile::remove(imagePath);
        // -C with . packs the staging folder's contents with paths relative to it, as an install
        // tree.
        const ToolRunResult packed = runTool(QStringLiteral("/usr/bin/tar"),
                                             {QStringLiteral("-c"), QStringLiteral("-z"), QStringLiteral("-f"),
                                              imagePath, QStringLiteral("-C"), stagingFolder, QStringLiteral(".")});
        ASSERT_TRUE(packed.succeeded()) << packed.standardError.toStdString();
        downloadBytes(readAll(imagePath));
    }

    void downloadBytes(const QByteArray& bytes)
    {
        server.route(QStringLiteral("/Roror.tar.gz"), {200, "OK", bytes});
        installer->download(server.url(QStringLiteral("/Roror.tar.gz")));
        // Waits for the download to end either way, then insists that it ended ready. Every test's
        // bytes, even a broken archive, must download, so failures show only at install.
        ASSERT_TRUE(test::waitFor([&] {
            return !reports.isEmpty()
                && (reports.last().kind == Kind::readyToInstall || reports.last().kind == Kind::failed);
        }));
        ASSERT_EQ(reports.last(), UpdateInstallerState::readyToInstall());
        // Cleared so that later checks see only the install's own reports.
        reports.clear();
    }

    // A staging folder holding a new install tree.
    QString stageNewBundle()
    {
        // Always the same path, so a test that stages twice removes the folder in between.
        const QString staging = env.makeDir(env.outside() + QStringLiteral("/staging"));
        makeBundle(staging, "new", marker);
        return staging;
    }

    // Every file under the install prefix with its content: what an install step must leave whole.
    QMap<QString, QByteArray> tree() const
    {
        // Keys are paths relative to target, so target/bin/roror becomes bin/roror.
        QMap<QString, QByteArray> files;
        QDirIterator it(target, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            files.insert(it.filePath().mid(target.size() + 1), readAll(it.filePath()));
        }
        return files;
    }

    // Installs and waits until the installer has either failed or handed over to the script.
    void install()
    {
        // Counted before the install, so a termination from an earlier install does not end the
        // wait.
        const int terminationsBefore = probe->terminations;
        installer->performInstallAndRelaunch();
        ASSERT_FALSE(reports.isEmpty());
        EXPECT_EQ(reports.first(), UpdateInstallerState::installing()); // synchronous
        // Ends on a second report, a failure in every test here, or on the hand-over's termination
        // request, within two minutes.
        ASSERT_TRUE(
            test::waitFor([&] { return reports.size() > 1 || probe->terminations > terminationsBefore; }, 120000));
    }

    // The install ended on `failure` before the script ran: the old copy stays and nothing unpacked is left.
    void expectRefused(const QString& failure)
    {
        EXPECT_EQ(
            reports,
            (QList<UpdateInstallerState>{UpdateInstallerState::installing(), UpdateInstallerState::failed(failure)}));
        EXPECT_FALSE(probe->started);
        EXPECT_EQ(probe->terminations, 0);
        // No RororUpdate-* folder may remain in the temporary folder: the download and anything
        // unpacked from it are gone.
        EXPECT_TRUE(updateFolders().isEmpty());
        EXPECT_EQ(readAll(target + versionFile), "old");
    }

    QString mountFolder() const
    {
        // Empty unless exactly one update folder exists; the mount point is its mnt subfolder.
        const QStringList folders = QDir(QDir::tempPath()).entryList({QStringLiteral("RororUpdate-*")}, QDir::Dirs);
        return folders.size() == 1 ? QDir(QDir::tempPath()).filePath(folders.first() + QStringLiteral("/mnt"))
                                   : QString();
    }

    QStringList updateFolders() const
    {
        // Update folders in the temporary folder; the list is empty once the installer or the
        // script has cleaned up.
        return QDir(QDir::tempPath()).entryList({QStringLiteral("RororUpdate-*")}, QDir::Dirs | QDir::Hidden);
    }

    QStringList scriptFiles() const
    {
        // Relaunch scripts left in the temporary folder.
        return QDir(QDir::tempPath()).entryList({QStringLiteral("roror-update-*.sh")}, QDir::Files);
    }

    QStringList scriptArguments()
    {
        // arguments is written from startScript, so it is read under the probe's mutex.
        QMutexLocker lock(&probe->mutex);
        return probe->arguments;
    }

    test::TestEnv env;
    TestHttpServer server;
    std::unique_ptr<UpdateInstaller> installer;
    QList<UpdateInstallerState> reports;
    // Shared with the hook lambdas, which keep the probe alive even after a test swaps in a new
    // one.
    std::shared_ptr<Probe> probe = std::make_shared<Probe>();
    QString cwd;
    QString marker;
    QString target;
    QMap<QString, QByteArray> initialTree;
};

// Without a download the install fails at once, with a single report and no installing state
// before it.
TEST_F(UpdateInstallTest, NothingToInstallWithoutADownload)
{
    installer->setRelaunchContext(context(exitedProcessId()));
    installer->performInstallAndRelaunch();
    EXPECT_EQ(reports,
              QList<UpdateInstallerState>{
                  UpdateInstallerState::failed(QStringLiteral("No downloaded update found."))}); // synchronous
    env.setLanguagePreference(QStringLiteral("chinese"));
    installer->performInstallAndRelaunch();
    EXPECT_EQ(reports.last(), UpdateInstallerState::failed(QStringLiteral("找不到已下载的更新。")));
    // Gives an asynchronous start a moment to show, before checking that none happened.
    QTest::qWait(100);
    EXPECT_FALSE(probe->started);
    EXPECT_EQ(probe->terminations, 0);
}

// The test binary's own context has no install root. The install therefore fails with the general
// message, removes its mount folder and script, and leaves the scratch prefix on its old version.
TEST_F(UpdateInstallTest, RefusesACopyThatIsNotInstalled)
{
    UpdateInstaller::RelaunchContext current = UpdateInstaller::RelaunchContext::current();
    ASSERT_TRUE(current.installRoot.isEmpty()) << "the test program runs from the build tree";
    EXPECT_EQ(current.processId, QCoreApplication::applicationPid());
    // The real context's process hooks are swapped for the probe's, so nothing can ask this test
    // process to quit.
    attachProbe(current);
    installer->setRelaunchContext(current);
    downloadImage(stageNewBundle());

    install();
    EXPECT_EQ(reports,
              (QList<UpdateInstallerState>{
                  UpdateInstallerState::installing(),
                  UpdateInstallerState::failed(QStringLiteral("Installation of the update failed."))}));
    EXPECT_FALSE(QFileInfo::exists(mountFolder()));
    EXPECT_TRUE(scriptFiles().isEmpty());
    EXPECT_FALSE(probe->started);
    EXPECT_EQ(probe->terminations, 0);
    EXPECT_EQ(readAll(target + versionFile), "old");
}

// The update is an archive here: a broken one says the archive could not be unpacked, not that a
// disk image could not be mounted.
TEST_F(UpdateInstallTest, ABrokenArchiveSaysItCouldNotBeUnpacked)
{
    // A valid image cut in half, or with 64 filler bytes over its middle, so each broken case
    // starts from real gzip data.
    const QByteArray whole = tarImage(newBundleEntries());
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"an error page", "<html><body>Not Found</body></html>"},
        {"a cut-off archive", whole.left(whole.size() / 2)},
        {"an archive with a damaged middle",
         whole.left(whole.size() / 2) + QByteArray(64, '\x5a') + whole.mid(whole.size() / 2 + 64)},
    };
    const struct {
        const char* preference;
        const char* message;
    } languages[] = {
        {"english", "Installation of the update failed. The update archive could not be read or unpacked."},
        {"chinese", "安装更新失败。无法读取或解压更新包。"},
    };
    // One context serves every case. Each failed install removes its download, so the next
    // downloadBytes starts afresh.
    installer->setRelaunchContext(context(exitedProcessId()));
    for (const auto& language : languages) {
        env.setLanguagePreference(QString::fromUtf8(language.preference));
        for (const auto& c : cases) {
            SCOPED_TRACE(
                (QString::fromUtf8(language.preference) + QLatin1Char(' ') + QString::fromUtf8(c.what)).toStdString());
            // The broken bytes still download as ready; the archive is judged only when
            // installing.
            downloadBytes(c.bytes);
            install();
            EXPECT_EQ(reports.last(), UpdateInstallerState::failed(QString::fromUtf8(language.message)));
            EXPECT_FALSE(probe->started);
            EXPECT_EQ(probe->terminations, 0);
            EXPECT_EQ(readAll(target + versionFile), "old");
            EXPECT_TRUE(updateFolders().isEmpty()); // the useless download is gone
        }
    }
}

// The update holds the tree of an install and only Roror's own files in it: in a prefix shared with
// other programs (~/.local) nothing else may be written, and no link may lead anywhere.
TEST_F(UpdateInstallTest, AnUpdateHoldingAnythingButRororsOwnFilesIsRefused)
{
    // Three refusal texts: one for a path outside the application's own files, one for a link
    // among them, and one for an entry that is no file, folder or link.
    const QString notOurs
        = QStringLiteral("Installation of the update failed. The update holds %1, which is not one of "
                         "Roror's files.");
    const QString foreign = QStringLiteral("Installation of the update failed. The disk image holds %1, which is "
                                           "neither a file, a folder nor a link.");
    const QString notFile = QStringLiteral("Installation of the update failed. The update holds %1, which is neither "
                                           "a file nor a folder.");
    const QString lacks = QStringLiteral("Installation of the update failed. The update lacks its program %1.");
    // newBundleEntries() without the named entry, for the cases that lack a required file.
    const auto without = [](const char* name) {
        QList<TarEntry> entries = newBundleEntries();
        entries.removeIf([name](const TarEntry& e) { return e.name == name; });
        return entries;
    };
    // The program without execute bits counts as missing, the same as the no program case.
    QList<TarEntry> notExecutable = newBundleEntries();
    for (TarEntry& entry : notExecutable)
        if (entry.name == "bin/roror")
            entry.mode = 0644;
    const struct {
        const char* name;
        QList<TarEntry> entries;
        QString failure;
    } cases[] = {
        {"another program", newBundleEntries() + QList<TarEntry>{{"bin/ls", '0', "x", {}, 0755}},
         notOurs.arg(QStringLiteral("bin/ls"))},
        {"another app's desktop entry",
         newBundleEntries() + QList<TarEntry>{{"share/applications/org.example.Other.desktop", '0', "x"}},
         notOurs.arg(QStringLiteral("share/applications/org.example.Other.desktop"))},
        {"another app's icon",
         newBundleEntries() + QList<TarEntry>{{"share/icons/hicolor/48x48/apps/firefox.png", '0', "x"}},
         notOurs.arg(QStringLiteral("share/icons/hicolor/48x48/apps/firefox.png"))},
        {"a file of the old Roror.app layout", newBundleEntries() + QList<TarEntry>{{"Roror.app/roror", '0', "x"}},
         notOurs.arg(QStringLiteral("Roror.app/roror"))},
        {"the update journal", newBundleEntries() + QList<TarEntry>{{"libexec/roror/update-journal", '0', "x"}},
         notOurs.arg(QStringLiteral("libexec/roror/update-journal"))},
        {"a staged name", newBundleEntries() + QList<TarEntry>{{"bin/roror.roror-update-new", '0', "x"}},
         notOurs.arg(QStringLiteral("bin/roror.roror-update-new"))},
        {"a link among its own files",
         newBundleEntries() + QList<TarEntry>{{"share/doc/roror/copyright", '2', {}, "../../../../etc/passwd"}},
         notFile.arg(QStringLiteral("share/doc/roror/copyright"))},
        {"a FIFO", newBundleEntries() + QList<TarEntry>{{"bin/pipe", '6'}}, foreign.arg(QStringLiteral("bin/pipe"))},
        {"a device", newBundleEntries() + QList<TarEntry>{{"share/doc/roror/null", '3', {}, {}, 0666, 1, 3}},
         foreign.arg(QStringLiteral("share/doc/roror/null"))},
        {"no program", without("bin/roror"), lacks.arg(QStringLiteral("bin/roror"))},
        {"no helper", without("libexec/roror/roror-mount-look"),
         lacks.arg(QStringLiteral("libexec/roror/roror-mount-look"))},
        {"a program that cannot run", notExecutable, lacks.arg(QStringLiteral("bin/roror"))},
    };
    // Each case begins with cleared reports and downloads its own archive. It must end refused,
    // with the prefix equal to the snapshot and neither an update folder nor a script left.
    installer->setRelaunchContext(context(exitedProcessId()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        downloadBytes(tarImage(c.entries));
        install();
        EXPECT_EQ(
            reports,
            (QList<UpdateInstallerState>{UpdateInstallerState::installing(), UpdateInstallerState::failed(c.failure)}));
        EXPECT_FALSE(probe->started);
        EXPECT_EQ(probe->terminations, 0);
        EXPECT_TRUE(updateFolders().isEmpty());
        EXPECT_TRUE(scriptFiles().isEmpty());
        EXPECT_EQ(tree(), initialTree);
    }
    env.setLanguagePreference(QStringLiteral("chinese"));
    reports.clear();
    // The first case again, to check the Chinese text of the path refusal.
    downloadBytes(tarImage(cases[0].entries));
    install();
    EXPECT_EQ(reports.last(),
              UpdateInstallerState::failed(QStringLiteral("安装更新失败。更新里的 bin/ls 不是 Roror 自己的文件。")));
}

// A copy the package manager or someone else owns is never written: no download is unpacked into
// it, nothing is started, and the failure says who installs the new version, in both languages.
TEST_F(UpdateInstallTest, ACopyTheUserDoesNotOwnIsNeverWritten)
{
    // Ownership comes from the context's owner hook. Each case answers another owner and must be
    // refused before anything is unpacked, with a text naming who installs the new version
    // instead.
    const struct {
        InstallTree::Owner owner;
        const char* english;
        const char* chinese;
    } cases[] = {
        {InstallTree::Owner::packageManager, "system's package manager, which installs the new version",
         "由系统的软件包管理器安装"},
        {InstallTree::Owner::someoneElse, "belongs to another user or to the system", "属于其他用户或系统"},
    };
    for (const auto& c : cases) {
        for (const bool chinese : {false, true}) {
            SCOPED_TRACE(QString::fromUtf8(c.english).toStdString() + (chinese ? " (chinese)" : ""));
            env.setLanguagePreference(chinese ? QStringLiteral("chinese") : QStringLiteral("english"));
            reports.clear();
            UpdateInstaller::RelaunchContext root = context(exitedProcessId());
            // Overrides the user answer that context() sets.
            root.owner = [owner = c.owner] { return owner; };
            installer->setRelaunchContext(root);
            downloadImage(stageNewBundle());
            install();
            // Only installing and the failure: the refusal comes before any script.
            ASSERT_EQ(reports.size(), 2);
            EXPECT_EQ(reports.last().kind, Kind::failed);
            EXPECT_TRUE(reports.last().message.contains(QString::fromUtf8(chinese ? c.chinese : c.english)))
                << reports.last().message.toStdString();
            EXPECT_FALSE(probe->started);
            EXPECT_EQ(probe->terminations, 0);
            EXPECT_TRUE(updateFolders().isEmpty());
            EXPECT_EQ(tree(), initialTree);
        }
    }
}

// Replacing the files is whole or nothing: a step that fails puts every file back as it was, and
// the application keeps running.
TEST_F(UpdateInstallTest, AFailedStepLeavesTheOldInstallWhole)
{
    // The step names the installer passes to replaceStep, gathered by a dry install.
    QStringList steps;
    UpdateInstaller::RelaunchContext counting = context(exitedProcessId());
    // record mode accepts the script without running it, so the gathering run relaunches nothing.
    probe->mode = Probe::Mode::record;
    // Lets every step go on while noting its name; the names are then used to fail each step in
    // turn.
    counting.replaceStep = [&steps](const QString& step) {
        steps.append(step);
        return InstallTree::Interruption::none;
    };
    installer->setRelaunchContext(counting);
    downloadImage(stageNewBundle());
    install();
    // The program's own step must be among them, so that the loop below covers replacing the
    // program itself.
    ASSERT_TRUE(steps.contains(QStringLiteral("in bin/roror"))) << steps.join(QLatin1Char(',')).toStdString();
    // The script was never run, so its file and the update folder it would remove are removed
    // here.
    for (const QString& script : scriptFiles())
        QFile::remove(QDir::temp().filePath(script));
    for (const QString& folder : updateFolders())
        runTool(QStringLiteral("/bin/rm"),
                {QStringLiteral("-rf"), QStringLiteral("--"), QDir::temp().filePath(folder)});
    // Back to the old files for each failing step.
    for (qsizetype failing = 0; failing < steps.size(); ++failing) {
        if (steps.at(failing) == QLatin1String("clean"))
            continue; // the new tree is whole by then
        SCOPED_TRACE(steps.at(failing).toStdString());
        // The gathering install swapped in the new copy, so each round rebuilds the old prefix and
        // the snapshot comparison starts out equal.
        runTool(QStringLiteral("/bin/rm"), {QStringLiteral("-rf"), QStringLiteral("--"), target});
        makeBundle(target, "old", marker);
        env.writeFile(target + QStringLiteral("/bin/other-tool"), "other");
        env.writeFile(target + QStringLiteral("/share/applications/org.example.Other.desktop"), "other");
        ASSERT_EQ(tree(), initialTree);
        reports.clear();
        // A fresh probe before calling context(), which binds whichever probe is current.
        probe = std::make_shared<Probe>();
        UpdateInstaller::RelaunchContext failingContext = context(exitedProcessId());
        // Fails only the step named by this round. Every earlier step has already changed files,
        // and those must be put back.
        failingContext.replaceStep = [step = steps.at(failing)](const QString& now) {
            return now == step ? InstallTree::Interruption::fail : InstallTree::Interruption::none;
        };
        installer->setRelaunchContext(failingContext);
        downloadImage(stageNewBundle());
        install();
        EXPECT_EQ(reports.last().kind, Kind::failed);
        EXPECT_FALSE(probe->started);
        EXPECT_EQ(probe->terminations, 0);
        EXPECT_EQ(tree(), initialTree);
        EXPECT_TRUE(scriptFiles().isEmpty());
    }
}

// With TMPDIR pointing at a file, the script cannot be written. The install fails before anything
// is asked to quit, and its update folder is removed.
TEST_F(UpdateInstallTest, AScriptThatCannotBeWrittenFailsAndTheAppKeepsRunning)
{
    installer->setRelaunchContext(context(exitedProcessId()));
    downloadImage(stageNewBundle());
    // The temporary folder is now a file, so no script can be written there.
    const QString blocked = env.writeFile(env.outside() + QStringLiteral("/not-a-folder"), "x");
    const QByteArray previous = qgetenv("TMPDIR");
    // Found before TMPDIR changes, because tempPath follows TMPDIR and would otherwise look inside
    // the file.
    const QString updateFolder = QFileInfo(mountFolder()).absolutePath();
    qputenv("TMPDIR", QFile::encodeName(blocked));
    install();
    // Restored right after the install, so the checks below look in the real temporary folder.
    qputenv("TMPDIR", previous);
    EXPECT_EQ(reports,
              (QList<UpdateInstallerState>{
                  UpdateInstallerState::installing(),
                  UpdateInstallerState::failed(QStringLiteral(
                      "Installation of the update failed. The relaunch script could not be written."))}));
    EXPECT_FALSE(probe->started);
    EXPECT_EQ(probe->terminations, 0);
    EXPECT_EQ(probe->exits, 0);
    EXPECT_FALSE(QFileInfo::exists(updateFolder));
    EXPECT_TRUE(scriptFiles().isEmpty());
    EXPECT_EQ(readAll(target + versionFile), "old");
}

// The whole path: the files are swapped in place and the real script is run. Termination and exit
// are then requested, and the new program is started from the prefix.
TEST_F(UpdateInstallTest, SwapsAndStartsTheNewCopyOnceTheAppHasQuit)
{
    installer->setRelaunchContext(context(exitedProcessId()));
    downloadImage(stageNewBundle());
    const QString mount = mountFolder();
    install();

    // In run mode, startScript returns only after the script has ended.
    ASSERT_TRUE(probe->finished);
    EXPECT_EQ(probe->exitCode, 0) << probe->standardError.toStdString();
    EXPECT_EQ(reports, QList<UpdateInstallerState>{UpdateInstallerState::installing()});
    // The script runs first, then this process is asked to quit and its exit is scheduled.
    EXPECT_EQ(probe->terminations, 1);
    EXPECT_EQ(probe->exits, 1);
    EXPECT_TRUE(probe->scriptEndedBeforeTermination);

    ASSERT_TRUE(test::waitFor([&] { return QFileInfo::exists(marker); }));
    // The new program was started by its path in the prefix, as $0 records.
    EXPECT_EQ(readAll(marker), QFile::encodeName(target + QLatin1Char('/') + executableInBundle));
    EXPECT_EQ(readAll(target + versionFile), "new");
    // The old and new trees hold the same file names, so equal keys mean no staged or set-aside
    // file is left beside them.
    EXPECT_EQ(tree().keys(), initialTree.keys()); // nothing staged or set aside is left
    EXPECT_EQ(tree().value(QStringLiteral("bin/other-tool")), "other");
    EXPECT_FALSE(QFileInfo::exists(mount)); // detached
    EXPECT_TRUE(updateFolders().isEmpty()); // the download is gone
    EXPECT_TRUE(scriptFiles().isEmpty());   // and so is the script

    const QString scriptPath = scriptArguments().value(1);
    EXPECT_EQ(QFileInfo(scriptPath).absolutePath(), QDir::tempPath());
    // Eight uppercase hex digits between the fixed prefix and .sh.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^roror-update-[0-9A-F]{8}\\.sh$"))
                    .match(QFileInfo(scriptPath).fileName())
                    .hasMatch());
    QMutexLocker lock(&probe->mutex);
    // The mask keeps the owner, group and other bits and drops Qt's user bits. 0x7055 is owner rwx
    // with group and other r-x.
    EXPECT_EQ(probe->scriptPermissions & QFileDevice::Permissions(0x7077), QFileDevice::Permissions(0x7055)); // 0755
}

// The files are replaced while the application runs (its program stays open as it was); the new
// program is started only once the old one has quit, never beside it.
TEST_F(UpdateInstallTest, StartsTheNewProgramOnlyOnceTheOldOneHasQuit)
{
    // A live process stands for the running application. It is killed only after install()
    // returns, which is after the script has ended, so the script sees it alive throughout.
    QProcess running;
    running.start(QStringLiteral("/bin/sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(running.waitForStarted());
    installer->setRelaunchContext(context(running.processId()));
    downloadImage(stageNewBundle());
    install();
    running.kill();
    running.waitForFinished();

    ASSERT_TRUE(probe->finished);
    // The script gives up with exit code 1 after the files were already replaced, and it does not
    // start the new program.
    EXPECT_EQ(probe->exitCode, 1);
    EXPECT_TRUE(probe->standardError.contains("Roror did not quit in time")) << probe->standardError.toStdString();
    EXPECT_EQ(readAll(target + versionFile), "new");
    EXPECT_FALSE(QFileInfo::exists(marker));
    EXPECT_TRUE(updateFolders().isEmpty()); // the script cleans up after itself also when it gives up
    EXPECT_TRUE(scriptFiles().isEmpty());
    EXPECT_EQ(tree().keys(), initialTree.keys());
}

// Both the temporary folder and the prefix carry shell substitutions, quotes, a backslash and a
// semicolon. The install must complete, start the new program by its hostile path, and create no
// canary file anywhere.
TEST_F(UpdateInstallTest, HostilePathNamesAreNeverRunAsCode)
{
    const QString hostile = QStringLiteral(" $(touch canary-a) `touch canary-b` \"q\" 'q' \\ ; touch canary-c");
    // Made beside the scratch folder, so the canary search below covers it.
    const QString temp = env.makeDir(QFileInfo(env.outside()).absolutePath() + QStringLiteral("/tmp") + hostile);
    qputenv("TMPDIR", QFile::encodeName(temp)); // restored by TestEnv
    const QString hostileTarget = env.outside() + QStringLiteral("/Apps") + hostile + QStringLiteral("/roror");
    const QString hostileExecutable = executableInBundle;
    makeBundle(hostileTarget, "old", marker);

    const QString staging = env.makeDir(env.outside() + QStringLiteral("/staging"));
    // The new copy's own path is hostile through the temporary folder it is unpacked in.
    makeBundle(staging, "new", marker);
    UpdateInstaller::RelaunchContext c = context(exitedProcessId(), hostileTarget);
    c.executablePath = hostileExecutable;
    installer->setRelaunchContext(c);
    downloadImage(staging);
    // Confirms that the unpacked copy sits under the hostile temporary folder, so its paths pass
    // through the script too.
    ASSERT_TRUE(mountFolder().startsWith(temp));
    install();

    ASSERT_TRUE(probe->finished);
    EXPECT_EQ(probe->exitCode, 0) << probe->standardError.toStdString();
    ASSERT_TRUE(test::waitFor([&] { return QFileInfo::exists(marker); }));
    EXPECT_EQ(readAll(marker), QFile::encodeName(hostileTarget + QLatin1Char('/') + hostileExecutable));
    EXPECT_EQ(readAll(hostileTarget + versionFile), "new");

    QStringList canaries;
    // Searches the parent of the scratch folder, which holds both the hostile temporary folder and
    // the prefix.
    QDirIterator it(QFileInfo(env.outside()).absolutePath(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileName().startsWith(QStringLiteral("canary")))
            canaries << it.filePath();
    }
    EXPECT_TRUE(canaries.isEmpty()) << canaries.join(QLatin1Char('\n')).toStdString();
    // The script's working directory is where a touch run by mistake would land, so it must be
    // empty.
    EXPECT_TRUE(QDir(cwd).isEmpty());
}

// Sets the immutable flag on a path for the life of the object; false from set() when the file
// system or our privileges do not allow it.
class Immutable {
public:
    // Remembers the path even when setting fails, but the destructor clears the flag only when it
    // was set.
    bool set(const QString& path)
    {
        m_path = path;
        m_set = runTool(QStringLiteral("/usr/bin/chattr"), {QStringLiteral("+i"), QStringLiteral("--"), path})
                    .succeeded();
        return m_set;
    }
    ~Immutable()
    {
        if (m_set)
            runTool(QStringLiteral("/usr/bin/chattr"), {QStringLiteral("-i"), QStringLiteral("--"), m_path});
    }

private:
    QString m_path;
    bool m_set = false;
};

// A folder of the install that takes no new file (immutable, or without write permission for an
// unprivileged user): the install fails before the application quits, every file as it was.
class UpdateInstallPlaceTest : public UpdateInstallTest {
protected:
    // The failure text begins with the refusing folder's full path. Nothing was started, asked to
    // quit or left behind, and the prefix is as in the snapshot.
    void expectRefusedIn(const QString& folder)
    {
        ASSERT_EQ(reports.size(), 2);
        EXPECT_TRUE(
            reports.last().message.startsWith(QStringLiteral("Installation of the update failed. ") + target + folder))
            << reports.last().message.toStdString();
        EXPECT_FALSE(probe->started);
        EXPECT_EQ(probe->terminations, 0);
        EXPECT_EQ(probe->exits, 0);
        EXPECT_TRUE(updateFolders().isEmpty());
        EXPECT_TRUE(scriptFiles().isEmpty());
        EXPECT_EQ(tree(), initialTree);
    }
    // The program's folder, and the one holding the version file.
    const QStringList folders{QStringLiteral("/bin"), QStringLiteral("/share/doc/roror")};
};

// The flag is set after the download, so only the install meets it. It is cleared when flag leaves
// scope at the end of each round.
TEST_F(UpdateInstallPlaceTest, AnImmutableFolderFailsBeforeTheAppQuits)
{
    for (const QString& folder : folders) {
        SCOPED_TRACE(folder.toStdString());
        reports.clear();
        installer->setRelaunchContext(context(exitedProcessId()));
        downloadImage(stageNewBundle());
        Immutable flag;
        // When the flag cannot be set, the whole test is skipped rather than failed.
        if (!flag.set(target + folder))
            GTEST_SKIP() << "the immutable flag cannot be set here";
        install();
        expectRefusedIn(folder);
    }
}

TEST_F(UpdateInstallPlaceTest, AFolderWithoutWritePermissionFailsBeforeTheAppQuits)
{
    if (test::ranUnprivileged())
        return;
    for (const QString& folder : folders) {
        SCOPED_TRACE(folder.toStdString());
        reports.clear();
        installer->setRelaunchContext(context(exitedProcessId()));
        downloadImage(stageNewBundle());
        const QFileDevice::Permissions writable = QFileInfo(target + folder).permissions();
        // Owner read and execute only: the folder can still be listed but takes no new file.
        ASSERT_TRUE(QFile::setPermissions(target + folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        install();
        // Restored before the checks, so the next round can install into the same folder again.
        QFile::setPermissions(target + folder, writable);
        expectRefusedIn(folder);
    }
}

TEST_F(UpdateInstallTest, AnArchiveThatUnpacksTooLargeIsRefused)
{
    // A fixed-seed linear congruential generator. The top byte of each step gives data that does
    // not compress and is the same on every run.
    const auto randomBytes = [](qsizetype size) {
        QByteArray bytes(size, Qt::Uninitialized);
        quint32 state = 12345;
        for (char& byte : bytes) {
            state = state * 1664525u + 1013904223u;
            byte = char(state >> 24);
        }
        return bytes;
    };
    struct Case {
        const char* name;
        UpdateInstaller::Limits limits;
        std::function<void(const QString& bundle)> fill;
        QString failure;
    };
    // The absolute limit is lowered to 1 MiB; the other limits keep their defaults.
    UpdateInstaller::Limits small;
    small.unpackedBytes = 1 << 20;
    const Case cases[] = {
        // Zeros pack some thousand times smaller: far past 20 times the download.
        {"a bomb", UpdateInstaller::Limits{},
         [](const QString& bundle) {
             QFile payload(bundle + QStringLiteral("/payload"));
             ASSERT_TRUE(payload.open(QIODevice::WriteOnly));
             // 40 MiB of zeros made by resize. They pack into a tiny download, far more than 20
             // times smaller.
             ASSERT_TRUE(payload.resize(40 << 20));
         },
         QStringLiteral(
             "Installation of the update failed. The update would unpack to more than 20 times its download size.")},
        // Data that does not pack at all, past the limit for any archive.
        {"past the absolute limit", small,
         [&randomBytes](const QString& bundle) {
             QFile payload(bundle + QStringLiteral("/payload"));
             ASSERT_TRUE(payload.open(QIODevice::WriteOnly));
             // 2 MiB of noise unpacks to about the size of its download, so only the 1 MiB
             // absolute limit can refuse it.
             payload.write(randomBytes(2 << 20));
         },
         QStringLiteral("Installation of the update failed. The update would unpack to more than 1 MiB.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        installer->setLimits(c.limits);
        installer->setRelaunchContext(context(exitedProcessId()));
        const QString staging = stageNewBundle();
        c.fill(staging);
        downloadImage(staging);
        // The staging folder is removed so the next stageNewBundle builds it afresh.
        runTool(QStringLiteral("/bin/rm"), {QStringLiteral("-rf"), QStringLiteral("--"), staging});
        install();
        EXPECT_EQ(
            reports,
            (QList<UpdateInstallerState>{UpdateInstallerState::installing(), UpdateInstallerState::failed(c.failure)}));
        EXPECT_FALSE(probe->started);
        EXPECT_EQ(probe->terminations, 0);
        EXPECT_TRUE(updateFolders().isEmpty()); // nothing unpacked is left either
        EXPECT_EQ(readAll(target + versionFile), "old");
    }

    env.setLanguagePreference(QStringLiteral("chinese"));
    reports.clear();
    // Back to the default limits, where the bomb meets the ratio limit.
    installer->setLimits(UpdateInstaller::Limits{});
    const QString staging = stageNewBundle();
    cases[0].fill(staging);
    downloadImage(staging);
    install();
    EXPECT_EQ(reports.last(),
              UpdateInstallerState::failed(QStringLiteral("安装更新失败。更新解压后会超过其下载大小的 20 倍。")));
}

// An image whose reading never ends (a pipe nobody writes to, as a file on a share that stopped
// answering does): tar is ended once it moves nothing for the stall limit, or as the program stops,
// and the install fails saying why, in the user's language, leaving the old copy.
TEST_F(UpdateInstallTest, AnUnpackingThatNeverEndsFailsTheInstall)
{
    // stall is how long tar may move nothing. stop instead asks the program to stop while
    // unpacking.
    struct Case {
        const char* name;
        std::chrono::milliseconds stall;
        bool stop;
        const char* language;
        QString failure;
    };
    const QString stalled
        = QStringLiteral("Installation of the update failed. Unpacking the update stopped answering and was ended.");
    const Case cases[] = {
        {"stalled", std::chrono::milliseconds(300), false, "english", stalled},
        {"stalled, in Chinese", std::chrono::milliseconds(300), false, "chinese",
         QStringLiteral("安装更新失败。解压更新没有响应，已被终止。")},
        {"the program stops", std::chrono::hours(1), true, "english",
         QStringLiteral(
             "Installation of the update failed. The install was stopped because the application is quitting.")},
        {"the program stops, in Chinese", std::chrono::hours(1), true, "chinese",
         QStringLiteral("安装更新失败。应用正在退出，安装已停止。")},
    };
    // Clears the stop request however the test leaves, so a failed assertion does not leave later
    // tests stopping.
    struct ClearStop {
        ~ClearStop() { clearProgramStop(); }
    } clearStop;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        env.setLanguagePreference(QString::fromLatin1(c.language));
        UpdateInstaller::Limits limits;
        // The hour-long stall of the stop cases leaves the stop request as the only way out.
        limits.toolStall = c.stall;
        installer->setLimits(limits);
        installer->setRelaunchContext(context(exitedProcessId()));
        downloadImage(stageNewBundle());
        const QStringList folders = updateFolders();
        ASSERT_EQ(folders.size(), 1);
        // The downloaded image in the update folder is replaced by a FIFO with no writer, so
        // reading it blocks.
        const QString image = QDir(QDir::tempPath()).filePath(folders.first() + QStringLiteral("/Roror.dmg"));
        ASSERT_TRUE(QFile::remove(image));
        ASSERT_EQ(::mkfifo(QFile::encodeName(image).constData(), 0600), 0);
        if (c.stop) {
            // Started without waiting, so the stop is requested while tar is blocked.
            installer->performInstallAndRelaunch();
            requestProgramStop();
            ASSERT_TRUE(test::waitFor([&] { return reports.size() > 1; }, 120000));
        } else {
            install();
        }
        expectRefused(c.failure);
        // Cleared each round, so the next case is not stopped from its start.
        clearProgramStop();
        reports.clear();
    }
}

// The files were replaced before the script was to start: the failure says the new version is there.
TEST_F(UpdateInstallTest, ScriptThatCannotStartFails)
{
    // refuse mode makes startScript report failure after the files were swapped. The install then
    // fails saying the new version is in place, and this process is not asked to quit.
    probe->mode = Probe::Mode::refuse;
    installer->setRelaunchContext(context(exitedProcessId()));
    downloadImage(stageNewBundle());
    install();
    EXPECT_EQ(
        reports,
        (QList<UpdateInstallerState>{
            UpdateInstallerState::installing(),
            UpdateInstallerState::failed(QStringLiteral(
                "Installation of the update failed. The new version is installed; open Roror again to use it."))}));
    EXPECT_EQ(probe->terminations, 0);
    EXPECT_TRUE(updateFolders().isEmpty()); // nothing of the failed install is left
    EXPECT_TRUE(scriptFiles().isEmpty());
    EXPECT_EQ(readAll(target + versionFile), "new");

    // The image went with it, so a second try asks for a new download.
    reports.clear();
    // The download was removed along with the failed install, so a second try has nothing to
    // install.
    installer->performInstallAndRelaunch();
    EXPECT_EQ(reports,
              QList<UpdateInstallerState>{UpdateInstallerState::failed(QStringLiteral("No downloaded update found."))});
}

// A second call while the first is running is ignored: one installing report, one script, one
// termination.
TEST_F(UpdateInstallTest, ASecondInstallWhileOneRunsDoesNothing)
{
    // record mode leaves the script unrun, so its file remains and can be counted.
    probe->mode = Probe::Mode::record;
    installer->setRelaunchContext(context(4242));
    downloadImage(stageNewBundle());
    installer->performInstallAndRelaunch();
    installer->performInstallAndRelaunch();
    EXPECT_EQ(reports, QList<UpdateInstallerState>{UpdateInstallerState::installing()});
    ASSERT_TRUE(test::waitFor([&] { return probe->terminations > 0; }, 120000));
    EXPECT_EQ(scriptFiles().size(), 1);
    EXPECT_EQ(probe->terminations, 1);
    EXPECT_EQ(reports, QList<UpdateInstallerState>{UpdateInstallerState::installing()});
}

} // namespace
