/*
 * Lets a test stand in for a second process that holds a file's save lock, by running this same
 * test binary again, filtered to the current test, with a marker variable set. The test calls
 * actIfChild() first: in that child it locks the file, prints "held", sleeps for the given time,
 * unlocks and exits, so the rest of the test runs only in the parent. The parent constructor waits
 * for that "held" line, and waitForEnd() reads the child's exit code. expectReadsAtOnce() then
 * checks that each window read answers within 50 ms while the lock is held elsewhere.
 */
#include "tests/support/LockHolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace roror::test {

namespace {

// "<milliseconds>:<lock path>" in the child.
const char* const holderRole = "ROROR_TEST_LOCK_HOLDER";

} // namespace

LockHolder::LockHolder(const QString& lockPath, int holdMs)
    : m_child(std::make_unique<QProcess>())
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The value is "<ms>:<path>", for example "3000:/tmp/x/a.lock"; actIfChild splits at the first
    // colon, so colons inside the path are kept.
    environment.insert(QString::fromLatin1(holderRole), QString::number(holdMs) + QLatin1Char(':') + lockPath);
    m_child->setProcessEnvironment(environment);
    m_child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Filtering to this one test makes the child reach actIfChild() at the start of the same test
    // body and never run the other tests.
    m_child->start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_filter=%1.%2")
                        .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()))});
    const QDeadlineTimer deadline(20000);
    QByteArray said;
    // Output is gathered across reads because "held\n" may arrive in pieces. The loop stops once
    // it is seen, once the child has exited (for example after failing to lock), or after 20 s.
    while (!deadline.hasExpired() && !said.contains("held\n") && m_child->state() != QProcess::NotRunning) {
        m_child->waitForReadyRead(100);
        said += m_child->readAllStandardOutput();
    }
    m_held = said.contains("held\n");
}

LockHolder::~LockHolder()
{
    if (m_child->state() != QProcess::NotRunning) {
        m_child->kill();
        m_child->waitForFinished(5000);
    }
}

bool LockHolder::waitForEnd(int timeoutMs)
{
    // True only for exit code 0, which the child gives after it has held the lock and released it;
    // exit code 1 means tryLock gave up after 10 s.
    return m_child->waitForFinished(timeoutMs) && m_child->exitCode() == 0;
}

void LockHolder::actIfChild()
{
    const QString role = qEnvironmentVariable(holderRole);
    if (role.isEmpty())
        return;
    const qsizetype colon = role.indexOf(QLatin1Char(':'));
    QLockFile lock(role.mid(colon + 1));
    // _Exit ends the child without running atexit handlers or static destructors, so the child
    // never prints gtest results of its own.
    if (!lock.tryLock(10000))
        std::_Exit(1);
    std::fputs("held\n", stdout);
    // stdout is a pipe here and so is buffered; without the flush the parent would not see "held"
    // until the child exits.
    std::fflush(stdout);
    QThread::msleep(role.left(colon).toULong());
    lock.unlock();
    std::_Exit(0);
}

void expectReadsAtOnce(const QList<WindowRead>& reads)
{
    for (const WindowRead& read : reads) {
        QElapsedTimer clock;
        clock.start();
        const QString value = read.read();
        EXPECT_LT(clock.elapsed(), 50) << read.what << " waited for the saves";
        EXPECT_EQ(value, read.expected) << read.what;
    }
}

} // namespace roror::test
