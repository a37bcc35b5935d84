#include "app/dashboard/overview/DashboardView.h"
#include "app/dashboard/processes/ProcessUsageListModel.h"
#include "core/status/ProcessControl.h"
#include "base/LocalMounts.h"
#include "tests/app/dashboard/DashboardFixtures.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/RandomOrder.h"
#include "tests/support/TestEnv.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QPersistentModelIndex>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <thread>

using namespace roror;
using namespace roror::test;

namespace {

constexpr auto en = AppResolvedLanguage::english;
constexpr auto zh = AppResolvedLanguage::chinese;

QStringList names(const QList<SystemReport::ProcessInfo>& list)
{
    QStringList out;
    for (const auto& p : list)
        out.append(p.name.value_or(QStringLiteral("?")));
    return out;
}

QStringList keys(const ProcessUsageListModel& model)
{
    QStringList out;
    for (int i = 0; i < model.rowCount(); ++i)
        out.append(model.data(model.index(i), ProcessUsageListModel::KeyRole).toString());
    return out;
}

QList<ProcessUsageEntry> entriesOf(const QStringList& keyList)
{
    QList<ProcessUsageEntry> list;
    for (const QString& key : keyList)
        list.append({key, proc(std::nullopt, key), std::nullopt});
    return list;
}

} // namespace

TEST(ProcessRows, SourceAndStableDescendingSorts)
{
    const QList<SystemReport::ProcessInfo> usage{
        proc(1, QStringLiteral("a"), 5.0, std::nullopt), proc(2, QStringLiteral("b"), 20.0, 1.0),
        proc(3, QStringLiteral("c"), 5.0, 3.0), proc(4, QStringLiteral("d"), std::nullopt, std::nullopt),
        proc(5, QStringLiteral("e"), 0.0, 0.5)};
    EXPECT_EQ(names(DashboardView::processRows(usage, std::nullopt, ProcessUsageSort::cpu)),
              (QStringList{"b", "a", "c", "d", "e"})); // d's missing figure counts 0, like e's
    // Missing memory figures count as 0 and keep their order among themselves.
    EXPECT_EQ(names(DashboardView::processRows(usage, std::nullopt, ProcessUsageSort::memory)),
              (QStringList{"c", "b", "e", "a", "d"}));

    SystemReport report;
    report.topProcesses = {proc(9, QStringLiteral("top"), 1.0), proc(8, QStringLiteral("top2"), 2.0),
                           proc(7, QStringLiteral("top3"), 3.0)};
    // The model's list wins even when the report's is longer.
    EXPECT_EQ(names(DashboardView::processRows({usage[0]}, report, ProcessUsageSort::cpu)), (QStringList{"a"}));
    EXPECT_EQ(names(DashboardView::processRows({}, report, ProcessUsageSort::cpu)),
              (QStringList{"top3", "top2", "top"}));
    EXPECT_TRUE(DashboardView::processRows({}, std::nullopt, ProcessUsageSort::cpu).isEmpty());

    // Figures equal as shown (one decimal) are equal to the sort and keep the order of their pids,
    // whatever digits lie beyond: rows showing the same figure do not trade places between refreshes.
    const QList<SystemReport::ProcessInfo> close{
        proc(40, QStringLiteral("p40"), 0.04), proc(12, QStringLiteral("p12"), 0.01),
        proc(30, QStringLiteral("p30"), 0.26), proc(31, QStringLiteral("p31"), 0.34),
        proc(20, QStringLiteral("p20"), 0.25), proc(5, QStringLiteral("p5"), 0.06)};
    // 0.26 and 0.34 show "0.3%"; 0.25 shows "0.2%" (a half goes to the even digit); 0.06 "0.1%".
    EXPECT_EQ(names(DashboardView::processRows(close, std::nullopt, ProcessUsageSort::cpu)),
              (QStringList{"p30", "p31", "p20", "p5", "p12", "p40"}));

    EXPECT_EQ(processUsageSortFromRaw(QStringLiteral("memory")), ProcessUsageSort::memory);
    EXPECT_EQ(processUsageSortFromRaw(QStringLiteral("Memory")), std::nullopt);
}

TEST(ProcessRows, RowTexts)
{
    struct Case {
        SystemReport::ProcessInfo process;
        QString name;
        QString detail;
        QString detailZh;
        QString pid;
    };
    const Case cases[] = {
        {proc(4321, QStringLiteral("Editor"), 1.0, 1.0, QStringLiteral("/usr/bin/editor")), "Editor", "/usr/bin/editor",
         "/usr/bin/editor", "4321"},
        {proc(4321, QString(), 1.0, 1.0, QString()), "Process", "PID 4321", "PID 4321", "4321"},
        {proc(4321, QStringLiteral("  \t"), 1.0, 1.0, QString()), "Process", "PID 4321", "PID 4321", "4321"},
        {proc(std::nullopt, std::nullopt), "Process", "No path information", "没有路径信息", "-"},
        // Any program can give itself any name and any file name: shown on one line, in its own order.
        {proc(77, QStringLiteral("\u202Eexe.tsil"), 1.0, 1.0, QStringLiteral("/tmp/two\nlines/\u202Efdp.sh")),
         "<U+202E>exe.tsil", "/tmp/two<U+000A>lines/<U+202E>fdp.sh", "/tmp/two<U+000A>lines/<U+202E>fdp.sh", "77"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProcessUsageRow::displayName(c.process, en), c.name);
        EXPECT_EQ(ProcessUsageRow::processDetail(c.process, en), c.detail);
        EXPECT_EQ(ProcessUsageRow::processDetail(c.process, zh), c.detailZh);
        EXPECT_EQ(ProcessUsageRow::pidText(c.process), c.pid);
    }
    EXPECT_EQ(ProcessUsageRow::displayName(proc(1, QString()), zh), QStringLiteral("进程"));

    // The quit controls name whom they end, in the list's own names.
    const auto safari = proc(4321, QStringLiteral("Safari"));
    EXPECT_EQ(ProcessUsageRow::quitTitle(safari, en), QStringLiteral("Quit Safari"));
    EXPECT_EQ(ProcessUsageRow::quitTitle(safari, zh), QStringLiteral("退出 Safari"));
    EXPECT_EQ(ProcessUsageRow::forceQuitTitle(safari, en), QStringLiteral("Force Quit Safari…"));
    EXPECT_EQ(ProcessUsageRow::forceQuitTitle(safari, zh), QStringLiteral("强制退出 Safari…"));
    EXPECT_EQ(ProcessUsageRow::quitTitle(proc(4321, std::nullopt), en), QStringLiteral("Quit Process"));
    EXPECT_EQ(ProcessUsageRow::quitTitle(proc(4321, std::nullopt), zh), QStringLiteral("退出 进程"));
}

TEST(ProcessRows, RevealNeedsAnExistingPathOnLocalMounts)
{
    TestEnv env;
    const QString file = env.writeFile(QStringLiteral("bin/tool"), "x");
    const QString folder = env.home() + QStringLiteral("/bin");
    const QString link = env.home() + QStringLiteral("/link");
    ASSERT_TRUE(QFile::link(file, link));
    ASSERT_TRUE(QFile::link(QStringLiteral("bin/../bin/tool"), env.home() + QStringLiteral("/relative")));
    ASSERT_TRUE(QFile::link(QStringLiteral("loop"), env.home() + QStringLiteral("/loop")));
    ASSERT_TRUE(QFile::link(QStringLiteral("bin"), env.home() + QStringLiteral("/bin-link")));
    const auto row = [](const QString& command) { return proc(200, QStringLiteral("tool"), 0.0, 0.0, command); };
    const auto line = [](const QString& at, const char* fstype) {
        return "36 1 0:40 / " + at.toUtf8() + " rw - " + fstype + " src rw\n";
    };
    const QByteArray root = line(QStringLiteral("/"), "ext4");

    // The window asks this while it draws: a path behind a share whose server went away is taken
    // as no path at all, without looking at it (the file does exist here).
    struct Case {
        const char* what;
        std::optional<QByteArray> table;
        QString command;
        bool reveal;
    };
    const QList<Case> cases = {
        {"file on a local disk", root, file, true},
        {"folder on a local disk", root, env.home(), true},
        {"missing file on a local disk", root, file + "-gone", false},
        {"local file named through ..", root, folder + "/../bin/tool", true},
        {"local file below a local mount", root + line(folder, "tmpfs"), file, true},
        {"below sshfs", root + line(folder, "fuse.sshfs"), file, false},
        {"below nfs higher up", root + line(env.home(), "nfs4"), file, false},
        {"the sshfs mount point itself", root + line(folder, "fuse.sshfs"), folder, false},
        {"sshfs reached through ..", root + line(folder, "fuse.sshfs"), env.home() + "/x/../bin/tool", false},
        {"a sibling of a share", root + line(folder + "2", "fuse.sshfs"), file, true},
        {"local link to a local file", root, link, true},
        {"local link into sshfs", root + line(folder, "fuse.sshfs"), link, false},
        {"relative link through ..", root, env.home() + "/relative", true},
        {"relative link into sshfs", root + line(folder, "fuse.sshfs"), env.home() + "/relative", false},
        {"folder link on the way into sshfs", root + line(folder, "fuse.sshfs"), env.home() + "/bin-link/tool", false},
        {"folder link on the way", root, env.home() + "/bin-link/tool", true},
        {"a link to itself", root, env.home() + "/loop", false},
        {"a file taken for a folder", root, file + "/more", false},
        {"no readable table", std::nullopt, file, false},
        {"an empty table", QByteArray(), file, false},
        {"a relative command", root, QStringLiteral("bin/tool"), false},
        {"an empty command", root, QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LocalMounts::setMountTableReader([table = c.table] { return table; });
        EXPECT_EQ(ProcessUsageRow::hasRevealPath(row(c.command)), c.reveal);
    }
    LocalMounts::setMountTableReader({});
    EXPECT_FALSE(ProcessUsageRow::hasRevealPath(proc(200, QStringLiteral("tool"))));
}

// Another user's program named by a local link into a share whose server went away: the window
// asks whether to offer reveal and must get its answer at once.
TEST(ProcessRows, RevealAnswersAtOnceForALinkIntoADeadShare)
{
    ROROR_IN_PRIVATE_MOUNTS();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString mount = folder.path() + QStringLiteral("/share");
    NeverAnsweringShare share(mount);
    if (!share.error().isEmpty())
        GTEST_SKIP() << share.error().toStdString();
    const QString command = folder.path() + QStringLiteral("/tool");
    ASSERT_TRUE(QFile::link(mount + QStringLiteral("/bin/tool"), command));
    LocalMounts::setMountTableReader({}); // the table with the share on it

    std::packaged_task<bool()> ask(
        [&] { return ProcessUsageRow::hasRevealPath(proc(300, QStringLiteral("tool"), 0.0, 0.0, command)); });
    std::future<bool> answer = ask.get_future();
    std::thread window(std::move(ask));
    // Not how fast: a lookup held by the share never answers, one that keeps off it answers in
    // well under a millisecond.
    const bool answered = answer.wait_for(std::chrono::milliseconds(100)) == std::future_status::ready;
    EXPECT_TRUE(answered) << "the reveal check waited on the dead share";
    if (answered) {
        EXPECT_FALSE(answer.get());
    }
    // Stopping the server lets a lookup still waiting fail, so the thread ends either way.
    share.stop();
    window.join();
}

TEST(ProcessRows, KillButtonFollowsWhetherTheProcessMayBeEnded)
{
    ProcessControl::setHooksForTesting({.sendSignal = {}, .ownPid = [] { return qint64(4242); }, .maximumPid = {}});
    struct Case {
        std::optional<qint64> pid;
        bool canTerminate;
    };
    const Case cases[] = {{100, false}, {101, true}, {1, false}, {4242, false}, {std::nullopt, false}, {5000, true}};
    ProcessUsageListModel model;
    QList<SystemReport::ProcessInfo> processes;
    for (const Case& c : cases)
        processes.append(proc(c.pid, QStringLiteral("p")));
    model.setEntries(ProcessUsageRow::entries(processes, {}));
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        const bool can = model.data(model.index(i), ProcessUsageListModel::CanTerminateRole).toBool();
        EXPECT_EQ(can, cases[i].canTerminate) << i;
        EXPECT_FALSE(ProcessKillButton::isVisible(false, can));
        EXPECT_EQ(ProcessKillButton::isVisible(true, can), cases[i].canTerminate);
        EXPECT_EQ(ProcessKillButton::isEnabled(can), cases[i].canTerminate);
    }
    ProcessControl::setHooksForTesting({});
}

TEST(ProcessRows, IdentityIsPidAndStartTimeWithDuplicatesKeptApart)
{
    const QList<SystemReport::ProcessInfo> list{
        proc(300, QStringLiteral("a")),          proc(301, QStringLiteral("b")),
        proc(std::nullopt, QStringLiteral("x")), proc(std::nullopt, QStringLiteral("x")),
        proc(std::nullopt, std::nullopt),        proc(std::nullopt, std::nullopt)};
    const auto first = ProcessUsageRow::entries(list, {{300, 11}, {301, 12}});
    QSet<QString> distinct;
    for (const auto& e : first)
        distinct.insert(e.key);
    EXPECT_EQ(distinct.size(), list.size());
    EXPECT_EQ(first[0].startTime, 11u);
    EXPECT_EQ(first[2].startTime, std::nullopt);

    // The same table again gives the same keys; a pid now held by a process started later is a new row.
    const auto again = ProcessUsageRow::entries(list, {{300, 11}, {301, 99}});
    EXPECT_EQ(again[0].key, first[0].key);
    EXPECT_NE(again[1].key, first[1].key);
    EXPECT_EQ(again[3].key, first[3].key);

    EXPECT_TRUE(ProcessUsageRow::isSameProcess(11, 11));
    EXPECT_FALSE(ProcessUsageRow::isSameProcess(11, 12));
    EXPECT_FALSE(ProcessUsageRow::isSameProcess(11, std::nullopt));
    EXPECT_TRUE(ProcessUsageRow::isSameProcess(std::nullopt, 12));
}

namespace {

// The change the model tells the place of this row.
QVariantMap slotOf(const ProcessUsageListModel& model, int row)
{
    return model.data(model.index(row), ProcessUsageListModel::SlotRole).toMap();
}

} // namespace

// The places stay put: a refresh gives each place its process and tells it where that process
// stood and which one ended there; only the end of the list grows or shrinks.
TEST(ProcessListModel, RefreshesKeepThePlacesAndTellEachOneItsChange)
{
    ProcessUsageListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy moves(&model, &QAbstractItemModel::rowsAboutToBeMoved);
    QSignalSpy layouts(&model, &QAbstractItemModel::layoutAboutToBeChanged);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

    model.setEntries(entriesOf({"a", "b", "c", "d", "e"}));
    const int firstTurn = slotOf(model, 4).value(QStringLiteral("turn")).toInt();

    // d climbs to the top; a, b and c each go one place down; e keeps its place and hears nothing.
    model.setEntries(entriesOf({"d", "a", "b", "c", "e"}));
    EXPECT_EQ(keys(model), (QStringList{"d", "a", "b", "c", "e"}));
    EXPECT_EQ(slotOf(model, 0).value(QStringLiteral("from")).toInt(), 3);
    EXPECT_EQ(slotOf(model, 1).value(QStringLiteral("from")).toInt(), 0);
    EXPECT_EQ(slotOf(model, 3).value(QStringLiteral("from")).toInt(), 2);
    EXPECT_FALSE(slotOf(model, 0).contains(QStringLiteral("leaving"))) << "a moved, it did not end";
    EXPECT_EQ(slotOf(model, 4).value(QStringLiteral("turn")).toInt(), firstTurn);

    // Ended, new and moved at once: b ends at place 2, f is new, the place e left at the end goes.
    QList<std::pair<int, QString>> told; // (place, what) in the order the views hear it
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                         for (int row = from.row(); row <= to.row(); ++row)
                             told.append({row,
                                          roles == QList<int>{ProcessUsageListModel::SlotRole}
                                              ? QStringLiteral("slot")
                                              : QStringLiteral("content")});
                     });
    QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, [&](const QModelIndex&, int first, int) {
        told.append({first, QStringLiteral("removed")});
    });
    const QVariantMap keptPlace = slotOf(model, 3);
    model.setEntries(entriesOf({"e", "f", "a", "c"}));
    EXPECT_EQ(keys(model), (QStringList{"e", "f", "a", "c"}));
    EXPECT_EQ(slotOf(model, 0).value(QStringLiteral("from")).toInt(), 4);
    EXPECT_EQ(slotOf(model, 1).value(QStringLiteral("from")).toInt(), -1);
    EXPECT_FALSE(slotOf(model, 1).contains(QStringLiteral("leaving"))) << "a, there before, moved on";
    EXPECT_EQ(slotOf(model, 2).value(QStringLiteral("from")).toInt(), 1);
    EXPECT_EQ(slotOf(model, 2).value(QStringLiteral("leaving")).toMap().value(QStringLiteral("name")).toString(),
              QStringLiteral("b"));
    EXPECT_EQ(slotOf(model, 3), keptPlace) << "c kept its place";
    // The place that goes is told first that its process moved up (so it does not fade out there),
    // and every place hears of its change before its figures change.
    ASSERT_GE(told.size(), 3);
    EXPECT_EQ(told[0], std::make_pair(4, QStringLiteral("slot")));
    EXPECT_TRUE(told.indexOf({4, QStringLiteral("removed")}) > 0);
    EXPECT_LT(told.indexOf({2, QStringLiteral("slot")}), told.indexOf({2, QStringLiteral("content")}));
    EXPECT_EQ(moves.size() + layouts.size() + resets.size(), 0);

    // Same keys, new figures: only the figures change; the places' changes stay as they were.
    const QVariantMap before = slotOf(model, 2);
    auto updated = entriesOf({"e", "f", "a", "c"});
    updated[2].process.cpu = 42.0;
    changes.clear();
    model.setEntries(updated);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0][0].toModelIndex().row(), 2);
    EXPECT_EQ(model.data(model.index(2), ProcessUsageListModel::CpuTextRole).toString(), QStringLiteral("42.0%"));
    EXPECT_EQ(slotOf(model, 2), before);
}

// Any refresh: the rows end in the new order, and each place that changed tells where its process
// stood (or -1) and which process ended there.
TEST(ProcessListModel, AnyRefreshEndsInTheNewOrderWithEachPlaceToldItsChange)
{
    QRandomGenerator random(16);
    ProcessUsageListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QStringList current;
    for (int round = 0; round < 200; ++round) {
        const QStringList next = randomKeyOrder(random, 30);
        model.setEntries(entriesOf(next));
        ASSERT_EQ(keys(model), next) << round;
        for (int i = 0; i < next.size(); ++i) {
            if (i < current.size() && current[i] == next[i])
                continue;
            const QVariantMap change = slotOf(model, i);
            EXPECT_EQ(change.value(QStringLiteral("from")).toInt(), current.indexOf(next[i])) << round;
            const bool ended = i < current.size() && !next.contains(current[i]);
            EXPECT_EQ(change.contains(QStringLiteral("leaving")), ended) << round;
            if (ended) {
                EXPECT_EQ(change.value(QStringLiteral("leaving")).toMap().value(QStringLiteral("name")).toString(),
                          current[i]);
            }
        }
        current = next;
    }
}

// A refresh's notice names the roles that changed, so the rows shown read only those again.
TEST(ProcessListModel, DataChangesNameTheChangedRoles)
{
    using Model = ProcessUsageListModel;
    struct Case {
        const char* what;
        std::function<void(ProcessUsageEntry&)> change;
        QList<int> roles; // empty: every role
    };
    const Case cases[] = {
        {"cpu",
         [](ProcessUsageEntry& e) { e.process.cpu = 42.0; },
         {Model::CanTerminateRole, Model::CpuTextRole, Model::CpuToneRole, Model::CpuKnownRole}},
        {"memory",
         [](ProcessUsageEntry& e) { e.process.memory = 3.5; },
         {Model::CanTerminateRole, Model::MemoryTextRole, Model::MemoryToneRole, Model::MemoryKnownRole}},
        {"name",
         [](ProcessUsageEntry& e) { e.process.name = QStringLiteral("renamed"); },
         {Model::CanTerminateRole, Qt::DisplayRole, Model::NameRole, Model::QuitTitleRole}},
        {"ended", [](ProcessUsageEntry& e) { e.ended = true; }, {Model::CanTerminateRole, Model::EndedRole}},
        {"parent pid, no role of its own", [](ProcessUsageEntry& e) { e.process.ppid = 1; }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Model model;
        model.setEntries(entriesOf({"a", "b", "c"}));
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        auto next = entriesOf({"a", "b", "c"});
        c.change(next[1]);
        model.setEntries(next);
        ASSERT_EQ(changes.size(), 1);
        EXPECT_EQ(changes[0][0].toModelIndex().row(), 1);
        EXPECT_EQ(changes[0][1].toModelIndex().row(), 1);
        EXPECT_EQ(changes[0][2].value<QList<int>>(), c.roles);
    }
}

// A row whose place kept its process and whose figures stayed hears nothing, even between rows
// that changed: a notice over it would make the view read and draw it again.
TEST(ProcessListModel, UnchangedRowsHearNothing)
{
    struct Case {
        const char* what;
        QStringList next;
        std::function<void(QList<ProcessUsageEntry>&)> change;
        QList<int> told; // the places any notice covers
    };
    const Case cases[] = {
        {"figures of two rows",
         {"a", "b", "c", "d", "e"},
         [](QList<ProcessUsageEntry>& rows) {
             rows[1].process.cpu = 12.0;
             rows[3].process.cpu = 7.0;
         },
         {1, 3}},
        {"two processes ended, a new one in each place", {"a", "x", "c", "y", "e"}, {}, {1, 3}},
        {"different roles side by side",
         {"a", "b", "c", "d", "e"},
         [](QList<ProcessUsageEntry>& rows) {
             rows[1].process.cpu = 12.0;
             rows[2].process.memory = 4.0;
         },
         {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProcessUsageListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.setEntries(entriesOf({"a", "b", "c", "d", "e"}));
        QList<int> told;
        QList<QList<int>> roles;
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [&](const QModelIndex& from, const QModelIndex& to, const QList<int>& named) {
                             for (int row = from.row(); row <= to.row(); ++row) {
                                 if (!told.contains(row))
                                     told.append(row);
                                 roles.append(named);
                             }
                         });
        auto next = entriesOf(c.next);
        if (c.change)
            c.change(next);
        model.setEntries(next);
        std::sort(told.begin(), told.end());
        EXPECT_EQ(told, c.told);
        EXPECT_FALSE(roles.contains(QList<int>())) << "every notice names its roles";
    }
}

TEST(ProcessListModel, CountIsAnnouncedAfterTheRowsWhenTheirNumberChanged)
{
    ProcessUsageListModel model;
    QList<int> announced;
    QObject::connect(&model, &ProcessUsageListModel::countChanged, [&] { announced.append(model.count()); });

    model.setEntries(entriesOf({"a", "b", "c"}));
    model.setEntries(entriesOf({"c", "b", "a"})); // reordered, as many
    model.setEntries(entriesOf({"a", "a"}));      // duplicate keys: shown as a new list
    model.setEntries({});
    EXPECT_EQ(announced, (QList<int>{3, 2, 0}));
}

TEST(ProcessListModel, AListAfterOneWithRepeatedKeysIsShownAsItStands)
{
    ProcessUsageListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setEntries(entriesOf({"a", "a", "c"}));
    model.setEntries(entriesOf({"a", "b"}));
    EXPECT_EQ(keys(model), (QStringList{"a", "b"}));
    model.setEntries(entriesOf({"b", "a"}));
    EXPECT_EQ(keys(model), (QStringList{"b", "a"}));
}

TEST(ProcessListModel, RowTextsFollowTheLanguage)
{
    ProcessUsageListModel model;
    model.setEntries(ProcessUsageRow::entries({proc(std::nullopt, std::nullopt)}, {}));
    EXPECT_EQ(model.data(model.index(0), ProcessUsageListModel::DetailRole).toString(),
              QStringLiteral("No path information"));
    EXPECT_EQ(model.data(model.index(0), ProcessUsageListModel::CpuTextRole).toString(), QStringLiteral("Unknown"));
    EXPECT_EQ(model.data(model.index(0), ProcessUsageListModel::CpuToneRole).toString(), QStringLiteral("muted"));
    EXPECT_EQ(model.data(model.index(0), ProcessUsageListModel::PidTextRole).toString(), QStringLiteral("-"));
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    model.setLanguage(zh);
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(model.data(model.index(0), ProcessUsageListModel::DetailRole).toString(), QStringLiteral("没有路径信息"));
    EXPECT_EQ(model.data(model.index(0), ProcessUsageListModel::NameRole).toString(), QStringLiteral("进程"));
    EXPECT_EQ(model.data(model.index(0), ProcessUsageListModel::CpuTextRole).toString(), QStringLiteral("未知"));

    model.setEntries(ProcessUsageRow::entries({proc(500, QStringLiteral("hot"), 88.0, 70.0)}, {}));
    EXPECT_EQ(model.data(model.index(0), ProcessUsageListModel::CpuToneRole).toString(), QStringLiteral("danger"));
    EXPECT_EQ(model.data(model.index(0), ProcessUsageListModel::MemoryToneRole).toString(), QStringLiteral("amber"));
}

TEST(ProcessListModel, HeldRowsKeepTheirPlacesUntilReleased)
{
    struct Case {
        const char* what;
        QStringList next;     // the refreshes that arrive while held (the last one counts)
        QStringList held;     // the rows shown while held, in place
        QStringList ended;    // of those, the ones shown ended
        QStringList released; // the rows after the pointer leaves
    };
    const Case cases[] = {
        {"reorder waits", {"c", "a", "b"}, {"a", "b", "c"}, {}, {"c", "a", "b"}},
        {"gone rows stay, ended", {"c", "a"}, {"a", "b", "c"}, {"b"}, {"c", "a"}},
        {"new rows wait", {"d", "a", "b", "c"}, {"a", "b", "c"}, {}, {"d", "a", "b", "c"}},
        {"all at once", {"e", "c", "d"}, {"a", "b", "c"}, {"a", "b"}, {"e", "c", "d"}},
        {"everything gone", {}, {"a", "b", "c"}, {"a", "b", "c"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProcessUsageListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.setEntries(entriesOf({"a", "b", "c"}));
        model.setHeld(true);
        QSignalSpy moves(&model, &QAbstractItemModel::rowsAboutToBeMoved);
        QSignalSpy removes(&model, &QAbstractItemModel::rowsAboutToBeRemoved);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsAboutToBeInserted);
        QSignalSpy layouts(&model, &QAbstractItemModel::layoutAboutToBeChanged);

        auto next = entriesOf(c.next);
        for (auto& e : next)
            e.process.cpu = 50.0;
        model.setEntries(entriesOf({"c", "b", "a"})); // an earlier refresh that also waits
        model.setEntries(next);
        EXPECT_EQ(keys(model), c.held);
        EXPECT_EQ(moves.size() + removes.size() + inserts.size() + layouts.size(), 0);
        for (int i = 0; i < model.rowCount(); ++i) {
            const bool ended = c.ended.contains(keys(model)[i]);
            EXPECT_EQ(model.data(model.index(i), ProcessUsageListModel::EndedRole).toBool(), ended) << i;
            // Figures of rows still listed update in place.
            if (!ended) {
                EXPECT_EQ(model.data(model.index(i), ProcessUsageListModel::CpuTextRole).toString(),
                          QStringLiteral("50.0%"));
            }
        }

        model.setHeld(false);
        EXPECT_EQ(keys(model), c.released);
        for (int i = 0; i < model.rowCount(); ++i)
            EXPECT_FALSE(model.data(model.index(i), ProcessUsageListModel::EndedRole).toBool());
    }
}

TEST(ProcessListModel, AnEndedRowCannotBeEnded)
{
    ProcessControl::setHooksForTesting({.sendSignal = {}, .ownPid = [] { return qint64(4242); }, .maximumPid = {}});
    ProcessUsageListModel model;
    model.setEntries(
        ProcessUsageRow::entries({proc(500, QStringLiteral("yes")), proc(501, QStringLiteral("other"))}, {}));
    model.setHeld(true);
    model.setEntries(ProcessUsageRow::entries({proc(501, QStringLiteral("other"))}, {}));
    EXPECT_FALSE(model.data(model.index(0), ProcessUsageListModel::CanTerminateRole).toBool());
    EXPECT_TRUE(model.data(model.index(1), ProcessUsageListModel::CanTerminateRole).toBool());
    ProcessControl::setHooksForTesting({});
}

TEST(ProcessListModel, RowsNewOrMovedByTheLatestChangeSaySo)
{
    ProcessUsageListModel model;
    const auto placeChanged = [&] {
        QStringList out;
        for (int i = 0; i < model.rowCount(); ++i) {
            if (model.data(model.index(i), ProcessUsageListModel::PlaceChangedRole).toBool())
                out.append(keys(model)[i]);
        }
        return out;
    };
    model.setEntries(entriesOf({"a", "b", "c", "d"}));
    EXPECT_EQ(placeChanged(), (QStringList{"a", "b", "c", "d"}));
    // b ends, so c and d move up; e is new; a keeps its place.
    model.setEntries(entriesOf({"a", "c", "d", "e"}));
    EXPECT_EQ(placeChanged(), (QStringList{"c", "d", "e"}));
    model.setEntries(entriesOf({"a", "c", "d", "e"}));
    EXPECT_EQ(placeChanged(), QStringList());
    model.setEntries(entriesOf({"e", "a", "c", "d"}));
    model.settlePlaces();
    EXPECT_EQ(placeChanged(), QStringList());
}

// In a window a place's change counts from the first frame that shows it: a loaded machine may
// draw the change late, and until then the user still sees the process before.
TEST(ProcessListModel, AChangeCountsFromTheFrameThatShowsIt)
{
    for (const bool told : {false, true}) {
        SCOPED_TRACE(told ? "frames told" : "no window");
        ProcessUsageListModel model;
        qint64 now = 0;
        model.setClock([&] { return now; });
        model.setDrawnFramesTold(told);
        model.setEntries(entriesOf({QStringLiteral("a"), QStringLiteral("b")}));
        now += 5000;
        model.placesDrawn();
        now += ProcessUsageListModel::settleMs;
        ASSERT_TRUE(model.takeClick(0));
        // b moves to the top; the frame that shows it comes 800 ms later.
        model.setEntries(entriesOf({QStringLiteral("b"), QStringLiteral("a")}));
        now += 800;
        if (told) {
            EXPECT_FALSE(model.takeClick(0)) << "a change no frame has shown yet";
            model.placesDrawn();
        }
        now += ProcessUsageListModel::settleMs - 1;
        EXPECT_EQ(model.takeClick(1), !told) << "1499 ms after the frame, 2299 ms after the change";
        now += 1;
        EXPECT_TRUE(model.takeClick(0));
    }
}
