/*
 * Computes disk transfer rates, their history and the Trash size. diskIOSnapshot compares per-disk
 * byte counters from the source with the previous reading kept in diskState and replaces that
 * reading on each call, so rates appear from the second call on. diskIOHistorySnapshot appends the
 * rates to bounded read and write lists. The Trash size comes from a background walk started
 * through statusReadings, with a 30-second cache, one measure at a time and a generation number
 * that lets a reset discard a walk still running.
 */
#include "core/status/LocalSystemStatus.h"
#include "base/WorkKinds.h"

#include "core/status/LocalSystemStatusState.h"
#include "base/FolderWalker.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <chrono>
#include <cmath>
#include <limits>
#include <system_error>
#include <thread>

namespace roror::LocalSystemStatus {

using namespace detail;

namespace {

constexpr double mebibyte = 1048576.0;
constexpr double trashCacheSeconds = 30.0;

// Caps at the quint64 maximum instead of wrapping: max - 1 plus 5 gives max.
quint64 saturatingAdd(quint64 a, quint64 b)
{
    return a > std::numeric_limits<quint64>::max() - b ? std::numeric_limits<quint64>::max() : a + b;
}

} // namespace

std::optional<DiskByteCounters> parseDiskByteCounters(const QString& text)
{
    const QRegularExpression readPattern(QStringLiteral("\"Bytes \\(Read\\)\"=(\\d+)"));
    const QRegularExpression writePattern(QStringLiteral("\"Bytes \\(Write\\)\"=(\\d+)"));
    if (!readPattern.isValid() || !writePattern.isValid())
        return std::nullopt;
    bool found = false;
    // Sums every match of the pattern, one per disk, skipping a figure too large for quint64;
    // found is shared by both directions, so one parsed value in either is enough to return
    // counters.
    auto total = [&](const QRegularExpression& pattern) {
        quint64 sum = 0;
        auto it = pattern.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            if (match.lastCapturedIndex() < 1)
                continue;
            const auto value = unsignedNumber(match.capturedView(1));
            if (!value)
                continue;
            sum = saturatingAdd(sum, *value);
            found = true;
        }
        return sum;
    };
    DiskByteCounters counters;
    counters.read = total(readPattern);
    counters.write = total(writePattern);
    if (!found)
        return std::nullopt;
    return counters;
}

std::optional<double> diskTransferRateMBs(quint64 currentBytes, quint64 previousBytes, double elapsed)
{
    // !(elapsed > 0) also rejects a NaN elapsed time. Example: 10485760 bytes over 2 seconds gives
    // 10 / 2 = 5 MB/s.
    if (!(elapsed > 0) || currentBytes < previousBytes)
        return std::nullopt;
    return static_cast<double>(currentBytes - previousBytes) / mebibyte / elapsed;
}

SystemReport::DiskIO diskIORates(const QHash<QString, DiskByteReading>& current, double now,
                                 const std::optional<DiskSample>& previous)
{
    SystemReport::DiskIO io;
    // The first reading has nothing to compare with and gives a record with no rates.
    if (!previous)
        return io;
    // Only disks present in both readings count: a disk attached meanwhile brings its lifetime
    // total, which is no transfer of this interval.
    quint64 read = 0;
    quint64 written = 0;
    bool common = false;
    bool readWentBack = false;
    bool writeWentBack = false;
    for (auto it = current.constBegin(); it != current.constEnd(); ++it) {
        const auto before = previous->disks.constFind(it.key());
        if (before == previous->disks.constEnd())
            continue;
        common = true;
        if (it->readBytes < before->readBytes)
            readWentBack = true;
        else
            read = saturatingAdd(read, it->readBytes - before->readBytes);
        if (it->writeBytes < before->writeBytes)
            writeWentBack = true;
        else
            written = saturatingAdd(written, it->writeBytes - before->writeBytes);
    }
    if (!common)
        return io;
    const double elapsed = now - previous->timestamp;
    // The deltas are already summed, so they pass as current bytes against a previous of 0.
    if (!readWentBack)
        io.readRate = diskTransferRateMBs(read, 0, elapsed);
    if (!writeWentBack)
        io.writeRate = diskTransferRateMBs(written, 0, elapsed);
    return io;
}

std::optional<SystemReport::DiskIO> diskIOSnapshot()
{
    const auto counters = source()->diskCounters();
    // A missing or empty reading leaves the stored sample untouched, so the next rate spans back
    // to the last good reading.
    if (!counters || counters->isEmpty())
        return std::nullopt;
    const double now = wallClock();
    auto& state = diskState();
    std::lock_guard lock(state.lock);
    const SystemReport::DiskIO io = diskIORates(*counters, now, state.lastSample);
    // Stored on every call, so each rate covers only the time since the previous snapshot.
    state.lastSample = DiskSample{*counters, now};
    return io;
}

std::optional<SystemReport::DiskIOHistory> diskIOHistorySnapshot(const std::optional<SystemReport::DiskIO>& diskIO)
{
    if (!diskIO)
        return std::nullopt;
    // An absent rate enters the history as 0, which keeps the read and write lists the same
    // length.
    const double read = diskIO->readRate.value_or(0.0);
    const double write = diskIO->writeRate.value_or(0.0);
    auto& state = diskHistoryState();
    std::lock_guard lock(state.lock);
    appendToHistory(state.read, read);
    appendToHistory(state.write, write);
    // Copies of the lists are returned, taken while the lock is held.
    return SystemReport::DiskIOHistory{state.read, state.write};
}

namespace {

using SteadyClock = std::chrono::steady_clock;

// How long a snapshot waits for the Trash measure it started, and how long a measure may run.
constexpr auto trashWait = std::chrono::milliseconds(1000);
constexpr auto trashWalkLimit = std::chrono::seconds(20);

// The allocated size below `path`; `cut` tells that the deadline stopped the walk.
std::optional<qint64> allocatedSizeWithin(const QString& path, SteadyClock::time_point deadline, bool& cut)
{
    cut = false;
    // A dangling symbolic link still counts as present; only a path that is neither gives none.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return std::nullopt;
    qint64 total = 0;
    WalkOptions options;
    options.skipHidden = true;
    options.skipPackageDescendants = true;
    const bool walked = walkFolder(path, options, [&](const WalkEntry& entry) {
        if (entry.info.isRegularFile)
            total += entry.info.allocatedSize;
        // The deadline is checked after each entry is counted, so the walk stops right after the
        // first entry past it, keeping the partial total with cut set.
        if (SteadyClock::now() < deadline)
            return WalkAction::Continue;
        cut = true;
        return WalkAction::Stop;
    });
    // A walk that walkFolder reports as failed gives none.
    if (!walked)
        return std::nullopt;
    return total;
}

} // namespace

std::optional<qint64> directoryAllocatedSize(const QString& path)
{
    bool cut = false;
    // A deadline of time_point::max() is never reached, so this walk is never cut.
    return allocatedSizeWithin(path, SteadyClock::time_point::max(), cut);
}

std::optional<qint64> trashSizeSnapshot()
{
    // now is the time of this call, and the worker stores it as the date, so the 30-second cache
    // counts from the start of the walk, not its end.
    const double now = wallClock();
    const auto folder = source()->trashFolder();
    auto& state = trashState();
    std::unique_lock lock(state.lock);
    // The cache answers only once a size exists; with no size yet, every call not blocked by a
    // running measure starts a new one.
    if (state.size && state.date && now - *state.date < trashCacheSeconds)
        return state.size;
    // One measure at a time: one held by a Trash that does not answer holds only itself.
    if (state.measuring)
        return state.size;
    state.measuring = true;
    // The generation is captured so that a worker outliving resetStateForTesting can tell its
    // result no longer belongs.
    const quint64 generation = state.generation;
    // On the status readings: a walk held by a Trash that does not answer leaves their count once
    // past its limit.
    statusReadings().start<bool>(
        QString(),
        [folder, now, generation](std::atomic<quint64>&) {
            bool cut = false;
            const std::optional<qint64> size
                = folder ? allocatedSizeWithin(*folder, SteadyClock::now() + trashWalkLimit, cut) : std::nullopt;
            auto& state = trashState();
            std::lock_guard done(state.lock);
            if (state.generation != generation)
                return true;
            state.measuring = false;
            // A walk cut short keeps the last figure, and is tried again after the cache time.
            if (!cut)
                state.size = size;
            // The date is set even for a cut walk, so while an older size is kept, the next try
            // waits out the cache time.
            state.date = now;
            state.measured.notify_all();
            return true;
        },
        std::chrono::duration_cast<std::chrono::milliseconds>(trashWalkLimit) + readingLimit);
    // wait_for releases the lock while it waits up to 1 second, letting the worker take it; on
    // timeout the last figure, possibly absent, is returned while the measure goes on.
    state.measured.wait_for(lock, trashWait, [&] { return state.generation != generation || !state.measuring; });
    return state.size;
}

} // namespace roror::LocalSystemStatus
