// The mount looks against a fake look: every mount gets its turn whatever the count and however many
// hang, and what was learnt of a mount is kept from one call to the next.

#include "base/MountProbes.h"

#include "base/WorkKinds.h"

#include <QDeadlineTimer>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <condition_variable>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>

using namespace roror;

namespace {

// The fake look: mounts named in `hanging` wait until released; one named in `gated` answers once
// per pass let through. Shared with the looks, which may outlive the test's own frame.
struct Mounts {
    std::mutex lock;
    std::condition_variable wake;
    QSet<QString> hanging;
    QSet<QString> gated;
    int passes = 0;
    bool released = false;
    QHash<QString, int> looks;

    std::optional<MountAnswer> look(const MountProbes::Request& request)
    {
        std::unique_lock held(lock);
        ++looks[request.path];
        if (hanging.contains(request.path))
            wake.wait(held, [&] { return released; });
        if (gated.contains(request.path)) {
            wake.wait(held, [&] { return released || passes > 0; });
            if (passes > 0)
                --passes;
        }
        return MountAnswer{true, FileSystemFigures{1000, 500, 400, 4096}};
    }
    void pass()
    {
        std::lock_guard held(lock);
        ++passes;
        wake.notify_all();
    }
    void release()
    {
        std::lock_guard held(lock);
        released = true;
        wake.notify_all();
    }
};

struct Released {
    std::shared_ptr<Mounts> mounts;
    ~Released() { mounts->release(); }
};

MountProbes::Look lookAt(const std::shared_ptr<Mounts>& mounts)
{
    return [mounts](const MountProbes::Request& request) { return mounts->look(request); };
}

QList<MountProbes::Request> requests(const QStringList& paths)
{
    QList<MountProbes::Request> made;
    for (const QString& path : paths)
        made.append({QStringLiteral("0:1 ") + path, path, true});
    return made;
}

QStringList paths(const QString& stem, int count)
{
    QStringList made;
    for (int i = 0; i < count; ++i)
        made.append(QStringLiteral("/mnt/%1%2").arg(stem).arg(i));
    return made;
}

// Whether the answers show the mount at `path`.
bool shows(const QHash<QString, std::optional<MountAnswer>>& answers, const QString& path)
{
    return answers.value(QStringLiteral("0:1 ") + path).has_value();
}

} // namespace

// More mounts than places, some of them hanging for good: every answering mount is shown within a
// few calls, the hanging ones are left out, and a mount added later still gets looked at.
TEST(MountProbes, EveryMountGetsItsTurn)
{
    struct Case {
        const char* name;
        int answering;
        int hanging;
        int limit;
    };
    const Case cases[] = {
        {"100 answering, 16 places", 100, 0, 16},
        {"30 answering, 16 places", 30, 0, 16},
        {"20 hanging before 1 answering, 16 places", 1, 20, 16},
        {"40 answering among 6 hanging, 4 places", 40, 6, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto mounts = std::make_shared<Mounts>();
        const Released released{mounts};
        const QStringList hanging = paths(QStringLiteral("dead"), c.hanging);
        const QStringList answering = paths(QStringLiteral("share"), c.answering);
        mounts->hanging = QSet<QString>(hanging.begin(), hanging.end());
        // A look still out after 1 ms counts as not answering, and no longer takes a place.
        MountProbes probes(lookAt(mounts), {20, 1, c.limit});
        const QList<MountProbes::Request> table = requests(hanging + answering);
        QHash<QString, std::optional<MountAnswer>> answers;
        QStringList missing = answering;
        // Calls that start nothing return at once, so the calls are spread over a budget of time:
        // on a busy machine a look's thread may take a while to run.
        const QDeadlineTimer budget(10000);
        for (int call = 0; !missing.isEmpty() && (call < 200 || !budget.hasExpired()); ++call) {
            answers = probes.ask(table);
            missing.removeIf([&](const QString& path) { return shows(answers, path); });
            if (call >= 200)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(missing.isEmpty()) << missing.size() << " answering mounts never shown, first "
                                       << missing.value(0).toStdString();
        for (const QString& path : hanging)
            EXPECT_FALSE(shows(answers, path)) << path.toStdString();
        // Each hanging mount is asked once at most, however often the table is read.
        EXPECT_GE(probes.outstanding(), c.hanging);
        for (const QString& path : hanging) {
            std::lock_guard held(mounts->lock);
            EXPECT_LE(mounts->looks.value(path), 1) << path.toStdString();
        }

        // A mount that comes later is looked at although every hanging look is still out.
        const QString later = QStringLiteral("/mnt/later");
        bool shown = false;
        for (int call = 0; call < 200 && !shown; ++call)
            shown = shows(probes.ask(table + requests({later})), later);
        EXPECT_TRUE(shown) << "a mount added later is never looked at";
    }
}

// The home volume's call asks for one mount: what was learnt of the others is kept, so a share that
// answers more slowly than a call waits still shows its last figures.
TEST(MountProbes, WhatWasLearntIsKeptAcrossCalls)
{
    const auto mounts = std::make_shared<Mounts>();
    const Released released{mounts};
    const QString root = QStringLiteral("/");
    const QString slow = QStringLiteral("/mnt/slow");
    mounts->gated = {slow};
    MountProbes probes(lookAt(mounts), {20, 60000, 16});
    const auto both = requests({root, slow});
    const auto waitForLooks = [&] {
        QDeadlineTimer deadline(60000); // only a look that never ends runs into it
        while (probes.outstanding() > 0 && !deadline.hasExpired())
            QThread::msleep(5);
        ASSERT_EQ(probes.outstanding(), 0);
    };

    auto answers = probes.ask(both);
    EXPECT_TRUE(shows(answers, root));
    EXPECT_FALSE(shows(answers, slow)) << "the slow share answered within the wait";
    mounts->pass(); // its answer comes after the call
    waitForLooks();

    answers = probes.ask(requests({root})); // the home volume's call
    EXPECT_TRUE(shows(answers, root));
    // The share is looked at again and is slow again: its last answer stands meanwhile.
    answers = probes.ask(both);
    EXPECT_TRUE(shows(answers, root));
    EXPECT_TRUE(shows(answers, slow)) << "the slow share's answer was dropped by a call that did not ask for it";
    mounts->pass();
    waitForLooks();

    // Gone from the mount table: forgotten.
    probes.keepOnly({both.first().key});
    answers = probes.ask(both);
    EXPECT_FALSE(shows(answers, slow)) << "a mount gone from the table kept its answer";
}

// One share bound at many paths, and two shares stuck at once: a share that stops answering is
// looked at once whatever the number of paths it is bound at, is left out at every one of them,
// and other shares still get looked at. Once it answers, its other paths are looked at in turn.
TEST(MountProbes, AStuckShareHoldsOnePlaceAtEveryPathItIsBoundAt)
{
    struct Case {
        const char* name;
        QList<int> deadPaths; // per dead share, the paths it is bound at
        int answeringPaths;   // of one answering share
        int limit;
    };
    const Case cases[] = {
        {"one dead share at 1,100 paths", {1100}, 1, 16},
        {"two dead shares at 600 paths each, 3 places", {600, 600}, 1, 3},
        {"two dead shares at one path each", {1, 1}, 3, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto mounts = std::make_shared<Mounts>();
        const Released released{mounts};
        QList<MountProbes::Request> table;
        QList<QStringList> dead;
        for (int share = 0; share < c.deadPaths.size(); ++share) {
            dead.append(paths(QStringLiteral("dead%1-").arg(share), c.deadPaths[share]));
            for (const QString& path : dead.last()) {
                mounts->hanging.insert(path);
                table.append({QStringLiteral("0:1 ") + path, path, true, QStringLiteral("0:%1").arg(50 + share)});
            }
        }
        const QStringList answering = paths(QStringLiteral("share"), c.answeringPaths);
        for (const QString& path : answering)
            table.append({QStringLiteral("0:1 ") + path, path, true, QStringLiteral("0:40")});
        // A look out for 1 ms counts as not answering, and no longer takes a place; an answer is
        // kept for a minute, so that paths shown stay shown.
        MountProbes probes(lookAt(mounts), {20, 1, c.limit, 60000});

        const auto looksAt = [&](const QStringList& share) {
            std::lock_guard held(mounts->lock);
            int looks = 0;
            for (const QString& path : share)
                looks += mounts->looks.value(path);
            return looks;
        };
        // Calls go on until the answering share is shown and each dead share's look has begun, within
        // a budget of their own: on a busy machine a look's thread may take a while to run.
        QHash<QString, std::optional<MountAnswer>> answers;
        const auto settled = [&] {
            return std::all_of(answering.begin(), answering.end(),
                               [&](const QString& path) { return shows(answers, path); })
                && std::all_of(dead.begin(), dead.end(), [&](const QStringList& share) { return looksAt(share) > 0; });
        };
        const QDeadlineTimer budget(60000);
        for (int call = 0; call < 100 || (!settled() && !budget.hasExpired()); ++call) {
            answers = probes.ask(table);
            if (call >= 100)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        for (const QString& path : answering)
            EXPECT_TRUE(shows(answers, path)) << path.toStdString() << " of the answering share is not shown";
        EXPECT_EQ(probes.outstanding(), c.deadPaths.size()) << "looks held by the dead shares";
        for (const QStringList& share : dead) {
            for (const QString& path : share)
                EXPECT_FALSE(shows(answers, path)) << path.toStdString();
            EXPECT_EQ(looksAt(share), 1) << "a dead share was looked at more than once at a time";
        }

        // The shares answer again: every path they are bound at comes back.
        mounts->release();
        QStringList missing;
        for (const QStringList& share : dead)
            missing += share;
        for (QDeadlineTimer budget(60000); !missing.isEmpty() && !budget.hasExpired(); QThread::msleep(5)) {
            answers = probes.ask(table);
            missing.removeIf([&](const QString& path) { return shows(answers, path); });
        }
        EXPECT_TRUE(missing.isEmpty()) << missing.size() << " paths of the shares never shown again";
    }
}

// Looks run on the mount looks of the registry: more dead shares than the kind has threads each
// leave its count once given up, so the kind stays within its threads, and a share that comes
// later still answers while every dead look is out.
TEST(MountProbes, DeadLooksLeaveTheirKindsCountAndOtherSharesStillAnswer)
{
    WorkKind& kind = mountLooks();
    const auto mounts = std::make_shared<Mounts>();
    const Released released{mounts};
    const int dead = kind.maxThreads() + 4;
    const QStringList hanging = paths(QStringLiteral("gone"), dead);
    mounts->hanging = QSet<QString>(hanging.begin(), hanging.end());
    const int stuckBefore = kind.stuckCount();
    MountProbes probes(lookAt(mounts), {20, 1, dead});
    const QList<MountProbes::Request> table = requests(hanging);

    const auto stuck = [&] { return kind.stuckCount() - stuckBefore; };
    // Every dead share is asked, each once; their looks are given up in the kind.
    for (QDeadlineTimer budget(60000); stuck() < dead && !budget.hasExpired(); QThread::msleep(10))
        probes.ask(table);
    EXPECT_EQ(stuck(), dead) << "looks that never answer are not counted as stuck in their kind";
    EXPECT_LE(kind.threadCount(), kind.maxThreads());
    EXPECT_EQ(probes.outstanding(), dead);

    const QString later = QStringLiteral("/mnt/later");
    bool shown = false;
    for (QDeadlineTimer budget(60000); !shown && !budget.hasExpired(); QThread::msleep(10))
        shown = shows(probes.ask(table + requests({later})), later);
    EXPECT_TRUE(shown) << "a share that answers found no thread behind the dead ones";
    for (const QString& path : hanging) {
        std::lock_guard held(mounts->lock);
        EXPECT_EQ(mounts->looks.value(path), 1) << path.toStdString();
    }
}
