/*
 * Holds the installer files a scan found, with the time it ran, and derives per-entry and total
 * size texts from their byte counts.
 */
#include "core/engines/installer/InstallerPreviewReport.h"

#include "base/ByteCountFormat.h"
#include "base/SizedEntries.h"

namespace roror {

QString InstallerPreviewReport::Entry::sizeText() const
{
    return formatByteCount(byteCount);
}

InstallerPreviewReport::InstallerPreviewReport(QList<Entry> entries, QDateTime generatedAt)
    : m_entries(std::move(entries))
    , m_generatedAt(std::move(generatedAt))
{
    // The entries are sorted once, at construction, so every reader sees them largest first
    // without sorting again.
    sortLargestFirst(m_entries, &Entry::name);
}

qint64 InstallerPreviewReport::totalBytes() const
{
    return totalByteCount(m_entries);
}

QString InstallerPreviewReport::totalSizeText() const
{
    return formatByteCount(totalBytes());
}

} // namespace roror
