// The program's side of the mount-look helper: what it takes from the helper's answers, and how it
// starts, judges and replaces the helper (the real one beside this test program, or one that ends
// at once), with its clock in the test's hands where pauses are counted.

#include "base/MountLookHelper.h"
#include "base/MountLookWire.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <csignal>
#include <cstring>
#include <future>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

using namespace roror;

namespace {

using mountlook::Reply;

QByteArray bytesOf(const Reply& reply)
{
    return QByteArray(reinterpret_cast<const char*>(&reply), sizeof reply);
}

// A look's answer, or none when it has not come within a budget only a fault runs into.
std::optional<std::optional<MountAnswer>> lookWithin(MountLookHelper& helper, const QByteArray& path)
{
    const auto promise = std::make_shared<std::promise<std::optional<MountAnswer>>>();
    std::future<std::optional<MountAnswer>> answer = promise->get_future();
    helper.look(path, [promise](const std::optional<MountAnswer>& got) { promise->set_value(got); });
    if (answer.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
        return std::nullopt;
    return answer.get();
}

// Looks at "/" until one is answered with figures; false when none is within the budget.
bool answersWithFigures(MountLookHelper& helper)
{
    for (QDeadlineTimer budget(30000); !budget.hasExpired(); QThread::msleep(20)) {
        const auto answer = lookWithin(helper, "/");
        if (!answer)
            return false;
        if (*answer && (*answer)->figures)
            return true;
    }
    return false;
}

bool processGone(qint64 pid)
{
    return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

// A clock that moves only when the test says so.
struct TestClock {
    std::atomic<qint64> ms{0};
    MountLookHelper::Clock::time_point now() const
    {
        return MountLookHelper::Clock::time_point(std::chrono::milliseconds(ms.load()));
    }
};

} // namespace

TEST(MountLookHelper, AnswersThatCannotBeTrueAreDropped)
{
    Reply sound;
    sound.id = 7;
    sound.found = 1;
    sound.isDirectory = 1;
    sound.hasFigures = 1;
    sound.blocks = 1000;
    sound.freeBlocks = 500;
    sound.availableBlocks = 400;
    sound.fragmentSize = 4096;
    constexpr quint64 top = quint64(1) << 63;
    const MountLookMessage figures{false, 7, MountAnswer{true, FileSystemFigures{1000, 500, 400, 4096}}};
    const MountLookMessage dropped{false, 7, std::nullopt};

    struct Case {
        const char* name;
        std::function<void(Reply&)> change;
        std::optional<MountLookMessage> read;
        int sizeChange = 0;
    };
    const Case cases[] = {
        {"sound figures", [](Reply&) {}, figures},
        {"nothing found", [](Reply& r) { r.found = 0; }, dropped},
        {"no figures", [](Reply& r) { r.hasFigures = 0; }, MountLookMessage{false, 7, MountAnswer{true, {}}}},
        {"a file, not a folder", [](Reply& r) { r.isDirectory = 0; },
         MountLookMessage{false, 7, MountAnswer{false, FileSystemFigures{1000, 500, 400, 4096}}}},
        {"an empty file system", [](Reply& r) { r.blocks = r.freeBlocks = r.availableBlocks = r.fragmentSize = 0; },
         MountLookMessage{false, 7, MountAnswer{true, FileSystemFigures{0, 0, 0, 0}}}},
        {"are you there", [](Reply& r) { r.kind = mountlook::aliveKind; }, MountLookMessage{true, 7, std::nullopt}},
        {"negative size", [&](Reply& r) { r.blocks = r.freeBlocks = r.availableBlocks = top; }, dropped},
        {"negative block size", [&](Reply& r) { r.fragmentSize = top; }, dropped},
        {"size past 64 bits", [](Reply& r) { r.blocks = quint64(1) << 52; }, dropped},
        {"just within 63 bits", [](Reply& r) { r.blocks = (top - 1) / 4096; },
         MountLookMessage{false, 7, MountAnswer{true, FileSystemFigures{(top - 1) / 4096, 500, 400, 4096}}}},
        {"used past the total", [](Reply& r) { r.freeBlocks = 1001; }, dropped},
        {"available past the total", [](Reply& r) { r.availableBlocks = 1001; }, dropped},
        {"no block size", [](Reply& r) { r.fragmentSize = 0; }, dropped},
        {"another wire version", [](Reply& r) { r.version = mountlook::wireVersion - 1; }, std::nullopt},
        {"unknown kind", [](Reply& r) { r.kind = 9; }, std::nullopt},
        {"cut short", [](Reply&) {}, std::nullopt, -1},
        {"only the header", [](Reply&) {}, std::nullopt, -32},
        {"too long", [](Reply&) {}, std::nullopt, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reply reply = sound;
        c.change(reply);
        QByteArray bytes = bytesOf(reply);
        if (c.sizeChange < 0)
            bytes.chop(-c.sizeChange);
        else
            bytes.append(c.sizeChange, '\0');
        EXPECT_EQ(readMountLookMessage(bytes), c.read);
    }
    EXPECT_EQ(readMountLookMessage({}), std::nullopt);
}

// A helper that ends at once (here /bin/true) is started again after a pause that doubles up to a
// minute: over a minute of looks every 100 ms, at 0, 1, 3, 7, 15 and 31 s, not at every look.
TEST(MountLookHelper, AHelperThatEndsAtOnceIsStartedAgainAfterAGrowingPause)
{
    const auto clock = std::make_shared<TestClock>();
    MountLookHelper::Options options{QStringLiteral("/bin/true")};
    options.now = [clock] { return clock->now(); };
    MountLookHelper helper(options);
    for (int step = 0; step < 600; ++step) {
        const auto answer = lookWithin(helper, "/");
        ASSERT_TRUE(answer.has_value()) << "a look was not answered at " << clock->ms.load() << " ms";
        EXPECT_FALSE(answer->has_value());
        clock->ms += 100;
    }
    EXPECT_GE(helper.starts(), 2) << "the helper was never tried again";
    EXPECT_LE(helper.starts(), 6) << "the helper was started again without pausing";

    // After the longest pause, once a minute.
    for (int step = 0; step < 1200; ++step) {
        ASSERT_TRUE(lookWithin(helper, "/").has_value());
        clock->ms += 100;
    }
    EXPECT_LE(helper.starts(), 8);
}

// A helper that answered and then ends or stops answering (stopped, as one killed while a file system
// holds one of its threads, whose socket never closes) is replaced at once: the pause after a helper
// that never answered is an hour here. The one abandoned is reaped, never waited for.
TEST(MountLookHelper, AHelperThatAnsweredIsReplacedAtOnce)
{
    const QString program = mountLookHelperPath();
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    MountLookHelper::Options options{program};
    options.firstPause = std::chrono::hours(1);
    options.quiet = std::chrono::milliseconds(100);
    options.aliveLimit = std::chrono::milliseconds(500);
    MountLookHelper helper(options);
    ASSERT_TRUE(answersWithFigures(helper)) << "the helper does not answer";

    for (const int signal : {SIGKILL, SIGSTOP, SIGKILL, SIGSTOP}) {
        SCOPED_TRACE(signal == SIGKILL ? "killed" : "stopped");
        const qint64 before = helper.helperPid();
        ASSERT_GT(before, 0);
        ::kill(static_cast<pid_t>(before), signal);
        EXPECT_TRUE(answersWithFigures(helper)) << "no helper answers after one went";
        EXPECT_NE(helper.helperPid(), before);
        bool gone = false;
        for (QDeadlineTimer budget(30000); !gone && !budget.hasExpired(); QThread::msleep(20))
            gone = processGone(before);
        EXPECT_TRUE(gone) << "the helper left behind was not reaped";
    }
    EXPECT_GE(helper.starts(), 5);
}

namespace {

// A stand-in for the helper: a Perl script speaking the wire on descriptor 0. `onLook` is Perl
// that answers the look of id $id (kind 1) and may end.
QString writeStandIn(const QTemporaryDir& dir, const char* name, const char* onLook)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(QByteArrayLiteral("#!/usr/bin/perl\n"
                                 "use strict;\n"
                                 "open(my $s, '+<&=', 0) or exit 1;\n"
                                 "sub reply { my ($kind, $id) = @_; syswrite($s, pack('L6Q4', ")
               + QByteArray::number(mountlook::wireVersion)
               + QByteArrayLiteral(", $kind, $id, 1, 1, 0, 0, 0, 0, 0)); }\n"
                                   "while (1) {\n"
                                   "  my $q; my $got = sysread($s, $q, 65536); exit 0 unless $got;\n"
                                   "  my ($version, $kind, $id) = unpack('L3', $q);\n"
                                   "  if ($kind == 2) { reply(2, $id); next; }\n")
               + onLook + "\n}\n");
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

} // namespace

// A helper that answers one look and ends is not started at every look: a few replacements go at
// once, then the pause doubles with each start up to the longest one, answered or not.
TEST(MountLookHelper, AHelperThatAnswersOnceAndEndsIsStartedAgainAfterAGrowingPause)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto clock = std::make_shared<TestClock>();
    MountLookHelper::Options options{writeStandIn(dir, "answer-once", "reply(1, $id); exit 0;")};
    options.now = [clock] { return clock->now(); };
    MountLookHelper helper(options);
    int answered = 0;
    // A minute of looks every 100 ms: 5 at once, then after 1, 2, 4, 8, 16 and 32 s.
    for (int step = 0; step < 600; ++step) {
        const auto answer = lookWithin(helper, "/");
        ASSERT_TRUE(answer.has_value()) << "a look was not answered at " << clock->ms.load() << " ms";
        answered += answer->has_value() ? 1 : 0;
        clock->ms += 100;
    }
    EXPECT_GE(answered, 2) << "the stand-in never answered";
    EXPECT_GE(helper.starts(), 6) << "the helper was not replaced";
    EXPECT_LE(helper.starts(), 12) << "the helper was started again without pausing";

    // Past the longest pause, once a minute.
    const int before = helper.starts();
    for (int step = 0; step < 1200; ++step) {
        ASSERT_TRUE(lookWithin(helper, "/").has_value());
        clock->ms += 100;
    }
    EXPECT_LE(helper.starts() - before, 3);
}

// A helper answering with ids no look has: the answers are dropped and counted, and the look ends
// unanswered at its limit, though the helper still says it is there.
TEST(MountLookHelper, AnAnswerWithAnotherIdIsDroppedAndTheLookEndsAtItsLimit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto clock = std::make_shared<TestClock>();
    MountLookHelper::Options options{writeStandIn(dir, "wrong-id", "reply(1, $id + 1000);")};
    options.now = [clock] { return clock->now(); };
    options.lookLimit = std::chrono::seconds(10);
    MountLookHelper helper(options);

    const auto promise = std::make_shared<std::promise<std::optional<MountAnswer>>>();
    std::future<std::optional<MountAnswer>> answer = promise->get_future();
    helper.look("/", [promise](const std::optional<MountAnswer>& got) { promise->set_value(got); });
    for (QDeadlineTimer budget(30000); helper.droppedAnswers() == 0 && !budget.hasExpired();)
        QThread::msleep(10);
    EXPECT_EQ(helper.droppedAnswers(), 1);
    // Still out within its limit, the helper asked whether it is there and answering.
    clock->ms += 9000;
    EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(1500)), std::future_status::timeout);
    clock->ms += 1000;
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "the look never ended";
    EXPECT_FALSE(answer.get().has_value());
    EXPECT_EQ(helper.starts(), 1);
}

namespace {

// The program finds its helper in an install under any prefix (libexec/roror beside its bin folder)
// and in a build folder (beside it); the helper found there answers.
TEST(MountLookHelper, TheProgramFindsItsHelperInEveryInstallAndInABuildFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString built = mountLookHelperPath();
    ASSERT_TRUE(QFileInfo(built).isExecutable()) << built.toStdString();
    const struct {
        const char* program;
        const char* helper;
    } cases[] = {
        {"/usr/bin/roror", "/usr/libexec/roror/roror-mount-look"},
        {"/usr/local/bin/roror", "/usr/local/libexec/roror/roror-mount-look"},
        {"/home/someone/.local/bin/roror", "/home/someone/.local/libexec/roror/roror-mount-look"},
        {"/home/someone/Roror-0.2/bin/roror", "/home/someone/Roror-0.2/libexec/roror/roror-mount-look"},
        {"/build/release/roror", "/build/release/roror-mount-look"},
        {"/build/release/tests/test_x", "/build/release/tests/roror-mount-look"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        const QString program = dir.path() + QString::fromUtf8(c.program);
        const QString helper = dir.path() + QString::fromUtf8(c.helper);
        QDir().mkpath(QFileInfo(program).absolutePath());
        QDir().mkpath(QFileInfo(helper).absolutePath());
        ASSERT_TRUE(QFile::copy(built, helper));
        EXPECT_EQ(mountLookHelperFor(program), helper);
        MountLookHelper found(MountLookHelper::Options{mountLookHelperFor(program)});
        EXPECT_TRUE(answersWithFigures(found)) << "the helper found does not answer";
    }
    // A bin folder whose prefix has no helper: the one beside the program, as in a build folder.
    const QString lone = dir.path() + QStringLiteral("/lone/bin/roror");
    EXPECT_EQ(mountLookHelperFor(lone), dir.path() + QStringLiteral("/lone/bin/roror-mount-look"));
}

} // namespace
