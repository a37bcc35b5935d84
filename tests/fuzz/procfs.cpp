// The readers of the kernel's own files (/proc, /sys, /etc/os-release) and of the session's proxy
// settings, each given the same text, and the battery figures read as counters from its lines.
#include "platform/linux/LinuxProcfs.h"
#include "platform/linux/LinuxProxy.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace roror;
    using namespace roror::LinuxProcfs;
    // Every parser gets the same text. The checks that follow abort, which the fuzzer reports as a
    // crash, when a result leaves the range its reader keeps.
    const std::string_view text = fuzz::view(data, size);
    parseProcStat(text);
    const MemoryReading memory = parseMeminfo(text);
    // Memory figures are optional, and any that are present must not be negative.
    for (const auto& figure : {memory.total, memory.used, memory.cached, memory.swapUsed, memory.swapTotal}) {
        if (figure && *figure < 0)
            std::abort();
    }
    parseProcMounts(text);
    for (const MountEntry& entry : parseProcMountinfo(text))
        isUserVolume(entry);
    parseDiskstats(text);
    parseOsRelease(text);
    // A CPU list may hold at most maxCPUNumber + 1 entries.
    if (const auto cpus = parseCPUList(text); cpus && cpus->size() > maxCPUNumber + 1)
        std::abort();
    parseCpuinfoModelName(text);
    // Uptime must lie in [0, maxUptimeSeconds). The negated test also aborts on NaN, since every
    // comparison with NaN is false.
    if (const auto uptime = parseUptime(text); uptime && !(*uptime >= 0 && *uptime < maxUptimeSeconds))
        std::abort();
    parseLoadavg(text);
    parseProcessStat(text);
    const QByteArray raw = fuzz::bytes(data, size);
    // The second argument is the input's first 15 bytes read as UTF-8.
    processCommand(raw, QString::fromUtf8(raw.left(15)));
    processName(raw, QString::fromUtf8(raw.left(15)));
    decodeUdevEscapes(QString::fromUtf8(raw));
    LinuxProxy::fromResolvedAddress(QString::fromUtf8(raw));
    // The environment lookup answers every variable name with the whole input.
    LinuxProxy::fromEnvironment([&raw](const char*) { return QString::fromUtf8(raw); });
    LinuxProxy::fromGnomeSettings(QString::fromUtf8(raw));
    LinuxProxy::kdeSettings(QString::fromUtf8(raw), [&raw](const char*) { return QString::fromUtf8(raw); });

    // Twelve pieces, one per battery figure. The indexing runs up to 11, so it relies on there
    // being twelve pieces.
    const QList<QByteArray> lines = fuzz::pieces(data, size, 12);
    const auto counter
        = [&](int i) { return parseCounter(std::string_view(lines[i].constData(), size_t(lines[i].size()))); };
    BatteryFiles files;
    files.capacity = counter(0);
    files.status = QString::fromUtf8(lines[1]).trimmed();
    files.energyNow = counter(2);
    files.energyFull = counter(3);
    files.powerNow = counter(4);
    files.chargeNow = counter(5);
    files.chargeFull = counter(6);
    files.currentNow = counter(7);
    files.timeToEmpty = counter(8);
    files.timeToFull = counter(9);
    const BatteryReading battery = batteryReading(files);
    // A reported battery percent must lie between 0 and 100 inclusive.
    if (battery.percent && !(*battery.percent >= 0 && *battery.percent <= 100))
        std::abort();
    // The capacity worked out from the last two counters must not be negative.
    if (const auto capacity = batteryCapacityPercent(counter(10), counter(11)); capacity && *capacity < 0)
        std::abort();
    return 0;
}
