/*
 * Works out the Memory card's drawing values: the stacked bar's used segment and swap mark for a
 * given bar width, the percent text, the colour tone, the legend rows and the pressure word. Each
 * width query rebuilds the geometry from usedPercent and swapPercent, so nothing is cached between
 * calls and the same inputs always give the same layout.
 */
#include "app/dashboard/drawings/MemoryVisualBody.h"

#include "app/dashboard/DashboardText.h"
#include "app/dashboard/VariantList.h"
#include "core/model/SizeText.h"

#include <algorithm>

namespace roror {

namespace MemoryStackedBar {

// Example: with width 200, a used fraction of 0.5 and a swap fraction of 0.4, usedWidth is 100 and
// swapWidth is max(3, min(14.4, 18)) = 14.4, so swapX is 85.6. When the mark is off, swapX and
// swapWidth stay 0.
MemoryBarGeometry geometry(double usedPercent, std::optional<double> swapPercent, double width)
{
    MemoryBarGeometry g;
    const double uf = LoadColor::barFraction(usedPercent);
    g.usedWidth = uf * width;
    // swapPercent is tested as a raw percent, but the used share is tested as the fraction
    // barFraction returned.
    if (swapPercent && *swapPercent > 5 && uf > 0.05) {
        const double sf = LoadColor::barFraction(*swapPercent);
        g.showsSwapMark = true;
        g.swapWidth = std::max(3.0, std::min(sf * width * 0.18, g.usedWidth * 0.18));
        // A 3-point floor can be wider than a very short used segment; swapX then stops at the
        // leading edge rather than going negative.
        g.swapX = std::max(0.0, g.usedWidth - g.swapWidth);
    }
    return g;
}

} // namespace MemoryStackedBar

QString MemoryVisualBody::percentText() const
{
    return DashboardText::percent(usedPercentKnown ? std::optional<double>(usedPercent) : std::nullopt, language);
}

QList<MemoryStatRow> MemoryVisualBody::legend() const
{
    using DashboardText::bytes;
    using DashboardText::pick;
    const QString join = QStringLiteral(" / ");
    QList<MemoryStatRow> rows;
    // The Memory row takes the card's own tone, so its swatch matches the bar. The later rows use
    // fixed tones at lower opacities.
    rows.append({tone(), 1.0, pick(language, QStringLiteral("内存"), QStringLiteral("Memory")),
                 bytes(usedBytes, language) + join + bytes(totalBytes, language)});
    // Rows are added only for a positive total or cache, so legendCount and legendRow see the same
    // 2 to 4 rows.
    if (swapTotalBytes && *swapTotalBytes > 0)
        rows.append({ThemeTone::danger, 0.72, QStringLiteral("Swap"),
                     bytes(swapUsedBytes, language) + join + bytes(swapTotalBytes, language)});
    rows.append({ThemeTone::line, 0.55, pick(language, QStringLiteral("可用"), QStringLiteral("Avail")),
                 bytes(availBytes, language)});
    if (cachedBytes && *cachedBytes > 0)
        rows.append({ThemeTone::accent, 0.42, pick(language, QStringLiteral("缓存"), QStringLiteral("Cache")),
                     bytes(cachedBytes, language)});
    return rows;
}

QString MemoryVisualBody::pressureText() const
{
    using DashboardText::pick;
    // A missing pressure and an empty word both end as an empty string.
    const QString word = pressure.value_or(QString());
    if (word == QLatin1String("normal"))
        return pick(language, QStringLiteral("正常"), QStringLiteral("Normal"));
    if (word == QLatin1String("warn"))
        return pick(language, QStringLiteral("偏高"), QStringLiteral("High"));
    if (word == QLatin1String("critical"))
        return pick(language, QStringLiteral("严重"), QStringLiteral("Critical"));
    // An unrecognised word is shown untranslated rather than dropped.
    return word;
}

QVariantList MemoryVisualBody::legendList() const
{
    return variantList(legend());
}

double MemoryVisualBody::usedWidth(double width) const
{
    // With no swap mark, swapMarkX and swapMarkWidth below both read 0.
    return MemoryStackedBar::geometry(usedPercent, swapPercent, width).usedWidth;
}

double MemoryVisualBody::swapMarkX(double width) const
{
    return MemoryStackedBar::geometry(usedPercent, swapPercent, width).swapX;
}

double MemoryVisualBody::swapMarkWidth(double width) const
{
    return MemoryStackedBar::geometry(usedPercent, swapPercent, width).swapWidth;
}

} // namespace roror
