/*
 * Turns one SystemReport snapshot and the model's process list into what the Overview page shows.
 * statusCards calls each card builder in a fixed order. Each builder copies report fields into a
 * card's visual body, or, when nothing is known, leaves the body empty and adds a plain row saying
 * so. Helpers in the anonymous namespace hold the rules several builders share: how a volume's
 * free space is found, which process list feeds the processes card, and how processes are ranked
 * by their figure as displayed with pid as the tie-break. Texts for both languages come through
 * pick, and byte sizes through DashboardText::bytes.
 */
#include "app/dashboard/overview/DashboardView.h"

#include "core/model/SystemWords.h"
#include "app/dashboard/DashboardText.h"
#include "core/status/LocalSystemStatus.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace roror {

// Any value other than memory maps to "cpu", so processUsageSortFromRaw reads back both names
// exactly.
QString toRaw(ProcessUsageSort sort)
{
    return sort == ProcessUsageSort::memory ? QStringLiteral("memory") : QStringLiteral("cpu");
}

// Matching is exact and case-sensitive, so "CPU" or an empty string yields nullopt and the caller
// must choose its own default.
std::optional<ProcessUsageSort> processUsageSortFromRaw(const QString& raw)
{
    if (raw == QLatin1String("cpu"))
        return ProcessUsageSort::cpu;
    if (raw == QLatin1String("memory"))
        return ProcessUsageSort::memory;
    return std::nullopt;
}

namespace DashboardView {

using DashboardText::bytes;
using DashboardText::pick;
using Language = AppResolvedLanguage;

namespace {

// This is the separator for the detail, chip, status and host lines; hostSummary also splits a
// decorated host name on it.
const QString dot = QStringLiteral(" · ");
const QString slash = QStringLiteral(" / ");

// This is true only for a present, non-empty string, so a present but empty value counts as
// missing everywhere it is used.
bool nonEmpty(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

// The figure as the list shows it, to one decimal: processes whose shown figures are equal are
// equal to the sort, so hidden digits that wander between refreshes do not make rows trade places.
double shownFigure(std::optional<double> value)
{
    const double v = value.value_or(0.0);
    // NaN compares unequal to everything and would break the strict ordering the sort relies on.
    // Mapping it to minus infinity puts it after every real figure.
    if (std::isnan(v))
        return -std::numeric_limits<double>::infinity();
    bool ok = false;
    // Rounding goes through the displayed text, so 12.34 and 12.26 both become 12.3, tie, and fall
    // back to pid order. If the text does not parse back, the raw value is used.
    const double shown = DashboardText::fixed(v, 1).toDouble(&ok);
    return ok ? shown : v;
}

// Descending by a figure as shown, an absent one counting 0; one that is not a number never moves
// ahead. Equal figures keep the order of their pids, so they hold their places from one refresh
// to the next.
QList<SystemReport::ProcessInfo> sortedDescending(QList<SystemReport::ProcessInfo> list,
                                                  std::optional<double> SystemReport::ProcessInfo::*field)
{
    // Only these small keys are sorted; at records each row's original index, so the rows
    // themselves are moved into place once at the end.
    struct Keyed {
        double figure;
        qint64 pid;
        qsizetype at;
    };
    std::vector<Keyed> keys;
    keys.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i)
        keys.push_back({shownFigure(list[i].*field), list[i].pid.value_or(std::numeric_limits<qint64>::max()), i});
    // The order compares the figure, then the pid. stable_sort keeps the input order for rows
    // equal on both, such as two rows without a pid.
    std::stable_sort(keys.begin(), keys.end(), [](const Keyed& a, const Keyed& b) {
        if (a.figure != b.figure)
            return a.figure > b.figure;
        return a.pid < b.pid;
    });
    QList<SystemReport::ProcessInfo> sorted;
    sorted.reserve(list.size());
    for (const Keyed& k : keys)
        sorted.append(std::move(list[k.at]));
    return sorted;
}

const QList<SystemReport::ProcessInfo>& processSource(const QList<SystemReport::ProcessInfo>& processUsage,
                                                      const SystemReport& report)
{
    // A reference is returned, so the result is valid only while both arguments live.
    return processUsage.isEmpty() ? report.topProcesses : processUsage;
}

QString noDataText(Language language)
{
    return pick(language, QStringLiteral("没有数据"), QStringLiteral("No data"));
}

// What is left on a volume: what the probe measured where the volume keeps space back for the
// system (so that df's Avail is shown), else total - used, never below 0; absent without figures.
std::optional<qint64> freeBytes(const SystemReport::Disk& d)
{
    // available is used only when total and used are also present. For example, total 500, used
    // 300 and available 180 shows 180, not 200. A negative figure is clamped to 0.
    if (d.available && d.total && d.used)
        return std::max<qint64>(*d.available, 0);
    // For example, total 500 and used 520 gives -20, which is clamped to 0.
    if (d.total && d.used)
        return std::max<qint64>(*d.total - *d.used, 0);
    return std::nullopt;
}

} // namespace

int gridColumnCount(double width)
{
    // Zero, negative and NaN widths all give 1, since !(NaN > 0) is true.
    if (!(width > 0))
        return 1;
    // n columns fit when n*min + (n-1)*spacing <= width, that is n <= (width + spacing) / (min +
    // spacing). With width 780, (780+12)/(248+12) = 3.05, so 3 columns.
    const int columns = static_cast<int>(std::floor((width + gridSpacing) / (gridMinimumColumnWidth + gridSpacing)));
    return std::max(columns, 1);
}

QList<StatusCardData> statusCards(const std::optional<SystemReport>& report,
                                  const QList<SystemReport::ProcessInfo>& processUsage, Language language)
{
    if (!report)
        return {};
    // The list holds six cards, or seven when gpuCard returns one. The GPU card sits between
    // memory and disk.
    QList<StatusCardData> cards{cpuCard(*report, language), memoryCard(*report, language)};
    if (auto gpu = gpuCard(*report, language))
        cards.append(*gpu);
    cards.append(diskCard(*report, language));
    cards.append(powerCard(*report, language));
    cards.append(networkCard(*report, language));
    cards.append(processCard(*report, processUsage, language));
    return cards;
}

StatusCardData cpuCard(const SystemReport& report, Language language)
{
    CPUVisualBody body;
    // Without a cpu record the body keeps its defaults, and only the load text is filled in; that
    // text then says the core count is unknown.
    if (report.cpu) {
        body.usage = report.cpu->usage;
        body.cores = report.cpu->perCore.value_or(QList<double>());
        body.coresEstimated = report.cpu->perCoreEstimated.value_or(false);
    }
    body.loadText = loadText(report.cpu, language);
    // The column count is fixed at 4, not derived from the number of cores.
    body.columns = 4;
    body.language = language;
    return StatusCardData{QStringLiteral("CPU"), QStringLiteral("cpu"), {}, body};
}

QString loadText(const std::optional<SystemReport::CPU>& cpu, Language language)
{
    QList<double> figures;
    if (cpu) {
        // The separate load1, load5 and load15 fields come first, and only present ones are used.
        // For example, 1.5, absent, 0.8 gives "1.50 / 0.80".
        for (const auto& load : {cpu->load1, cpu->load5, cpu->load15}) {
            if (load)
                figures.append(*load);
        }
        // loadAverage is read only when all three separate fields are absent.
        if (figures.isEmpty())
            figures = cpu->loadAverage.value_or(QList<double>());
    }
    QStringList loads;
    for (double figure : figures)
        loads.append(DashboardText::fixed(figure, 2));
    const QString loadPart = loads.join(slash);

    const QString unknownCores = pick(language, QStringLiteral("核心数未知"), QStringLiteral("Core count unknown"));
    QString corePart = unknownCores;
    if (cpu) {
        // The P+E split needs both counts present and at least one positive. For example, 8 and 4
        // give "8P+4E", while 0 and 0 fall through to the logical count.
        if (cpu->pCoreCount && cpu->eCoreCount && (*cpu->pCoreCount > 0 || *cpu->eCoreCount > 0))
            corePart = QString::number(*cpu->pCoreCount) + QStringLiteral("P+") + QString::number(*cpu->eCoreCount)
                + QLatin1Char('E');
        else if (cpu->logicalCPU)
            corePart = QString::number(*cpu->logicalCPU)
                + pick(language, QStringLiteral(" 个核心"), QStringLiteral(" cores"));
    }
    // With no load figures the text is just the core part; otherwise it reads like "1.50 / 1.20 /
    // 0.90, 8P+4E".
    return loadPart.isEmpty() ? corePart : loadPart + QStringLiteral(", ") + corePart;
}

StatusCardData memoryCard(const SystemReport& report, Language language)
{
    MemoryVisualBody body;
    body.language = language;
    // usedPercent defaults to 0 below, so this flag is what tells a real 0% from a missing
    // reading.
    body.usedPercentKnown = report.memory && report.memory->usedPercent;
    if (const auto& m = report.memory) {
        body.usedPercent = m->usedPercent.value_or(0.0);
        // An absent swap total, or one below 1 byte, leaves swapPercent at its default and avoids
        // dividing by zero. For example, 1 GiB used of 4 GiB gives 25.
        if (m->swapTotal && *m->swapTotal >= 1)
            body.swapPercent
                = static_cast<double>(m->swapUsed.value_or(0)) / static_cast<double>(*m->swapTotal) * 100.0;
        body.usedBytes = m->used;
        body.totalBytes = m->total;
        body.cachedBytes = m->cached;
        body.swapUsedBytes = m->swapUsed;
        body.swapTotalBytes = m->swapTotal;
        body.pressure = m->pressure;
        // Available memory is total minus used, clamped at 0, and is set only when both are
        // present.
        if (m->total && m->used)
            body.availBytes = std::max<qint64>(*m->total - *m->used, 0);
    }
    return StatusCardData{
        pick(language, QStringLiteral("内存"), QStringLiteral("Memory")), QStringLiteral("memorychip"), {}, body};
}

std::optional<StatusCardData> gpuCard(const SystemReport& report, Language language)
{
    // Only the first GPU in the report is shown.
    if (report.gpu.isEmpty())
        return std::nullopt;
    const SystemReport::GPU& g = report.gpu.first();
    const auto positive = [](std::optional<double> v) { return v && *v > 0; };
    // The card is dropped when there is no usage and neither memory figure is positive, so a GPU
    // record with only a name produces no card.
    if (!g.usage && !positive(g.memoryUsed) && !positive(g.memoryTotal))
        return std::nullopt;
    GPUVisualBody body;
    body.name = g.name;
    body.usage = g.usage;
    body.memoryUsed = g.memoryUsed;
    body.memoryTotal = g.memoryTotal;
    body.coreCount = g.coreCount;
    body.note = g.note;
    // The GPU temperature comes from the thermal record, not from the GPU record.
    body.temperature = report.thermal ? report.thermal->gpuTemp : std::nullopt;
    body.language = language;
    return StatusCardData{QStringLiteral("GPU"), QStringLiteral("cpu.fill"), {}, body};
}

StatusCardData diskCard(const SystemReport& report, Language language)
{
    QList<SystemReport::Disk> internal;
    QList<SystemReport::Disk> external;
    // Disks are split by the external flag, with an absent flag counting as internal. Internal
    // ones come first, and each group keeps the report's order.
    for (const SystemReport::Disk& disk : report.disks.value_or(QList<SystemReport::Disk>())) {
        if (disk.external.value_or(false))
            external.append(disk);
        else
            internal.append(disk);
    }
    // Labels and numbering are worked out per call, so numbering restarts at 1 in each group.
    const QList<DiskVisualBody::Item> items = mapDiskItems(QStringLiteral("INTR"), internal, language)
        + mapDiskItems(QStringLiteral("EXTR"), external, language);
    StatusCardData card{
        pick(language, QStringLiteral("磁盘"), QStringLiteral("Disk")), QStringLiteral("internaldrive"), {}, {}};
    // With no disks at all the card gets no visual body, only a single no-data row.
    if (items.isEmpty()) {
        card.rows.append({pick(language, QStringLiteral("磁盘"), QStringLiteral("Disk")), noDataText(language)});
        return card;
    }
    DiskVisualBody body;
    body.disks = items;
    // The IO rates and histories are optional; absent ones leave the body's defaults.
    if (report.diskIO) {
        body.readRate = report.diskIO->readRate;
        body.writeRate = report.diskIO->writeRate;
    }
    if (report.diskIOHistory) {
        body.readHistory = report.diskIOHistory->readHistory.value_or(QList<double>());
        body.writeHistory = report.diskIOHistory->writeHistory.value_or(QList<double>());
    }
    card.customBody = body;
    return card;
}

QList<DiskVisualBody::Item> mapDiskItems(const QString& prefix, const QList<SystemReport::Disk>& disks,
                                         Language language)
{
    QList<DiskVisualBody::Item> items;
    // Only volumes without a name of their own (shares are named by their source) are numbered.
    const auto named = [](const SystemReport::Disk& d) { return nonEmpty(d.name) && d.name != d.mount; };
    // A lone unnamed volume gets the bare prefix ("INTR"); with two or more they become "INTR1",
    // "INTR2" in list order. A name equal to the mount counts as unnamed.
    const qsizetype unnamed = std::count_if(disks.begin(), disks.end(), [&](const auto& d) { return !named(d); });
    qsizetype number = 0;
    for (qsizetype i = 0; i < disks.size(); ++i) {
        const SystemReport::Disk& d = disks[i];
        DiskVisualBody::Item item;
        // The index is part of the id, so two disks with the same mount, or with none, still get
        // distinct ids.
        item.id = prefix + QLatin1Char('-') + QString::number(i) + QLatin1Char('-') + d.mount.value_or(QString());
        if (named(d)) {
            item.label = prefix;
            item.volumeName = d.name;
        } else {
            ++number;
            item.label = unnamed < 2 ? prefix : prefix + QString::number(number);
        }
        item.usedText = bytes(d.used, language);
        item.freeText = bytes(freeBytes(d), language);
        // Only totalText depends on a total being present; used and free always get a text from
        // bytes, even when their figure is absent.
        if (d.total)
            item.totalText = bytes(d.total, language);
        // A share named by its source says it once.
        if (d.device != item.volumeName)
            item.deviceText = d.device;
        item.isExternal = d.external.value_or(false);
        item.percent = d.usedPercent;
        QStringList detail;
        // The detail reads like "APFS · /", with the filesystem upper-cased; it stays unset when
        // neither part is present.
        if (nonEmpty(d.fstype))
            detail.append(d.fstype->toUpper());
        if (nonEmpty(d.mount))
            detail.append(*d.mount);
        if (!detail.isEmpty())
            item.detail = detail.join(dot);
        items.append(item);
    }
    return items;
}

StatusCardData powerCard(const SystemReport& report, Language language)
{
    const QString title = pick(language, QStringLiteral("电源"), QStringLiteral("Power"));
    // Without a battery the card has no visual body, only a status row.
    if (report.batteries.isEmpty()) {
        StatusCardData card{title, QStringLiteral("battery.100percent"), {}, {}};
        card.rows.append({pick(language, QStringLiteral("状态"), QStringLiteral("Status")),
                          pick(language, QStringLiteral("没有电池"), QStringLiteral("No battery"))});
        return card;
    }
    // Only the first battery is shown. The thermal power figures are copied only when a thermal
    // record exists.
    const SystemReport::Battery& b = report.batteries.first();
    const std::optional<SystemReport::Thermal>& t = report.thermal;
    PowerVisualBody body;
    body.language = language;
    body.percent = b.percent;
    body.isCharging = b.charging.value_or(false);
    body.statusText = batteryStatusText(b, t, language);
    if (t) {
        body.adapterPower = t->adapterPower;
        body.systemPower = t->systemPower;
        body.batteryPower = t->batteryPower;
    }
    if (const auto health = batteryHealthText(b, language)) {
        if (b.capacity) {
            const qint64 capacity = *b.capacity;
            // The tint uses its own thresholds of 60 and 80: for example, 82 is tinted success, 70
            // amber and 55 danger.
            const ThemeTone tint = capacity < 60 ? ThemeTone::danger
                : capacity < 80                  ? ThemeTone::amber
                                                 : ThemeTone::success;
            body.chips.append(
                {QStringLiteral("heart.fill"), *health + dot + QString::number(capacity) + QLatin1Char('%'), tint});
        } else {
            // Without a capacity, the health text comes straight from the battery record and is
            // shown without a percentage, in a muted tone.
            body.chips.append({QStringLiteral("heart.fill"), *health, ThemeTone::muted});
        }
    }
    if (b.cycleCount)
        body.chips.append(
            {QStringLiteral("arrow.triangle.2.circlepath"),
             QString::number(*b.cycleCount) + pick(language, QStringLiteral(" 次"), QStringLiteral(" cycles")),
             ThemeTone::muted});
    // The temperature and fan chips appear only for positive readings, so a reported 0 is hidden.
    if (t && t->batteryTemp && *t->batteryTemp > 0)
        body.chips.append({QStringLiteral("thermometer.medium"),
                           DashboardText::fixed(*t->batteryTemp, 1) + QStringLiteral("°C"), ThemeTone::muted});
    if (t && t->fanSpeed && *t->fanSpeed > 0)
        body.chips.append(
            {QStringLiteral("fan"), QString::number(*t->fanSpeed) + QStringLiteral(" RPM"), ThemeTone::muted});
    return StatusCardData{title, QStringLiteral("bolt.batteryblock"), {}, body};
}

std::optional<QString> batteryHealthText(const SystemReport::Battery& battery, Language language)
{
    // The record's own health text is passed through; if it is absent, powerCard adds no health
    // chip.
    if (!battery.capacity)
        return battery.health;
    // Bands: below 70 is Poor, 70 to 84 is Fair, and 85 and above is Good.
    if (*battery.capacity < 70)
        return pick(language, QStringLiteral("较差"), QStringLiteral("Poor"));
    if (*battery.capacity < 85)
        return pick(language, QStringLiteral("一般"), QStringLiteral("Fair"));
    return pick(language, QStringLiteral("良好"), QStringLiteral("Good"));
}

QString batteryStatusText(const SystemReport::Battery& battery, const std::optional<SystemReport::Thermal>& thermal,
                          Language language)
{
    QStringList parts;
    // A status text takes precedence over the charging flag; "Charging" is used only when there is
    // no status.
    if (nonEmpty(battery.status))
        parts.append(LocalSystemStatus::batteryStateText(*battery.status, language));
    else if (battery.charging.value_or(false))
        parts.append(pick(language, QStringLiteral("充电中"), QStringLiteral("Charging")));
    if (nonEmpty(battery.timeLeft))
        parts.append(*battery.timeLeft);
    // The parts join as "state · time left · 12.5W"; when there are none, the unknown text is
    // returned.
    if (thermal && thermal->systemPower && *thermal->systemPower > 0)
        parts.append(DashboardText::fixed(*thermal->systemPower, 1) + QLatin1Char('W'));
    return parts.isEmpty() ? DashboardText::unknown(language) : parts.join(dot);
}

StatusCardData networkCard(const SystemReport& report, Language language)
{
    const QList<SystemReport::Network> interfaces = report.network.value_or(QList<SystemReport::Network>());
    NetworkVisualBody body;
    for (const SystemReport::Network& n : interfaces) {
        // Rates are summed over all interfaces. Per interface, the rate fields take precedence
        // over down and up, and an interface with neither adds 0.
        body.downRate += n.rxRateMBs ? *n.rxRateMBs : n.down.value_or(0.0);
        body.upRate += n.txRateMBs ? *n.txRateMBs : n.up.value_or(0.0);
    }
    if (report.networkHistory) {
        body.rxHistory = report.networkHistory->rxHistory.value_or(QList<double>());
        body.txHistory = report.networkHistory->txHistory.value_or(QList<double>());
    }
    StatusCardData card{
        pick(language, QStringLiteral("网络"), QStringLiteral("Network")), QStringLiteral("network"), {}, body};
    // The proxy row appears only when proxyText gives a non-empty string.
    if (const auto proxy = proxyText(report); nonEmpty(proxy))
        card.rows.append({pick(language, QStringLiteral("代理"), QStringLiteral("Proxy")), *proxy});
    // Only the first interface with an IP gets a row, labelled with its name, or "IP" when it has
    // none.
    for (const SystemReport::Network& n : interfaces) {
        if (nonEmpty(n.ip)) {
            card.rows.append({n.name.value_or(QStringLiteral("IP")), *n.ip});
            break;
        }
    }
    return card;
}

std::optional<QString> proxyText(const SystemReport& report)
{
    // An absent or disabled proxy yields nullopt. An enabled one with neither type nor host yields
    // an empty string, which networkCard then skips.
    if (!report.proxy || !report.proxy->enabled.value_or(false))
        return std::nullopt;
    QStringList parts;
    if (nonEmpty(report.proxy->type))
        parts.append(*report.proxy->type);
    if (nonEmpty(report.proxy->host))
        parts.append(*report.proxy->host);
    return parts.join(dot);
}

StatusCardData processCard(const SystemReport& report, const QList<SystemReport::ProcessInfo>& processUsage,
                           Language language)
{
    StatusCardData card{pick(language, QStringLiteral("进程"), QStringLiteral("Processes")),
                        QStringLiteral("list.bullet.rectangle"),
                        {},
                        {}};
    QList<StatusCardRowData> rows;
    if (report.procs)
        rows.append({pick(language, QStringLiteral("总数"), QStringLiteral("Total")), QString::number(*report.procs)});
    // Here the ranking is always by CPU, whatever sort the process list uses; mid(0, 3) keeps at
    // most three rows.
    const QList<SystemReport::ProcessInfo> top
        = sortedDescending(processSource(processUsage, report), &SystemReport::ProcessInfo::cpu).mid(0, 3);
    // Each process row carries its cpu figure as percent, which decides below whether it goes to
    // the body or stays a plain row.
    for (const SystemReport::ProcessInfo& p : top)
        rows.append({SystemReport::ProcessInfo::shownName(p.name).value_or(
                         pick(language, QStringLiteral("进程"), QStringLiteral("Process"))),
                     DashboardText::percent(p.cpu, language), p.cpu});
    // With no total and no processes, the card shows a single no-data row and no visual body.
    if (rows.isEmpty()) {
        card.rows.append({pick(language, QStringLiteral("状态"), QStringLiteral("Status")), noDataText(language)});
        return card;
    }
    ProcessVisualBody body;
    // Rows with a percent go to the body; the total row and processes without a CPU figure stay
    // plain rows. The body is set even when it ends up empty.
    for (const StatusCardRowData& row : rows) {
        if (row.percent)
            body.rows.append(row);
        else
            card.rows.append(row);
    }
    card.customBody = body;
    return card;
}

std::optional<QString> hardwareChipText(const SystemReport& report)
{
    // Nothing is returned without a CPU model. The first GPU's core count is appended only when it
    // is at least 1, giving "<model>, 10GPU".
    if (!report.hardware || !nonEmpty(report.hardware->cpuModel))
        return std::nullopt;
    const QString& cpuModel = *report.hardware->cpuModel;
    if (!report.gpu.isEmpty() && report.gpu.first().coreCount && *report.gpu.first().coreCount >= 1)
        return cpuModel + QStringLiteral(", ") + QString::number(*report.gpu.first().coreCount) + QStringLiteral("GPU");
    return cpuModel;
}

QString hostSummary(const std::optional<SystemReport>& report, Language language, const QString& localHostName)
{
    const QString thisMac
        = pick(language, SystemWords::text(QStringLiteral("这台 Mac")), SystemWords::text(QStringLiteral("This Mac")));
    // Without a report, the given host name is used unless it is empty.
    if (!report)
        return localHostName.isEmpty() ? thisMac : localHostName;
    const std::optional<SystemReport::Hardware>& hw = report->hardware;
    QStringList parts;
    // A hardware model takes precedence over the host name.
    if (hw && hw->model)
        parts.append(*hw->model);
    else if (report->host)
        // The probes may already have decorated the host with the chip, sizes and system that
        // follow here; only its own name is taken, so the line does not say them twice.
        parts.append(report->host->section(dot, 0, 0));
    else
        parts.append(thisMac);
    if (const auto chip = hardwareChipText(*report))
        parts.append(*chip);

    // The sizes in the one size text the cards below use; the hardware record's own texts only
    // where the figures are missing (they count in 2^30 bytes under the name GB).
    const QString unknown = DashboardText::unknown(language);
    const std::optional<qint64> memoryTotal = report->memory ? report->memory->total : std::nullopt;
    const std::optional<qint64> diskTotal
        = report->disks && !report->disks->isEmpty() ? report->disks->first().total : std::nullopt;
    QString memoryText = unknown;
    if (memoryTotal)
        memoryText = bytes(memoryTotal, language);
    else if (hw && hw->totalRAM)
        memoryText = *hw->totalRAM;
    QString diskText = unknown;
    if (diskTotal)
        diskText = bytes(diskTotal, language);
    else if (hw && hw->diskSize)
        diskText = *hw->diskSize;
    // The size part is dropped only when both sizes are unknown; a known memory size with an
    // unknown disk still shows "memory / unknown".
    if (!(memoryText == unknown && diskText == unknown))
        parts.append(memoryText + slash + diskText);
    if (hw && nonEmpty(hw->osVersion))
        parts.append(*hw->osVersion);
    // The result reads like "model · chip · memory / disk · system", leaving out the parts whose
    // data is missing.
    return parts.join(dot);
}

std::optional<QString> availableDiskText(const std::optional<SystemReport>& report, Language language)
{
    if (!report || !report->disks || report->disks->isEmpty())
        return std::nullopt;
    // This uses the same free-space rule as the disk card, so the figure matches the first disk's
    // free text there.
    const std::optional<qint64> free = freeBytes(report->disks->first());
    if (!free)
        return std::nullopt;
    return pick(language, QStringLiteral("可用 "), QStringLiteral("Available ")) + bytes(free, language);
}

QList<SystemReport::ProcessInfo> processRows(const QList<SystemReport::ProcessInfo>& processUsage,
                                             const std::optional<SystemReport>& report, ProcessUsageSort sort)
{
    QList<SystemReport::ProcessInfo> source = processUsage;
    // A non-empty model list takes precedence. With an empty list and no report, the result is
    // empty.
    if (source.isEmpty() && report)
        source = report->topProcesses;
    return sortedDescending(
        source, sort == ProcessUsageSort::cpu ? &SystemReport::ProcessInfo::cpu : &SystemReport::ProcessInfo::memory);
}

QString forceQuitMessage(const std::optional<QString>& name, Language language)
{
    const QString shown = SystemReport::ProcessInfo::shownName(name).value_or(
        pick(language, QStringLiteral("这个进程"), QStringLiteral("this process")));
    // The two languages place the name at different points in the sentence, so each message is
    // built on its own.
    if (language == Language::chinese)
        return QStringLiteral("将立即结束 ") + shown + QStringLiteral("。未保存的内容会丢失。");
    return shown + QStringLiteral(" will be ended immediately. Any unsaved work will be lost.");
}

} // namespace DashboardView

} // namespace roror
