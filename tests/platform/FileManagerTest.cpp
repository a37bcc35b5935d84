// Reveal in the desktop's file manager over a private bus: the file manager when one answers,
// else the folder holding the item, and the answer says which was done.

#include "platform/desktop/FileManager.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/PrivateMounts.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace roror;

namespace {

// The file manager's ShowItems, answering from its own thread as the real one answers from its
// own process; it can refuse.
class FakeFileManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList shown;
    bool refuse = false;

public slots:
    void ShowItems(const QStringList& uris, const QString&)
    {
        if (refuse)
            sendErrorReply(QDBusError::Failed, QStringLiteral("no window"));
        else
            shown = uris;
    }
};

// Where the desktop's opener was asked to go.
class Opener : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }
};

std::optional<bool> revealed(const QString& path, const QDBusConnection& bus)
{
    std::optional<bool> answer;
    QObject context;
    FileManager::reveal(
        path, &context, [&](bool shown) { answer = shown; }, bus);
    EXPECT_FALSE(answer.has_value()) << "answered before reveal returned";
    QDeadlineTimer deadline(10000);
    while (!answer && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return answer;
}

} // namespace

TEST(FileManager, RevealAsksTheFileManagerElseOpensTheFolder)
{
    test::PrivateBus bus({QStringLiteral("fake-file-manager"), QStringLiteral("roror-reveal")});
    if (bus.address.isEmpty())
        GTEST_SKIP() << "no dbus-daemon";
    QDBusConnection client = QDBusConnection::connectToBus(bus.address, QStringLiteral("roror-reveal"));
    ASSERT_TRUE(client.isConnected());
    Opener opener;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener, "open");
    const QString path = QStringLiteral("/home/u/Pictures/Sunset.PNG");

    // No file manager on the bus: the folder holding the item is opened.
    EXPECT_EQ(revealed(path, client), std::optional<bool>(true));
    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/home/u/Pictures"))});

    FakeFileManager manager;
    std::optional<test::ServedObject> served;
    served.emplace(bus.address, QStringLiteral("fake-file-manager"), &manager,
                   QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"));
    ASSERT_TRUE(served->served);

    // A file manager that answers shows the item itself.
    opener.opened.clear();
    EXPECT_EQ(revealed(path, client), std::optional<bool>(true));
    EXPECT_EQ(manager.shown, QStringList{QUrl::fromLocalFile(path).toString()});
    EXPECT_TRUE(opener.opened.isEmpty());

    // One that refuses: the folder again.
    manager.refuse = true;
    EXPECT_EQ(revealed(path, client), std::optional<bool>(true));
    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/home/u/Pictures"))});

    served.reset();

    // Neither a file manager nor anything to open a folder with (the offscreen platform the
    // tests run on opens nothing): the answer says nothing was shown.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        EXPECT_EQ(revealed(path, client), std::optional<bool>(false));
    }
}

namespace {

QByteArray makeRaw(const QByteArray& path, bool folder = false)
{
    if (folder) {
        EXPECT_EQ(::mkdir(path.constData(), 0700), 0) << path.toHex().toStdString();
    } else {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        EXPECT_GE(fd, 0) << path.toHex().toStdString();
        ::close(fd);
    }
    return path;
}

// The URL a file manager or an opener should get for these bytes.
QString uri(const QByteArray& bytes)
{
    return QStringLiteral("file://") + QString::fromLatin1(bytes.toPercentEncoding("/"));
}

} // namespace

// A name that is not UTF-8 reads with a replacement mark, which QFile::encodeName would turn into the
// mark's own bytes: the file manager and the opener get the bytes on disk, or, where several names
// read alike, never one of them in place of another.
TEST(FileManager, NamesThatAreNotUtf8ReachTheDesktopAsTheirBytes)
{
    test::PrivateBus bus({QStringLiteral("fake-file-manager"), QStringLiteral("roror-reveal")});
    if (bus.address.isEmpty())
        GTEST_SKIP() << "no dbus-daemon";
    QDBusConnection client = QDBusConnection::connectToBus(bus.address, QStringLiteral("roror-reveal"));
    ASSERT_TRUE(client.isConnected());
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const QByteArray root = QFile::encodeName(temporary.path());
    const QByteArray folder = makeRaw(root + "/Pictures-\xfe", true);
    const QByteArray photo = makeRaw(folder + "/Sunset-\xff.png");
    const QByteArray accented = makeRaw(root + "/\xc3\xa9t\xc3\xa9.png");
    // Three names that read as one text.
    const QByteArray alike[] = {makeRaw(root + "/setup-\xff.dmg"), makeRaw(root + "/setup-\xfe.dmg"),
                                makeRaw(root + "/setup-\xef\xbf\xbd.dmg")};
    const QString alikeText = QFile::decodeName(alike[0]);
    ASSERT_EQ(QFile::decodeName(alike[2]), alikeText);
    ASSERT_NE(QFile::encodeName(QFile::decodeName(photo)), photo) << "the text no longer carries the bytes";

    Opener opener;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener, "open");
    const auto openedUris = [&] {
        QStringList uris;
        for (const QUrl& url : std::exchange(opener.opened, {}))
            uris.append(QString::fromLatin1(url.toEncoded()));
        return uris;
    };

    // Opened: the item itself, and a UTF-8 name as Qt itself names it.
    EXPECT_TRUE(FileManager::open(QFile::decodeName(photo)));
    EXPECT_TRUE(FileManager::open(QFile::decodeName(accented)));
    EXPECT_EQ(
        openedUris(),
        (QStringList{uri(photo), QString::fromLatin1(QUrl::fromLocalFile(QFile::decodeName(accented)).toEncoded())}));
    // Several that read alike: none is opened in place of another.
    EXPECT_FALSE(FileManager::open(alikeText));
    EXPECT_TRUE(openedUris().isEmpty());

    // Revealed with no file manager: the folder holding it, by its own bytes.
    EXPECT_EQ(revealed(QFile::decodeName(photo), client), std::optional<bool>(true));
    EXPECT_EQ(openedUris(), QStringList{uri(folder)});

    FakeFileManager manager;
    std::optional<test::ServedObject> served;
    served.emplace(bus.address, QStringLiteral("fake-file-manager"), &manager,
                   QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"));
    ASSERT_TRUE(served->served);
    const struct {
        QByteArray item;
        QStringList shown;
        QStringList opened;
    } cases[] = {
        {photo, {uri(photo)}, {}},
        {folder, {uri(folder)}, {}},
        {accented, {QString::fromLatin1(QUrl::fromLocalFile(QFile::decodeName(accented)).toEncoded())}, {}},
        // Alike names: the folder holding them, no item selected.
        {alike[1], {}, {uri(root)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item.toHex().toStdString());
        manager.shown.clear();
        EXPECT_EQ(revealed(QFile::decodeName(c.item), client), std::optional<bool>(true));
        EXPECT_EQ(manager.shown, c.shown);
        EXPECT_EQ(openedUris(), c.opened);
    }
    served.reset();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    // The temporary folder's own removal goes by text and would miss these.
    for (const QByteArray& item : {photo, accented, alike[0], alike[1], alike[2]})
        ::unlink(item.constData());
    ::rmdir(folder.constData());
}

// A name that is not UTF-8 is looked up among its folder's entries, on the window thread: below a
// local link into a share whose server went away, reveal and open answer at once, with nothing
// shown, rather than list a folder of the share. Two shares, one reveal below each, at once.
TEST(FileManager, NamesThatAreNotUtf8BelowALinkIntoADeadShareAnswerAtOnce)
{
    ROROR_IN_PRIVATE_MOUNTS();
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const QByteArray root = QFile::encodeName(temporary.path());
    QList<QByteArray> items;
    std::vector<std::unique_ptr<test::NeverAnsweringShare>> shares;
    for (const char* name : {"one", "two"}) {
        const QString mount = temporary.path() + QStringLiteral("/mnt/") + QLatin1String(name);
        shares.push_back(std::make_unique<test::NeverAnsweringShare>(mount));
        if (!shares.back()->error().isEmpty())
            GTEST_SKIP() << shares.back()->error().toStdString();
        const QByteArray link = root + "/link-" + name;
        ASSERT_EQ(::symlink(QFile::encodeName(mount).constData(), link.constData()), 0);
        items.append(link + "/Photos-\xfe/Sunset.png");
    }
    Opener opener;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener, "open");
    QDBusConnection noBus(QStringLiteral("roror-no-bus"));
    ASSERT_FALSE(noBus.isConnected());

    // Each asked on a thread of its own, standing for the window's: one held by a share never answers.
    std::vector<std::future<bool>> answers;
    std::vector<std::thread> windows;
    for (const QByteArray& item : items) {
        std::packaged_task<bool()> ask([path = QFile::decodeName(item), noBus] {
            QObject context;
            FileManager::reveal(
                path, &context, [](bool) {}, noBus);
            return FileManager::open(path);
        });
        answers.push_back(ask.get_future());
        windows.emplace_back(std::move(ask));
    }
    for (std::future<bool>& answer : answers) {
        // Not how fast: a lookup held by the share never answers, one that keeps off it answers in
        // well under a millisecond.
        const bool answered = answer.wait_for(std::chrono::milliseconds(100)) == std::future_status::ready;
        EXPECT_TRUE(answered) << "reveal or open waited on the dead share";
        if (answered) {
            EXPECT_FALSE(answer.get()) << "nothing to open in place of a name that cannot be looked up";
        }
    }
    // Stopping the servers lets a lookup still waiting fail, so the threads end either way.
    for (auto& share : shares)
        share->stop();
    for (std::thread& window : windows)
        window.join();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

#include "FileManagerTest.moc"
