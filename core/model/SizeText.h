#pragma once

#include "core/model/AppLocalization.h"

#include <QString>
#include <optional>

namespace roror::SizeText {

// Decimal KB..TB text; a missing value is "未知" / "Unknown" in the current language.
QString bytes(std::optional<qint64> value);

// "%.1f%%" of the value as given (already a percentage).
QString percent(std::optional<double> value);

// A count of items with the language's digit grouping: "1,000,000" in both.
QString count(qint64 value, AppResolvedLanguage language);

} // namespace roror::SizeText
