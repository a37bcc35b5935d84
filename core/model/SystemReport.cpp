/*
 * Holds one machine snapshot as nested records whose fields are all optional, so a missing reading
 * stays apart from a zero or an empty text. Each record gives its JSON key names through
 * codingKeys() and compares field by field through recordEquality::same. A few members are set up
 * when a record is built: the CPU constructor fills in loadAverage, and the report constructor
 * merges the single battery into the battery list. Disk::id and ProcessInfo::id derive a key on
 * each call and store nothing.
 */
#include "core/model/SystemReport.h"

#include "core/model/RecordEquality.h"
#include "core/model/ShownText.h"

#include <QHash>
#include <QUuid>

namespace roror {

using recordEquality::same;

namespace {
// Used only by Disk::id when a disk has neither mount, device nor name. Every call makes a new
// random UUID, so two calls on the same disk give different texts.
QString freshIdentity()
{
    // The UUID is written without braces and in upper case, for example
    // "1B4E28BA-2FA1-11D2-883F-0016D3CCA427".
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}
} // namespace

// Hardware

const QStringList& SystemReport::Hardware::codingKeys()
{
    // A function-local static is built once, on the first call, and C++ makes that first build
    // thread-safe. Callers may keep the returned reference for the whole run. The key order is the
    // coded order and matches the member order.
    static const QStringList keys{QStringLiteral("model"),      QStringLiteral("cpu_model"),
                                  QStringLiteral("total_ram"),  QStringLiteral("disk_size"),
                                  QStringLiteral("os_version"), QStringLiteral("refresh_rate")};
    return keys;
}

bool SystemReport::Hardware::operator==(const Hardware& o) const
{
    // Equality runs through same() on each field, so it follows the rules the header gives for
    // texts and floating-point values rather than plain operator==.
    return same(model, o.model) && same(cpuModel, o.cpuModel) && same(totalRAM, o.totalRAM)
        && same(diskSize, o.diskSize) && same(osVersion, o.osVersion) && same(refreshRate, o.refreshRate);
}

// CPU

SystemReport::CPU::CPU(std::optional<double> usage_, std::optional<QList<double>> perCore_,
                       std::optional<bool> perCoreEstimated_, std::optional<double> load1_,
                       std::optional<double> load5_, std::optional<double> load15_, std::optional<qint64> coreCount_,
                       std::optional<qint64> logicalCPU_, std::optional<QList<double>> loadAverage_,
                       std::optional<qint64> pCoreCount_, std::optional<qint64> eCoreCount_)
    : usage(usage_)
    , perCore(std::move(perCore_))
    , perCoreEstimated(perCoreEstimated_)
    , load1(load1_)
    , load5(load5_)
    , load15(load15_)
    , coreCount(coreCount_)
    , logicalCPU(logicalCPU_)
    , loadAverage(std::move(loadAverage_))
    , pCoreCount(pCoreCount_)
    , eCoreCount(eCoreCount_)
{
    // Only an absent list is filled in; a list passed in, even an empty one, is kept as it is.
    // Present loads keep their 1, 5, 15 order and absent ones leave no gap. For example, load1 =
    // 0.5, load5 absent and load15 = 1.2 give [0.5, 1.2].
    if (!loadAverage) {
        QList<double> filled;
        for (const auto& load : {load1, load5, load15}) {
            if (load)
                filled.append(*load);
        }
        // If all three loads are absent, loadAverage becomes a present empty list. The record is
        // then not the same as a default-built CPU, whose loadAverage stays absent.
        loadAverage = filled;
    }
}

const QStringList& SystemReport::CPU::codingKeys()
{
    static const QStringList keys{
        QStringLiteral("usage"),        QStringLiteral("per_core"),    QStringLiteral("per_core_estimated"),
        QStringLiteral("load1"),        QStringLiteral("load5"),       QStringLiteral("load15"),
        QStringLiteral("core_count"),   QStringLiteral("logical_cpu"), QStringLiteral("load_average"),
        QStringLiteral("p_core_count"), QStringLiteral("e_core_count")};
    return keys;
}

bool SystemReport::CPU::operator==(const CPU& o) const
{
    // loadAverage takes part in equality even though the constructor may have derived it from
    // load1, load5 and load15.
    return same(usage, o.usage) && same(perCore, o.perCore) && same(perCoreEstimated, o.perCoreEstimated)
        && same(load1, o.load1) && same(load5, o.load5) && same(load15, o.load15) && same(coreCount, o.coreCount)
        && same(logicalCPU, o.logicalCPU) && same(loadAverage, o.loadAverage) && same(pCoreCount, o.pCoreCount)
        && same(eCoreCount, o.eCoreCount);
}

// GPU

const QStringList& SystemReport::GPU::codingKeys()
{
    static const QStringList keys{QStringLiteral("name"),        QStringLiteral("usage"),
                                  QStringLiteral("memory_used"), QStringLiteral("memory_total"),
                                  QStringLiteral("core_count"),  QStringLiteral("note")};
    return keys;
}

bool SystemReport::GPU::operator==(const GPU& o) const
{
    return same(name, o.name) && same(usage, o.usage) && same(memoryUsed, o.memoryUsed)
        && same(memoryTotal, o.memoryTotal) && same(coreCount, o.coreCount) && same(note, o.note);
}

// Memory

const QStringList& SystemReport::Memory::codingKeys()
{
    static const QStringList keys{QStringLiteral("total"),        QStringLiteral("used"),
                                  QStringLiteral("used_percent"), QStringLiteral("swap_used"),
                                  QStringLiteral("swap_total"),   QStringLiteral("cached"),
                                  QStringLiteral("pressure")};
    return keys;
}

bool SystemReport::Memory::operator==(const Memory& o) const
{
    return same(total, o.total) && same(used, o.used) && same(usedPercent, o.usedPercent) && same(swapUsed, o.swapUsed)
        && same(swapTotal, o.swapTotal) && same(cached, o.cached) && same(pressure, o.pressure);
}

// Disk

SystemReport::Disk::Disk(std::optional<QString> name_, std::optional<QString> mount_, std::optional<qint64> total_,
                         std::optional<qint64> used_, std::optional<double> usedPercent_,
                         std::optional<QString> device_, std::optional<QString> fstype_, std::optional<bool> external_)
    : name(std::move(name_))
    , mount(std::move(mount_))
    , device(std::move(device_))
    , total(total_)
    , used(used_)
    , usedPercent(usedPercent_)
    , fstype(std::move(fstype_))
    , external(external_)
{
}

// Tries the fields in order: mount, then device, then name. Only the first one present is used, so
// two disks with the same mount share an id even when their devices differ.
QString SystemReport::Disk::id() const
{
    if (mount)
        return *mount;
    if (device)
        return *device;
    if (name)
        return *name;
    // With none of the three fields present, each call returns a new identity. Code that looks the
    // disk up again by id will not find the earlier one.
    return freshIdentity();
}

const QStringList& SystemReport::Disk::codingKeys()
{
    // There are eight keys, and there is no key for `available`. The order follows the members,
    // not the constructor's argument order, in which device comes after usedPercent.
    static const QStringList keys{QStringLiteral("name"),   QStringLiteral("mount"),   QStringLiteral("device"),
                                  QStringLiteral("total"),  QStringLiteral("used"),    QStringLiteral("used_percent"),
                                  QStringLiteral("fstype"), QStringLiteral("external")};
    return keys;
}

bool SystemReport::Disk::operator==(const Disk& o) const
{
    // `available` is compared here even though it has no coding key. Two disks that code the same
    // can still be unequal.
    return same(name, o.name) && same(mount, o.mount) && same(device, o.device) && same(total, o.total)
        && same(used, o.used) && same(usedPercent, o.usedPercent) && same(fstype, o.fstype)
        && same(external, o.external) && same(available, o.available);
}

// DiskIO, DiskIOHistory

const QStringList& SystemReport::DiskIO::codingKeys()
{
    // DiskIO and DiskIOHistory use the defaulted operator==, so their fields compare as plain
    // std::optional values, not through same().
    static const QStringList keys{QStringLiteral("read_rate"), QStringLiteral("write_rate")};
    return keys;
}

const QStringList& SystemReport::DiskIOHistory::codingKeys()
{
    static const QStringList keys{QStringLiteral("read_history"), QStringLiteral("write_history")};
    return keys;
}

// Battery

const QStringList& SystemReport::Battery::codingKeys()
{
    static const QStringList keys{QStringLiteral("percent"), QStringLiteral("charging"),
                                  QStringLiteral("status"),  QStringLiteral("time_left"),
                                  QStringLiteral("health"),  QStringLiteral("cycle_count"),
                                  QStringLiteral("capacity")};
    return keys;
}

bool SystemReport::Battery::operator==(const Battery& o) const
{
    return same(percent, o.percent) && same(charging, o.charging) && same(status, o.status)
        && same(timeLeft, o.timeLeft) && same(health, o.health) && same(cycleCount, o.cycleCount)
        && same(capacity, o.capacity);
}

// Network, NetworkHistory

const QStringList& SystemReport::Network::codingKeys()
{
    static const QStringList keys{QStringLiteral("down"),        QStringLiteral("up"),          QStringLiteral("name"),
                                  QStringLiteral("rx_rate_mbs"), QStringLiteral("tx_rate_mbs"), QStringLiteral("ip")};
    return keys;
}

bool SystemReport::Network::operator==(const Network& o) const
{
    return same(down, o.down) && same(up, o.up) && same(name, o.name) && same(rxRateMBs, o.rxRateMBs)
        && same(txRateMBs, o.txRateMBs) && same(ip, o.ip);
}

const QStringList& SystemReport::NetworkHistory::codingKeys()
{
    static const QStringList keys{QStringLiteral("rx_history"), QStringLiteral("tx_history")};
    return keys;
}

// Proxy

const QStringList& SystemReport::Proxy::codingKeys()
{
    static const QStringList keys{QStringLiteral("enabled"), QStringLiteral("type"), QStringLiteral("host")};
    return keys;
}

bool SystemReport::Proxy::operator==(const Proxy& o) const
{
    return same(enabled, o.enabled) && same(type, o.type) && same(host, o.host);
}

// Thermal

const QStringList& SystemReport::Thermal::codingKeys()
{
    static const QStringList keys{QStringLiteral("cpu_temp"),      QStringLiteral("gpu_temp"),
                                  QStringLiteral("battery_temp"),  QStringLiteral("fan_speed"),
                                  QStringLiteral("fan_count"),     QStringLiteral("system_power"),
                                  QStringLiteral("adapter_power"), QStringLiteral("battery_power")};
    return keys;
}

// ProcessInfo

qint64 SystemReport::ProcessInfo::id() const
{
    // A present pid always wins, so two processes with the same pid share an id whatever their
    // names are.
    if (pid)
        return *pid;
    // Without a pid, the id comes from the name alone, so every process with that name and no pid
    // gets the same id.
    if (name) {
        // Hash the composed form so that canonically equal names share an identity.
        return static_cast<qint64>(qHash(name->normalized(QString::NormalizationForm_C)));
    }
    // Zero is what a record with neither pid nor name gets, so all such records share one id.
    return 0;
}

std::optional<QString> SystemReport::ProcessInfo::shownName(const std::optional<QString>& name)
{
    // trimmed() is used only for this test: a name of only spaces or tabs gives nullopt. A name
    // that passes keeps its surrounding white space.
    if (!name || name->trimmed().isEmpty())
        return std::nullopt;
    // ShownText::visible changes how control and direction characters appear, so the result may
    // differ from the stored name. The stored name is left as it was.
    return ShownText::visible(*name);
}

const QStringList& SystemReport::ProcessInfo::codingKeys()
{
    static const QStringList keys{QStringLiteral("pid"),     QStringLiteral("ppid"), QStringLiteral("name"),
                                  QStringLiteral("command"), QStringLiteral("cpu"),  QStringLiteral("memory")};
    return keys;
}

bool SystemReport::ProcessInfo::operator==(const ProcessInfo& o) const
{
    return same(pid, o.pid) && same(ppid, o.ppid) && same(name, o.name) && same(command, o.command) && same(cpu, o.cpu)
        && same(memory, o.memory);
}

// SystemReport

SystemReport::SystemReport(std::optional<QString> host_, std::optional<QString> platform_,
                           std::optional<qint64> healthScore_, std::optional<QString> healthScoreMsg_,
                           std::optional<QString> uptime_, std::optional<qint64> uptimeSeconds_,
                           std::optional<qint64> procs_, std::optional<Hardware> hardware_, std::optional<CPU> cpu_,
                           QList<GPU> gpu_, std::optional<Memory> memory_, std::optional<QList<Disk>> disks_,
                           std::optional<qint64> trashSize_, std::optional<bool> trashApprox_,
                           std::optional<DiskIO> diskIO_, std::optional<DiskIOHistory> diskIOHistory_,
                           std::optional<QList<Network>> network_, std::optional<NetworkHistory> networkHistory_,
                           std::optional<Proxy> proxy_, QList<Battery> batteries_, std::optional<Battery> battery_,
                           std::optional<Thermal> thermal_, QList<ProcessInfo> topProcesses_)
    : host(std::move(host_))
    , platform(std::move(platform_))
    , healthScore(healthScore_)
    , healthScoreMsg(std::move(healthScoreMsg_))
    , uptime(std::move(uptime_))
    , uptimeSeconds(uptimeSeconds_)
    , procs(procs_)
    , hardware(std::move(hardware_))
    , cpu(std::move(cpu_))
    , gpu(std::move(gpu_))
    , memory(std::move(memory_))
    , disks(std::move(disks_))
    , trashSize(trashSize_)
    , trashApprox(trashApprox_)
    , diskIO(diskIO_)
    , diskIOHistory(std::move(diskIOHistory_))
    , network(std::move(network_))
    , networkHistory(std::move(networkHistory_))
    , proxy(std::move(proxy_))
    , batteries(std::move(batteries_))
    , thermal(thermal_)
    , topProcesses(std::move(topProcesses_))
{
    // A non-empty `batteries` wins and `battery_` is then dropped. Otherwise a present `battery_`
    // becomes a one-element list. The report keeps no separate single battery; battery() reads it
    // back from this list.
    if (batteries.isEmpty() && battery_)
        batteries = {*battery_};
}

std::optional<SystemReport::Battery> SystemReport::battery() const
{
    // Returns a copy of the first entry, so changes to the result do not reach the report.
    if (batteries.isEmpty())
        return std::nullopt;
    return batteries.first();
}

const QStringList& SystemReport::codingKeys()
{
    // There are 23 keys. "battery" and "batteries" come before "network" here, while in the member
    // order network comes before batteries. Code that walks these keys follows this order, not the
    // struct's.
    static const QStringList keys{QStringLiteral("host"),         QStringLiteral("platform"),
                                  QStringLiteral("health_score"), QStringLiteral("health_score_msg"),
                                  QStringLiteral("uptime"),       QStringLiteral("uptime_seconds"),
                                  QStringLiteral("procs"),        QStringLiteral("hardware"),
                                  QStringLiteral("cpu"),          QStringLiteral("gpu"),
                                  QStringLiteral("memory"),       QStringLiteral("disks"),
                                  QStringLiteral("trash_size"),   QStringLiteral("trash_approx"),
                                  QStringLiteral("disk_io"),      QStringLiteral("disk_io_history"),
                                  QStringLiteral("battery"),      QStringLiteral("batteries"),
                                  QStringLiteral("network"),      QStringLiteral("network_history"),
                                  QStringLiteral("proxy"),        QStringLiteral("thermal"),
                                  QStringLiteral("top_processes")};
    return keys;
}

bool SystemReport::operator==(const SystemReport& o) const
{
    // `batteries` is compared but the derived battery() is not. Two reports built one with
    // `battery`, the other with the same entry in `batteries`, therefore compare equal.
    return same(host, o.host) && same(platform, o.platform) && same(healthScore, o.healthScore)
        && same(healthScoreMsg, o.healthScoreMsg) && same(uptime, o.uptime) && same(uptimeSeconds, o.uptimeSeconds)
        && same(procs, o.procs) && same(hardware, o.hardware) && same(cpu, o.cpu) && same(gpu, o.gpu)
        && same(memory, o.memory) && same(disks, o.disks) && same(trashSize, o.trashSize)
        && same(trashApprox, o.trashApprox) && same(diskIO, o.diskIO) && same(diskIOHistory, o.diskIOHistory)
        && same(network, o.network) && same(networkHistory, o.networkHistory) && same(proxy, o.proxy)
        && same(batteries, o.batteries) && same(thermal, o.thermal) && same(topProcesses, o.topProcesses);
}

} // namespace roror
