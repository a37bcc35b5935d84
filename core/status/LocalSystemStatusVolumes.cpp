/*
 * Turns the source's volume readings into SystemReport::Disk records. diskFromVolume fills each
 * record's name, capacities and external flag. deduplicatedDisks drops repeated mounts and sorts
 * internal volumes ahead of external ones. primaryDisk picks the record to lead with.
 * diskSnapshots runs that chain and, when no volume is left, builds a single record from the home
 * folder's volume. The data-volume, root and /Volumes/ paths drive the naming, the root drop and
 * the choice of primary disk. parseMounts separately reads mount listing lines into device and
 * type by mount path.
 */
#include "core/status/LocalSystemStatus.h"

#include "core/model/AppLocalization.h"
#include "core/status/LocalSystemStatusState.h"

#include <QSet>
#include <QUuid>
#include <algorithm>

namespace roror::LocalSystemStatus {

using namespace detail;

namespace {

const QString rootPath = QStringLiteral("/");
const QString dataVolumePath = QStringLiteral("/System/Volumes/Data");
const QString externalPrefix = QStringLiteral("/Volumes/");

// Capacities into the record, both used figures only when total and available were read. Where
// the source counts the bytes in use apart from the ones reserved for the system, used, its
// percentage and the space left are df's: the reserve counts neither as used nor as available.
// Otherwise used = total - available, never below 0.
void fillCapacity(SystemReport::Disk& disk, std::optional<qint64> total, std::optional<qint64> available,
                  std::optional<qint64> inUse = std::nullopt)
{
    disk.total = total;
    if (!total || !available)
        return;
    // Example: total 500, available 100, in use 350 gives used 350 and 350 / 450 = 77.8%. The
    // reserved 50 is left out. Without the in-use figure, used is 400 and the percentage is 80%.
    if (inUse) {
        const qint64 used = std::max<qint64>(0, *inUse);
        const double base = static_cast<double>(used) + static_cast<double>(std::max<qint64>(0, *available));
        disk.used = used;
        disk.usedPercent = base > 0 ? static_cast<double>(used) / base * 100.0 : 0.0;
        disk.available = std::max<qint64>(0, *available);
        return;
    }
    const qint64 used = std::max<qint64>(0, *total - *available);
    disk.used = used;
    disk.usedPercent = *total > 0 ? static_cast<double>(used) / static_cast<double>(*total) * 100.0 : 0.0;
}

// Unicode text order: by scalar values after canonical composition.
bool textLess(const QString& a, const QString& b)
{
    // Composing first makes a precomposed and a decomposed "é" compare equal. The order then
    // follows code points, not any locale.
    const QList<uint> x = a.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> y = b.normalized(QString::NormalizationForm_C).toUcs4();
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
}

} // namespace

// Reads lines shaped like "/dev/disk3s1 on /System/Volumes/Data (apfs, local, journaled)". The
// device is the text before the first " on ", the path runs up to the next " (", and the first
// option is taken as the file system type. Lines of any other shape are skipped.
QMap<QString, MountInfo> parseMounts(const QString& text)
{
    QMap<QString, MountInfo> table;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype on = line.indexOf(QLatin1String(" on "));
        if (on < 0)
            continue;
        const qsizetype open = line.indexOf(QLatin1String(" ("), on + 4);
        if (open < 0 || !line.endsWith(QLatin1Char(')')))
            continue;
        const qsizetype close = line.size() - 1;
        if (close < open + 2)
            continue;
        MountInfo info;
        info.device = line.left(on);
        const QString mountPath = line.mid(on + 4, open - on - 4);
        const QStringList options = line.mid(open + 2, close - open - 2).split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (!options.isEmpty())
            info.fstype = options.first().trimmed();
        // A later line for the same mount path replaces the earlier one.
        table.insert(mountPath, info);
    }
    return table;
}

std::optional<QString> shareName(const VolumeReading& volume)
{
    static const QStringList networkTypes
        = {QStringLiteral("nfs"),   QStringLiteral("nfs4"),  QStringLiteral("cifs"),    QStringLiteral("smb3"),
           QStringLiteral("smbfs"), QStringLiteral("afpfs"), QStringLiteral("webdav"),  QStringLiteral("davfs"),
           QStringLiteral("ceph"),  QStringLiteral("9p"),    QStringLiteral("afs"),     QStringLiteral("glusterfs"),
           QStringLiteral("sshfs"), QStringLiteral("fuse"),  QStringLiteral("macfuse"), QStringLiteral("osxfuse")};
    const QString type = volume.fstype.value_or(QString());
    const QString source = volume.device.value_or(QString()).trimmed();
    const bool fuse = type.startsWith(QLatin1String("fuse."));
    // Local devices and any type outside the list are not shares. Any "fuse." subtype counts, with
    // the subtype as its kind: "fuse.sshfs" has kind "sshfs".
    if (source.startsWith(QLatin1String("/dev/")) || (!fuse && !networkTypes.contains(type)))
        return std::nullopt;
    // A source that only repeats the kind of file system ("fuse", "sshfs") or says nothing names
    // no share.
    const QString kind = fuse ? type.mid(5) : type;
    // A source such as "host:/export" is itself the share's name.
    if (!source.isEmpty() && source != QLatin1String("none") && source != type && source != kind)
        return source;
    QString path = volume.mountPath;
    // Trailing slashes are dropped, but never the last character, so "/mnt/share/" gives "share"
    // while "/" stays "/".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QString last = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return last.isEmpty() ? path : last;
}

SystemReport::Disk diskFromVolume(const VolumeReading& volume)
{
    SystemReport::Disk disk;
    const QString& path = volume.mountPath;
    disk.mount = path;
    disk.device = volume.device;
    disk.fstype = volume.fstype;
    fillCapacity(disk, volume.totalCapacity, volume.availableCapacity, volume.usedCapacity);
    if (path == dataVolumePath)
        disk.name = AppLocalization::coreText(QStringLiteral("内置磁盘"), QStringLiteral("Internal Disk"));
    else
        disk.name = volume.name ? *volume.name : shareName(volume).value_or(path);
    // A volume counts as external when it is mounted under /Volumes/ or reads as removable.
    disk.external = path.startsWith(externalPrefix) || volume.removable.value_or(false);
    return disk;
}

QList<SystemReport::Disk> deduplicatedDisks(const QList<SystemReport::Disk>& disks)
{
    const bool hasDataVolume
        = std::any_of(disks.begin(), disks.end(), [](const auto& d) { return d.mount == dataVolumePath; });
    QList<SystemReport::Disk> kept;
    QSet<QString> seen;
    for (const SystemReport::Disk& disk : disks) {
        // While the data volume is listed, the root record is dropped.
        if (hasDataVolume && disk.mount == rootPath)
            continue;
        // Records are keyed by mount, then device, then name. One with none of these gets a fresh
        // UUID, so it is always kept. For a repeated key, the first record wins.
        const QString key = disk.mount ? *disk.mount
            : disk.device              ? *disk.device
            : disk.name                ? *disk.name
                                       : QUuid::createUuid().toString();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        kept.append(disk);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const SystemReport::Disk& a, const SystemReport::Disk& b) {
        const bool ea = a.external.value_or(false);
        const bool eb = b.external.value_or(false);
        // Internal records sort first. Within each group they sort by mount path, with a missing
        // mount counting as empty text; stable_sort keeps input order for equal paths.
        if (ea != eb)
            return !ea;
        return textLess(a.mount.value_or(QString()), b.mount.value_or(QString()));
    });
    return kept;
}

SystemReport::Disk primaryDisk(const QList<SystemReport::Disk>& disks)
{
    // An empty list gives a named placeholder at root with no capacities.
    if (disks.isEmpty()) {
        SystemReport::Disk made;
        made.name = QStringLiteral("Macintosh HD");
        made.mount = rootPath;
        return made;
    }
    // The data volume is preferred, then root. Otherwise the first record is taken, which after
    // sorting is an internal one whenever any exists.
    for (const QString& path : {dataVolumePath, rootPath}) {
        for (const SystemReport::Disk& disk : disks) {
            if (disk.mount == path)
                return disk;
        }
    }
    return disks.first();
}

QList<SystemReport::Disk> diskSnapshots()
{
    const auto src = source();
    QList<SystemReport::Disk> disks;
    for (const VolumeReading& volume : src->volumes())
        disks.append(diskFromVolume(volume));
    disks = deduplicatedDisks(disks);
    if (!disks.isEmpty())
        return disks;

    // No volume at all: the home folder's volume stands for the disk, at its own mount where the
    // source knows it.
    SystemReport::Disk home;
    // With no home volume reading, the record gets the placeholder name at root and no capacities.
    const std::optional<VolumeReading> volume = src->homeVolume();
    home.name = volume && volume->name ? *volume->name : QStringLiteral("Macintosh HD");
    home.mount = volume && !volume->mountPath.isEmpty() ? volume->mountPath : rootPath;
    if (volume)
        fillCapacity(home, volume->totalCapacity, volume->availableCapacity, volume->usedCapacity);
    return {home};
}

} // namespace roror::LocalSystemStatus
