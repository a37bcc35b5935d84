/*
 * Turns a moment into a short relative phrase and tells how long that phrase keeps reading the
 * same. `choose` picks the largest unit whose count is at least one (calendar months through
 * `wholeMonths`, fixed lengths below a month), and `english` or `chinese` writes it out.
 * `msUntilChange` makes the same choice to find when the count next moves. Stored dates arrive as
 * seconds since 1970 in a double and pass through `storedMoment` before a phrase is made.
 */
#include "app/kit/RelativeDateText.h"

#include "core/model/LocalizationSettings.h"

#include <algorithm>
#include <cmath>

namespace roror::RelativeDateText {

namespace {

enum class Unit { second, minute, hour, day, week, month, year };

// Whole calendar months from `from` to `to` (from <= to).
qint64 wholeMonths(const QDateTime& from, const QDateTime& to)
{
    // Month difference by calendar fields, then backed off while adding it overshoots: 10:00 on 5
    // January to 09:00 on 5 February gives 1 by fields, but 10:00 on 5 February is past `to`, so
    // 0.
    qint64 months = qint64(to.date().year() - from.date().year()) * 12 + (to.date().month() - from.date().month());
    while (months > 0 && from.addMonths(int(months)) > to)
        --months;
    return months;
}

QString english(Unit unit, qint64 n, bool past)
{
    QString amount;
    switch (unit) {
    case Unit::second:
        amount = QStringLiteral("%1 sec.").arg(n);
        break;
    case Unit::minute:
        amount = QStringLiteral("%1 min.").arg(n);
        break;
    case Unit::hour:
        amount = QStringLiteral("%1 hr.").arg(n);
        break;
    case Unit::day:
        // Only days are spelled out, with a singular for 1; the other units are abbreviations that
        // read the same for any count.
        amount = n == 1 ? QStringLiteral("1 day") : QStringLiteral("%1 days").arg(n);
        break;
    case Unit::week:
        amount = QStringLiteral("%1 wk.").arg(n);
        break;
    case Unit::month:
        amount = QStringLiteral("%1 mo.").arg(n);
        break;
    case Unit::year:
        amount = QStringLiteral("%1 yr.").arg(n);
        break;
    }
    return past ? amount + QStringLiteral(" ago") : QStringLiteral("in ") + amount;
}

QString chinese(Unit unit, qint64 n, bool past)
{
    // Indexed by the `Unit` value, so these seven entries must keep the enum's order.
    static const char16_t* const units[] = {u"秒", u"分钟", u"小时", u"天", u"周", u"个月", u"年"};
    return QString::number(n) + QString::fromUtf16(units[int(unit)])
        + (past ? QStringLiteral("前") : QStringLiteral("后"));
}

struct Choice {
    Unit unit;
    qint64 n;
};

// Whether `date` reads as past (or now) from `now`: less than a second ahead is now.
bool readsAsPast(const QDateTime& date, const QDateTime& now)
{
    // 999 ms ahead gives 999 < 1000, so it reads as past, and `choose` then counts 0 seconds.
    return now.msecsTo(date) < 1000;
}

Choice choose(const QDateTime& from, const QDateTime& to)
{
    // Seconds are floored at 0 for a moment just ahead. Months are tested first, so 40 days that
    // span a calendar month read as 1 month, not 5 weeks; 10 days without one read as 1 week.
    const qint64 seconds = std::max<qint64>(0, from.secsTo(to));
    const qint64 months = wholeMonths(from, to);
    const qint64 days = seconds / 86400;
    return months >= 12   ? Choice{Unit::year, months / 12}
        : months >= 1     ? Choice{Unit::month, months}
        : days >= 7       ? Choice{Unit::week, days / 7}
        : days >= 1       ? Choice{Unit::day, days}
        : seconds >= 3600 ? Choice{Unit::hour, seconds / 3600}
        : seconds >= 60   ? Choice{Unit::minute, seconds / 60}
                          : Choice{Unit::second, seconds};
}

constexpr qint64 second = 1000;
constexpr qint64 minute = 60 * second;
constexpr qint64 hour = 60 * minute;
constexpr qint64 day = 24 * hour;

// Milliseconds in a unit up to the week (months differ in length).
qint64 unitLength(Unit unit)
{
    switch (unit) {
    case Unit::second:
        return second;
    case Unit::minute:
        return minute;
    case Unit::hour:
        return hour;
    case Unit::day:
        return day;
    default:
        // Weeks, and also months and years, which callers either do not pass here or cap at a day.
        return 7 * day;
    }
}

} // namespace

QString shortPhrase(const QDateTime& date, const QDateTime& now, AppResolvedLanguage language)
{
    const bool past = readsAsPast(date, now);
    const Choice choice = past ? choose(date, now) : choose(now, date);
    return language == AppResolvedLanguage::chinese ? chinese(choice.unit, choice.n, past)
                                                    : english(choice.unit, choice.n, past);
}

qint64 msUntilChange(const QDateTime& date, const QDateTime& now)
{
    qint64 wait = 0;
    if (readsAsPast(date, now)) {
        // Counts go up: the next whole unit since `date`, or the next whole month.
        const Choice choice = choose(date, now);
        if (choice.unit == Unit::month || choice.unit == Unit::year)
            wait = now.msecsTo(date.addMonths(int(wholeMonths(date, now)) + 1));
        else
            wait = (choice.n + 1) * unitLength(choice.unit) - date.msecsTo(now);
        // Four weeks turn into a month before they turn into five.
        if (choice.unit == Unit::week)
            wait = std::min(wait, now.msecsTo(date.addMonths(1)));
    } else {
        // Counts go down as the moment comes nearer; below a second ahead it reads as now.
        const Choice choice = choose(now, date);
        // The remainder of the distance within the unit, plus 1 to land just past the boundary.
        // For 90 s ahead, 90000 % 60000 + 1 = 30001, after which 59999 ms remain and the phrase
        // reads 59 seconds. Units above a day step daily.
        wait = now.msecsTo(date) % std::min(unitLength(choice.unit), day) + 1;
    }
    return std::clamp<qint64>(wait, 1, hour);
}

std::optional<QDateTime> storedMoment(double storedDate)
{
    // A NaN fails `> 0`; an infinity fails `isfinite`.
    if (!(storedDate > 0) || !std::isfinite(storedDate))
        return std::nullopt;
    // 1.5 seconds gives 1500 ms, rounded to the nearest millisecond.
    return QDateTime::fromMSecsSinceEpoch(std::llround(storedDate * 1000.0));
}

std::optional<QString> storedPhrase(double storedDate, const QDateTime& now, AppResolvedLanguage language)
{
    const std::optional<QDateTime> moment = storedMoment(storedDate);
    if (!moment)
        return std::nullopt;
    return shortPhrase(*moment, now, language);
}

AppResolvedLanguage phraseLanguage()
{
    return LocalizationSettings::shared().resolvedLanguage();
}

} // namespace roror::RelativeDateText
