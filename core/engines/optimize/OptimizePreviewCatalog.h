#pragma once

#include "core/engines/optimize/OptimizePreviewReport.h"

#include <QList>
#include <QString>
#include <optional>

namespace roror::OptimizePreviewCatalog {

// One maintenance step with its texts in both languages; whether it can run is the executor's call.
struct Item {
    QString id;
    QString zhName;
    QString enName;
    QString zhDescription;
    QString enDescription;

    // The step's entry in the current language (and its texts in both), safe and without detail.
    OptimizePreviewReport::Entry localizedEntry() const;

    bool operator==(const Item&) const = default;
};

// The steps of the catalogue in force, in display order: the Mac's 23, or Linux's (OptimizeLinuxSteps).
const QList<Item>& items();
// The Mac's 23 steps with the texts written for a Mac.
const QList<Item>& macItems();

// The catalogue's texts for a known id; the fallbacks (else the id and "") for any other.
OptimizePreviewReport::Entry entry(const QString& id, const std::optional<QString>& fallbackName,
                                   const std::optional<QString>& fallbackDescription, bool safe);

} // namespace roror::OptimizePreviewCatalog
