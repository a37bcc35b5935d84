#pragma once

// Every kind of work that may wait on something outside the program (a share that stopped
// answering, a tool, another process's lock), with its threads and limits. Such work runs only on
// the threads of its kind (WorkKind): never on the global pool, never on the window thread, and no
// pool or thread of its own beside these. None of these threads is ever joined, by a destructor or
// at Quit (QuitPolicy.h says what Quit waits for). A thread stuck past its limit leaves its kind's
// count, up to the kind's second number, so what is stuck never starves what answers.
//
// Which share a piece of work waits on is LocalMounts::shareOf: the calls below name it from the
// path the work reads, off the caller's thread (placeOfPath).

#include "base/WorkKind.h"
#include "base/LocalMounts.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace roror {

// Longest a scan may go without reading a listing or meeting an item before it is given up.
inline constexpr std::chrono::seconds scanStallLimit{30};
// Longest a look at a share may take before the share counts as not answering (as the Overview
// judges its volumes).
inline constexpr std::chrono::seconds shareLookLimit{5};

// The kinds: (threads for local work, stuck threads beside them); work on shares runs beside these,
// one piece per share at a time (WorkKind).
// Scans: a scan's own walk (8, 32), the measuring of the folders it found (4, 16), the tools it
// runs, git (4, 16); and the waits for a scan whose service answers only once it is done (Storage
// Analysis) (4, 16), kept apart so that they never hold the threads the scans need.
WorkKind& folderScans();
WorkKind& folderSizes();
WorkKind& toolRuns();
WorkKind& scanWaits();
// The pages' own runs (previews, cleans, optimizations, the protection files) (4, 16): a home on a
// share that stopped answering holds one of these threads, not the pool's.
WorkKind& pageRuns();
// The choosers' folder listings (4, 16); each holds its thread and the listing model's gatherer.
WorkKind& folderListings();
// Trash moves (1, 4): one batch at a time for each place (the share its items or the home lie on,
// or local disks), in the order asked, so two batches never race for the same item. A move is never
// given up once it runs: what it did must be counted.
WorkKind& trashMoves();
// Changes of the window's background picture (1, 4), in the order asked.
WorkKind& backgroundChanges();
// The window's reading of the desktop's wallpaper, its settings (a tool) and picture (1, 4); and of
// its custom background picture, whose stored copy lives in the settings folder (1, 4). One at a
// time each: every window reads the same.
WorkKind& desktopReadings();
WorkKind& backgroundReadings();
// Application icons for the tables (4, 16); an icon read stuck on a dead home leaves the count.
WorkKind& iconReadings();
// The install step of a self-update: unpacking with tar and gzip, each wait on them bounded and
// ended as the program stops (DiskImage); then the forced end of the process after the relaunch
// (1, 2).
WorkKind& updateInstalls();
// The update's own files (1, 4): the download written to the temporary folder, which may lie on a
// share; its steps in turn.
WorkKind& updateFiles();
// Status readings that may wait on the home or a tool: the Trash's size, the desktop's proxy
// settings (2, 4). Each reading runs once at a time (LastReading).
WorkKind& statusReadings();
// The settings file's reads (SettingsStore) (2, 4).
WorkKind& settingsFiles();
// The settings file's writer, which takes the saves in the order handed over, and its follower,
// which reads the file again when another process changed it (2, 2): each holds its thread for the
// whole run. A save stuck on the disk or behind another process's lock holds only the writer; Quit
// gives the saves handed over a bounded wait (QuitPolicy.h).
WorkKind& settingsThreads();
// Looks at mounts that run on a thread of this program (MountProbes): a file system on this
// machine's own disks or memory, or figures a test hands in (16, 64); MountProbes has one look per
// share out at most. Those that may hang are looked at in our helper program, whose answers are read by one
// thread per helper for as long as it lives (2, 2).
WorkKind& mountLooks();
WorkKind& mountLookReaders();
// The reaping of tools killed at their limit that did not end (ToolRunner), held in a file system
// that stopped answering (1, 1): one thread looks at all of them in turn, never waiting on one, and
// ends once none is left.
WorkKind& toolReaping();
// At Quit, the removal of the Trash records of moves given up under way (TrashMove::settleBeforeExit)
// (1, 1): the Trash may lie on a share that stopped answering, and Quit waits for it only so long.
WorkKind& trashRecordRemovals();

// Every kind above.
const QList<WorkKind*>& workKinds();

// Runs `work` on the folder scans and returns its value, or throws what it threw; WorkStalled once
// the counter it moves on stays put for `limit`. `place` is the share it waits on (shareOf).
template <typename T>
T runUnlessStalled(std::function<T(std::atomic<quint64>& progress)> work, std::chrono::milliseconds limit,
                   const QString& place = QString())
{
    return folderScans().run<T>(place, std::move(work), limit);
}

// How a kind asks whether a share still answers: our mount-look helper.
inline PlaceLook shareLook()
{
    return PlaceLook{&LocalMounts::lookAtShare, shareLookLimit};
}

// The share work over `path` waits on (LocalMounts::shareOf), or `find` in its place (which must
// agree with shareOf where the mount table alone names the share): named at once where the table
// alone tells (the kernel's, read from /proc, never from a disk), so that work on a share known stuck
// is refused at once; else found on a thread of the kind's, since following the path's links looks
// at the disk and the caller may be the window thread.
inline WorkPlace placeOfPath(const QString& path, std::function<QString()> find = {})
{
    if (std::optional<QString> share = LocalMounts::shareOfByTable(path))
        return *share;
    return WorkPlace::foundBy(find ? std::move(find) : [path] { return LocalMounts::shareOf(path); });
}

// A reading that may wait on a file system or a tool, taken on the status readings so that its
// caller keeps time. One runs at a time: the caller waits up to `wait` for a reading it started, and
// otherwise gets the last one that came (none before the first). A reading that never ends holds
// only its own thread, and none other starts while it runs.
inline constexpr std::chrono::seconds readingLimit{10};

template <typename T>
class LastReading {
public:
    explicit LastReading(std::chrono::milliseconds wait)
        : m_wait(wait)
    {
    }

    std::optional<T> value(std::function<T()> read)
    {
        const std::shared_ptr<State> state = m_state;
        std::unique_lock lock(state->lock);
        if (state->running)
            return state->last;
        state->running = true;
        const std::uint64_t started = ++state->started;
        lock.unlock();
        // Given up at its limit, it leaves the kind's count; it still ends the reading when it ends.
        statusReadings().start<bool>(
            QString(),
            [state, read = std::move(read)](std::atomic<quint64>&) {
                auto outcome = workkind::Outcome<T>::of(read);
                const std::lock_guard done(state->lock);
                if (outcome.value)
                    state->last = std::move(outcome.value);
                state->finished = state->started;
                state->running = false;
                state->done.notify_all();
                return true;
            },
            readingLimit);
        lock.lock();
        state->done.wait_for(lock, m_wait, [&] { return state->finished >= started; });
        return state->last;
    }

private:
    struct State {
        std::mutex lock;
        std::condition_variable done;
        bool running = false;
        std::uint64_t started = 0;
        std::uint64_t finished = 0;
        std::optional<T> last;
    };
    std::chrono::milliseconds m_wait;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace roror
