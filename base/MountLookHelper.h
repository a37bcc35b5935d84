#pragma once

#include "base/MountProbes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace roror {

// One message from the mount-look helper, once checked.
struct MountLookMessage {
    bool alive = false; // the answer to "are you there", not to a look
    quint32 id = 0;
    // None where the helper found nothing, or its figures cannot be true (sizes past what a
    // signed 64-bit count holds, more free or available than there is, no block size).
    std::optional<MountAnswer> answer;
    bool operator==(const MountLookMessage&) const = default;
};

// None when the message is not one of ours: the wrong size, another wire version, an unknown kind.
std::optional<MountLookMessage> readMountLookMessage(QByteArrayView message);

// Speaks to a mount-look helper program (helpers/roror-mount-look.cpp), starting it on first need
// and again once it is gone. Nothing here waits on the helper: a look is sent and answered later
// from the thread reading the helper's answers, or at once when there is no helper to ask.
//
// A helper is judged by its own thread, which answers "are you there" at once whatever its looks
// wait on: one that does not (killed or stopped while a look held one of its threads in a file
// system, so its socket never closes) is abandoned and replaced, and its looks go unanswered. One
// that ends or is abandoned before it ever answered is started again only after a pause, doubled
// each time up to a limit and ended by the first answer. One that answered is replaced at once a
// few times in a row; past them the pause grows with the starts made within the longest pause,
// whatever they answered, so a helper that answers once and ends is not started at every look.
// An answer to a question never asked is dropped and counted; a look not answered within its
// limit is ended unanswered.
class MountLookHelper {
public:
    using Clock = std::chrono::steady_clock;

    struct Options {
        QString program; // the helper program, absolute
        std::chrono::milliseconds firstPause{1000};
        std::chrono::milliseconds longestPause{60000};
        // Helpers that answered replaced at once one after another; each one past them doubles the
        // pause. One that lived the longest pause starts the count again.
        int quickStarts = 4;
        // A look not answered by then is ended unanswered; the helper may still be held on it.
        std::chrono::milliseconds lookLimit{60000};
        // While a look is out, a helper silent for quietMs is asked whether it is there; one that
        // has not answered aliveLimit later is gone.
        std::chrono::milliseconds quiet{1000};
        std::chrono::milliseconds aliveLimit{2000};
        std::function<Clock::time_point()> now; // default: the steady clock
    };

    explicit MountLookHelper(Options options);
    // Ends the helper; looks still out go unanswered.
    ~MountLookHelper();
    MountLookHelper(const MountLookHelper&) = delete;
    MountLookHelper& operator=(const MountLookHelper&) = delete;

    // stat and statfs of `path` in the helper; `answered` is called once, from any thread (also
    // before this returns), with none when the helper found nothing, could not be asked, or went.
    void look(const QByteArray& path, MountProbes::Answered answered);

    // For tests: how many helpers were started, and the one running now (-1: none).
    int starts() const;
    // Answers dropped because no question of that id was out.
    int droppedAnswers() const;
    qint64 helperPid() const;

    // The program's own, running the helper beside its executable; never destroyed.
    static MountLookHelper& shared();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace roror
