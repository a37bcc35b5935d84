/*
 * Turns the kernel's mount-table text into MountEntry lists and judges those entries. Both parsers
 * read one line per mount, undo the octal escapes the kernel writes into paths and sources, and
 * drop any line whose fields they cannot find. The judging helpers then work only on the parsed
 * entries: whether a mount is a volume the user would care about, whether a file system type
 * counts as local, and which non-local mounts lie on a path or below a folder.
 */
#include "base/MountTable.h"

#include "base/KernelText.h"

#include <QSet>

namespace roror::LinuxProcfs {

using namespace kerneltext;

namespace {

QString decodeOctalEscapes(std::string_view s)
{
    return QString::fromUtf8(octalUnescaped(s));
}

} // namespace

// A backslash followed by three octal digits becomes the one byte they spell. Any other byte,
// including a backslash without three such digits after it, is copied as it stands. The result is
// raw bytes, so paths that are not UTF-8 survive until they are decoded.
QByteArray octalUnescaped(std::string_view s)
{
    QByteArray out;
    out.reserve(static_cast<qsizetype>(s.size()));
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size()) {
            const std::string_view digits = s.substr(i + 1, 3);
            bool octal = digits.size() == 3;
            for (char c : digits)
                octal = octal && c >= '0' && c <= '7';
            if (octal) {
                // Worked example: "\040" gives (0<<6)|(4<<3)|0 = 32, the byte for a space.
                out.append(static_cast<char>(((digits[0] - '0') << 6) | ((digits[1] - '0') << 3) | (digits[2] - '0')));
                // Skips the three digits; the loop's own ++i then moves past the last one.
                i += 3;
                continue;
            }
        }
        out.append(s[i]);
    }
    return out;
}

// Reads device, mount path, type and options in that order. A line without the first three is
// skipped. A missing fourth word only leaves the options empty.
QList<MountEntry> parseProcMounts(std::string_view text)
{
    QList<MountEntry> entries;
    forEachLine(text, [&](std::string_view line) {
        Words words(line);
        const auto device = words.next();
        const auto mount = words.next();
        const auto fstype = words.next();
        const auto options = words.next();
        if (!device || !mount || !fstype)
            return;
        entries.append(MountEntry{decodeOctalEscapes(*device), decodeOctalEscapes(*mount), qstr(*fstype),
                                  options ? qstr(*options) : QString()});
    });
    return entries;
}

// The source after the separator becomes the device, the fifth word the mount path and the sixth
// the options. The major:minor word is passed on as the entry's last field.
QList<MountEntry> parseProcMountinfo(std::string_view text)
{
    // id parent major:minor root mount-point options [optional fields...] - fstype source super-options
    QList<MountEntry> entries;
    forEachLine(text, [&](std::string_view line) {
        Words words(line);
        std::optional<std::string_view> w[6];
        for (auto& word : w)
            word = words.next();
        if (!w[5])
            return;
        std::optional<std::string_view> word;
        // Skips optional fields, however many there are, up to the "-" separator. When the line
        // has no separator, word ends empty and the line is dropped.
        while ((word = words.next()) && *word != "-") { }
        const auto fstype = words.next();
        const auto source = words.next();
        if (!word || !fstype || !source)
            return;
        entries.append(MountEntry{decodeOctalEscapes(*source), decodeOctalEscapes(*w[4]), qstr(*fstype), qstr(*w[5]),
                                  qstr(*w[2])});
    });
    return entries;
}

bool isUserVolume(const MountEntry& entry)
{
    const QString& path = entry.mountPath;
    // Matches the folder itself or anything under it, so "/boot/efi" is excluded while "/bootx" is
    // not.
    auto under = [&](QLatin1String folder) { return path == folder || path.startsWith(folder + QLatin1Char('/')); };
    if (under(QLatin1String("/boot")) || under(QLatin1String("/snap")) || under(QLatin1String("/var/lib/snapd"))
        || under(QLatin1String("/proc")) || under(QLatin1String("/sys")) || under(QLatin1String("/dev")))
        return false;
    if (entry.fstype == QLatin1String("squashfs"))
        return false;
    // Stores that are no block device of this machine.
    static const QStringList storeTypes = {QStringLiteral("zfs"),           QStringLiteral("btrfs"),
                                           QStringLiteral("bcachefs"),      QStringLiteral("nfs"),
                                           QStringLiteral("nfs4"),          QStringLiteral("cifs"),
                                           QStringLiteral("smb3"),          QStringLiteral("smbfs"),
                                           QStringLiteral("ceph"),          QStringLiteral("9p"),
                                           QStringLiteral("virtiofs"),      QStringLiteral("fuse.sshfs"),
                                           QStringLiteral("fuse.glusterfs")};
    // These types count as user volumes even without a /dev/ device, which the check further down
    // would otherwise demand.
    if (storeTypes.contains(entry.fstype))
        return true;
    // A live session or a container runs from an overlay; elsewhere overlays are a container's layers.
    if (entry.fstype == QLatin1String("overlay"))
        return path == QLatin1String("/");
    if (!entry.device.startsWith(QLatin1String("/dev/")))
        return false;
    const QString base = entry.device.mid(5);
    // mid(5) strips "/dev/". For example, "/dev/zram0" leaves "zram0" and is refused as a memory
    // disk.
    return !base.startsWith(QLatin1String("ram")) && !base.startsWith(QLatin1String("zram"));
}

// Only the types listed here are local. Any name not in the set, such as nfs, cifs or fuse.sshfs,
// counts as not local.
bool isLocalFileSystem(const QString& fstype)
{
    static const QSet<QString> local
        = {QStringLiteral("ext2"),     QStringLiteral("ext3"),       QStringLiteral("ext4"),
           QStringLiteral("xfs"),      QStringLiteral("btrfs"),      QStringLiteral("bcachefs"),
           QStringLiteral("f2fs"),     QStringLiteral("jfs"),        QStringLiteral("reiserfs"),
           QStringLiteral("nilfs2"),   QStringLiteral("zfs"),        QStringLiteral("vfat"),
           QStringLiteral("msdos"),    QStringLiteral("exfat"),      QStringLiteral("ntfs3"),
           QStringLiteral("hfs"),      QStringLiteral("hfsplus"),    QStringLiteral("udf"),
           QStringLiteral("iso9660"),  QStringLiteral("squashfs"),   QStringLiteral("erofs"),
           QStringLiteral("overlay"),  QStringLiteral("tmpfs"),      QStringLiteral("ramfs"),
           QStringLiteral("devtmpfs"), QStringLiteral("proc"),       QStringLiteral("sysfs"),
           QStringLiteral("devpts"),   QStringLiteral("cgroup"),     QStringLiteral("cgroup2"),
           QStringLiteral("mqueue"),   QStringLiteral("hugetlbfs"),  QStringLiteral("securityfs"),
           QStringLiteral("debugfs"),  QStringLiteral("tracefs"),    QStringLiteral("pstore"),
           QStringLiteral("bpf"),      QStringLiteral("configfs"),   QStringLiteral("efivarfs"),
           QStringLiteral("nsfs"),     QStringLiteral("binfmt_misc")};
    return local.contains(fstype);
}

bool crossesOnlyLocalMounts(const QString& path, const QList<MountEntry>& mounts)
{
    // With an empty table there is nothing to judge by, so the answer is false rather than true.
    if (mounts.isEmpty())
        return false;
    for (const MountEntry& mount : mounts) {
        const QString& at = mount.mountPath;
        // "/" lies above every path. Other mounts count only when the path is their mount path or
        // lies under it.
        const bool above = at == QLatin1String("/") || path == at || path.startsWith(at + QLatin1Char('/'));
        if (above && !isLocalFileSystem(mount.fstype))
            return false;
    }
    return true;
}

QStringList nonLocalMountsBelow(const QString& folder, const QList<MountEntry>& mounts)
{
    // The trailing slash keeps "/home" from matching "/homework". The size test below leaves out a
    // mount at the folder itself and reports each path once, in table order.
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    QStringList found;
    for (const MountEntry& mount : mounts) {
        const QString& at = mount.mountPath;
        if (at.size() > prefix.size() && at.startsWith(prefix) && !isLocalFileSystem(mount.fstype)
            && !found.contains(at))
            found.append(at);
    }
    return found;
}

} // namespace roror::LinuxProcfs
