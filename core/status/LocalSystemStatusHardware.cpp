/*
 * Turns the status source's hardware and system readings into one LocalSystemOverview and then
 * into display text and report records. makeSystemOverview takes one reading from source().
 * decoratedHost, hardwareSnapshot and gpuSnapshot build their output from that overview through
 * small text helpers. Each helper yields nullopt when its figure is missing, blank or below 1, so
 * a missing piece is left out instead of shown empty. chipDescription is the last fallback for the
 * processor name wherever the overview has none.
 */
#include "core/status/LocalSystemStatus.h"

#include "core/model/AppLocalization.h"
#include "core/status/LocalSystemStatusState.h"
#include "base/PlaceCatalogue.h"

#include <cmath>

namespace roror::LocalSystemStatus {

using namespace detail;

namespace {

// Whitespace-only text counts as missing, so callers can fall back with a single check.
std::optional<QString> nonEmptyTrimmed(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// 120 gives "120Hz"; 0 or a negative rate gives nothing.
std::optional<QString> refreshRateText(const std::optional<qint64>& rate)
{
    if (!rate || *rate < 1)
        return std::nullopt;
    return QString::number(*rate) + QStringLiteral("Hz");
}

// decoratedHost joins its pieces with this separator and also looks for it to detect text it
// already decorated.
const QString separator = QStringLiteral(" \u00B7 ");

} // namespace

// Each line splits at its first colon, so "Time: 10:30" gives key "Time" and value "10:30". Lines
// with no colon, an empty key or an empty value are skipped, and when a key repeats only its first
// value is kept.
QMap<QString, QString> parseProfilerValues(const QString& text)
{
    QMap<QString, QString> values;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString key = line.left(colon).trimmed();
        const QString value = line.mid(colon + 1).trimmed();
        if (key.isEmpty() || value.isEmpty() || values.contains(key))
            continue;
        values.insert(key, value);
    }
    return values;
}

// Reads the leading run of digits, so "120 Hz" gives 120. isNumber also accepts digits from other
// scripts, so instead of stopping there, the loop below turns down the whole value when any of
// them lies outside ASCII 0-9.
std::optional<qint64> intValue(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    qsizetype n = 0;
    while (n < text->size() && text->at(n).isNumber())
        ++n;
    if (n == 0)
        return std::nullopt;
    const QStringView run = QStringView(*text).left(n);
    for (QChar c : run) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    return wholeNumber(run);
}

// A patch of 0 is left off: (14, 2, 0) gives "14.2", while (14, 2, 1) gives "14.2.1".
QString operatingSystemVersionText(int major, int minor, int patch)
{
    QString text = QStringLiteral("%1.%2").arg(major).arg(minor);
    if (patch >= 1)
        text += QStringLiteral(".%1").arg(patch);
    return text;
}

// Prefers the trimmed processor brand. Otherwise it uses the machine name, where any name
// containing "arm64" is reported as "Apple Silicon". A missing or empty machine name gives
// nullopt.
std::optional<QString> chipDescription()
{
    const auto src = source();
    if (const auto brand = nonEmptyTrimmed(src->cpuBrand()))
        return brand;
    const auto machine = src->machineName();
    if (!machine || machine->isEmpty())
        return std::nullopt;
    if (machine->contains(QLatin1String("arm64")))
        return QStringLiteral("Apple Silicon");
    return machine;
}

LocalSystemOverview makeSystemOverview()
{
    const auto src = source();
    const HardwareReading hardware = src->hardware();
    const OSVersionReading os = src->osVersion();
    LocalSystemOverview overview;
    overview.osVersion = os.version;
    overview.osName = os.productName.isEmpty() ? std::nullopt : std::optional(os.productName);
    overview.modelName = hardware.modelName;
    overview.modelIdentifier = hardware.modelIdentifier;
    // The chip name falls back in order: the reading's chip, then its chipset model, then
    // chipDescription().
    overview.chipName = hardware.chip ? hardware.chip
        : hardware.chipsetModel       ? hardware.chipsetModel
                                      : chipDescription();
    overview.gpuCoreCount = hardware.gpuCoreCount;
    overview.displayRefreshRate = hardware.displayRefreshRate;
    overview.gpuName = hardware.gpuName;
    overview.graphicsOnChip = hardware.graphicsOnChip;
    return overview;
}

// Divides by 2^30 and keeps one decimal: 17179869184 bytes gives "16.0 GB".
std::optional<QString> gigabyteText(std::optional<qint64> bytes)
{
    if (!bytes || *bytes < 1)
        return std::nullopt;
    return QString::asprintf("%.1f GB", static_cast<double>(*bytes) / 1073741824.0);
}

// A chip name that is blank after trimming falls back to chipDescription(). A positive GPU core
// count is appended, so "Apple M2" with 10 cores gives "Apple M2, 10GPU".
std::optional<QString> chipText(const LocalSystemOverview& overview)
{
    std::optional<QString> chip = nonEmptyTrimmed(overview.chipName);
    if (!chip)
        chip = nonEmptyTrimmed(chipDescription());
    if (!chip)
        return std::nullopt;
    if (overview.gpuCoreCount && *overview.gpuCoreCount >= 1)
        return *chip + QStringLiteral(", ") + QString::number(*overview.gpuCoreCount) + QStringLiteral("GPU");
    return chip;
}

// Memory falls back to the source's physical memory when the report has no total. Both figures
// give "16.0 GB/494.4 GB"; with only one, that one stands alone.
std::optional<QString> capacityText(const std::optional<SystemReport::Memory>& memory,
                                    const std::optional<SystemReport::Disk>& disk)
{
    std::optional<qint64> memoryBytes = memory ? memory->total : std::nullopt;
    if (!memoryBytes)
        memoryBytes = source()->physicalMemory();
    const auto memoryText = gigabyteText(memoryBytes);
    const auto diskText = gigabyteText(disk ? disk->total : std::nullopt);
    if (memoryText && diskText)
        return *memoryText + QLatin1Char('/') + *diskText;
    return memoryText ? memoryText : diskText;
}

std::optional<QString> osText(const LocalSystemOverview& overview)
{
    const auto version = nonEmptyTrimmed(overview.osVersion);
    if (!version)
        return std::nullopt;
    // A system that names its version but not itself is the platform's own.
    const QString platform
        = placeCatalogue() == PlaceCatalogue::linuxDesktop ? QStringLiteral("Linux") : QStringLiteral("macOS");
    return overview.osName.value_or(platform) + QLatin1Char(' ') + *version;
}

// Text that already contains the separator is returned unchanged, so decorating twice does not
// stack pieces. The model name leads, or the trimmed base when there is no model name. Chip,
// capacities, refresh rate and system follow in that order, for example "MacBook Pro · Apple M2,
// 10GPU · 16.0 GB/494.4 GB · 120Hz · macOS 14.2". Without a given overview it uses the cached one.
QString decoratedHost(const QString& base, const std::optional<SystemReport::Memory>& memory,
                      const std::optional<SystemReport::Disk>& disk, const std::optional<LocalSystemOverview>& given)
{
    if (base.contains(separator))
        return base;
    const LocalSystemOverview overview = given ? *given : cachedOverview();
    QStringList parts;
    if (auto name = nonEmptyTrimmed(overview.modelName))
        parts.append(*name);
    else if (auto trimmedBase = nonEmptyTrimmed(base))
        parts.append(*trimmedBase);
    for (const auto& piece : {chipText(overview), capacityText(memory, disk),
                              refreshRateText(overview.displayRefreshRate), osText(overview)}) {
        if (piece)
            parts.append(*piece);
    }
    // No piece at all leaves the base as it came, even when it is blank.
    if (parts.isEmpty())
        return base;
    return parts.join(separator);
}

// Unlike capacityText, the RAM figure here comes only from memory.total and has no physical-memory
// fallback.
SystemReport::Hardware hardwareSnapshot(const LocalSystemOverview& overview, const SystemReport::Memory& memory,
                                        const SystemReport::Disk& disk)
{
    SystemReport::Hardware hardware;
    hardware.model = overview.modelName ? overview.modelName : overview.modelIdentifier;
    hardware.cpuModel = overview.chipName ? overview.chipName : chipDescription();
    hardware.totalRAM = gigabyteText(memory.total);
    hardware.diskSize = gigabyteText(disk.total);
    hardware.osVersion = osText(overview);
    hardware.refreshRate = refreshRateText(overview.displayRefreshRate);
    return hardware;
}

// Returns at most one entry.
QList<SystemReport::GPU> gpuSnapshot(const LocalSystemOverview& overview)
{
    SystemReport::GPU gpu;
    gpu.coreCount = overview.gpuCoreCount;
    if (!overview.graphicsOnChip) {
        // The processor is no graphics chip here: only a graphics adapter of its own is listed.
        if (!overview.gpuName)
            return {};
        gpu.name = overview.gpuName;
        return {gpu};
    }
    // On-chip graphics with neither a chip name nor a core count gives no entry. With only a core
    // count, the entry carries no name.
    if (!overview.chipName && !overview.gpuCoreCount)
        return {};
    if (overview.chipName)
        gpu.name = *overview.chipName + QStringLiteral(" GPU");
    return {gpu};
}

// Seconds are truncated to whole minutes, and a non-finite value counts as 0. For example, 5400 s
// is 90 minutes and gives "1h 30m"; 100000 s is 1666 minutes and gives "1d 3h".
QString uptimeText(double seconds)
{
    const qint64 minutes = std::isfinite(seconds) ? static_cast<qint64>(seconds / 60.0) : 0;
    QString english;
    QString chinese;
    if (minutes < 60) {
        english = QStringLiteral("%1m").arg(minutes);
        chinese = QStringLiteral("%1 分钟").arg(minutes);
    } else if (minutes < 1440) {
        english = QStringLiteral("%1h %2m").arg(minutes / 60).arg(minutes % 60);
        chinese = QStringLiteral("%1 小时 %2 分钟").arg(minutes / 60).arg(minutes % 60);
    } else {
        english = QStringLiteral("%1d %2h").arg(minutes / 1440).arg((minutes % 1440) / 60);
        chinese = QStringLiteral("%1 天 %2 小时").arg(minutes / 1440).arg((minutes % 1440) / 60);
    }
    return AppLocalization::coreText(chinese, english);
}

} // namespace roror::LocalSystemStatus
