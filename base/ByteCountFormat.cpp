/*
 * Turns a byte count into decimal-unit text from KB to TB, and puts the lower-bound mark before it
 * when a measure is incomplete; the helper strips the trailing zeros the fixed-point form leaves.
 */
#include "base/ByteCountFormat.h"

#include <QLocale>
#include <cmath>

namespace roror {

namespace {

QString numberText(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    // Only a decimal part is trimmed, so "10" stays as it is but "1.50" becomes "1.5" and "2.0"
    // becomes "2".
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

} // namespace

QString formatByteCount(qint64 bytes)
{
    static const char* const units[] = {"KB", "MB", "GB", "TB"};
    static const int decimals[] = {0, 1, 2, 2};

    const bool negative = bytes < 0;
    // Work in double: the magnitude of INT64_MIN does not fit a qint64.
    const double magnitude = std::fabs(static_cast<double>(bytes));
    if (magnitude == 0)
        return QStringLiteral("0 KB");

    int unit = 0;
    double value = magnitude / 1000.0;
    for (;;) {
        // Rounding comes before the test, so a value that would show as 1000 moves up a unit:
        // 999,999 bytes is 999.999 KB, which rounds to 1000, so it becomes 0.999999 MB and shows
        // as "1 MB".
        const double scale = std::pow(10.0, decimals[unit]);
        const double rounded = std::round(value * scale) / scale;
        if (rounded < 1000.0 || unit == 3) {
            value = rounded;
            break;
        }
        value /= 1000.0;
        ++unit;
    }
    if (unit == 0 && value < 1.0)
        value = 1.0; // a non-empty file never shows as zero
    return (negative ? QStringLiteral("-") : QString()) + numberText(value, decimals[unit]) + QLatin1Char(' ')
        + QLatin1String(units[unit]);
}

const QString& lowerBoundMark()
{
    static const QString mark = QStringLiteral("\u2265 ");
    return mark;
}

QString formatByteCount(qint64 bytes, bool complete)
{
    return complete ? formatByteCount(bytes) : lowerBoundMark() + formatByteCount(bytes);
}

} // namespace roror
