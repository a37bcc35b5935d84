#include "core/engines/clean/CleanWhitelistStore.h"
#include "core/engines/optimize/OptimizeWhitelistStore.h"
#include "platform/SettingsStore.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QRandomGenerator>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

namespace roror::test {
namespace {

// Saves every store, merging or not, over and over until it is killed.
[[noreturn]] void saveForEver(const QString& home, const QString& settings)
{
    const CleanWhitelistState loaded{{QStringLiteral("~/a"), QStringLiteral("~/b")}};
    OptimizeWhitelistState steps;
    steps.customKeys = {QStringLiteral("my_key")};
    for (int round = 0;; ++round) {
        try {
            SettingsStore::writeFile(settings, {{QStringLiteral("round"), round}});
            const CleanWhitelistState mine{loaded.patterns + QStringList{QStringLiteral("~/%1").arg(round)}};
            CleanWhitelistStore::save(mine, home, round % 2 ? std::optional(loaded) : std::nullopt);
            OptimizeWhitelistState more = steps;
            more.customKeys.append(QStringLiteral("key_%1").arg(round));
            OptimizeWhitelistStore::save(more, home, round % 2 ? std::optional(steps) : std::nullopt);
        } catch (...) {
        }
    }
}

// A process saving the settings, the protection list and the safeguards is killed again and again
// in the middle of its saves; the next save of each store removes what the dead ones left.
TEST(KilledSaves, TheNextSaveOfEachStoreLeavesNoTemporary)
{
    TestEnv env;
    const QString folder = env.home() + QStringLiteral("/.config/roror");
    const QString settings = folder + QStringLiteral("/settings.ini");
    ASSERT_TRUE(QDir().mkpath(folder));
    pid_t child = 0;
    for (int kill = 0; kill < 200; ++kill) {
        if (child > 0) {
            ASSERT_EQ(::waitpid(child, nullptr, 0), child);
        }
        child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            saveForEver(env.home(), settings);
        ::usleep(QRandomGenerator::global()->bounded(1000, 30000));
        ::kill(child, SIGKILL);
    }
    // The last one killed is not reaped yet, as a parent that has not come to it leaves it: a zombie
    // holds its number, and maybe its saves' locks, but writes nothing more.
    siginfo_t dead{};
    while (::waitid(P_PID, static_cast<id_t>(child), &dead, WEXITED | WNOWAIT) < 0 && errno == EINTR) { }
    const struct Reap {
        pid_t pid;
        ~Reap() { ::waitpid(pid, nullptr, 0); }
    } reap{child};
    const std::optional<QString> error = SettingsStore::writeFile(settings, {{QStringLiteral("round"), -1}});
    ASSERT_FALSE(error) << error->toStdString();
    const CleanWhitelistState mine{{QStringLiteral("~/last")}};
    CleanWhitelistStore::save(mine, env.home(), CleanWhitelistStore::load(env.home()));
    OptimizeWhitelistState steps;
    steps.customKeys = {QStringLiteral("last")};
    OptimizeWhitelistStore::save(steps, env.home(), OptimizeWhitelistStore::load(env.home()));

    const QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_TRUE(left.filter(QStringLiteral(".roror-")).isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
}

} // namespace
} // namespace roror::test
