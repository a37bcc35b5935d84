#include "core/model/AppLocalization.h"
#include "base/AtomicFile.h"
#include "platform/SettingsStore.h"
#include "tests/support/LockHolder.h"
#include "tests/support/TestEnv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QSettings>
#include <QSignalSpy>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace roror::test {
namespace {

// The warnings the store logs while it lives, from any thread.
class LogCapture {
public:
    LogCapture()
    {
        instance = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        instance = nullptr;
    }
    QString text() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lines.join(QLatin1Char('\n'));
    }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        if (LogCapture* capture = instance) {
            QMutexLocker lock(&capture->m_mutex);
            capture->m_lines.append(message);
        }
    }

    static inline std::atomic<LogCapture*> instance{nullptr};
    mutable QMutex m_mutex;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

QString lockPathOf(const QString& settings)
{
    int error = 0;
    return saveTarget(settings, &error) + QStringLiteral(".lock");
}

// Runs `work` on a thread of its own and waits up to `budgetMs` for it: whether it answered. One
// that does not is left running with what it holds, shared with it.
bool answersWithin(int budgetMs, std::function<void()> work)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    QThread* thread = QThread::create([work = std::move(work), done] {
        work();
        done->store(true);
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    QElapsedTimer clock;
    clock.start();
    while (!done->load() && clock.elapsed() < budgetMs)
        QThread::msleep(5);
    return done->load();
}

// A reader stuck in opening a pipe gets its end of the file and the pipe goes, so that what waited
// on it can end.
void releasePipe(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    const int fd = ::open(encoded.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ::unlink(encoded.constData());
    if (fd >= 0)
        ::close(fd);
}

// Two saves of settings (two windows' toggles) wait behind another Roror process's lock; quitting
// waits for them a limited time, names what did not reach the file, and the saves land once the
// lock is let go.
TEST(SettingsStuckBehindALock, QuitStopsWaitingAndSaysWhatWasNotWritten)
{
    LockHolder::actIfChild();
    TestEnv env;
    LogCapture log;
    LockHolder other(lockPathOf(env.settingsPath()), 4000);
    ASSERT_TRUE(other.held());

    SettingsStore::writeInBackground({{QStringLiteral("showHealthAura"), false}});
    SettingsStore::writeInBackground({{QStringLiteral("lastCleanCount"), 3}, {QStringLiteral("lastCleanDate"), 9.5}});
    QStringList unwritten;
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(answersWithin(20000, [&unwritten] { unwritten = SettingsStore::finishWrites(500); }))
        << "quitting waited for the saves";
    EXPECT_LT(clock.elapsed(), 3500) << "quitting waited past its limit";
    EXPECT_EQ(unwritten,
              (QStringList{QStringLiteral("showHealthAura in ") + env.settingsPath(),
                           QStringLiteral("lastCleanCount, lastCleanDate in ") + env.settingsPath()}));
    for (const QString& what : unwritten)
        EXPECT_TRUE(log.text().contains(what)) << log.text().toStdString();

    // Left to themselves, the saves take their turn after the other process.
    ASSERT_TRUE(other.waitForEnd(20000));
    SettingsStore::waitForWrites();
    QSettings file(env.settingsPath(), QSettings::IniFormat);
    EXPECT_EQ(file.value(QStringLiteral("showHealthAura")).toString(), QStringLiteral("false"));
    EXPECT_EQ(file.value(QStringLiteral("lastCleanCount")).toInt(), 3);
    EXPECT_EQ(SettingsStore::value(QStringLiteral("lastCleanDate")).toDouble(), 9.5);
}

// While the saves wait for the other process, what the window reads comes from the store's copy
// at once: a setting, the language of a core text.
TEST(SettingsStuckBehindALock, ReadingTheSettingsAnswersAtOnce)
{
    LockHolder::actIfChild();
    TestEnv env;
    ASSERT_EQ(SettingsStore::write(
                  {{AppLocalization::preferenceKey, QStringLiteral("chinese")}, {QStringLiteral("lastCleanCount"), 5}}),
              std::nullopt);
    LockHolder other(lockPathOf(env.settingsPath()), 4000);
    ASSERT_TRUE(other.held());
    SettingsStore::writeInBackground({{QStringLiteral("lastCleanCount"), 6}});
    SettingsStore::writeInBackground({{QStringLiteral("showHealthAura"), false}});

    expectReadsAtOnce({
        {"a setting", [] { return SettingsStore::value(QStringLiteral("lastCleanCount")).toString(); },
         QStringLiteral("5")},
        {"a core text", [] { return AppLocalization::coreText(QStringLiteral("中"), QStringLiteral("en")); },
         QStringLiteral("中")},
    });
    ASSERT_TRUE(other.waitForEnd(20000));
    SettingsStore::waitForWrites();
    EXPECT_EQ(SettingsStore::value(QStringLiteral("lastCleanCount")).toInt(), 6);
}

// A pipe where the lock file goes would hold every save that opens it; the save fails at once,
// naming the file and why, and quitting with saves of it handed over still ends.
TEST(SettingsStuckBehindALock, ALockFileThatIsAPipeFailsTheSaveAndQuitStillEnds)
{
    TestEnv env;
    LogCapture log;
    ASSERT_EQ(SettingsStore::write({{QStringLiteral("lastCleanCount"), 1}}), std::nullopt);
    const QString lock = lockPathOf(env.settingsPath());
    ASSERT_EQ(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
    const QByteArray before = [&] {
        QFile file(env.settingsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    auto error = std::make_shared<std::optional<QString>>();
    const bool answered = answersWithin(5000, [error] {
        *error = SettingsStore::write({{QStringLiteral("lastCleanCount"), 2}});
    });
    if (!answered)
        releasePipe(lock);
    ASSERT_TRUE(answered) << "the save waited on the pipe";
    ASSERT_TRUE(error->has_value());
    EXPECT_TRUE((*error)->contains(lock)) << (*error)->toStdString();
    EXPECT_TRUE((*error)->contains(QStringLiteral("FIFO"))) << (*error)->toStdString();

    // Two saves handed to the store's thread, then the program quits.
    SettingsStore::writeInBackground({{QStringLiteral("lastCleanCount"), 3}});
    SettingsStore::writeInBackground({{QStringLiteral("showHealthAura"), false}});
    QStringList unwritten;
    QElapsedTimer clock;
    clock.start();
    const bool ended = answersWithin(10000, [&unwritten] { unwritten = SettingsStore::finishWrites(3000); });
    if (!ended)
        releasePipe(lock);
    ASSERT_TRUE(ended) << "quitting waited on the pipe";
    EXPECT_LT(clock.elapsed(), 4000);
    EXPECT_EQ(unwritten, QStringList()) << "the failed saves are done with";
    EXPECT_EQ(log.text().count(QStringLiteral("is a named pipe (FIFO)")), 2) << log.text().toStdString();
    QFile file(env.settingsPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(SettingsStore::value(QStringLiteral("lastCleanCount")).toInt(), 1);
    ::unlink(QFile::encodeName(lock).constData());
}

// Another process's save reaches the copy, and those following it hear which keys changed.
TEST(SettingsCopy, FollowsTheFileWhenAnotherProcessSavesIt)
{
    TestEnv env;
    ASSERT_EQ(SettingsStore::write({{QStringLiteral("lastCleanCount"), 1}}), std::nullopt);
    SettingsStore::followFileChanges();
    QSignalSpy changed(SettingsStore::notifier(), &SettingsNotifier::changed);
    {
        QSettings other(env.settingsPath(), QSettings::IniFormat);
        other.setValue(QStringLiteral("lastCleanCount"), 2);
        other.setValue(QStringLiteral("showHealthAura"), false);
    }
    QElapsedTimer clock;
    clock.start();
    while (SettingsStore::value(QStringLiteral("showHealthAura")).isNull() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(SettingsStore::value(QStringLiteral("lastCleanCount")).toInt(), 2);
    EXPECT_EQ(SettingsStore::value(QStringLiteral("showHealthAura")).toString(), QStringLiteral("false"));
    // The news comes through the event loop, after the copy took the values.
    QStringList keys;
    const auto heard = [&] {
        keys.clear();
        for (const QList<QVariant>& signal : changed)
            keys += signal.at(0).toStringList();
        return keys.contains(QStringLiteral("lastCleanCount")) && keys.contains(QStringLiteral("showHealthAura"));
    };
    clock.restart();
    while (!heard() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(keys.contains(QStringLiteral("lastCleanCount")));
    EXPECT_TRUE(keys.contains(QStringLiteral("showHealthAura")));
}

// A settings file that is a pipe is never opened: the copy keeps what it knew, and the read ends.
TEST(SettingsCopy, ASettingsFileThatIsAPipeKeepsTheCopy)
{
    TestEnv env;
    ASSERT_EQ(SettingsStore::write({{QStringLiteral("lastCleanCount"), 4}}), std::nullopt);
    ASSERT_TRUE(QFile::remove(env.settingsPath()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(env.settingsPath()).constData(), 0600), 0);
    EXPECT_FALSE(SettingsStore::loadCopy(5000));
    EXPECT_EQ(SettingsStore::value(QStringLiteral("lastCleanCount")).toInt(), 4);
    ::unlink(QFile::encodeName(env.settingsPath()).constData());
}

} // namespace
} // namespace roror::test
