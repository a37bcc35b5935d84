#include "platform/ProcessNames.h"
#include "tests/support/TestEnv.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace roror;

namespace {

QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

} // namespace

TEST(ProcessNames, ReadsTheKernelNameOfEveryProcessFolder)
{
    // The recorded table: a kernel thread with a slash and a dash, a name with a space.
    EXPECT_EQ(sorted(ProcessNames::commandNames(test::fixturePath("status/linux-root/proc")).value()),
              QStringList({"Web Content", "bash", "kworker/u16:3-events_unbound", "sshd"}));

    // Parentheses inside the name, a control character shown as ps shows it, and what is no
    // process: a folder without its stat line, a name that is not a pid, an unreadable line.
    test::TestEnv env;
    env.writeFile("proc/7/stat", "7 (a) (b)) S 1 7 7 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 5 0 0\n");
    env.writeFile("proc/8/stat", "8 (tab\there) S 1 8 8 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 5 0 0\n");
    env.makeDir("proc/9");
    env.writeFile("proc/self/stat", "10 (self) S 1 10 10 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 5 0 0\n");
    env.writeFile("proc/11/stat", "garbage\n");
    EXPECT_EQ(sorted(ProcessNames::commandNames(env.home() + "/proc").value()), QStringList({"a) (b)", "tab?here"}));

    EXPECT_FALSE(ProcessNames::commandNames(env.home() + "/missing").has_value());

    // The live table holds this very program, under the name the kernel gives it.
    QFile own(QStringLiteral("/proc/self/comm"));
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    const QString ownName = QString::fromUtf8(own.readAll()).trimmed();
    EXPECT_TRUE(ProcessNames::commandNames().value().contains(ownName)) << ownName.toStdString();
}

// What each process runs: its program where the link reads, a program replaced since it started
// without the kernel's mark, and the name where the link cannot be read.
TEST(ProcessNames, ReadsTheProgramOfEveryProcessElseItsName)
{
    test::TestEnv env;
    const auto add = [&](int pid, const char* name, const QString& program) {
        env.writeFile(QString("proc/%1/stat").arg(pid),
                      QString("%1 (%2) S 1 %1 %1 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 5 0 0\n").arg(pid).arg(name).toUtf8());
        if (!program.isEmpty()) {
            ASSERT_TRUE(QFile::link(program, env.home() + QString("/proc/%1/exe").arg(pid)));
        }
    };
    add(7, "chrome", "/snap/chromium/2890/usr/lib/chromium-browser/chrome");
    add(8, "firefox", "/usr/lib/firefox/firefox (deleted)");
    add(9, "kworker/0:1", "");
    add(10, "odd", "relative/program");
    EXPECT_EQ(sorted(ProcessNames::programs(env.home() + "/proc").value()),
              QStringList({"/snap/chromium/2890/usr/lib/chromium-browser/chrome", "/usr/lib/firefox/firefox",
                           "kworker/0:1", "odd"}));
    EXPECT_FALSE(ProcessNames::programs(env.home() + "/missing").has_value());
}
