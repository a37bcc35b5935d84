// Reveal in the desktop's file manager over a private bus: the file manager when one answers,
// else the folder holding the item, and the answer says which was done.

#include "platform/desktop/FileManager.h"
#include "tests/support/PrivateBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>
#include <gtest/gtest.h>
#include <optional>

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

#include "FileManagerTest.moc"
