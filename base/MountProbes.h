#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QtGlobal>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace roror {

// What statvfs tells of a mounted file system, in units of fragmentSize.
struct FileSystemFigures {
    quint64 blocks = 0;
    quint64 freeBlocks = 0;      // the blocks reserved for root included
    quint64 availableBlocks = 0; // what an ordinary user may still write
    quint64 fragmentSize = 0;
    bool operator==(const FileSystemFigures&) const = default;
};

// What a look at one mount path found.
struct MountAnswer {
    bool isDirectory = false;
    std::optional<FileSystemFigures> figures;
    bool operator==(const MountAnswer&) const = default;
};

// Asks mounts for their figures without letting one that stops answering (a network share whose
// server went away, a FUSE server that hangs) hold the caller. Each share is asked off the caller's
// thread, at most once at a time: its mounts (one share bound at many paths) are looked
// at one after another, so a share that stops answering holds one look however many paths it is
// bound at. The caller waits a short while for the answers and takes what has come; a share still
// silent is left out, at every path, until it answers. When more shares are due than there are
// places, those looked at longest ago go first, so every mount gets its turn.
class MountProbes {
public:
    struct Limits {
        int waitMs = 400;          // how long one call waits for the looks it starts
        int answerLimitMs = 5000;  // a look outstanding for longer means the mount is not answering
        int outstandingLimit = 16; // shares at most looked at once within the answer limit; one
                                   // past it holds only its own share's place
        int shareRefreshMs = 0;    // a mount that may hang and answered this recently keeps its
                                   // answer: each look costs its server a round trip
    };

    struct Request {
        QString key;         // one per mount: a new mount at the same path has a key of its own
        QString path;        // the mount path
        bool mayHang = true; // false for a file system on this machine's own disks or memory
        QString share;       // the store mounted (its device id or source); empty: the key
    };
    // The look itself; it may block for ever. Run on the mount looks (lookOnThread).
    using Look = std::function<std::optional<MountAnswer>(const Request& request)>;
    // Or a look that answers by itself: it starts the look and returns, and calls `answered` once
    // (from any thread, also before it returns), or never when the mount does not answer.
    using Answered = std::function<void(const std::optional<MountAnswer>& answer)>;
    using StartLook = std::function<void(const Request& request, Answered answered)>;

    MountProbes(Look look, Limits limits);
    MountProbes(StartLook start, Limits limits);
    MountProbes(const MountProbes&) = delete;
    MountProbes& operator=(const MountProbes&) = delete;

    // The answers to hand out now, by key: a fresh one where it came within the wait, else the
    // last one while its mount is slow but within the answer limit, or not looked at this time;
    // absent while a mount does not answer or its look failed. What was learnt of mounts not
    // asked for is kept.
    QHash<QString, std::optional<MountAnswer>> ask(const QList<Request>& requests);

    // Forgets the mounts whose keys are not in `present` (the whole mount table) once their look
    // has ended; one still under way keeps its place, so that it is never asked twice at once.
    void keepOnly(const QSet<QString>& present);

    // How many looks are under way (for tests).
    int outstanding() const;

private:
    struct State;
    struct Chain;
    // Looks at the chain's mounts one after another, each once the one before has answered.
    static void runChain(const std::shared_ptr<State>& state, const StartLook& start,
                         const std::shared_ptr<Chain>& chain);

    std::shared_ptr<State> m_state;
    StartLook m_start;
    Limits m_limits;
};

// Runs `look` for `request` on the mount looks (WorkKinds.h) and hands its answer to `answered`. A
// look still out after `limit` (a second at least) leaves the kind's count, so that looks at other
// shares still get a thread, and answers once it ends; one that waited past the limit for a thread
// answers none.
void lookOnThread(const MountProbes::Look& look, const MountProbes::Request& request, MountProbes::Answered answered,
                  std::chrono::milliseconds limit);

// stat and statfs of a path in our helper program (roror-mount-look, found by mountLookHelperFor)
// which shares nothing with this process but a socket: a file system that never
// answers holds one of the helper's threads, never this program's end, and the helper ends with
// this program. `answered` is called on the thread reading the helper's answers (or at once when
// the helper cannot be asked), with none when it went or found nothing (MountLookHelper.h).
void lookInHelper(const QByteArray& path, MountProbes::Answered answered);

// Where the running program finds the helper (mountLookHelperFor).
QString mountLookHelperPath();
// Where the program at `program` (absolute, links resolved) finds the helper: in an install, the
// helper folder at the same place relative to its bin folder whatever the prefix; else (a build
// folder) beside it.
QString mountLookHelperFor(const QString& program);

} // namespace roror
