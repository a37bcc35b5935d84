#include "base/MountLookHelper.h"

#include "base/WorkKinds.h"
#include "base/MountLookWire.h"

#include <QDir>
#include <QFile>
#include <QtDebug>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

extern char** environ;

namespace roror {

std::optional<MountLookMessage> readMountLookMessage(QByteArrayView message)
{
    mountlook::Reply reply;
    if (message.size() != static_cast<qsizetype>(sizeof reply))
        return std::nullopt;
    std::memcpy(&reply, message.data(), sizeof reply);
    if (reply.version != mountlook::wireVersion)
        return std::nullopt;
    if (reply.kind == mountlook::aliveKind)
        return MountLookMessage{true, reply.id, std::nullopt};
    if (reply.kind != mountlook::lookKind)
        return std::nullopt;
    MountLookMessage read{false, reply.id, std::nullopt};
    if (!reply.found)
        return read;
    MountAnswer answer{reply.isDirectory != 0, std::nullopt};
    if (reply.hasFigures) {
        // Figures no file system can have are dropped with the answer: sizes are signed 64-bit
        // byte counts further on, and what is used is what is there less what is free.
        constexpr quint64 most = static_cast<quint64>(std::numeric_limits<qint64>::max());
        const quint64 unit = reply.fragmentSize;
        const bool sound = unit <= most && reply.freeBlocks <= reply.blocks && reply.availableBlocks <= reply.blocks
            && (reply.blocks == 0 || (unit > 0 && reply.blocks <= most / unit));
        if (!sound)
            return read;
        answer.figures = FileSystemFigures{reply.blocks, reply.freeBlocks, reply.availableBlocks, unit};
    }
    read.answer = answer;
    return read;
}

struct MountLookHelper::State {
    struct Pending {
        QByteArray path;
        MountProbes::Answered answered;
        bool sent = false;
        Clock::time_point sentAt;
    };

    Options options;
    std::mutex lock;
    int wake[2] = {-1, -1}; // look() and the owner wake the serving thread through it
    bool closing = false;
    int channel = -1; // our end of the running helper's socket
    pid_t pid = -1;
    bool broken = false;       // a question could not be sent: the helper is not reading
    bool answeredOnce = false; // the running helper has said something of ours
    Clock::time_point lastHeard;
    std::optional<quint32> aliveAsked;
    Clock::time_point aliveAskedAt;
    Clock::time_point retryAt; // no helper is started before
    std::chrono::milliseconds pause{0};
    bool warned = false;
    int starts = 0;
    // Helpers that answered and went before living the longest pause, one after another.
    int shortLived = 0;
    Clock::time_point startedAt;
    int droppedAnswers = 0;
    quint32 lastId = 0;
    std::unordered_map<quint32, Pending> pending;
    std::vector<pid_t> abandoned; // helpers not yet reaped

    Clock::time_point now() const { return options.now ? options.now() : Clock::now(); }

    quint32 nextId()
    {
        if (++lastId == 0)
            ++lastId;
        return lastId;
    }

    void wakeServer() const
    {
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = ::write(wake[1], &byte, 1);
    }

    // Under lock. False when the helper did not take it (it is then not reading).
    bool send(mountlook::Kind kind, quint32 id, const QByteArray& path)
    {
        const mountlook::Query query{mountlook::wireVersion, kind, id, static_cast<std::uint32_t>(path.size())};
        const QByteArray message = QByteArray(reinterpret_cast<const char*>(&query), sizeof query) + path;
        if (mountlook::sendMessage(channel, message.constData(), static_cast<size_t>(message.size()), MSG_DONTWAIT))
            return true;
        broken = true;
        return false;
    }

    void sendQuestion(quint32 id, Pending& question)
    {
        if (send(mountlook::lookKind, id, question.path)) {
            question.sent = true;
            question.sentAt = now();
        }
    }

    // Under lock: ends our side of the helper. Its questions go unanswered (into `unanswered`);
    // those never sent wait for the next one. It is reaped when it has ended, never waited for:
    // a thread of it held in a file system keeps it until the file system answers.
    void abandon(std::vector<MountProbes::Answered>& unanswered)
    {
        ::close(channel);
        channel = -1;
        ::kill(pid, SIGKILL);
        if (::waitpid(pid, nullptr, WNOHANG) != pid)
            abandoned.push_back(pid);
        pid = -1;
        broken = false;
        aliveAsked.reset();
        for (auto it = pending.begin(); it != pending.end();) {
            if (it->second.sent) {
                unanswered.push_back(std::move(it->second.answered));
                it = pending.erase(it);
            } else {
                ++it;
            }
        }
        if (answeredOnce)
            retryAt = now() + startPause();
        else
            failed();
        answeredOnce = false;
    }

    // Under lock: how long to wait before replacing a helper that answered.
    // A helper that lived the longest pause starts the count again.
    std::chrono::milliseconds startPause()
    {
        shortLived = now() - startedAt >= options.longestPause ? 1 : shortLived + 1;
        const int past = shortLived - options.quickStarts;
        if (past <= 0)
            return std::chrono::milliseconds(0);
        // Doubled per start past the quick ones, and no further than the longest pause.
        std::chrono::milliseconds grown = std::max(options.firstPause, std::chrono::milliseconds(1));
        for (int i = 1; i < past && grown < options.longestPause; ++i)
            grown *= 2;
        return std::min(grown, options.longestPause);
    }

    // Under lock: a helper that could not be started or ended before it said anything.
    void failed(const char* what = "ended before it answered")
    {
        pause = std::clamp(pause * 2, options.firstPause, options.longestPause);
        retryAt = now() + pause;
        if (!warned)
            qWarning("roror: the mount-look helper %s %s; shares are left out meanwhile", qPrintable(options.program),
                     what);
        warned = true;
    }

    // Under lock: when the question out longest was sent.
    std::optional<Clock::time_point> oldestSent() const
    {
        std::optional<Clock::time_point> oldest;
        for (const auto& [id, question] : pending) {
            if (question.sent && (!oldest || question.sentAt < *oldest))
                oldest = question.sentAt;
        }
        return oldest;
    }

    // Under lock: how long the serving thread may sleep before the helper is judged again, or an
    // abandoned one looked for; -1 while there is nothing to judge. At most a second, so that a
    // clock set by a test is followed.
    int nextCheckMs() const
    {
        int wait = abandoned.empty() ? -1 : 1000;
        if (channel < 0)
            return wait;
        std::optional<Clock::time_point> due;
        const std::optional<Clock::time_point> oldest = oldestSent();
        if (aliveAsked) {
            due = aliveAskedAt + options.aliveLimit;
        } else if (oldest) {
            due = std::max(*oldest, lastHeard) + options.quiet;
        }
        if (oldest && (!due || *oldest + options.lookLimit < *due))
            due = *oldest + options.lookLimit;
        if (!due)
            return wait;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*due - now()).count();
        return static_cast<int>(std::clamp<qint64>(left, 10, 1000));
    }

    // Under lock: looks out past their limit end unanswered; an answer to one later is dropped.
    void endOverdue(Clock::time_point at, std::vector<MountProbes::Answered>& unanswered)
    {
        for (auto it = pending.begin(); it != pending.end();) {
            if (it->second.sent && at - it->second.sentAt >= options.lookLimit) {
                unanswered.push_back(std::move(it->second.answered));
                it = pending.erase(it);
            } else {
                ++it;
            }
        }
    }

    void reap()
    {
        std::erase_if(abandoned, [](pid_t ended) {
            const pid_t got = ::waitpid(ended, nullptr, WNOHANG);
            return got == ended || (got < 0 && errno == ECHILD);
        });
    }

    // Under lock, on the serving thread (the helper's death signal follows the thread that started it).
    bool start()
    {
        const QByteArray program = QFile::encodeName(options.program);
        int ends[2];
        if (program.isEmpty() || ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
            failed("could not be started");
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], 0);
        // It writes nothing, and holds no pipe of ours open should it outlive a moment.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const QByteArray parent = QByteArray::number(::getpid());
        char* arguments[] = {const_cast<char*>(mountlook::helperName), const_cast<char*>(parent.constData()), nullptr};
        pid_t started = -1;
        const int error = ::posix_spawn(&started, program.constData(), &actions, nullptr, arguments, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        ++starts;
        startedAt = now();
        if (error != 0) {
            ::close(ends[0]);
            failed("could not be started");
            return false;
        }
        pid = started;
        channel = ends[0];
        answeredOnce = false;
        lastHeard = now();
        return true;
    }

    // The serving thread: starts the helper when a look needs one, reads its answers, and judges it.
    static void serve(const std::shared_ptr<State>& self)
    {
        State& s = *self;
        std::vector<std::pair<MountProbes::Answered, std::optional<MountAnswer>>> answers;
        std::vector<MountProbes::Answered> unanswered;
        std::unique_lock lock(s.lock);
        for (;;) {
            const Clock::time_point now = s.now();
            s.reap();
            if (s.closing) {
                if (s.channel >= 0)
                    s.abandon(unanswered);
                for (auto& [id, question] : s.pending)
                    unanswered.push_back(std::move(question.answered));
                s.pending.clear();
            } else if (s.channel >= 0) {
                s.endOverdue(now, unanswered);
                const std::optional<Clock::time_point> oldest = s.oldestSent();
                if (s.broken || (s.aliveAsked && now - s.aliveAskedAt >= s.options.aliveLimit)) {
                    s.abandon(unanswered);
                } else if (!s.aliveAsked && oldest && now - std::max(*oldest, s.lastHeard) >= s.options.quiet) {
                    const quint32 id = s.nextId();
                    if (s.send(mountlook::aliveKind, id, {})) {
                        s.aliveAsked = id;
                        s.aliveAskedAt = now;
                    }
                    continue;
                }
            }
            if (!s.closing && s.channel < 0 && !s.pending.empty()) {
                if (now >= s.retryAt && s.start()) {
                    for (auto& [id, question] : s.pending) {
                        if (!s.broken)
                            s.sendQuestion(id, question);
                    }
                } else {
                    // Asked before the pause began, or the start failed.
                    for (auto& [id, question] : s.pending)
                        unanswered.push_back(std::move(question.answered));
                    s.pending.clear();
                }
            }
            const bool ending = s.closing && s.abandoned.empty();
            const int channel = s.channel;
            const int waitMs = s.nextCheckMs();
            lock.unlock();

            for (auto& [answered, answer] : answers)
                answered(answer);
            answers.clear();
            for (const MountProbes::Answered& answered : unanswered)
                answered(std::nullopt);
            unanswered.clear();
            if (ending) {
                ::close(s.wake[0]);
                ::close(s.wake[1]);
                return;
            }

            pollfd watched[2] = {{s.wake[0], POLLIN, 0}, {channel, POLLIN, 0}};
            ::poll(watched, channel >= 0 ? 2 : 1, waitMs);
            char drained[64];
            while (::read(s.wake[0], drained, sizeof drained) > 0) { }
            std::vector<QByteArray> messages;
            bool ended = false;
            while (channel >= 0 && (watched[1].revents & (POLLIN | POLLHUP | POLLERR))) {
                mountlook::Reply buffer[2]; // room to tell a message too long
                const ssize_t got = ::recv(channel, buffer, sizeof buffer, MSG_DONTWAIT | MSG_TRUNC);
                if (got < 0 && errno == EINTR)
                    continue;
                if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                    break;
                if (got <= 0) {
                    ended = true;
                    break;
                }
                messages.emplace_back(reinterpret_cast<const char*>(buffer),
                                      std::min<qsizetype>(got, static_cast<qsizetype>(sizeof buffer)));
                // A message longer than its room is not ours either.
                if (got > static_cast<ssize_t>(sizeof buffer))
                    messages.back().append('\0');
            }

            lock.lock();
            if (channel < 0 || s.channel != channel)
                continue;
            for (const QByteArray& bytes : messages) {
                const std::optional<MountLookMessage> message = readMountLookMessage(bytes);
                if (!message) {
                    // Another version, or not the helper at all: nothing it says can be trusted.
                    ended = true;
                    break;
                }
                s.lastHeard = s.now();
                s.answeredOnce = true;
                s.pause = std::chrono::milliseconds(0);
                if (message->alive) {
                    if (s.aliveAsked == message->id)
                        s.aliveAsked.reset();
                    continue;
                }
                const auto found = s.pending.find(message->id);
                if (found == s.pending.end() || !found->second.sent) {
                    ++s.droppedAnswers;
                    continue;
                }
                answers.emplace_back(std::move(found->second.answered), message->answer);
                s.pending.erase(found);
            }
            if (ended)
                s.abandon(unanswered);
        }
    }
};

MountLookHelper::MountLookHelper(Options options)
    : m_state(std::make_shared<State>())
{
    m_state->options = std::move(options);
    m_state->retryAt = m_state->now();
    if (::pipe2(m_state->wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        m_state->closing = true;
        return;
    }
    // The serving thread lives as long as the helper; it waits on nothing but the helper's socket.
    const std::shared_ptr<State> state = m_state;
    try {
        mountLookReaders().startCallingBack(
            QString(), [state](std::atomic<quint64>&) { State::serve(state); }, std::chrono::minutes(1), false,
            [state] {
                // No thread came for it: nothing is asked of a helper whose answers nobody reads.
                std::vector<MountProbes::Answered> unanswered;
                {
                    std::lock_guard lock(state->lock);
                    state->closing = true;
                    ::close(state->wake[0]);
                    ::close(state->wake[1]);
                    for (auto& [id, question] : state->pending)
                        unanswered.push_back(std::move(question.answered));
                    state->pending.clear();
                }
                for (const MountProbes::Answered& answered : unanswered)
                    answered(std::nullopt);
            });
    } catch (const std::system_error&) {
        ::close(m_state->wake[0]);
        ::close(m_state->wake[1]);
        m_state->closing = true;
    }
}

MountLookHelper::~MountLookHelper()
{
    std::lock_guard lock(m_state->lock);
    if (m_state->closing)
        return;
    m_state->closing = true;
    m_state->wakeServer();
}

void MountLookHelper::look(const QByteArray& path, MountProbes::Answered answered)
{
    if (path.size() > static_cast<qsizetype>(mountlook::pathLimit) || path.contains('\0')) {
        answered(std::nullopt);
        return;
    }
    State& s = *m_state;
    std::unique_lock lock(s.lock);
    if (s.closing || (s.channel < 0 && s.now() < s.retryAt)) {
        // Mounts that may hang are left out meanwhile.
        lock.unlock();
        answered(std::nullopt);
        return;
    }
    // The serving thread sleeps without a limit while no question is out: it is woken to judge
    // the helper by this one.
    const bool firstOut = !s.oldestSent();
    const quint32 id = s.nextId();
    State::Pending& question = s.pending[id];
    question.path = path;
    question.answered = std::move(answered);
    if (s.channel >= 0 && !s.broken)
        s.sendQuestion(id, question);
    if (!question.sent || firstOut)
        s.wakeServer();
}

int MountLookHelper::starts() const
{
    std::lock_guard lock(m_state->lock);
    return m_state->starts;
}

int MountLookHelper::droppedAnswers() const
{
    std::lock_guard lock(m_state->lock);
    return m_state->droppedAnswers;
}

qint64 MountLookHelper::helperPid() const
{
    std::lock_guard lock(m_state->lock);
    return m_state->pid;
}

MountLookHelper& MountLookHelper::shared()
{
    // Never destroyed: looks still out at the program's end hold it.
    static auto* helper = new MountLookHelper(Options{mountLookHelperPath()});
    return *helper;
}

QString mountLookHelperPath()
{
    static const QString path = [] {
        char self[PATH_MAX];
        const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
        if (length <= 0)
            return QString();
        return mountLookHelperFor(QFile::decodeName(QByteArray(self, length)));
    }();
    return path;
}

QString mountLookHelperFor(const QString& program)
{
    const QString folder = program.left(program.lastIndexOf(QLatin1Char('/')) + 1);
    const QString installed = QDir::cleanPath(folder + QStringLiteral(ROROR_HELPER_FROM_PROGRAM) + QLatin1Char('/')
                                              + QLatin1String(mountlook::helperName));
    struct stat info { };
    if (::stat(QFile::encodeName(installed).constData(), &info) == 0 && S_ISREG(info.st_mode))
        return installed;
    return folder + QLatin1String(mountlook::helperName);
}

void lookInHelper(const QByteArray& path, MountProbes::Answered answered)
{
    MountLookHelper::shared().look(path, std::move(answered));
}

} // namespace roror
