#pragma once

#include "core/model/AppLocalization.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace roror::RelativeDateText {

// The short-units phrase of `date` seen from `now`, in the largest calendar unit that is at
// least one: "3 days ago", "2 hr. ago", "in 5 min.", "1 wk. ago"; "3天前", "2小时前", "5分钟后".
// Now reads as past, "0 sec. ago" / "0秒前", and so does a moment less than a second ahead (a
// date stored to the millisecond can round a little past the clock it is read against).
QString shortPhrase(const QDateTime& date, const QDateTime& now, AppResolvedLanguage language);

// How long, from `now`, the phrase of `date` keeps reading the same: the milliseconds until the
// count of its unit changes (at least 1, at most an hour, so a clock that jumps is caught up).
qint64 msUntilChange(const QDateTime& date, const QDateTime& now);

// The moment of a stored date (seconds since 1970, as the last-run dates are kept), or none when
// nothing was stored (the value is not above 0, or not a number).
std::optional<QDateTime> storedMoment(double storedDate);

// The short phrase of a stored moment, or none when nothing was stored.
std::optional<QString> storedPhrase(double storedDate, const QDateTime& now, AppResolvedLanguage language);

// The language the phrases are written in: the one the interface shows, so that a line never
// mixes two languages.
AppResolvedLanguage phraseLanguage();

} // namespace roror::RelativeDateText
