/*
 * Turns battery readings into the report's battery record. batterySnapshot takes percent, status
 * and time left from source()->battery() on each call and adds health, cycle count and capacity
 * from the once-cached battery facts. The parsers read power-tool text with regular expressions:
 * parseBatterySnapshot splits the percent line at semicolons, parseBatteryDetails picks labelled
 * values from profile or registry output, and mergedBatteryDetails combines the two sources.
 */
#include "core/status/LocalSystemStatus.h"

#include "core/status/LocalSystemStatusState.h"

#include <QHash>
#include <QRegularExpression>

namespace roror::LocalSystemStatus {

using namespace detail;

namespace {

// Capture group 1 of the first match, or nothing.
std::optional<QString> firstCapture(const QString& pattern, const QString& text)
{
    // The pattern is compiled on every call; an invalid pattern gives none rather than a failed
    // match.
    const QRegularExpression expression(pattern);
    if (!expression.isValid())
        return std::nullopt;
    const QRegularExpressionMatch match = expression.match(text);
    // A lastCapturedIndex below 1 means group 1 took no part in the match.
    if (!match.hasMatch() || match.lastCapturedIndex() < 1)
        return std::nullopt;
    return match.captured(1);
}

} // namespace

std::optional<bool> chargingFromStatus(const std::optional<QString>& status)
{
    if (!status)
        return std::nullopt;
    // The whole word: "discharging" and "not charging" contain "charging" but are not charging.
    const QString lower = status->toLower();
    // Compared without regard to case: "Charged" counts as charging, while any other present
    // status gives false rather than none.
    return lower == QLatin1String("charging") || lower == QLatin1String("charged");
}

QString batteryStateText(const QString& status, AppResolvedLanguage language)
{
#if defined(__linux__)
    static const QHash<QString, QString> chinese = {
        {QStringLiteral("charging"), QStringLiteral("充电中")},
        {QStringLiteral("discharging"), QStringLiteral("放电中")},
        {QStringLiteral("charged"), QStringLiteral("已充满")},
        {QStringLiteral("not charging"), QStringLiteral("未在充电")},
        {QStringLiteral("unknown"), QStringLiteral("未知")},
    };
    if (language == AppResolvedLanguage::chinese)
        return chinese.value(status, status);
#else
    Q_UNUSED(language)
#endif
    return status;
}

std::optional<SystemReport::Battery> parseBatterySnapshot(const QString& output)
{
    QString batteryLine;
    bool found = false;
    // The first non-empty line holding a '%' is the battery line; output with none gives no
    // battery at all.
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.contains(QLatin1Char('%'))) {
            batteryLine = line;
            found = true;
            break;
        }
    }
    if (!found)
        return std::nullopt;

    SystemReport::Battery battery;
    // Example: "x 87%; discharging; 4:12 remaining present: true" gives percent 87, status
    // "discharging", time left "4:12" and charging false.
    if (const auto percent = firstCapture(QStringLiteral("([0-9]+(?:\\.[0-9]+)?)%"), batteryLine))
        battery.percent = decimalNumber(*percent);

    // The first piece holds the percent, the second the status and the third the time left with
    // its trailing words removed.
    QStringList pieces = batteryLine.split(QLatin1Char(';'));
    for (QString& piece : pieces)
        piece = piece.trimmed();
    if (pieces.size() >= 2) {
        const QString status = QString(pieces[1]).replace(QLatin1Char('\t'), QLatin1Char(' ')).trimmed();
        if (!status.isEmpty())
            battery.status = status;
    }
    if (pieces.size() >= 3) {
        QString time = pieces[2];
        time.remove(QStringLiteral(" remaining"));
        time.remove(QStringLiteral(" present: true"));
        time.remove(QStringLiteral(" present: false"));
        time = time.trimmed();
        // "no estimate" and a piece emptied by the removals leave the time left absent.
        if (!time.isEmpty() && time != QLatin1String("no estimate"))
            battery.timeLeft = time;
    }
    battery.charging = chargingFromStatus(battery.status);
    return battery;
}

BatteryDetails parseBatteryDetails(const QString& text)
{
    BatteryDetails details;
    auto whole = [](const std::optional<QString>& capture) -> std::optional<qint64> {
        return capture ? wholeNumber(*capture) : std::nullopt;
    };
    // The profile's "Cycle Count:" label is tried first, then the registry's quoted key.
    details.cycleCount = whole(firstCapture(QStringLiteral("Cycle Count:\\s*([0-9]+)"), text));
    if (!details.cycleCount)
        details.cycleCount = whole(firstCapture(QStringLiteral("\"CycleCount\"\\s*=\\s*([0-9]+)"), text));
    details.capacity = whole(firstCapture(QStringLiteral("Maximum Capacity:\\s*([0-9]+)%"), text));
    // The condition takes the rest of its line, trimmed.
    if (const auto health = firstCapture(QStringLiteral("Condition:\\s*([^\\n]+)"), text))
        details.health = health->trimmed();
    if (const auto temperature = firstCapture(QStringLiteral("\"Temperature\"\\s*=\\s*([0-9]+)"), text)) {
        if (const auto value = decimalNumber(*temperature))
            details.temperature = *value / 100.0;
    }
    return details;
}

BatteryDetails mergedBatteryDetails(const std::optional<BatteryDetails>& profile,
                                    const std::optional<BatteryDetails>& registry)
{
    const BatteryDetails p = profile.value_or(BatteryDetails{});
    const BatteryDetails r = registry.value_or(BatteryDetails{});
    BatteryDetails merged;
    merged.health = p.health ? p.health : r.health;
    merged.cycleCount = p.cycleCount ? p.cycleCount : r.cycleCount;
    merged.capacity = p.capacity ? p.capacity : r.capacity;
    // Temperature alone prefers the registry, whose quoted "Temperature" key is the only pattern
    // parseBatteryDetails reads it from.
    merged.temperature = r.temperature ? r.temperature : p.temperature;
    return merged;
}

std::optional<SystemReport::Battery> batterySnapshot()
{
    const auto reading = source()->battery();
    if (!reading)
        return std::nullopt;
    SystemReport::Battery battery;
    battery.percent = reading->percent;
    battery.status = reading->status;
    battery.timeLeft = reading->timeLeft;
    battery.charging = chargingFromStatus(reading->status);
    // Health, cycle count and capacity come from the cached facts, so they stay as first read
    // until resetStateForTesting.
    const BatteryDetails details = cachedBatteryDetails();
    battery.health = details.health;
    battery.cycleCount = details.cycleCount;
    battery.capacity = details.capacity;
    return battery;
}

} // namespace roror::LocalSystemStatus
