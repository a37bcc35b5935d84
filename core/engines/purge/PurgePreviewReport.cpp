/*
 * Wraps the entries a dry run found into a report kept in the order the header gives, and builds
 * the size and count text shown for each entry and for the whole.
 */
#include "core/engines/purge/PurgePreviewReport.h"

#include "core/model/AppLocalization.h"
#include "base/ByteCountFormat.h"
#include "base/SizedEntries.h"

#include <algorithm>

namespace roror {

QString PurgePreviewReport::Entry::sizeText() const
{
    return formatByteCount(byteCount, complete);
}

std::optional<QString> PurgePreviewReport::Entry::detailText() const
{
    // No text at all only when both counts are missing; when just one is known, the other is shown
    // as 0, in both languages.
    if (!fileCount && !directoryCount)
        return std::nullopt;
    const QString files = QString::number(fileCount.value_or(0));
    const QString folders = QString::number(directoryCount.value_or(0));
    return AppLocalization::coreText(
        files + QStringLiteral(" 文件 / ") + folders + QStringLiteral(" 文件夹"),
        AppLocalization::englishCount(fileCount.value_or(0), QStringLiteral("file"), QStringLiteral("files"))
            + QStringLiteral(" / ")
            + AppLocalization::englishCount(directoryCount.value_or(0), QStringLiteral("folder"),
                                            QStringLiteral("folders")));
}

PurgePreviewReport::PurgePreviewReport(QString rootPath, QList<Entry> entries, QDateTime generatedAt)
    : m_rootPath(std::move(rootPath))
    , m_entries(std::move(entries))
    , m_generatedAt(std::move(generatedAt))
{
    sortLargestFirst(m_entries, &Entry::path);
}

qint64 PurgePreviewReport::totalBytes() const
{
    return totalByteCount(m_entries);
}

QString PurgePreviewReport::totalSizeText() const
{
    // A single entry measured short makes the total a lower bound; an empty report counts as
    // complete.
    const bool complete = std::all_of(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.complete; });
    return formatByteCount(totalBytes(), complete);
}

} // namespace roror
