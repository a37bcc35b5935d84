/*
 * Drives UpdateInstaller's download against a local TestHttpServer and judges it only by what it
 * reports and what it leaves in the temp folder. The fixture records every state passed to
 * onStateChanged, and ended() is true once the last report is readyToInstall or failed, so each
 * test starts a download, waits on ended(), then checks the exact report sequence. A finished
 * download leaves one RororUpdate-* folder holding Roror.dmg, and no outcome may leave a
 * roror-download-* partial file behind. Tests change behaviour only through setLimits,
 * setDownloadFileFactory, the server's routes and the language preference; the last test checks
 * error texts in both languages and how states and errors compare.
 */
#include "TestHttpServer.h"

#include "core/update/UpdateInstaller.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryFile>
#include <QTest>
#include <cmath>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace roror;
using roror::test::HttpResponse;
using roror::test::TestHttpServer;
using Kind = UpdateInstallerState::Kind;

namespace {

// Bytes follow a fixed pattern of the index, so any size can be asked for and the stored file can
// be compared byte for byte with what was served.
QByteArray imageBytes(int size)
{
    QByteArray bytes;
    bytes.reserve(size);
    for (int i = 0; i < size; ++i)
        bytes.append(char(i * 7 % 251));
    return bytes;
}

class UpdateDownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every state is appended in order; tests clear reports before each download so their
        // assertions see only that download's states.
        installer.onStateChanged = [this](const UpdateInstallerState& state) { reports.append(state); };
    }

    bool ended() const
    {
        // A download has ended once its last report is readyToInstall or failed; waitFor polls
        // this, so a download that reports neither makes the wait time out and the assertion fail.
        return !reports.isEmpty()
            && (reports.last().kind == Kind::readyToInstall || reports.last().kind == Kind::failed);
    }

    QStringList updateFolders() const
    {
        // Each finished download adds one such folder; failed or cancelled ones must add none,
        // which the tests check by counting.
        return QDir(QDir::tempPath()).entryList({QStringLiteral("RororUpdate-*")}, QDir::Dirs);
    }

    QStringList partialFiles() const
    {
        return QDir(QDir::tempPath()).entryList({QStringLiteral("roror-download-*")}, QDir::Files);
    }

    // With no stored image, an install attempt reports exactly that and nothing else.
    void expectNothingToInstall()
    {
        // Cleared first so the comparison below sees only the reports of this install attempt.
        reports.clear();
        installer.performInstallAndRelaunch();
        EXPECT_EQ(
            reports,
            QList<UpdateInstallerState>{UpdateInstallerState::failed(QStringLiteral("No downloaded update found."))});
    }

    // Declared before server and installer, so it is constructed before them and destroyed after
    // them.
    test::TestEnv env;
    TestHttpServer server;
    UpdateInstaller installer;
    QList<UpdateInstallerState> reports;
};

TEST_F(UpdateDownloadTest, ReportsProgressThenStoresTheImage)
{
    // An odd size keeps progress fractions from being round: 3 MiB + 17 is 3,145,745 bytes, so a
    // progress of exactly 0.5 would mean 1,572,872.5 bytes and fail the whole-byte check below.
    const QByteArray image = imageBytes(3 * 1024 * 1024 + 17);
    server.route(QStringLiteral("/Roror.tar.gz"), {200, "OK", image});

    installer.download(server.url(QStringLiteral("/Roror.tar.gz")));
    // The first report is made inside download() itself, before any network traffic, so it can be
    // checked straight after the call.
    ASSERT_EQ(reports, QList<UpdateInstallerState>{UpdateInstallerState::downloading(0.0)}); // synchronous
    ASSERT_TRUE(test::waitFor([&] { return ended(); }));

    EXPECT_EQ(reports.last(), UpdateInstallerState::readyToInstall());
    // Drops the first report (downloading 0.0) and the last (readyToInstall), leaving only the
    // progress reports made while bytes arrived.
    const QList<UpdateInstallerState> progress = reports.mid(1, reports.size() - 2);
    ASSERT_FALSE(progress.isEmpty());
    double previous = 0.0;
    for (const UpdateInstallerState& state : progress) {
        ASSERT_EQ(state.kind, Kind::downloading);
        EXPECT_GE(state.progress, previous);
        EXPECT_LE(state.progress, 1.0);
        // Each value is bytes received / bytes expected.
        const double received = state.progress * double(image.size());
        // Each fraction times the image size must land on a whole number of bytes, within rounding
        // of the division.
        EXPECT_NEAR(received, std::round(received), 1e-6);
        previous = state.progress;
    }
    // Full progress is reported before readyToInstall, not folded into it.
    EXPECT_EQ(progress.last().progress, 1.0);

    const QStringList folders = updateFolders();
    ASSERT_EQ(folders.size(), 1);
    // The folder name is the prefix plus eight uppercase hexadecimal digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^RororUpdate-[0-9A-F]{8}$")).match(folders.first()).hasMatch());
    QFile stored(QDir(QDir::tempPath()).filePath(folders.first() + QStringLiteral("/Roror.dmg")));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), image);
    // Once the image is stored, the temporary download file is gone.
    EXPECT_TRUE(partialFiles().isEmpty());
}

TEST_F(UpdateDownloadTest, UnknownLengthReportsNoProgress)
{
    // The false field makes the server send no length, so there is nothing to divide by: only the
    // opening 0.0 and the final readyToInstall are reported.
    server.route(QStringLiteral("/Roror.tar.gz"), {200, "OK", imageBytes(200000), {}, false});
    installer.download(server.url(QStringLiteral("/Roror.tar.gz")));
    ASSERT_TRUE(test::waitFor([&] { return ended(); }));
    EXPECT_EQ(
        reports,
        (QList<UpdateInstallerState>{UpdateInstallerState::downloading(0.0), UpdateInstallerState::readyToInstall()}));
    EXPECT_EQ(updateFolders().size(), 1);
}

TEST_F(UpdateDownloadTest, NonSuccessStatusFailsAndStoresNothing)
{
    const int statuses[] = {404, 500, 403};
    for (const int status : statuses) {
        SCOPED_TRACE(status);
        reports.clear();
        const QString path = QStringLiteral("/image-%1").arg(status);
        // Each error status comes with a body, so a download that kept any body regardless of
        // status would store it.
        server.route(path, {status, "Nope", "<html>error page</html>"});
        installer.download(server.url(path));
        ASSERT_TRUE(test::waitFor([&] { return ended(); }));
        EXPECT_EQ(reports.last(), UpdateInstallerState::failed(QStringLiteral("Download failed: HTTP %1").arg(status)));
        for (const UpdateInstallerState& state : reports)
            EXPECT_NE(state.kind, Kind::readyToInstall);
    }
    // Across all three statuses nothing was stored, not even briefly as a partial file.
    EXPECT_TRUE(updateFolders().isEmpty());
    EXPECT_TRUE(partialFiles().isEmpty());

    // An error page is not an image: nothing can be installed afterwards.
    expectNothingToInstall();
}

TEST_F(UpdateDownloadTest, OnlyHttpsOrLoopbackHttpIsFetched)
{
    struct Case {
        const char* url;
        bool allowed;
    };
    // Allowed: https in any letter case, or plain http to a loopback host (any 127.x address, ::1
    // or localhost). Refused: http to other hosts, a host that only begins with a loopback
    // address, other schemes, an https address with no host, and an empty address.
    const Case cases[] = {
        {"https://updates.example.org/Roror.tar.gz", true},
        {"HTTPS://updates.example.org/Roror.tar.gz", true},
        {"http://127.0.0.1:8080/Roror.tar.gz", true},
        {"http://127.1.2.3/Roror.tar.gz", true},
        {"http://[::1]:8080/Roror.tar.gz", true},
        {"http://localhost/Roror.tar.gz", true},
        {"http://updates.example.org/Roror.tar.gz", false},
        {"http://10.0.0.1/Roror.tar.gz", false},
        {"http://127.0.0.1.example.org/Roror.tar.gz", false},
        {"ftp://127.0.0.1/Roror.tar.gz", false},
        {"file:///tmp/Roror.tar.gz", false},
        {"https:///Roror.tar.gz", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(UpdateInstaller::isAllowedDownloadURL(QUrl(QString::fromUtf8(c.url))), c.allowed);
    }

    // A refused address is reported like any failed download and never fetched.
    const QString feedFile = env.writeFile(QStringLiteral("Roror.tar.gz"), "image");
    // A local file address is refused, yet the opening downloading(0.0) report is still made
    // before the failure.
    installer.download(QUrl::fromLocalFile(feedFile));
    ASSERT_TRUE(test::waitFor([&] { return ended(); }));
    EXPECT_EQ(reports,
              (QList<UpdateInstallerState>{UpdateInstallerState::downloading(0.0),
                                           UpdateInstallerState::failed(QStringLiteral(
                                               "Download failed: updates are only downloaded over https"))}));
    EXPECT_TRUE(updateFolders().isEmpty());
}

TEST_F(UpdateDownloadTest, FollowsARedirectThatKeepsToTheRule)
{
    const QByteArray image = imageBytes(5000);
    server.route(QStringLiteral("/Roror.tar.gz"), {200, "OK", image});
    server.route(QStringLiteral("/latest"),
                 {302, "Found", {}, {{"Location", server.url(QStringLiteral("/Roror.tar.gz")).toEncoded()}}});
    installer.download(server.url(QStringLiteral("/latest")));
    ASSERT_TRUE(test::waitFor([&] { return ended(); }));
    EXPECT_EQ(reports.last(), UpdateInstallerState::readyToInstall());
    // The redirect target is fetched exactly once.
    EXPECT_EQ(server.requestCount(QStringLiteral("/Roror.tar.gz")), 1);
}

TEST_F(UpdateDownloadTest, TransportFailureIsReported)
{
    // Binding port 0 lets the system pick a free port; the probe closes at the end of the block,
    // so nothing listens there and the connection is refused.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    installer.download(QUrl(QStringLiteral("http://127.0.0.1:%1/Roror.tar.gz").arg(closedPort)));
    ASSERT_TRUE(test::waitFor([&] { return ended(); }));
    ASSERT_EQ(reports.last().kind, Kind::failed);
    EXPECT_FALSE(reports.last().message.isEmpty());

    // A connection that breaks off mid-body fails too, and leaves no partial file.
    reports.clear();
    // The server holds the connection after 1000 of 100000 body bytes; dropHeld then breaks it
    // mid-body.
    server.route(QStringLiteral("/cut"), {200, "OK", imageBytes(100000), {}, true, 1000});
    installer.download(server.url(QStringLiteral("/cut")));
    ASSERT_TRUE(test::waitFor([&] { return server.heldCount() == 1; }));
    server.dropHeld();
    ASSERT_TRUE(test::waitFor([&] { return ended(); }));
    EXPECT_EQ(reports.last().kind, Kind::failed);
    EXPECT_TRUE(updateFolders().isEmpty());
    EXPECT_TRUE(partialFiles().isEmpty());
}

TEST_F(UpdateDownloadTest, CancelReportsNothingMore)
{
    // Holding after 100000 of 500000 bytes gives the progress checked below: 100000 / 500000 =
    // 0.2.
    server.route(QStringLiteral("/slow"), {200, "OK", imageBytes(500000), {}, true, 100000});
    installer.download(server.url(QStringLiteral("/slow")));
    ASSERT_TRUE(test::waitFor([&] { return server.heldCount() == 1 && reports.size() > 1; }));
    EXPECT_EQ(reports.last(), UpdateInstallerState::downloading(0.2));

    installer.cancel();
    const qsizetype reportsAtCancel = reports.size();
    // The transfer really stops: the server sees the connection go away.
    ASSERT_TRUE(test::waitFor([&] { return server.closedCount() == 1; }));
    // Sending the rest now tests that data arriving after cancel produces no report and no stored
    // file.
    server.releaseHeld();
    // Queued events get 200 ms to be delivered, so a late report would be counted.
    QTest::qWait(200); // let anything still queued arrive
    EXPECT_EQ(reports.size(), reportsAtCancel);
    for (const UpdateInstallerState& state : reports)
        EXPECT_EQ(state.kind, Kind::downloading);
    EXPECT_TRUE(updateFolders().isEmpty());
    EXPECT_TRUE(partialFiles().isEmpty());

    // Nothing was downloaded, so nothing can be installed.
    expectNothingToInstall();
}

TEST_F(UpdateDownloadTest, CancelAfterTheDownloadForgetsTheImage)
{
    server.route(QStringLiteral("/Roror.tar.gz"), {200, "OK", imageBytes(1000)});
    installer.download(server.url(QStringLiteral("/Roror.tar.gz")));
    ASSERT_TRUE(test::waitFor([&] { return ended(); }));
    ASSERT_EQ(reports.last(), UpdateInstallerState::readyToInstall());
    // Cancel after readyToInstall makes the installer forget the image, though the folder stays on
    // disk.
    installer.cancel();
    expectNothingToInstall();
    EXPECT_EQ(updateFolders().size(), 1); // the stored image itself is left in place
}

TEST_F(UpdateDownloadTest, AnOldDownloadNeverLandsOnANewOne)
{
    const QByteArray image = imageBytes(20000);
    server.route(QStringLiteral("/old"), {200, "OK", imageBytes(400000), {}, true, 50000});
    server.route(QStringLiteral("/new"), {200, "OK", image});

    // Replaced without a cancel: the old transfer breaking off later must not fail the new one.
    installer.download(server.url(QStringLiteral("/old")));
    ASSERT_TRUE(test::waitFor([&] { return server.heldCount() == 1; }));
    // The second download starts while the first is still held open by the server.
    installer.download(server.url(QStringLiteral("/new")));
    // Breaking the old connection only now makes its failure arrive after the new download has
    // begun.
    server.dropHeld();
    ASSERT_TRUE(test::waitFor([&] { return ended(); }));
    // Leaves time for a late failure from the old transfer to be reported, which would show up as
    // a failed state below.
    QTest::qWait(200);
    EXPECT_EQ(reports.last(), UpdateInstallerState::readyToInstall());
    for (const UpdateInstallerState& state : reports)
        EXPECT_NE(state.kind, Kind::failed);

    // Cancelled, then a new download: the same.
    reports.clear();
    installer.download(server.url(QStringLiteral("/old")));
    ASSERT_TRUE(test::waitFor([&] { return server.heldCount() == 1; }));
    installer.cancel();
    installer.download(server.url(QStringLiteral("/new")));
    server.dropHeld();
    ASSERT_TRUE(test::waitFor([&] { return ended(); }));
    QTest::qWait(200);
    EXPECT_EQ(reports.last(), UpdateInstallerState::readyToInstall());
    for (const UpdateInstallerState& state : reports)
        EXPECT_NE(state.kind, Kind::failed);

    // Two finished downloads, two folders; the older one is left in place.
    EXPECT_EQ(updateFolders().size(), 2);
}

TEST_F(UpdateDownloadTest, AStreamThatNeverEndsStopsAtTheLimit)
{
    UpdateInstaller::Limits limits;
    // 4 << 20 is 4,194,304 bytes, which the failure message states as 4 MiB.
    limits.downloadBytes = 4 << 20;
    installer.setLimits(limits);
    HttpResponse endless{200, "OK", imageBytes(64 * 1024)};
    // The body is sent again and again with no end, so only the byte limit can stop this download.
    endless.endless = true;
    server.route(QStringLiteral("/endless"), endless);
    installer.download(server.url(QStringLiteral("/endless")));
    ASSERT_TRUE(test::waitFor([&] { return ended(); }));
    EXPECT_EQ(
        reports,
        (QList<UpdateInstallerState>{UpdateInstallerState::downloading(0.0),
                                     UpdateInstallerState::failed(QStringLiteral(
                                         "Download failed: the update is larger than the download limit of 4 MiB"))}));
    // The connection is closed from our side, and nothing received is kept.
    ASSERT_TRUE(test::waitFor([&] { return server.closedCount() == 1; }));
    EXPECT_TRUE(updateFolders().isEmpty());
    EXPECT_TRUE(partialFiles().isEmpty());
    expectNothingToInstall();
}

TEST_F(UpdateDownloadTest, ADiskThatFillsUpSaysSo)
{
    // The download's file answers like a full disk: its descriptor is /dev/full's.
    installer.setDownloadFileFactory([] {
        // The template matches the partialFiles() pattern, so the cleanup check covers this file
        // too.
        auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/roror-download-XXXXXX"));
        EXPECT_TRUE(file->open());
        // Asking for the name gives the file one now; it could not be linked from /dev/full later.
        EXPECT_FALSE(file->fileName().isEmpty());
        const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        EXPECT_GE(full, 0);
        // dup2 swaps the file's descriptor for one on /dev/full, where every write fails with no
        // space left, while the file keeps its temp-folder name.
        EXPECT_GE(::dup2(full, file->handle()), 0);
        ::close(full);
        return file;
    });
    server.route(QStringLiteral("/small"), {200, "OK", imageBytes(100)});
    server.route(QStringLiteral("/large"), {200, "OK", imageBytes(4 << 20)});
    // The message names the absolute temp folder the download file lives in, not the file itself.
    const QString folder = QFileInfo(QDir::tempPath()).absoluteFilePath();
    const struct {
        const char* preference;
        QString message;
    } languages[] = {
        {"english", QStringLiteral("Download failed: the disk holding %1 is full").arg(folder)},
        {"chinese", QStringLiteral("下载失败：%1 所在的磁盘已满").arg(folder)},
    };
    for (const auto& language : languages) {
        // The failure text follows the language preference at the moment the download fails.
        env.setLanguagePreference(QString::fromUtf8(language.preference));
        for (const QString& path : {QStringLiteral("/small"), QStringLiteral("/large")}) {
            SCOPED_TRACE((QString::fromUtf8(language.preference) + path).toStdString());
            reports.clear();
            installer.download(server.url(path));
            ASSERT_TRUE(test::waitFor([&] { return ended(); }));
            EXPECT_EQ(reports.last(), UpdateInstallerState::failed(language.message));
            EXPECT_TRUE(updateFolders().isEmpty());
            EXPECT_TRUE(partialFiles().isEmpty());
        }
    }
    env.setLanguagePreference(QStringLiteral("english"));
    expectNothingToInstall();
}

TEST_F(UpdateDownloadTest, AnAnnouncedLengthPastTheLimitIsRefusedAtOnce)
{
    // The server announces one byte more than 1 GiB, sends a little and then waits.
    const HttpResponse huge{200, "OK", imageBytes(1000), {{"Content-Length", "1073741825"}}, false, 1000};
    // Content-Length 1073741825 is 2^30 + 1, one byte past the default limit of 1 GiB named in the
    // messages.
    server.route(QStringLiteral("/huge"), huge);
    const struct {
        const char* preference;
        const char* message;
    } cases[] = {
        {"english", "Download failed: the update is larger than the download limit of 1 GiB"},
        {"chinese", "下载失败：更新超过了 1 GiB 的下载上限"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preference);
        env.setLanguagePreference(QString::fromUtf8(c.preference));
        reports.clear();
        // Counting closed connections before each attempt shows that this attempt's connection,
        // not an earlier one, was closed.
        const int closedBefore = server.closedCount();
        installer.download(server.url(QStringLiteral("/huge")));
        ASSERT_TRUE(test::waitFor([&] { return ended(); }));
        // The server sends only 1000 bytes and then waits, so this failure can only come from the
        // announced length.
        EXPECT_EQ(reports.last(), UpdateInstallerState::failed(QString::fromUtf8(c.message)));
        ASSERT_TRUE(test::waitFor([&] { return server.closedCount() == closedBefore + 1; }));
        EXPECT_TRUE(updateFolders().isEmpty());
        EXPECT_TRUE(partialFiles().isEmpty());
    }
}

// A server that sends a byte now and then never stalls, and a redirect loop never ends by itself:
// each download must end, saying what happened, and keep nothing.
TEST_F(UpdateDownloadTest, ATricklingServerOrARedirectLoopEndsSayingSo)
{
    UpdateInstaller::Limits limits;
    limits.downloadGrace = std::chrono::milliseconds(300);
    limits.downloadMinimumRate = 4000; // a second for the sized answers below, which take 80
    installer.setLimits(limits);
    HttpResponse trickle{200, "OK", imageBytes(64)};
    trickle.endless = true;
    // One byte every 20 ms is 50 bytes a second, far under the minimum rate of 4000.
    trickle.trickleEveryMs = 20; // 50 bytes a second
    HttpResponse sized{200, "OK", imageBytes(4000)};
    sized.trickleEveryMs = 20; // progress reports come, but far too slowly
    HttpResponse errorPage{404, "Not Found", imageBytes(4000)};
    errorPage.trickleEveryMs = 20;
    server.route(QStringLiteral("/trickle"), trickle);
    server.route(QStringLiteral("/sized"), sized);
    server.route(QStringLiteral("/error-page"), errorPage);
    // The route redirects to itself, so following it never reaches a body.
    server.route(QStringLiteral("/loop"),
                 {302, "Found", {}, {{"Location", server.url(QStringLiteral("/loop")).toEncoded()}}});
    const struct {
        const char* path;
        const char* preference;
        const char* message;
    } cases[] = {
        {"/trickle", "english", "Download failed: the download timed out: the server sent the update too slowly"},
        {"/trickle", "chinese", "下载失败：下载超时：服务器发送更新太慢"},
        {"/sized", "english", "Download failed: the download timed out: the server sent the update too slowly"},
        {"/error-page", "english", "Download failed: the download timed out: the server sent the update too slowly"},
        {"/loop", "english", "Download failed: the download address redirected too many times"},
        {"/loop", "chinese", "下载失败：下载地址重定向的次数太多"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((QString::fromUtf8(c.preference) + QString::fromUtf8(c.path)).toStdString());
        env.setLanguagePreference(QString::fromUtf8(c.preference));
        reports.clear();
        const int closedBefore = server.closedCount();
        installer.download(server.url(QString::fromUtf8(c.path)));
        ASSERT_TRUE(test::waitFor([&] { return ended(); }));
        EXPECT_EQ(reports.last(), UpdateInstallerState::failed(QString::fromUtf8(c.message)));
        // Each refusal also closes the connection rather than leaving it open on the server.
        EXPECT_TRUE(test::waitFor([&] { return server.closedCount() > closedBefore; }));
        EXPECT_TRUE(updateFolders().isEmpty());
        EXPECT_TRUE(partialFiles().isEmpty());
    }
    env.setLanguagePreference(QStringLiteral("english"));
    expectNothingToInstall();
}

// Release hosting answers the archive with redirects; each is followed by a request of its own,
// against a server that closes its connection after every answer.
TEST_F(UpdateDownloadTest, FollowsRedirectChainsUpToTwentyHops)
{
    const QByteArray image = imageBytes(5000);
    // A new folder is expected per chain that arrives; the count of eight checked below must match
    // the chains in RedirectChain::all() that arrive.
    for (const test::RedirectChain& c : test::RedirectChain::all()) {
        SCOPED_TRACE(c.prefix().toStdString());
        reports.clear();
        installer.download(server.routeRedirects(c.prefix(), c.hops, {200, "OK", image}, c.relative));
        ASSERT_TRUE(test::waitFor([&] { return ended(); }));
        EXPECT_EQ(reports.last(),
                  c.arrives ? UpdateInstallerState::readyToInstall()
                            : UpdateInstallerState::failed(
                                QStringLiteral("Download failed: the download address redirected too many times")));
        // Each hop is a separate request, and a refused chain stops requesting where the installer
        // gave up.
        EXPECT_EQ(server.requestCounts(c), c.expectedRequests());
    }
    // Each arrival stored its image whole; nothing of the refused ones is kept.
    const QStringList folders = updateFolders();
    // Eight folders, one per arriving chain; refused chains add none.
    EXPECT_EQ(folders.size(), 8);
    for (const QString& folder : folders) {
        QFile stored(QDir(QDir::tempPath()).filePath(folder + QStringLiteral("/Roror.dmg")));
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        EXPECT_EQ(stored.readAll(), image);
    }
    EXPECT_TRUE(partialFiles().isEmpty());

    // A redirect that leaves the rule on the way is refused like such an address given at once.
    reports.clear();
    server.route(QStringLiteral("/away"),
                 {302, "Found", {}, {{"Location", "http://updates.example.org/Roror.tar.gz"}}});
    installer.download(server.url(QStringLiteral("/away")));
    ASSERT_TRUE(test::waitFor([&] { return ended(); }));
    EXPECT_EQ(reports.last(),
              UpdateInstallerState::failed(QStringLiteral("Download failed: updates are only downloaded over https")));
}

// The default limits, time scaled down 300-fold (and rates up as much): a link of 16 KiB/s
// brings a 20 MB archive; one that sends a byte every 30 s under an announced 1 GiB, which never
// trips the stall limit and would be given twelve days by its size, ends as stalled once its rate
// over the window is known; and one that stops sending ends as stalled, saying so, whether it
// stops before the answer, in the body, or after a redirect.
TEST_F(UpdateDownloadTest, ASlowLinkCompletesAStalledOneEndsSayingSo)
{
    // Not further: the rate window (1 s here) must outlast the pauses a loaded machine gives the
    // test's own server, or a steady link is judged by the machine's speed.
    constexpr int scale = 300;
    // A default-constructed Limits holds the default values that the scaled copy is derived from.
    const UpdateInstaller::Limits defaults;
    UpdateInstaller::Limits scaled = defaults;
    // Grace and rate window shrink 300-fold and the minimum rate grows 300-fold, so each link is
    // judged as it would be at full scale.
    scaled.downloadGrace = defaults.downloadGrace / scale;
    scaled.downloadRateWindow = defaults.downloadRateWindow / scale;
    scaled.downloadMinimumRate = defaults.downloadMinimumRate * scale;
    // A steady link never pauses, and a trickle never pauses for long: the stall limit, kept as it
    // is, is not what this part judges.
    installer.setLimits(scaled);
    const QByteArray image = imageBytes(20 * 1000 * 1000);
    HttpResponse steady{200, "OK", image};
    steady.trickleEveryMs = 10;
    // 16 × 1024 × 300 / 100 is 49,152 bytes each 10 ms, i.e. 16 KiB/s scaled up 300-fold, about
    // 4.9 MB/s.
    steady.trickleBytes = 16 * 1024 * scale / 100; // 16 KiB/s, scaled
    server.route(QStringLiteral("/steady"), steady);
    installer.download(server.url(QStringLiteral("/steady")));
    // At about 4.9 MB/s the 20 MB image needs roughly four seconds; the wait allows two minutes
    // for a loaded machine.
    ASSERT_TRUE(test::waitFor([&] { return ended(); }, 120000));
    EXPECT_EQ(reports.last(), UpdateInstallerState::readyToInstall());
    ASSERT_EQ(updateFolders().size(), 1);
    EXPECT_EQ(QFileInfo(QDir(QDir::tempPath()).filePath(updateFolders().first() + QStringLiteral("/Roror.dmg"))).size(),
              image.size());

    // The announced length is exactly 2^30, at the default limit rather than past it, so it is not
    // refused at once and only the rate can end it.
    HttpResponse trickle{200, "OK", imageBytes(100000), {{"Content-Length", "1073741824"}}, false};
    // 30 s scaled by 300 is one send every 100 ms.
    trickle.trickleEveryMs = 30 * 1000 / scale;
    server.route(QStringLiteral("/trickle"), trickle);
    for (const auto& [preference, message] :
         {std::pair{"english", "Download failed: the download stalled: the server stopped sending the update"},
          std::pair{"chinese", "下载失败：下载停滞：服务器不再发送更新"}}) {
        SCOPED_TRACE(preference);
        env.setLanguagePreference(QString::fromUtf8(preference));
        reports.clear();
        const int closedBefore = server.closedCount();
        installer.download(server.url(QStringLiteral("/trickle")));
        ASSERT_TRUE(test::waitFor([&] { return ended(); }));
        EXPECT_EQ(reports.last(), UpdateInstallerState::failed(QString::fromUtf8(message)));
        EXPECT_TRUE(test::waitFor([&] { return server.closedCount() > closedBefore; }));
        EXPECT_TRUE(partialFiles().isEmpty());
    }
    env.setLanguagePreference(QStringLiteral("english"));

    // Stalls, with a scaled-down stall limit and every other limit as it is by default.
    UpdateInstaller::Limits stalling = defaults;
    // Only the stall limit is scaled here, to 300 ms; the rate limits keep their default values.
    stalling.downloadStall = std::chrono::milliseconds(300);
    installer.setLimits(stalling);
    QTcpServer silent; // takes the connection and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    const QUrl silentUrl(QStringLiteral("http://127.0.0.1:%1/Roror.tar.gz").arg(silent.serverPort()));
    // The server holds after 1000 bytes, so these bytes arrive and then sending stops mid-body.
    server.route(QStringLiteral("/held"), {200, "OK", imageBytes(100000), {}, true, 1000});
    server.route(QStringLiteral("/to-held"),
                 {302, "Found", {}, {{"Location", server.url(QStringLiteral("/held")).toEncoded()}}});
    const struct {
        QUrl url;
        const char* preference;
        const char* message;
    } cases[] = {
        {silentUrl, "english", "Download failed: the download stalled: the server stopped sending the update"},
        {server.url(QStringLiteral("/held")), "english",
         "Download failed: the download stalled: the server stopped sending the update"},
        {server.url(QStringLiteral("/to-held")), "chinese", "下载失败：下载停滞：服务器不再发送更新"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url.toString().toStdString());
        env.setLanguagePreference(QString::fromUtf8(c.preference));
        reports.clear();
        installer.download(c.url);
        ASSERT_TRUE(test::waitFor([&] { return ended(); }));
        EXPECT_EQ(reports.last(), UpdateInstallerState::failed(QString::fromUtf8(c.message)));
        EXPECT_TRUE(partialFiles().isEmpty());
    }
    // Releases the held connections left open by the two /held cases.
    server.dropHeld();
    // The single folder is the one stored by the steady download at the start of this test.
    EXPECT_EQ(updateFolders().size(), 1);
    env.setLanguagePreference(QStringLiteral("english"));
}

// Each error gives the English text by default and the Chinese text once the preference is
// chinese; a downloadFailed message is embedded unchanged.
TEST(UpdateInstallerMessages, BothLanguages)
{
    test::TestEnv env;
    struct Case {
        UpdateInstallerError error;
        const char* zh;
        const char* en;
    };
    const Case cases[] = {
        {UpdateInstallerError::downloadFailed(QStringLiteral("timeout")), "下载失败：timeout",
         "Download failed: timeout"},
        {UpdateInstallerError::downloadCancelled(), "下载已取消。", "Download was cancelled."},
        {UpdateInstallerError::mountFailed(), "无法挂载磁盘映像。", "Could not mount the disk image."},
        {UpdateInstallerError::appNotFoundInDMG(), "磁盘映像中找不到应用。",
         "Could not find the application in the disk image."},
        {UpdateInstallerError::installFailed(), "安装更新失败。", "Installation of the update failed."},
        {UpdateInstallerError::noDownloadedUpdate(), "找不到已下载的更新。", "No downloaded update found."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.error.errorDescription(), QString::fromUtf8(c.en));
    env.setLanguagePreference(QStringLiteral("chinese"));
    for (const Case& c : cases)
        EXPECT_EQ(c.error.errorDescription(), QString::fromUtf8(c.zh));

    // Errors compare by their message, and states by kind together with progress or message.
    EXPECT_EQ(UpdateInstallerError::downloadFailed(QStringLiteral("a")),
              UpdateInstallerError::downloadFailed(QStringLiteral("a")));
    EXPECT_NE(UpdateInstallerError::downloadFailed(QStringLiteral("a")),
              UpdateInstallerError::downloadFailed(QStringLiteral("b")));
    EXPECT_NE(UpdateInstallerState::downloading(0.5), UpdateInstallerState::downloading(0.25));
    EXPECT_NE(UpdateInstallerState::failed(QStringLiteral("a")), UpdateInstallerState::failed(QStringLiteral("b")));
    EXPECT_NE(UpdateInstallerState::idle(), UpdateInstallerState::installing());
}

} // namespace
