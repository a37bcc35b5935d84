#pragma once

#include "core/model/FolderAccessError.h"
#include "tests/support/PrivateMounts.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <atomic>
#include <gtest/gtest.h>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace roror::test {

// The mount table the program reads, in place of the kernel's, for as long as the object lives: the
// root on ext4 and each (mount point, file system type) given. Nothing is mounted.
class FakeMountTable {
public:
    explicit FakeMountTable(const QList<std::pair<QString, QString>>& mounts);
    ~FakeMountTable();
    FakeMountTable(const FakeMountTable&) = delete;
    FakeMountTable& operator=(const FakeMountTable&) = delete;
};

// A FUSE share whose server never answers (tests/fixtures/status/never-answering-fuse.py), mounted
// at `folder`; only inside a private mount namespace (ROROR_IN_PRIVATE_MOUNTS). Lazily unmounted
// and its server stopped when the object goes, so the folder holding it can then be removed.
class DeadShare {
public:
    explicit DeadShare(QString folder);
    // The same with another server of tests/fixtures/status: `server` and its arguments after the
    // mount point, or before it for a server that takes it last (fuse-shares.py).
    enum class MountPoint { first, last };
    DeadShare(QString folder, const QString& server, const QStringList& arguments,
              MountPoint given = MountPoint::first);
    ~DeadShare();
    DeadShare(const DeadShare&) = delete;
    DeadShare& operator=(const DeadShare&) = delete;

    // Empty when mounted; else why not (the test should skip or fail).
    const QString& problem() const { return m_problem; }
    const QString& folder() const { return m_folder; }
    // The server's process id, for a watchdog on another thread to end it with a signal.
    qint64 serverProcessId() const { return m_server.processId(); }

private:
    QString m_folder;
    QString m_problem;
    QProcess m_server;
};

// Many FUSE shares whose server never answers (fuse-shares.py never), one at each of `folders`,
// from one server; as DeadShare otherwise.
class DeadShares {
public:
    explicit DeadShares(QStringList folders);
    ~DeadShares();
    DeadShares(const DeadShares&) = delete;
    DeadShares& operator=(const DeadShares&) = delete;

    const QString& problem() const { return m_problem; }
    const QStringList& folders() const { return m_folders; }

private:
    QStringList m_folders;
    QString m_problem;
    QProcess m_server;
};

// Whether `folder` is a mount point in this process's mount table.
bool mounted(const QString& folder);

// Waits until `done` holds. Not a timing check: what is waited for only has to happen at all; false
// when it did not within a generous budget.
bool eventually(const std::function<bool()>& done);

// Why a dead share cannot be mounted here (no /dev/fuse, no python3-fusepy); empty when it can.
QString deadShareUnavailable();

// Skips the test where no dead share can be mounted, else runs the rest of it in a private mount
// namespace (ROROR_IN_PRIVATE_MOUNTS).
#define ROROR_WITH_DEAD_SHARES()                                                                                       \
    do {                                                                                                               \
        if (const QString rororWhyNot = ::roror::test::deadShareUnavailable(); !rororWhyNot.isEmpty())                 \
            GTEST_SKIP() << rororWhyNot.toStdString();                                                                 \
        ROROR_IN_PRIVATE_MOUNTS();                                                                                     \
    } while (false)

// What a run that gave up on `folder` says: the file system it lies on stopped answering.
QString stoppedAnswering(const QString& folder);

// Whether a job handed to the global pool runs at all: a pool filled by a share never runs it.
::testing::AssertionResult globalPoolRunsAJob();

// Runs `work` on a thread of its own and waits for it within a generous budget. Work that never
// ends (held by a share) is a failure: it is reported and the process ends, since the thread can
// be neither joined nor left behind by the test runner.
template <typename T>
T endsWithinBudget(std::function<T()> work, const char* what);

// Starts `count` runs with `start`, all at once, and waits for them within a generous budget (as
// endsWithinBudget): what each one failed with (FolderAccessError), or "no failure".
template <typename T>
QStringList failuresOfRunsAtOnce(int count, std::function<QFuture<T>()> start, const char* what);

namespace detail {
// Waits for `done` up to the budget; on expiry reports `what` as failed and ends the process.
void awaitOrEnd(const std::function<bool()>& done, const char* what);
void startDetached(std::function<void()> work);
} // namespace detail

template <typename T>
T endsWithinBudget(std::function<T()> work, const char* what)
{
    struct State {
        std::optional<T> value;
        std::exception_ptr error;
        std::atomic<bool> done{false};
    };
    const auto state = std::make_shared<State>();
    detail::startDetached([state, work = std::move(work)] {
        try {
            state->value.emplace(work());
        } catch (...) {
            state->error = std::current_exception();
        }
        state->done.store(true);
    });
    detail::awaitOrEnd([state] { return state->done.load(); }, what);
    if (state->error)
        std::rethrow_exception(state->error);
    return std::move(*state->value);
}

template <typename T>
QStringList failuresOfRunsAtOnce(int count, std::function<QFuture<T>()> start, const char* what)
{
    return endsWithinBudget<QStringList>(
        [count, start = std::move(start)] {
            QList<QFuture<T>> runs;
            for (int i = 0; i < count; ++i)
                runs.append(start());
            QStringList failures;
            for (QFuture<T>& run : runs) {
                try {
                    run.result();
                    failures.append(QStringLiteral("no failure"));
                } catch (const FolderAccessError& error) {
                    failures.append(error.description());
                }
            }
            return failures;
        },
        what);
}

} // namespace roror::test
