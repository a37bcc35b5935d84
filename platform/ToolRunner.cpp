/*
 * Starts an external tool by absolute path with posix_spawn, reads its standard output and error
 * through two pipes with poll until both close, a deadline passes or an output limit is hit, then
 * ends the tool's whole process group and reaps it. A killed tool still alive a second later goes
 * to reapOnceEnded, which adds it to the shared Reaping table. One thread of the tool reaping kind
 * checks every listed child without blocking, about every 100 ms, and clears each child's
 * lingering flag once it is gone. runToolOutput narrows runTool to decoded output, and
 * findToolOnPath looks an executable up in PATH.
 */
#include "platform/ToolRunner.h"

#include "base/WorkKinds.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <system_error>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace roror {

namespace {

using Clock = std::chrono::steady_clock;

// Owns the bytes behind an argv or envp array; data() detaches, so each pointer from finish()
// points into this list's own copy and stays usable only while storage is left unchanged.
struct CStringList {
    std::vector<QByteArray> storage;
    std::vector<char*> pointers;

    void add(const QByteArray& value) { storage.push_back(value); }
    char** finish()
    {
        pointers.clear();
        for (auto& s : storage)
            pointers.push_back(s.data());
        pointers.push_back(nullptr);
        return pointers.data();
    }
};

void killGroup(pid_t pid)
{
    // The tool leads its own process group, so helpers it started end with it.
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
}

// How long a killed tool is waited for before it is left to the tool reaping.
constexpr auto killedReapLimit = std::chrono::milliseconds(1000);

// Killed tools not ended yet, looked at in turn by one thread of the tool reaping kind that never
// waits on any of them: however many sit in file systems that stopped answering, they hold one thread.
struct Reaping {
    std::mutex lock;
    std::vector<std::pair<pid_t, std::shared_ptr<std::atomic<bool>>>> tools;
    bool running = false;
};

Reaping& reaping()
{
    // Made with new and never deleted, so the table is never destroyed, not even at process exit,
    // and the reaping thread can keep using it.
    static auto* const made = new Reaping;
    return *made;
}

void reapInTurn()
{
    Reaping& r = reaping();
    for (;;) {
        {
            // Tools are added and the running flag is cleared under this same lock, so a tool
            // added during a pass is either seen by this loop or finds running false and starts a
            // new thread.
            const std::lock_guard held(r.lock);
            std::erase_if(r.tools, [](const auto& tool) {
                pid_t got = -1;
                // A result of 0 means the child still runs; any other result, including the error
                // for a pid that is no child of ours, drops the entry.
                while ((got = ::waitpid(tool.first, nullptr, WNOHANG)) < 0 && errno == EINTR) { }
                if (got == 0)
                    return false;
                tool.second->store(false); // ended, or no child of ours any more
                return true;
            });
            if (r.tools.empty()) {
                r.running = false;
                return;
            }
        }
        // The sleep happens with the lock released, so reapOnceEnded can add tools between passes.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// The result is a poll timeout: -1 waits forever, and a deadline 250 ms ahead gives 250, while one
// already passed gives 0, which makes poll return at once.
int remainingMs(const std::optional<Clock::time_point>& deadline)
{
    if (!deadline)
        return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

} // namespace

ToolRunResult runTool(const QString& program, const QStringList& arguments, const ToolRunOptions& options)
{
    ToolRunResult result;
    if (!program.startsWith(QLatin1Char('/')))
        return result; // tools are only ever started by absolute path

    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    // Close-on-exec keeps these pipe ends out of other children; dup2 onto fds 1 and 2 gives the
    // tool copies without that flag.
    if (::pipe2(outPipe, O_CLOEXEC) != 0)
        return result;
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        return result;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input is /dev/null, so a tool that reads input sees end-of-file instead of waiting.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    QByteArray workDir;
    if (!options.workingDirectory.isEmpty()) {
        workDir = QFile::encodeName(options.workingDirectory);
        posix_spawn_file_actions_addchdir_np(&actions, workDir.constData());
    }

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The tool gets default handling for these signals and an empty mask whatever this process
    // set, and setpgroup 0 makes it lead a new group numbered by its pid, which killGroup relies
    // on.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGINT);
    sigset_t empty;
    sigemptyset(&empty);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &empty);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    const QByteArray path = QFile::encodeName(program);
    CStringList argv;
    argv.add(path);
    for (const QString& a : arguments)
        argv.add(a.toUtf8());
    CStringList envp;
    char** env = environ;
    if (options.environment) {
        for (const QString& e : *options.environment)
            envp.add(e.toUtf8());
        env = envp.finish();
    }

    pid_t pid = -1;
    // The parent's write ends are closed right after the spawn: while it held them, the pipes
    // would never report end-of-file.
    const int spawnError = ::posix_spawn(&pid, path.constData(), &actions, &attr, argv.finish(), env);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    if (spawnError != 0) {
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        return result;
    }
    result.started = true;

    std::optional<Clock::time_point> deadline;
    if (options.timeoutMs >= 0)
        deadline = Clock::now() + std::chrono::milliseconds(options.timeoutMs);

    // poll skips entries whose fd is -1, so a drained stream drops out; open counts the streams
    // still being read.
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int open = 2;
    int lines = 0;
    char buffer[65536];
    bool killed = false;
    std::optional<Clock::time_point> reapBy; // a killed tool is waited for until then
    while (open > 0) {
        const int wait = remainingMs(deadline);
        const int ready = ::poll(fds, 2, wait);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // poll returns 0 only when a deadline was given and has passed.
        if (ready == 0) {
            result.timedOut = true;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
                continue;
            }
            QByteArray& stream = i == 1 ? result.standardError : result.standardOutput;
            // A chunk that would pass the limit is dropped whole: with a limit of 100 and 90 bytes
            // kept, a 20-byte read sets overflowed and the 90 bytes stay.
            if (options.maxOutputBytes >= 0 && stream.size() + n > options.maxOutputBytes) {
                result.overflowed = true;
                break;
            }
            if (i == 1) {
                stream.append(buffer, n);
                continue;
            }
            if (options.maxOutputLines < 0) {
                result.standardOutput.append(buffer, n);
                continue;
            }
            // Bytes are copied one at a time so output stops right after the last allowed newline:
            // with a limit of 2, the chunk "a\nb\nc\n" keeps "a\nb\n".
            for (ssize_t k = 0; k < n; ++k) {
                result.standardOutput.append(buffer[k]);
                if (buffer[k] == '\n' && ++lines >= options.maxOutputLines) {
                    result.truncated = true;
                    break;
                }
            }
            if (result.truncated)
                break;
        }
        if (result.truncated || result.overflowed)
            break;
    }
    // Without any of these, both pipes closed, or poll failed with an error other than EINTR.
    if (result.timedOut || result.truncated || result.overflowed) {
        killGroup(pid);
        killed = true;
        reapBy = Clock::now() + killedReapLimit;
    }
    for (auto& f : fds) {
        if (f.fd >= 0)
            ::close(f.fd);
    }

    int status = 0;
    for (;;) {
        // With no deadline and no kill, waitpid blocks until the tool exits; otherwise it polls so
        // the loop can check the clock.
        const int flags = (!killed && deadline) || reapBy ? WNOHANG : 0;
        const pid_t r = ::waitpid(pid, &status, flags);
        if (r == pid)
            break;
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return result;
        // A killed tool may sit in a file system that does not answer, where even a kill waits:
        // it is left to the tool reaping, and its caller goes on.
        if (killed && reapBy && Clock::now() >= *reapBy) {
            result.lingering = reapOnceEnded(pid);
            return result;
        }
        if (killed && reapBy) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        // Output closed but the tool lingers: wait until the deadline, then end it.
        if (remainingMs(deadline) == 0) {
            // The tool closed its output but has not exited; once the deadline passes it is ended
            // like a timeout.
            result.timedOut = true;
            killGroup(pid);
            killed = true;
            reapBy = Clock::now() + killedReapLimit;
            continue;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A tool ended by a signal leaves exitCode at -1, so succeeded() holds only when the output
    // was truncated.
    if (WIFEXITED(status)) {
        result.exitedNormally = true;
        result.exitCode = WEXITSTATUS(status);
    }
    return result;
}

std::shared_ptr<const std::atomic<bool>> reapOnceEnded(qint64 pid)
{
    // The flag starts true; reapInTurn stores false once the child is gone.
    auto lingering = std::make_shared<std::atomic<bool>>(true);
    Reaping& r = reaping();
    const std::lock_guard held(r.lock);
    r.tools.emplace_back(static_cast<pid_t>(pid), lingering);
    // running allows one reaping thread; it is set before the start, so other callers meanwhile
    // only add entries.
    if (!r.running) {
        r.running = true;
        try {
            // When no thread comes, the fallback and the catch both clear running, so the entry
            // stays listed until a later call starts a thread.
            toolReaping().startCallingBack(
                QString(), [](std::atomic<quint64>&) { reapInTurn(); }, std::chrono::minutes(1), false,
                [] {
                    // No thread came: the next tool left behind asks again.
                    const std::lock_guard again(reaping().lock);
                    reaping().running = false;
                });
        } catch (const std::system_error&) {
            r.running = false;
        }
    }
    return lingering;
}

std::optional<QString> runToolOutput(const QString& program, const QStringList& arguments,
                                     const ToolRunOptions& options)
{
    const ToolRunResult result = runTool(program, arguments, options);
    // Timeouts, overflow, a failed start and a nonzero exit all give nothing, while output cut at
    // the line limit still counts.
    if (!result.succeeded())
        return std::nullopt;
    return QString::fromUtf8(result.standardOutput);
}

QString findToolOnPath(const QString& name)
{
    // A name with a slash is a path, not something to look up.
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return QString();
    for (const QString& folder : qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (!folder.startsWith(QLatin1Char('/')))
            continue;
        // cleanPath joins "/usr/bin/" and "ls" into "/usr/bin/ls"; stat follows links, so a link
        // to a regular executable is accepted.
        const QString candidate = QDir::cleanPath(folder + QLatin1Char('/') + name);
        const QByteArray encoded = QFile::encodeName(candidate);
        struct stat st { };
        if (::stat(encoded.constData(), &st) == 0 && S_ISREG(st.st_mode) && ::access(encoded.constData(), X_OK) == 0)
            return candidate;
    }
    return QString();
}

} // namespace roror
