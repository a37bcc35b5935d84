/*
 * Builds the optimize preview. Each catalogue item that applies here becomes an entry, and its
 * detail is replaced with live measured texts when the detail source has any for it.
 */
#include "core/engines/optimize/LocalOptimizePreview.h"

#include "core/engines/optimize/OptimizePreviewCatalog.h"
#include "core/model/AppLocalization.h"

#include <QDir>

namespace roror::LocalOptimizePreview {

OptimizePreviewReport snapshot()
{
    OptimizeDetailSnapshot details;
    // Only the home is set; with no resolver probe or command runner injected, real tools and
    // checks are used.
    details.home = QDir::homePath();
    return snapshot(details);
}

OptimizePreviewReport snapshot(const OptimizeDetailSnapshot& details)
{
    OptimizePreviewReport report;
    for (const OptimizePreviewCatalog::Item& item : OptimizePreviewCatalog::items()) {
        if (!details.applies(item.id))
            continue;
        OptimizePreviewReport::Entry entry = item.localizedEntry();
        // Both language variants and the current-language detail are set; an item with no live
        // texts keeps the catalogue's detail.
        if (const auto texts = details.detailTexts(entry.id)) {
            entry.detail = AppLocalization::coreText(texts->first, texts->second);
            entry.chinese->detail = texts->first;
            entry.english->detail = texts->second;
        }
        report.entries.append(entry);
    }
    return report;
}

} // namespace roror::LocalOptimizePreview
