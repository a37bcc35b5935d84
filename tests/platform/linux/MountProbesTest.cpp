// The mount looks against a fake look: every mount gets its turn whatever the count and however many
// hang, and what was learnt of a mount is kept from one call to the next.

#include "platform/linux/MountProbes.h"

#include <QDeadlineTimer>
#include <QSet>
#include <QThread>
#include <condition_variable>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>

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
        for (int call = 0; call < 200 && !missing.isEmpty(); ++call) {
            answers = probes.ask(table);
            missing.removeIf([&](const QString& path) { return shows(answers, path); });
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
