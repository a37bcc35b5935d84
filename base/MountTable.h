#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <string_view>

// The kernel's mount tables (/proc/self/mounts, mountinfo) read as values, and which of their file
// systems answer by themselves: what every layer asks before it looks at a path. Pure text in,
// values out, as the other readers of LinuxProcfs.h.
namespace roror::LinuxProcfs {

struct MountEntry {
    QString device;
    QString mountPath;
    QString fstype;
    QString options;
    // "major:minor" of the mounted file system (mountinfo only): the same for every mount of one
    // store, bind mounts and btrfs subvolumes alike, and its own for each ZFS dataset.
    QString deviceNumber;
    bool operator==(const MountEntry&) const = default;
};
// A field of the kernel's mount tables with its octal escapes (\040 for a space) undone, as bytes.
QByteArray octalUnescaped(std::string_view field);
// /proc/self/mounts, with the kernel's octal escapes (\040 for a space) decoded.
QList<MountEntry> parseProcMounts(std::string_view text);
// /proc/self/mountinfo, likewise decoded; options are the mount's own, not the file system's.
QList<MountEntry> parseProcMountinfo(std::string_view text);

// Whether a mount is a volume the user keeps files on: a file system on a disk, a network share, a
// ZFS dataset or the overlay a live session runs from. Not the system's own (/boot, /boot/efi,
// squashfs images such as snaps) and no pseudo or memory file system.
bool isUserVolume(const MountEntry& entry);

// Whether a file system keeps its files on this machine, so that a call into it answers by itself:
// disks and the kernel's own. Network shares, FUSE (whose server may stop answering), automounts
// and every type not known here may keep a caller waiting for ever.
bool isLocalFileSystem(const QString& fstype);

// Whether looking up `path` (absolute, without links) enters only local file systems: every
// mount of the table at the path or above it. An empty table knows nothing and answers false.
bool crossesOnlyLocalMounts(const QString& path, const QList<MountEntry>& mounts);

// The mount points of the table strictly below `folder` (absolute, without links) whose file
// system is not local: a walk of `folder` must not look at them.
QStringList nonLocalMountsBelow(const QString& folder, const QList<MountEntry>& mounts);

} // namespace roror::LinuxProcfs
