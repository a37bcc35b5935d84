#include "platform/linux/LinuxProxy.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace roror::test {

// The desktop's proxy settings are read by starting GNOME's settings tool; the answer is kept while
// what the tool reads stays as it was, for half a minute at most. A failure is kept for half a
// minute whatever changes, and a tool left hanging is never started again while it runs.
TEST(LinuxProxyCache, AReadingIsKeptWhileItsStampHoldsAndForAWhileAtMost)
{
    struct Step {
        const char* what;
        QByteArray stamp;
        double now;
        std::optional<QString> answer; // what the tool would say now
        std::optional<QString> expected;
        bool reads;
        bool leftRunning = false;  // the tool of this run hangs on
        bool earlierEnded = false; // the tool left running ends before this step
    };
    const Step steps[] = {
        {"first", "s1", 100, QStringLiteral("one"), QStringLiteral("one"), true},
        {"same stamp", "s1", 102, QStringLiteral("two"), QStringLiteral("one"), false},
        {"stamp changed", "s2", 104, QStringLiteral("three"), QStringLiteral("three"), true},
        {"kept too long", "s2", 134, QStringLiteral("four"), QStringLiteral("four"), true},
        {"clock went back", "s2", 120, QStringLiteral("five"), QStringLiteral("five"), true},
        {"failed", "s3", 121, std::nullopt, std::nullopt, true},
        {"a failure is kept", "s3", 122, QStringLiteral("six"), std::nullopt, false},
        {"whatever the stamp", "s4", 150, QStringLiteral("six"), std::nullopt, false},
        {"and tried again after a while", "s4", 151.5, QStringLiteral("seven"), QStringLiteral("seven"), true},
        {"no stamp: always read", "", 152, QStringLiteral("eight"), QStringLiteral("eight"), true},
        {"nor kept", "", 153, QStringLiteral("nine"), QStringLiteral("nine"), true},
        {"timed out, the tool hangs on", "s5", 154, std::nullopt, std::nullopt, true, true},
        {"no second one while it runs", "s6", 200, QStringLiteral("ten"), std::nullopt, false},
        {"nor much later", "s6", 900, QStringLiteral("ten"), std::nullopt, false},
        {"once it ended", "s6", 901, QStringLiteral("eleven"), QStringLiteral("eleven"), true, false, true},
    };
    LinuxProxy::StampedReading kept(30, 30);
    const auto running = std::make_shared<std::atomic<bool>>(false);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.earlierEnded)
            running->store(false);
        bool read = false;
        const auto value = kept.value(step.stamp, step.now, [&] {
            read = true;
            LinuxProxy::StampedReading::Attempt attempt(step.answer);
            if (step.leftRunning) {
                running->store(true);
                attempt.stillRunning = [running] { return running->load(); };
            }
            return attempt;
        });
        EXPECT_EQ(value, step.expected);
        EXPECT_EQ(read, step.reads);
    }
}

TEST(LinuxProxyCache, TheStampFollowsTheSettingsDatabases)
{
    TestEnv env;
    // The backend is this test's to choose; the caller's choice comes back at the end.
    struct Backend {
        bool wasSet = qEnvironmentVariableIsSet("GSETTINGS_BACKEND");
        QByteArray was = qgetenv("GSETTINGS_BACKEND");
        ~Backend() { wasSet ? qputenv("GSETTINGS_BACKEND", was) : qunsetenv("GSETTINGS_BACKEND"); }
    } backend;
    qunsetenv("GSETTINGS_BACKEND");
    const QByteArray empty = LinuxProxy::dconfStamp();
    ASSERT_FALSE(empty.isEmpty());
    EXPECT_EQ(LinuxProxy::dconfStamp(), empty) << "nothing changed";

    // The settings service writes the user's database whole.
    const QString database = env.writeFile(QStringLiteral(".config/dconf/user"), "GVariant1");
    const QByteArray written = LinuxProxy::dconfStamp();
    EXPECT_NE(written, empty);
    QFile::remove(database);
    env.writeFile(QStringLiteral(".config/dconf/user"), "GVariant, longer");
    EXPECT_NE(LinuxProxy::dconfStamp(), written) << "a database written anew";
    // The tool itself touches the service's flag file on every run: that is no change.
    const QByteArray rewritten = LinuxProxy::dconfStamp();
    env.writeFile(qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/dconf/user"), "flag");
    EXPECT_EQ(LinuxProxy::dconfStamp(), rewritten);

    // Another backend: nothing tells when its settings change.
    qputenv("GSETTINGS_BACKEND", "memory");
    EXPECT_TRUE(LinuxProxy::dconfStamp().isEmpty());
    qputenv("GSETTINGS_BACKEND", "dconf");
    EXPECT_FALSE(LinuxProxy::dconfStamp().isEmpty());
}

// Whatever stands where the settings live is only looked at, never opened: a FIFO (which would
// block a reader), a link that loops, a folder.
TEST(LinuxProxyCache, TheStampOnlyLooksAtHostileFiles)
{
    TestEnv env;
    const QString folder = env.makeDir(QStringLiteral(".config/dconf"));
    const QString user = folder + QStringLiteral("/user");
    struct Case {
        const char* what;
        std::function<bool()> make;
        bool readable; // a link that loops reads as no file at all
    };
    const Case cases[] = {
        {"a FIFO", [&] { return ::mkfifo(QFile::encodeName(user).constData(), 0600) == 0; }, true},
        {"a link to itself",
         [&] { return ::symlink(QFile::encodeName(user).constData(), QFile::encodeName(user).constData()) == 0; },
         false},
        {"a folder", [&] { return QDir().mkdir(user); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(user);
        QDir(user).removeRecursively();
        const QByteArray absent = LinuxProxy::dconfStamp();
        ASSERT_TRUE(c.make());
        const QByteArray stamp = LinuxProxy::dconfStamp();
        EXPECT_FALSE(stamp.isEmpty());
        EXPECT_EQ(stamp != absent, c.readable);
        EXPECT_EQ(LinuxProxy::dconfStamp(), stamp);
    }
}

} // namespace roror::test
