/*
 * End-to-end tests that drive the dashboard page with the real process list, status snapshot and
 * termination services, and the test fakes for everything else. Each test checks the page against
 * this machine, read straight from /proc and statvfs, or against child processes it starts itself.
 * The fixture builds an AppModel with a 300 ms live interval, attaches it to a DashboardPage and
 * gives it unhurriedClock, so every row has settled by the time it is clicked. Each test first
 * turns the page live and spins until a report arrives.
 */
#include "app/dashboard/overview/DashboardPage.h"
#include "core/model/SizeText.h"
#include "tests/app/dashboard/DashboardFixtures.h"

#include <QFile>
#include <csignal>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <sys/statvfs.h>

using namespace roror;
using namespace roror::test;

namespace {

// Counts the lines that begin with "processor", optional spaces and a colon. Returns -1 when the
// file can't be opened, which makes the ASSERT_GT below fail.
int cpuCountFromProc()
{
    QFile file(QStringLiteral("/proc/cpuinfo"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return static_cast<int>(
        QString::fromLatin1(file.readAll()).count(QRegularExpression(QStringLiteral("(?m)^processor\\s*:"))));
}

// /proc/meminfo gives MemTotal in kB, so it is scaled by 1024: "MemTotal: 16318480 kB" becomes
// 16710123520 bytes. Returns -1 if the file is unreadable or has no such line.
qint64 memTotalFromProc()
{
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const auto match
        = QRegularExpression(QStringLiteral("(?m)^MemTotal:\\s+(\\d+) kB")).match(QString::fromLatin1(file.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() * 1024 : -1;
}

// Size of the root filesystem: f_blocks times the fragment size, or times f_bsize when f_frsize is
// 0. For example, 1000000 blocks of 4096 bytes give 4096000000. Both operands are widened to
// qint64 before the multiplication.
qint64 rootSize()
{
    struct statvfs info { };
    if (::statvfs("/", &info) != 0)
        return -1;
    return static_cast<qint64>(info.f_blocks) * static_cast<qint64>(info.f_frsize ? info.f_frsize : info.f_bsize);
}

// A sleeping child of the test, ended by the test if still running.
struct Child {
    QProcess process;
    Child()
    {
        process.start(QStringLiteral("/bin/sleep"), {QStringLiteral("600")});
        // Waits for the start so that pid() gives the child's real pid, which the tests assert is
        // positive, before they look for its row.
        process.waitForStarted();
    }
    ~Child()
    {
        // Only a child that is still running is killed, and it is waited for, so the QProcess is
        // never destroyed while its child is still running.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    qint64 pid() const { return process.processId(); }
};

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        useLanguage(AppLanguagePreference::english);
        // Only these three services are real; every other service stays the fake bound to env.
        const AppModelServices real = AppModelServices::real();
        services.processSnapshot = real.processSnapshot;
        services.statusSnapshot = real.statusSnapshot;
        services.terminateProcess = real.terminateProcess;
        services.liveStatusIntervalMs = 300;
        model = std::make_unique<AppModel>(services);
        page.setModel(model.get());
        page.setClock(unhurriedClock());
    }

    // Returns -1 while the pid is not listed, which the spin loops below poll against.
    int rowOf(qint64 pid) const
    {
        for (int i = 0; i < page.processes()->rowCount(); ++i) {
            if (page.processes()->entry(i)->process.pid == pid)
                return i;
        }
        return -1;
    }

    // Returns the body of the card with this title when it holds a Body. Otherwise it records a
    // non-fatal failure and returns a default Body, so the checks that follow fail instead of
    // crashing.
    template <typename Body>
    Body body(const QString& title) const
    {
        for (const auto& card : page.cards()->rows()) {
            if (card.title == title && std::holds_alternative<Body>(card.customBody))
                return std::get<Body>(card.customBody);
        }
        ADD_FAILURE() << "no card " << title.toStdString();
        return Body{};
    }

    TestEnv env;
    // Initialised from env, so env must stay declared above it.
    AppModelServices services = fakeServices(env);
    std::unique_ptr<AppModel> model;
    // Declared after model, so the page is destroyed before the model it points to.
    DashboardPage page;
};

} // namespace

TEST_F(EndToEnd, TheCardsShowThisMachine)
{
    page.setLive(true);
    ASSERT_TRUE(spinUntil([&] { return page.hasReport(); }, 30000));

    const int cpus = cpuCountFromProc();
    ASSERT_GT(cpus, 0);
    const CPUVisualBody cpu = body<CPUVisualBody>(QStringLiteral("CPU"));
    EXPECT_EQ(cpu.cores.size(), cpus);
    EXPECT_TRUE(cpu.loadText.endsWith(QString::number(cpus) + QStringLiteral(" cores"))) << cpu.loadText.toStdString();

    const MemoryVisualBody memory = body<MemoryVisualBody>(QStringLiteral("Memory"));
    EXPECT_EQ(memory.totalBytes, memTotalFromProc());
    // The first legend entry reads "used / total", so its value must end with the total formatted
    // by SizeText.
    EXPECT_TRUE(memory.legend().first().value.endsWith(QStringLiteral(" / ") + SizeText::bytes(memTotalFromProc())));

    const DiskVisualBody disks = body<DiskVisualBody>(QStringLiteral("Disk"));
    const auto root = std::find_if(disks.disks.cbegin(), disks.disks.cend(), [](const DiskVisualBody::Item& item) {
        // The root disk is found by an id ending in "-/", its mount point.
        return item.id.endsWith(QStringLiteral("-/"));
    });
    ASSERT_NE(root, disks.disks.cend());
    EXPECT_EQ(root->totalText, SizeText::bytes(rootSize()));
    page.setLive(false);
}

TEST_F(EndToEnd, ChildrenAppearAndExactlyTheChosenOnesEnd)
{
    page.setLive(true);
    ASSERT_TRUE(spinUntil([&] { return page.hasReport(); }, 30000));

    Child toQuit;
    Child toForceQuit;
    Child bystander;
    ASSERT_GT(toQuit.pid(), 0);
    QSignalSpy refreshes(model.get(), &AppModel::processUsageChanged);
    ASSERT_TRUE(spinUntil(
        [&] { return rowOf(toQuit.pid()) >= 0 && rowOf(toForceQuit.pid()) >= 0 && rowOf(bystander.pid()) >= 0; },
        30000));
    // The three children must all show up within at most two refreshes after the spy starts.
    EXPECT_LE(refreshes.size(), 2);

    const int quitRow = rowOf(toQuit.pid());
    EXPECT_TRUE(
        page.processes()->data(page.processes()->index(quitRow), ProcessUsageListModel::CanTerminateRole).toBool());
    page.quit(quitRow);
    ASSERT_TRUE(toQuit.process.waitForFinished(10000));
    // Quit sends SIGTERM, so QProcess reports a crash exit, and the test expects the signal's
    // number as the exit code.
    EXPECT_EQ(toQuit.process.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(toQuit.process.exitCode(), SIGTERM);

    page.requestForceQuit(rowOf(toForceQuit.pid()));
    ASSERT_TRUE(page.forceQuitPending());
    // A few refreshes while the question is open.
    const int seen = static_cast<int>(refreshes.size());
    // Two more refreshes run while the question is pending, and the child must survive them: only
    // the confirmation ends it.
    ASSERT_TRUE(spinUntil([&] { return refreshes.size() >= seen + 2; }, 30000));
    EXPECT_EQ(toForceQuit.process.state(), QProcess::Running);
    page.confirmForceQuit();
    ASSERT_TRUE(toForceQuit.process.waitForFinished(10000));
    EXPECT_EQ(toForceQuit.process.exitCode(), SIGKILL);

    EXPECT_EQ(bystander.process.state(), QProcess::Running);
    EXPECT_EQ(model->alertMessage(), std::nullopt);
    page.setLive(false);
}

TEST_F(EndToEnd, AChildThatEndedMeanwhileIsReportedNotSignalled)
{
    page.setLive(true);
    ASSERT_TRUE(spinUntil([&] { return page.hasReport(); }, 30000));
    Child child;
    ASSERT_TRUE(spinUntil([&] { return rowOf(child.pid()) >= 0; }, 30000));
    page.requestForceQuit(rowOf(child.pid()));
    // The child is killed after the question was asked, and at least one refresh is seen after
    // that, so the confirmation finds the process gone and reports it instead of sending a signal.
    child.process.kill();
    child.process.waitForFinished();
    QSignalSpy refreshes(model.get(), &AppModel::processUsageChanged);
    ASSERT_TRUE(spinUntil([&] { return refreshes.size() >= 1; }, 30000));
    page.confirmForceQuit();
    EXPECT_EQ(model->alertMessage(), QStringLiteral("Process no longer exists."));
    page.setLive(false);
}

TEST_F(EndToEnd, LeavingThePageStopsTheRefresh)
{
    page.setLive(true);
    ASSERT_TRUE(spinUntil([&] { return page.hasReport(); }, 30000));
    page.setLive(false);
    // Also waits for an in-flight refresh to finish, so that its report is not counted below.
    ASSERT_TRUE(spinUntil([&] { return !model->isLiveStatusActive() && !model->isRefreshingStatus(); }, 30000));
    QSignalSpy snapshots(model.get(), &AppModel::statusReportChanged);
    // Several refresh intervals with another page showing.
    QDeadlineTimer wait(1500);
    // 1500 ms is five 300 ms intervals.
    while (!wait.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(snapshots.size(), 0);
}
