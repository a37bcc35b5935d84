#include "platform/linux/MountProbes.h"

#include "platform/linux/MountLookWire.h"

#include <QFile>
#include <QtDebug>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

extern char** environ;

namespace roror {

using Clock = std::chrono::steady_clock;

struct MountProbes::State {
    struct Slot {
        bool running = false;
        Clock::time_point startedAt;
        quint64 turn = 0; // when the last look started, counted in looks; 0: never looked at
        bool answered = false;
        std::optional<MountAnswer> last;
    };
    std::mutex lock;
    std::condition_variable changed;
    QHash<QString, Slot> mounts;
    quint64 turns = 0;
};

MountProbes::MountProbes(Look look, Limits limits)
    : MountProbes(
        [look = std::move(look)](const Request& request, Answered answered) {
            // Detached: a look that never ends keeps nothing from being destroyed and nobody
            // waits for it.
            std::thread([look, request, answered = std::move(answered)] { answered(look(request)); }).detach();
        },
        limits)
{
}

MountProbes::MountProbes(StartLook start, Limits limits)
    : m_state(std::make_shared<State>())
    , m_start(std::move(start))
    , m_limits(limits)
{
}

QHash<QString, std::optional<MountAnswer>> MountProbes::ask(const QList<Request>& requests)
{
    const Clock::time_point start = Clock::now();
    const auto answerLimit = std::chrono::milliseconds(m_limits.answerLimitMs);
    State& state = *m_state;
    std::unique_lock lock(state.lock);

    // A look past the answer limit holds only its own mount: the places are counted among the
    // looks still within it.
    int busy = 0;
    for (const State::Slot& slot : std::as_const(state.mounts))
        busy += slot.running && start - slot.startedAt < answerLimit ? 1 : 0;
    // The mounts that may be looked at now, those looked at longest ago (or never) first.
    QList<const Request*> due;
    QSet<QString> seen;
    const auto shareRefresh = std::chrono::milliseconds(m_limits.shareRefreshMs);
    for (const Request& request : requests) {
        if (seen.contains(request.key))
            continue;
        seen.insert(request.key);
        const State::Slot& slot = state.mounts[request.key];
        const bool fresh = request.mayHang && slot.answered && slot.last && start - slot.startedAt < shareRefresh;
        if (!slot.running && !fresh)
            due.append(&request);
    }
    std::stable_sort(due.begin(), due.end(), [&](const Request* a, const Request* b) {
        return state.mounts.value(a->key).turn < state.mounts.value(b->key).turn;
    });
    if (due.size() > std::max(0, m_limits.outstandingLimit - busy))
        due.resize(std::max(0, m_limits.outstandingLimit - busy));
    for (const Request* request : due) {
        State::Slot& slot = state.mounts[request->key];
        slot.running = true;
        slot.startedAt = start;
        slot.turn = ++state.turns;
    }

    // Started without the lock: an answer may come at once. The caller is woken once, when the
    // last of its looks is in.
    const auto remaining = std::make_shared<qsizetype>(due.size());
    lock.unlock();
    for (const Request* request : due) {
        const auto answered
            = [shared = m_state, key = request->key, remaining](const std::optional<MountAnswer>& answer) {
                  std::lock_guard done(shared->lock);
                  State::Slot& own = shared->mounts[key];
                  own.running = false;
                  own.answered = true;
                  own.last = answer;
                  if (--*remaining == 0)
                      shared->changed.notify_all();
              };
        try {
            m_start(*request, answered);
        } catch (const std::system_error&) {
            answered(std::nullopt);
        }
    }
    lock.lock();

    state.changed.wait_until(lock, start + std::chrono::milliseconds(m_limits.waitMs), [&] { return *remaining == 0; });

    const Clock::time_point now = Clock::now();
    QHash<QString, std::optional<MountAnswer>> answers;
    for (const Request& request : requests) {
        const State::Slot slot = state.mounts.value(request.key);
        const bool slowButAlive = slot.running && now - slot.startedAt < answerLimit;
        answers.insert(request.key, slot.answered && (!slot.running || slowButAlive) ? slot.last : std::nullopt);
    }
    return answers;
}

void MountProbes::keepOnly(const QSet<QString>& present)
{
    std::lock_guard lock(m_state->lock);
    for (auto it = m_state->mounts.begin(); it != m_state->mounts.end();) {
        if (!present.contains(it.key()) && !it->running)
            it = m_state->mounts.erase(it);
        else
            ++it;
    }
}

int MountProbes::outstanding() const
{
    std::lock_guard lock(m_state->lock);
    int running = 0;
    for (const State::Slot& slot : std::as_const(m_state->mounts))
        running += slot.running ? 1 : 0;
    return running;
}

// The helper ---------------------------------------------------------------------------------

QString mountLookHelperPath()
{
    static const QString path = [] {
        char self[PATH_MAX];
        const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
        if (length <= 0)
            return QString();
        const QString program = QFile::decodeName(QByteArray(self, length));
        return program.left(program.lastIndexOf(QLatin1Char('/')) + 1) + QLatin1String(mountlook::helperName);
    }();
    return path;
}

namespace {

// One helper for the whole program, started on first need and again after it ended. It is started
// from a thread of its own that lives as long as the program: the helper's death signal follows
// the thread that started it.
class MountLookHelper {
public:
    static MountLookHelper& shared()
    {
        // Never destroyed: looks still waiting at the program's end hold it.
        static auto* helper = new MountLookHelper;
        return *helper;
    }

    void look(const QByteArray& path, MountProbes::Answered answered)
    {
        if (path.size() > static_cast<qsizetype>(mountlook::pathLimit) || path.contains('\0')) {
            answered(std::nullopt);
            return;
        }
        std::unique_lock lock(m_lock);
        if (m_channel < 0 && Clock::now() >= m_retryAt) {
            m_wanted = true;
            ensureServing();
            m_changed.notify_all();
            m_changed.wait(lock, [&] { return !m_wanted; });
        }
        if (m_channel < 0) {
            lock.unlock();
            answered(std::nullopt);
            return;
        }
        const quint32 id = ++m_lastId;
        mountlook::Query query{id, static_cast<std::uint32_t>(path.size())};
        const QByteArray message = QByteArray(reinterpret_cast<const char*>(&query), sizeof query) + path;
        // Registered first: the answer may come before the send returns.
        m_pending[id] = Pending{m_generation, std::move(answered)};
        if (!mountlook::sendAll(m_channel, message.constData(), static_cast<size_t>(message.size()))) {
            // It stopped reading: the reading thread sees it end and fails what it was asked.
            if (m_pid > 0)
                ::kill(m_pid, SIGKILL);
        }
    }

private:
    struct Pending {
        quint64 generation = 0;
        MountProbes::Answered answered;
    };

    // Under m_lock.
    void ensureServing()
    {
        if (m_serving)
            return;
        try {
            std::thread([this] { serve(); }).detach();
            m_serving = true;
        } catch (const std::system_error&) {
            m_wanted = false;
        }
    }

    // Starts the helper when asked to, reads its answers until it ends, and again.
    void serve()
    {
        for (;;) {
            int ours = -1;
            {
                std::unique_lock lock(m_lock);
                m_changed.wait(lock, [&] { return m_wanted; });
                ours = start();
                m_wanted = false;
                m_changed.notify_all();
                if (ours < 0)
                    continue;
            }
            mountlook::Reply reply;
            while (mountlook::receiveAll(ours, &reply, sizeof reply)) {
                MountProbes::Answered answered;
                {
                    std::lock_guard lock(m_lock);
                    const auto found = m_pending.find(reply.id);
                    if (found == m_pending.end())
                        continue;
                    answered = std::move(found->second.answered);
                    m_pending.erase(found);
                }
                std::optional<MountAnswer> answer;
                if (reply.found) {
                    answer = MountAnswer{reply.isDirectory != 0, std::nullopt};
                    if (reply.hasFigures)
                        answer->figures = FileSystemFigures{reply.blocks, reply.freeBlocks, reply.availableBlocks,
                                                            reply.fragmentSize};
                }
                answered(answer);
            }
            pid_t ended = -1;
            std::vector<MountProbes::Answered> unanswered;
            {
                std::lock_guard lock(m_lock);
                ended = m_pid;
                ::close(m_channel);
                m_channel = -1;
                m_pid = -1;
                // Whatever it was asked is left unanswered; the next look starts a new helper.
                for (auto it = m_pending.begin(); it != m_pending.end();) {
                    if (it->second.generation == m_generation) {
                        unanswered.push_back(std::move(it->second.answered));
                        it = m_pending.erase(it);
                    } else {
                        ++it;
                    }
                }
            }
            for (const MountProbes::Answered& answered : unanswered)
                answered(std::nullopt);
            if (ended > 0) {
                ::kill(ended, SIGKILL);
                while (::waitpid(ended, nullptr, 0) < 0 && errno == EINTR) { }
            }
        }
    }

    // Under m_lock, on the serving thread: starts the helper; our end of its socket, or -1.
    int start()
    {
        const QByteArray program = QFile::encodeName(mountLookHelperPath());
        int ends[2];
        if (program.isEmpty() || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
            failed(program);
            return -1;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], 0);
        // It writes nothing, and holds no pipe of ours open should it outlive a moment.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const QByteArray parent = QByteArray::number(::getpid());
        char* arguments[] = {const_cast<char*>(mountlook::helperName), const_cast<char*>(parent.constData()), nullptr};
        pid_t pid = -1;
        const int error = ::posix_spawn(&pid, program.constData(), &actions, nullptr, arguments, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        if (error != 0) {
            ::close(ends[0]);
            failed(program);
            return -1;
        }
        m_pid = pid;
        m_channel = ends[0];
        ++m_generation;
        return ends[0];
    }

    void failed(const QByteArray& program)
    {
        // Mounts that may hang are left out meanwhile; try again a little later.
        m_retryAt = Clock::now() + std::chrono::seconds(10);
        if (!m_warned)
            qWarning("roror: the mount-look helper %s could not be started", program.constData());
        m_warned = true;
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_serving = false;
    bool m_wanted = false;
    bool m_warned = false;
    Clock::time_point m_retryAt;
    int m_channel = -1;
    pid_t m_pid = -1;
    quint64 m_generation = 0;
    quint32 m_lastId = 0;
    std::unordered_map<quint32, Pending> m_pending;
};

} // namespace

void lookInHelper(const QByteArray& path, MountProbes::Answered answered)
{
    MountLookHelper::shared().look(path, std::move(answered));
}

} // namespace roror
