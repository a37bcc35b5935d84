/*
 * Rewrites a clean preview report made in one language into the other, without running the preview
 * again. rewriterFor builds a Rewriter from the preview's own text catalogue. It holds a map from
 * each phrase in the source language to its target form, plus the item units and the
 * running-browser suffix. inLanguage then passes every entry's section, note and skipped path, and
 * the summary, through that Rewriter. Text it does not recognise comes back unchanged.
 */
#include "app/pages/clean/CleanPreviewTexts.h"

#include "core/engines/clean/LocalCleanPreview.h"

#include <QHash>
#include <QRegularExpression>

namespace roror::CleanPreviewTexts {

namespace {

struct Rewriter {
    QHash<QString, QString> phrases; // a text in the other language -> the same in `language`
    QString unitFrom;
    QString unitTo;
    QString oneUnitFrom; // after a count of one
    QString oneUnitTo;
    QString runningFrom;
    QString runningTo;
    bool chinese = false;

    QString phrase(const QString& text) const { return phrases.value(text, text); }

    // "<size>, <n> items" ("1 item"), a figureless note, or anything else left as it is.
    QString figure(const QString& text) const
    {
        if (phrases.contains(text))
            return phrases.value(text);
        // For "1.2 GB, 3 items", group 1 is "1.2 GB, 3", group 2 the count, and group 3 the unit
        // with its leading space; only that unit is swapped.
        static const QRegularExpression count(QStringLiteral("^(.*, ([0-9]+))( 项| items?)$"));
        const QRegularExpressionMatch match = count.match(text);
        if (!match.hasMatch())
            return text;
        const bool one = match.captured(2) == QLatin1String("1");
        // A unit that does not match the source language's form for this count leaves the text as
        // it is.
        if (match.captured(3) != (one ? oneUnitFrom : unitFrom))
            return text;
        return match.captured(1) + (one ? oneUnitTo : unitTo);
    }

    // A labelled note is "<label> · <figure>".
    QString note(const QString& text) const
    {
        static const QString dot = QStringLiteral(" \u00B7 ");
        const qsizetype at = text.indexOf(dot);
        // The label must be non-empty and a known phrase; otherwise the whole note is treated as a
        // figure.
        if (at > 0 && phrases.contains(text.left(at)))
            return phrases.value(text.left(at)) + dot + figure(text.mid(at + dot.size()));
        return figure(text);
    }

    QString summary(const QString& text) const
    {
        static const QRegularExpression zh(QStringLiteral("^预计可清理：(.*) \\| 项目：([0-9]+) \\| 分类：([0-9]+)$"));
        static const QRegularExpression en(
            QStringLiteral("^Potential space: (.*) \\| Items: ([0-9]+) \\| Categories: ([0-9]+)$"));
        // The pattern read is the other language's: a Chinese window reads the English summary and
        // writes the Chinese form.
        const QRegularExpressionMatch match = (chinese ? en : zh).match(text);
        if (!match.hasMatch())
            return text;
        const QString form = chinese ? QStringLiteral("预计可清理：%1 | 项目：%2 | 分类：%3")
                                     : QStringLiteral("Potential space: %1 | Items: %2 | Categories: %3");
        return form.arg(match.captured(1), match.captured(2), match.captured(3));
    }
};

Rewriter rewriterFor(AppResolvedLanguage language)
{
    const bool chinese = language == AppResolvedLanguage::chinese;
    // Each catalogue pair holds the Chinese text first and the English second, as these two
    // lambdas pick them.
    const auto to = [chinese](const std::pair<QString, QString>& pair) { return chinese ? pair.first : pair.second; };
    const auto from = [chinese](const std::pair<QString, QString>& pair) { return chinese ? pair.second : pair.first; };
    const LocalCleanPreview::ReportTexts texts = LocalCleanPreview::reportTexts();
    Rewriter rewriter;
    rewriter.chinese = chinese;
    for (const auto& pair : texts.phrases) {
        // A pair that reads the same in both languages needs no rewriting and stays out of the
        // map.
        if (pair.first != pair.second)
            rewriter.phrases.insert(from(pair), to(pair));
    }
    rewriter.unitFrom = from(texts.itemsUnit);
    rewriter.unitTo = to(texts.itemsUnit);
    rewriter.oneUnitFrom = from(texts.itemUnit);
    rewriter.oneUnitTo = to(texts.itemUnit);
    rewriter.runningFrom = from(texts.runningBrowser);
    rewriter.runningTo = to(texts.runningBrowser);
    return rewriter;
}

} // namespace

CleanPreviewReport inLanguage(const CleanPreviewReport& report, AppResolvedLanguage language)
{
    // Read afresh: the catalogue is the platform's, chosen at start.
    const Rewriter rewriter = rewriterFor(language);
    CleanPreviewReport shown = report;
    for (CleanPreviewReport::Entry& entry : shown.entries) {
        entry.section = rewriter.phrase(entry.section);
        if (entry.note)
            entry.note = rewriter.note(*entry.note);
        // Only skipped entries have their running-browser suffix swapped; the suffix is replaced
        // at the end of the path and the rest of the path is kept.
        if (entry.status == CleanPreviewEntryStatus::skipped && entry.path.endsWith(rewriter.runningFrom))
            entry.path = entry.path.chopped(rewriter.runningFrom.size()) + rewriter.runningTo;
    }
    if (shown.summary)
        shown.summary = rewriter.summary(*shown.summary);
    return shown;
}

} // namespace roror::CleanPreviewTexts
