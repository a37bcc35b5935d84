#pragma once

#include <QString>
#include <chrono>

namespace roror {

// Update images on this platform are gzip-compressed tar archives holding the application folder.
// Attaching extracts one into a folder; detaching removes that folder again.
namespace DiskImage {

enum class AttachResult {
    attached,
    unreadable,   // not an archive, or it could not be unpacked
    tooLarge,     // it would unpack to more than the limit; unpacking stopped there
    foreignEntry, // it holds an entry that is neither a file, a folder nor a link; nothing was unpacked
    stalled,      // the tools moved nothing for the stall limit (an image on a share that stopped answering)
    stopped,      // the program is stopping
};

// How long tar and gzip may go without moving (output read, input taken, an end) before they are
// ended and the unpacking counts as stalled. Every wait on them also ends as the program stops.
inline constexpr std::chrono::seconds toolStallLimit{60};

// What the archive's own listing says it holds.
struct Listing {
    bool readable = false;
    bool tooLarge = false; // the sizes passed the limit; the listing stopped there
    qint64 bytes = 0;      // sum of the entries' sizes, as far as listed
    qint64 entries = 0;
    // The first entry that is neither a regular file, a folder nor a link (a device, a FIFO, a type
    // tar does not know), as tar names it; the listing stopped there.
    QString foreignEntry;
    bool stalled = false; // tar was ended: it moved nothing for the stall limit
    bool stopped = false; // tar was ended: the program is stopping
};

// Lists `imagePath` and adds up the sizes of its entries, stopping once they pass `byteLimit`.
Listing list(const QString& imagePath, qint64 byteLimit, std::chrono::milliseconds stallLimit = toolStallLimit);

// Unpacks `imagePath` into the existing folder `mountPoint`, stopping (tooLarge) as soon as more
// than `streamLimit` bytes of unpacked archive would be handed to the extraction; what was written
// up to then stays for the caller to detach.
AttachResult extract(const QString& imagePath, const QString& mountPoint, qint64 streamLimit,
                     std::chrono::milliseconds stallLimit = toolStallLimit);

// Lists, then extracts `imagePath` into `mountPoint`: refused when the listed sizes pass `byteLimit`
// or an entry is foreign (its name then goes to `foreignEntry`), and stopped when the unpacked
// archive turns out larger than its listing promised.
AttachResult attach(const QString& imagePath, const QString& mountPoint, qint64 byteLimit,
                    QString* foreignEntry = nullptr, std::chrono::milliseconds stallLimit = toolStallLimit);

// Removes the mount folder and everything in it, never following links, ending the removal after
// a few minutes. Failures are ignored.
void detach(const QString& mountPoint);

} // namespace DiskImage

} // namespace roror
