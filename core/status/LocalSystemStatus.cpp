/*
 * Holds the process-wide state the status probes share and assembles the full report. Test hooks
 * for the clock and sleep, the once-computed overview and battery facts, and the rate and history
 * states each live in a function-local static behind its own mutex. snapshot() calls the memory,
 * CPU, disk, process, network, battery and disk I/O probes and derives the health score from them.
 * It then builds the host line, hardware, Trash size and histories, and hands everything to one
 * SystemReport. The number parsers accept plain ASCII and only whole texts, so a stray character
 * gives no value rather than a partial one.
 */
#include "core/status/LocalSystemStatus.h"

#include "core/model/SystemWords.h"
#include "core/model/AppLocalization.h"
#include "core/status/LocalSystemStatusState.h"
#include "platform/ToolRunner.h"

#include <QDateTime>
#include <QStringDecoder>
#include <charconv>
#include <chrono>
#include <cmath>
#include <thread>

namespace roror::LocalSystemStatus {

namespace detail {

namespace {

// Test replacements for the clock and the sampling sleep; an empty function means the real one is
// used.
struct Hooks {
    std::mutex lock;
    std::function<double()> wallClock;
    std::function<void(int)> sleep;
};

// Created on first use; C++ makes that first construction thread-safe, which each state accessor
// below relies on as well.
Hooks& hooks()
{
    static Hooks h;
    return h;
}

// Values read once per process, each under its own mutex, so an overview being built does not hold
// up the battery facts.
struct OnceValues {
    std::mutex overviewLock;
    std::optional<LocalSystemOverview> overview;
    std::mutex batteryLock;
    std::optional<BatteryDetails> battery;
};

OnceValues& onceValues()
{
    static OnceValues values;
    return values;
}

} // namespace

std::shared_ptr<StatusSource> source()
{
    return StatusSource::current();
}

double wallClock()
{
    // The hook is copied under the lock and called after the lock is released, so a slow test
    // clock never holds it and a concurrent setClockForTesting cannot swap the function out
    // mid-call.
    std::function<double()> clock;
    {
        std::lock_guard lock(hooks().lock);
        clock = hooks().wallClock;
    }
    if (clock)
        return clock();
    // Milliseconds to seconds: 1500 ms gives 1.5.
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

void sleepFor(int milliseconds)
{
    std::function<void(int)> sleep;
    {
        std::lock_guard lock(hooks().lock);
        sleep = hooks().sleep;
    }
    if (sleep)
        sleep(milliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

NetworkState& networkState()
{
    static NetworkState state;
    return state;
}

DiskState& diskState()
{
    static DiskState state;
    return state;
}

DiskHistoryState& diskHistoryState()
{
    static DiskHistoryState state;
    return state;
}

NetworkHistoryState& networkHistoryState()
{
    static NetworkHistoryState state;
    return state;
}

TrashState& trashState()
{
    static TrashState state;
    return state;
}

LocalSystemOverview cachedOverview()
{
    auto& once = onceValues();
    std::lock_guard lock(once.overviewLock);
    // makeSystemOverview runs with the lock held, so a second caller waits for the first build
    // instead of starting its own; only resetStateForTesting clears the value.
    if (!once.overview)
        once.overview = makeSystemOverview();
    return *once.overview;
}

BatteryDetails cachedBatteryDetails()
{
    auto& once = onceValues();
    std::lock_guard lock(once.batteryLock);
    if (!once.battery) {
        // These facts, temperature included, are read once and reused by later snapshots, while
        // percent and status come from source()->battery() on each call.
        const BatteryFactsReading facts = source()->batteryFacts();
        once.battery = BatteryDetails{facts.health, facts.cycleCount, facts.capacity, facts.temperature};
    }
    return *once.battery;
}

void appendToHistory(QList<double>& history, double value)
{
    history.append(value);
    // Removes from the front, so the oldest values go and the newest historyLimit entries stay; at
    // size historyLimit + 1, one value is removed at index 0.
    if (history.size() > historyLimit)
        history.remove(0, history.size() - historyLimit);
}

namespace {

// Plain ASCII text with an optional leading "+" dropped (a "-" stays for the parser).
std::optional<QByteArray> numberBytes(QStringView text, bool allowSign)
{
    // Any non-ASCII character, such as a full-width digit, rejects the text before toLatin1 could
    // turn it into something else.
    for (QChar c : text) {
        if (c.unicode() > 0x7f)
            return std::nullopt;
    }
    QByteArray bytes = text.toLatin1();
    if (allowSign && bytes.startsWith('+'))
        bytes.remove(0, 1);
    // With a sign allowed, "+5" becomes "5" and "++5" is rejected; without one, "+5" and "-5" are
    // both rejected, as is an empty text.
    if (bytes.isEmpty() || bytes.startsWith('+') || (!allowSign && bytes.startsWith('-')))
        return std::nullopt;
    // "-+5" and "--5" are rejected here.
    if (bytes.startsWith('-') && bytes.size() > 1 && (bytes[1] == '+' || bytes[1] == '-'))
        return std::nullopt;
    return bytes;
}

template <typename T>
std::optional<T> parseWhole(const std::optional<QByteArray>& bytes)
{
    if (!bytes)
        return std::nullopt;
    T value{};
    const char* first = bytes->constData();
    const char* last = first + bytes->size();
    // from_chars takes no sign but '-', ignores the locale and reports overflow as an error.
    const auto [end, ec] = std::from_chars(first, last, value);
    // The whole text must be consumed: "12a" stops at "a" and gives none, as does a value beyond
    // T's range.
    if (ec != std::errc() || end != last)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<qint64> wholeNumber(QStringView text)
{
    return parseWhole<qint64>(numberBytes(text, true));
}

std::optional<quint64> unsignedNumber(QStringView text)
{
    return parseWhole<quint64>(numberBytes(text, false));
}

std::optional<double> decimalNumber(QStringView text)
{
    return parseWhole<double>(numberBytes(text, true));
}

} // namespace detail

using namespace detail;

// Command runner -----------------------------------------------------------------------------

std::optional<QString> runCommand(const QString& path, const QStringList& arguments, int timeoutMs)
{
    ToolRunOptions options;
    options.timeoutMs = timeoutMs;
    const ToolRunResult result = runTool(path, arguments, options);
    // Every failure gives none, including a non-zero exit that printed output, so callers cannot
    // tell the cases apart.
    if (!result.started || result.timedOut || !result.exitedNormally || result.exitCode != 0)
        return std::nullopt;
    // The whole output is decoded at once, so hasError catches any invalid UTF-8 sequence in it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(result.standardOutput);
    if (decoder.hasError())
        return std::nullopt;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// Health score -------------------------------------------------------------------------------

qint64 healthScore(std::optional<double> cpu, std::optional<double> memory, std::optional<double> disk)
{
    auto term = [](std::optional<double> value) { return value && std::isfinite(*value) ? *value : 0.0; };
    double score = 100.0;
    // Example: CPU 40, memory 50 and disk 30 give 100 - 6 - 10 - 6 = 78, "Good"; all three at 100
    // give 45, "High Pressure".
    score -= 0.15 * term(cpu);
    score -= 0.2 * term(memory);
    score -= 0.2 * term(disk);
    const double rounded = std::round(score); // halves away from zero
    // Converting a non-finite double to an integer is undefined, so such a score becomes 0 before
    // the cast.
    if (!std::isfinite(rounded))
        return 0;
    return static_cast<qint64>(std::clamp(rounded, 0.0, 100.0));
}

QString healthScoreMessage(qint64 score)
{
    if (score >= 76)
        return QStringLiteral("Good");
    if (score >= 46)
        return QStringLiteral("Fair");
    return QStringLiteral("High Pressure");
}

// Snapshot -----------------------------------------------------------------------------------

SystemReport snapshot(const std::optional<ProcessList>& topProcesses)
{
    // Read once (or handed over by the caller's scope): the settings file lies in the home folder,
    // which may be on a share that does not answer.
    const AppLocalization::LanguageScope language(AppLocalization::currentLanguage());
    const SystemReport::Memory memory = memorySnapshot();
    const SystemReport::CPU cpu = cpuSnapshot();
    const QList<SystemReport::Disk> disks = diskSnapshots();
    // The primary disk feeds the health score, the host line and the hardware record alike.
    const SystemReport::Disk primary = primaryDisk(disks);
    // A given list is used as handed over; its full size becomes the process count, while only its
    // first five entries go into the report.
    const ProcessList processes = topProcesses ? *topProcesses : processSnapshot();
    const QList<SystemReport::Network> network = networkSnapshot();
    const std::optional<SystemReport::Battery> battery = batterySnapshot();
    const std::optional<SystemReport::DiskIO> diskIO = diskIOSnapshot();
    const qint64 score = healthScore(cpu.usage, memory.usedPercent, primary.usedPercent);
    const LocalSystemOverview overview = cachedOverview();

    const auto src = source();
    // Without a host name, the fallback label is given in the language fixed by the scope above.
    const QString base = src->hostName().value_or(AppLocalization::coreText(
        SystemWords::text(QStringLiteral("这台 Mac")), SystemWords::text(QStringLiteral("This Mac"))));
    // The uptime is kept as a whole count of seconds; a figure no such count can hold is none.
    std::optional<QString> uptimeString;
    std::optional<qint64> uptimeWhole;
    if (const std::optional<double> uptime = src->uptimeSeconds();
        uptime && *uptime >= 0 && *uptime < 9223372036854775807.0) {
        uptimeString = uptimeText(*uptime);
        uptimeWhole = static_cast<qint64>(*uptime);
    }
    const QString host = decoratedHost(base, memory, primary, overview);
    const OSVersionReading os = src->osVersion();
    QString platform = os.platformName;
    if (os.version)
        platform += QLatin1Char(' ') + *os.version;

    const SystemReport::Hardware hardware = hardwareSnapshot(overview, memory, primary);
    const QList<SystemReport::GPU> gpu = gpuSnapshot(overview);
    const std::optional<qint64> trash = trashSizeSnapshot();
    // Disk history gains a point only when disk I/O was read, while networkHistorySnapshot is
    // called on every snapshot, even with no interface.
    const std::optional<SystemReport::DiskIOHistory> diskHistory = diskIOHistorySnapshot(diskIO);
    const SystemReport::NetworkHistory networkHistory = networkHistorySnapshot(network);
    const std::optional<SystemReport::Proxy> proxy = proxySnapshot();
    QList<SystemReport::Battery> batteries;
    if (battery)
        batteries.append(*battery);

    std::optional<SystemReport::Thermal> thermal;
    // Thermal appears only when the once-read battery facts hold a temperature, so it stays the
    // same between snapshots until the state is reset.
    if (const auto temperature = cachedBatteryDetails().temperature) {
        thermal = SystemReport::Thermal{};
        thermal->batteryTemp = temperature;
    }

    // An empty network list is passed as absent rather than as an empty list.
    return SystemReport(host, platform, score, healthScoreMessage(score), uptimeString, uptimeWhole,
                        static_cast<qint64>(processes.size()), hardware, cpu, gpu, memory, disks, trash, false, diskIO,
                        diskHistory, network.isEmpty() ? std::nullopt : std::optional(network), networkHistory, proxy,
                        batteries, std::nullopt, thermal, processes.mid(0, 5));
}

LocalSystemOverview systemOverview()
{
    return cachedOverview();
}

// Tests --------------------------------------------------------------------------------------

void resetStateForTesting()
{
    {
        std::lock_guard lock(networkState().lock);
        networkState().lastSamples.clear();
    }
    {
        std::lock_guard lock(diskState().lock);
        diskState().lastSample.reset();
    }
    {
        std::lock_guard lock(diskHistoryState().lock);
        diskHistoryState().read.clear();
        diskHistoryState().write.clear();
    }
    {
        std::lock_guard lock(networkHistoryState().lock);
        networkHistoryState().rx.clear();
        networkHistoryState().tx.clear();
    }
    {
        std::lock_guard lock(trashState().lock);
        trashState().size.reset();
        trashState().date.reset();
        trashState().measuring = false;
        // Bumping the generation makes a Trash measure still running drop its result and releases
        // a snapshot waiting on it; clearing measuring lets the next snapshot start a fresh
        // measure.
        ++trashState().generation;
    }
    auto& once = onceValues();
    {
        std::lock_guard lock(once.overviewLock);
        once.overview.reset();
    }
    {
        std::lock_guard lock(once.batteryLock);
        once.battery.reset();
    }
}

void setClockForTesting(std::function<double()> wallClock, std::function<void(int milliseconds)> sleep)
{
    // Both hooks are replaced together, under the same lock wallClock and sleepFor copy them
    // under.
    std::lock_guard lock(hooks().lock);
    hooks().wallClock = std::move(wallClock);
    hooks().sleep = std::move(sleep);
}

} // namespace roror::LocalSystemStatus
