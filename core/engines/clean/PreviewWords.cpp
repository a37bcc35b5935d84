/*
 * Writes the report's texts in Chinese and English: per-location notes of size and item count,
 * section titles, the running-browser note, and the summary line. The summary reads the notes
 * back: byteCount parses the size from a note and a count-plus-unit expression parses the item
 * count, so the format noteText writes and these expressions must change together. reportTexts
 * gathers every fixed phrase in both languages at once, and the overloads without a language use
 * the current one at the time of the call.
 */
#include "core/engines/clean/PreviewWords.h"

#include "base/ByteCountFormat.h"
#include "base/StandardPath.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <algorithm>

namespace roror::LocalCleanPreview {

namespace {

using AppLocalization::coreText;
using Entry = CleanPreviewReport::Entry;
using Status = CleanPreviewEntryStatus;

} // namespace

QString shareNote(AppResolvedLanguage language)
{
    return AppLocalization::text(QStringLiteral("已跳过：网络或 FUSE 共享"),
                                 QStringLiteral("skipped: a network or FUSE share"), language);
}

std::pair<QString, QString> itemsUnit()
{
    return {QStringLiteral(" 项"), QStringLiteral(" items")};
}
std::pair<QString, QString> itemUnit()
{
    return {QStringLiteral(" 项"), QStringLiteral(" item")};
}

QString noteText(quint64 bytes, qint64 items, AppResolvedLanguage language, bool complete)
{
    // The summary reads the lower-bound mark back from the notes.
    const std::pair<QString, QString> unit = items == 1 ? itemUnit() : itemsUnit();
    return formatByteCount(static_cast<qint64>(bytes), complete) + QStringLiteral(", ") + QString::number(items)
        + AppLocalization::text(unit.first, unit.second, language);
}

QString noteText(const LocationSummary& summary, AppResolvedLanguage language)
{
    return noteText(summary.bytes, summary.items, language, summary.complete);
}

QString userEssentialsSection(AppResolvedLanguage language)
{
    return AppLocalization::text(QStringLiteral("用户基础项目"), QStringLiteral("User essentials"), language);
}
QString browsersSection(AppResolvedLanguage language)
{
    return AppLocalization::text(QStringLiteral("浏览器"), QStringLiteral("Browsers"), language);
}
QString developerSection(AppResolvedLanguage language)
{
    return AppLocalization::text(QStringLiteral("开发工具"), QStringLiteral("Developer tools"), language);
}
QString diagnosticsSection(AppResolvedLanguage language)
{
    return AppLocalization::text(QStringLiteral("诊断与崩溃报告"), QStringLiteral("Diagnostics and crash reports"),
                                 language);
}
QString trashSection(AppResolvedLanguage language)
{
    return AppLocalization::text(QStringLiteral("废纸篓"), QStringLiteral("Trash"), language);
}

std::pair<QString, QString> runningBrowserNote()
{
    return {QStringLiteral(" 正在运行，缓存清理已跳过"), QStringLiteral(" is running, cache cleanup skipped")};
}

ReportTexts reportTexts()
{
    using Language = AppResolvedLanguage;
    // Calls a text function once per language and pairs the results, Chinese first.
    const auto inBoth = [](auto write) { return std::pair(write(Language::chinese), write(Language::english)); };
    ReportTexts texts;
    for (const auto section :
         {&userEssentialsSection, &browsersSection, &developerSection, &diagnosticsSection, &trashSection})
        texts.phrases.append(inBoth(section));
    texts.phrases.append(inBoth(&shareNote));
    // Labels do not depend on where the home lies.
    const QList<LabelledLocation> trash = trashLocations(QString());
    // Row labels pair the Chinese-language text of the row with its English label; the trash row
    // built with an empty home supplies only its labels.
    for (const auto* rows : {&userEssentialLocations(), &developerLocations(), &diagnosticsLocations(), &trash}) {
        for (const LabelledLocation& row : *rows)
            texts.phrases.append({AppLocalization::text(row.labelZh, row.labelEn, Language::chinese), row.labelEn});
    }
    texts.itemsUnit = itemsUnit();
    texts.itemUnit = itemUnit();
    texts.runningBrowser = runningBrowserNote();
    return texts;
}

QString noteText(quint64 bytes, qint64 items)
{
    // The language is read at each call, so a note written after a language change comes out in
    // the new one.
    return noteText(bytes, items, AppLocalization::currentLanguage());
}

QString noteText(const LocationSummary& summary)
{
    return noteText(summary, AppLocalization::currentLanguage());
}

std::optional<quint64> byteCount(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    // Built once; the first number followed by a unit is taken, with units matched regardless of
    // case.
    static const QRegularExpression sizeExpression(QStringLiteral("([0-9]+(?:\\.[0-9]+)?)\\s*(KB|MB|GB|TB|bytes)"),
                                                   QRegularExpression::CaseInsensitiveOption);
    if (!sizeExpression.isValid())
        return std::nullopt;
    const QRegularExpressionMatch match = sizeExpression.match(*text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double number = match.captured(1).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    // The notes are written in decimal units; read back in binary ones, every size would grow by up
    // to a tenth and the summary would promise more than the entries hold.
    const QString unit = match.captured(2).toLower();
    // Stays 1 for bytes; for example "1.5 GB" gives 1.5 × 1e9 = 1500000000.
    double multiplier = 1;
    if (unit == QLatin1String("tb"))
        multiplier = 1e12;
    else if (unit == QLatin1String("gb"))
        multiplier = 1e9;
    else if (unit == QLatin1String("mb"))
        multiplier = 1e6;
    else if (unit == QLatin1String("kb"))
        multiplier = 1e3;
    const double bytes = number * multiplier;
    // The constant is 2^64; written as a negated less-than it also rejects NaN.
    if (!(bytes < 18446744073709551616.0))
        return std::nullopt; // beyond what a byte count can hold; converting it would be undefined
    // The cast drops any fraction, so 1.5 KB is read as 1500 and 1.0005 KB as 1000.
    return static_cast<quint64>(bytes);
}

// Sums the cleanable entries' sizes and item counts read back from their notes, taking away what a
// walk of an enclosing cleanable location already counted inside them, and counts the distinct
// sections of those entries.
QString summaryText(const QList<Entry>& entries, const QList<NestedCount>& countedInside)
{
    static const QRegularExpression itemExpression(QStringLiteral("([0-9]+)\\s*(项|items?\\b)"),
                                                   QRegularExpression::CaseInsensitiveOption);
    QList<const Entry*> cleanable;
    QStringList paths; // standardized, as the walks name them
    for (const Entry& entry : entries) {
        if (entry.status == Status::cleanable) {
            cleanable.append(&entry);
            // Relative paths are kept as written, since standardizing applies only to absolute
            // ones.
            paths.append(entry.path.startsWith(QLatin1Char('/')) ? standardizedPath(entry.path) : entry.path);
        }
    }

    // What the walks of the cleanable locations holding this one counted inside it (the most any
    // of them did); nothing when the same location is listed earlier, so it is never counted twice.
    auto countedElsewhere = [&](qsizetype index) -> std::optional<LocationSummary> {
        const QString& path = paths.at(index);
        // Keeps the count with the most items among all enclosing walks; when no cleanable
        // location encloses this one, the default-built summary is returned.
        LocationSummary most;
        for (qsizetype other = 0; other < cleanable.size(); ++other) {
            const QString& outer = paths.at(other);
            if (other == index || !isPathInside(path, outer))
                continue;
            if (path == outer) {
                if (other < index)
                    return std::nullopt;
                continue;
            }
            for (const NestedCount& count : countedInside) {
                if (count.outer == outer && count.nested == path && count.counted.items > most.items)
                    most = count.counted;
            }
        }
        return most;
    };

    quint64 potentialBytes = 0;
    qint64 items = 0;
    bool complete = true;
    QSet<QString> sections;
    for (qsizetype i = 0; i < cleanable.size(); ++i) {
        const Entry& entry = *cleanable.at(i);
        // Sections are gathered before the skip below, so a location counted elsewhere still adds
        // its category.
        sections.insert(entry.section);
        // One entry whose note carries the lower-bound mark makes the whole total a lower bound,
        // even when that entry adds nothing below.
        complete = complete && !(entry.note && entry.note->contains(lowerBoundMark()));
        const auto counted = countedElsewhere(i);
        if (!counted)
            continue;
        qint64 entryItems = 0;
        // The first whole number followed by 项 or item/items is the entry's item count; with no
        // such match it stays 0.
        if (entry.note && itemExpression.isValid()) {
            const QRegularExpressionMatch match = itemExpression.match(*entry.note);
            if (match.hasMatch()) {
                bool ok = false;
                const qint64 count = match.captured(1).toLongLong(&ok);
                if (ok)
                    entryItems = count;
            }
        }
        // A location that a walk holding it counted whole adds nothing; one it counted in part (the
        // item limit fell inside) or never reached (the limit came first) adds what was left.
        if (counted->items > 0 && counted->items >= entryItems)
            continue;
        // For example, if an enclosing walk counted 40 of an entry's 100 items and 3 MB of its 5
        // MB, the entry adds 60 items and 2 MB.
        const quint64 entryBytes = byteCount(entry.note).value_or(0);
        // min keeps the unsigned subtraction from wrapping when the enclosing walk counted more
        // bytes than the note shows; the entry then adds 0 bytes.
        potentialBytes += entryBytes - std::min(entryBytes, counted->bytes);
        items += entryItems - counted->items;
    }

    const QString size = formatByteCount(static_cast<qint64>(potentialBytes), complete);
    const QString zh = QStringLiteral("预计可清理：") + size + QStringLiteral(" | 项目：") + QString::number(items)
        + QStringLiteral(" | 分类：") + QString::number(sections.size());
    const QString en = QStringLiteral("Potential space: ") + size + QStringLiteral(" | Items: ")
        + QString::number(items) + QStringLiteral(" | Categories: ") + QString::number(sections.size());
    return coreText(zh, en);
}

} // namespace roror::LocalCleanPreview
