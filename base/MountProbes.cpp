#include "base/MountProbes.h"

#include "base/WorkKinds.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>

namespace roror {

using Clock = std::chrono::steady_clock;

namespace {

QString shareOf(const MountProbes::Request& request)
{
    return request.share.isEmpty() ? request.key : request.share;
}

} // namespace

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
    // The shares being looked at, with when the look under way started.
    QHash<QString, Clock::time_point> shares;
    quint64 turns = 0;
};

struct MountProbes::Chain {
    QString share;
    QList<Request> requests;
    qsizetype next = 0;
    std::shared_ptr<qsizetype> remaining; // the chains the asking call still waits for
};

MountProbes::MountProbes(Look look, Limits limits)
    : MountProbes(
        [look = std::move(look), limit = std::chrono::milliseconds(limits.answerLimitMs)](
            const Request& request, Answered answered) { lookOnThread(look, request, std::move(answered), limit); },
        limits)
{
}

void lookOnThread(const MountProbes::Look& look, const MountProbes::Request& request, MountProbes::Answered answered,
                  std::chrono::milliseconds limit)
{
    // Whichever comes first answers: the look, or its end without a thread.
    struct Once {
        MountProbes::Answered answered;
        std::atomic<bool> began{false};
        std::atomic<bool> done{false};
        void answer(const std::optional<MountAnswer>& answer)
        {
            if (!done.exchange(true))
                answered(answer);
        }
    };
    const auto once = std::make_shared<Once>();
    once->answered = std::move(answered);
    // Shorter limits are for showing a share as silent; a look's thread is not given up so soon
    // that a busy machine's thread start counts as a stuck look.
    constexpr std::chrono::milliseconds leavesCountAfter{1000};
    // Charged to no share: each share has one look out at most already (MountProbes), and a
    // share's look given up must not refuse its next one once it answers.
    mountLooks().startCallingBack(
        QString(),
        [once, look, request](std::atomic<quint64>&) {
            once->began.store(true);
            once->answer(look(request));
        },
        std::max(limit, leavesCountAfter), true,
        [once] {
            // A look under way answers when it ends, however late.
            if (!once->began.load())
                once->answer(std::nullopt);
        });
}

MountProbes::MountProbes(StartLook start, Limits limits)
    : m_state(std::make_shared<State>())
    , m_start(std::move(start))
    , m_limits(limits)
{
}

void MountProbes::runChain(const std::shared_ptr<State>& state, const StartLook& start,
                           const std::shared_ptr<Chain>& chain)
{
    for (;;) {
        Request request;
        {
            std::lock_guard held(state->lock);
            // A mount gone from the table meanwhile is not looked at.
            while (chain->next < chain->requests.size() && !state->mounts.contains(chain->requests[chain->next].key))
                ++chain->next;
            if (chain->next == chain->requests.size()) {
                state->shares.remove(chain->share);
                if (--*chain->remaining == 0)
                    state->changed.notify_all();
                return;
            }
            request = chain->requests[chain->next++];
            const Clock::time_point now = Clock::now();
            State::Slot& slot = state->mounts[request.key];
            slot.running = true;
            slot.startedAt = now;
            slot.turn = ++state->turns;
            state->shares.insert(chain->share, now);
        }
        // The answer may come before the start returns (then this loop goes on) or after (then
        // the answer goes on with the chain), never both.
        enum Step { starting, answeredWhileStarting, started };
        const auto step = std::make_shared<std::atomic<int>>(starting);
        const Answered answered
            = [state, start, chain, key = request.key, step](const std::optional<MountAnswer>& answer) {
                  {
                      std::lock_guard done(state->lock);
                      State::Slot& own = state->mounts[key];
                      own.running = false;
                      own.answered = true;
                      own.last = answer;
                  }
                  int expected = starting;
                  if (!step->compare_exchange_strong(expected, answeredWhileStarting))
                      runChain(state, start, chain);
              };
        try {
            start(request, answered);
        } catch (const std::system_error&) {
            answered(std::nullopt);
        }
        int expected = starting;
        if (step->compare_exchange_strong(expected, started))
            return;
    }
}

QHash<QString, std::optional<MountAnswer>> MountProbes::ask(const QList<Request>& requests)
{
    const Clock::time_point start = Clock::now();
    const auto answerLimit = std::chrono::milliseconds(m_limits.answerLimitMs);
    State& state = *m_state;
    std::unique_lock lock(state.lock);

    // A look past the answer limit holds only its own share: the places are counted among the
    // looks still within it.
    int busy = 0;
    for (const Clock::time_point& since : std::as_const(state.shares))
        busy += start - since < answerLimit ? 1 : 0;
    // The mounts that may be looked at now, those looked at longest ago (or never) first; none
    // of a share whose look is under way.
    QList<const Request*> due;
    QSet<QString> seen;
    const auto shareRefresh = std::chrono::milliseconds(m_limits.shareRefreshMs);
    for (const Request& request : requests) {
        if (seen.contains(request.key))
            continue;
        seen.insert(request.key);
        const State::Slot& slot = state.mounts[request.key];
        const bool fresh = request.mayHang && slot.answered && slot.last && start - slot.startedAt < shareRefresh;
        if (!slot.running && !fresh && !state.shares.contains(shareOf(request)))
            due.append(&request);
    }
    std::stable_sort(due.begin(), due.end(), [&](const Request* a, const Request* b) {
        return state.mounts.value(a->key).turn < state.mounts.value(b->key).turn;
    });
    // Each share due takes one place; its mounts follow one another in it.
    const qsizetype places = std::max(0, m_limits.outstandingLimit - busy);
    const auto remaining = std::make_shared<qsizetype>(0);
    QList<std::shared_ptr<Chain>> chains;
    QHash<QString, Chain*> chainOf;
    for (const Request* request : due) {
        const QString share = shareOf(*request);
        if (Chain* chain = chainOf.value(share)) {
            chain->requests.append(*request);
        } else if (chains.size() < places) {
            chains.append(std::make_shared<Chain>(Chain{share, {*request}, 0, remaining}));
            chainOf.insert(share, chains.last().get());
            state.shares.insert(share, start);
        }
    }
    *remaining = chains.size();

    // Started without the lock: an answer may come at once. The caller is woken once, when the
    // last of its shares is done.
    lock.unlock();
    for (const std::shared_ptr<Chain>& chain : std::as_const(chains))
        runChain(m_state, m_start, chain);
    lock.lock();

    state.changed.wait_until(lock, start + std::chrono::milliseconds(m_limits.waitMs), [&] { return *remaining == 0; });

    const Clock::time_point now = Clock::now();
    QHash<QString, std::optional<MountAnswer>> answers;
    for (const Request& request : requests) {
        const State::Slot slot = state.mounts.value(request.key);
        const auto looking = state.shares.constFind(shareOf(request));
        // A share that stopped answering is out at every path it is bound at.
        const bool silent = looking != state.shares.cend() && now - *looking >= answerLimit;
        const bool slowButAlive = slot.running && now - slot.startedAt < answerLimit;
        answers.insert(request.key,
                       !silent && slot.answered && (!slot.running || slowButAlive) ? slot.last : std::nullopt);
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

} // namespace roror
