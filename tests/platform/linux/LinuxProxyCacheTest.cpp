#include "platform/linux/LinuxProxy.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace roror::test {

// The desktop's proxy settings are read by starting GNOME's settings tool; the answer is kept while
// what the tool reads stays as it was, for half a minute at most.
TEST(LinuxProxyCache, AReadingIsKeptWhileItsStampHoldsAndForAWhileAtMost)
{
    struct Step {
        const char* what;
        QByteArray stamp;
        double now;
        std::optional<QString> answer; // what the tool would say now
        std::optional<QString> expected;
        bool reads;
    };
    const Step steps[] = {
        {"first", "s1", 100, QStringLiteral("one"), QStringLiteral("one"), true},
        {"same stamp", "s1", 102, QStringLiteral("two"), QStringLiteral("one"), false},
        {"stamp changed", "s2", 104, QStringLiteral("three"), QStringLiteral("three"), true},
        {"kept too long", "s2", 134, QStringLiteral("four"), QStringLiteral("four"), true},
        {"clock went back", "s2", 120, QStringLiteral("five"), QStringLiteral("five"), true},
        {"failed: not kept", "s3", 121, std::nullopt, std::nullopt, true},
        {"so read again", "s3", 122, QStringLiteral("six"), QStringLiteral("six"), true},
        {"no stamp: always read", "", 123, QStringLiteral("seven"), QStringLiteral("seven"), true},
        {"nor kept", "", 124, QStringLiteral("eight"), QStringLiteral("eight"), true},
    };
    LinuxProxy::StampedReading kept(30);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        bool read = false;
        const auto value = kept.value(step.stamp, step.now, [&] {
            read = true;
            return step.answer;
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
