/*
 * Shapes strings for Qt Quick Text. wrappedLines counts lines with a QTextLayout set up the way Qt
 * Quick sets up its own text. fitMiddle uses that count in a binary search for the longest middle
 * cut that fits. The other functions insert zero-width spaces, no-break spaces and word joiners to
 * steer where a line may break.
 */
#include "app/kit/TextBreaks.h"

#include <QStringList>
#include <QTextLayout>

namespace roror::TextBreaks {

namespace {

const QChar noBreakSpace(0x00A0);
const QChar wordJoiner(0x2060);

QString cutMiddle(const QString& text, qsizetype kept)
{
    // When `kept` is odd the head takes the extra character: a `kept` of 5 keeps 3 characters at
    // the start and 2 at the end.
    const qsizetype head = (kept + 1) / 2;
    return text.left(head) + QChar(0x2026) + text.right(kept - head);
}

// Ideographs and kana, between any two of which a line may break.
bool breaksAround(QChar c)
{
    switch (c.script()) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
        return true;
    default:
        return false;
    }
}

} // namespace

int wrappedLines(const QString& text, const QFont& font, qreal width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // As Qt Quick lays out its own (not native) text.
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    int lines = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Every line is given the full width, and the layout makes new lines until the text is
        // used up.
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return lines;
}

QString fitMiddle(const QString& text, const QFont& font, qreal width, int lines)
{
    if (width <= 0 || lines < 1 || wrappedLines(text, font, width) <= lines)
        return text;
    // The most characters kept around the cut that still fit.
    qsizetype fits = 0;
    qsizetype tooMany = text.size();
    // Binary search: `fits` always counts as fitting and `tooMany` never does. A `fits` of 0 keeps
    // only the ellipsis, which is returned even when it does not fit. For 10 characters the search
    // tries 5, then 7 or 2, and so on. It relies on fewer kept characters never taking more lines.
    while (tooMany - fits > 1) {
        const qsizetype kept = (fits + tooMany) / 2;
        if (wrappedLines(cutMiddle(text, kept), font, width) <= lines)
            fits = kept;
        else
            tooMany = kept;
    }
    return cutMiddle(text, fits);
}

QString pathBreaks(const QString& path)
{
    QString breakable = path;
    breakable.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
    return breakable;
}

QString betweenParts(const QString& text, const QString& separator)
{
    QStringList parts = text.split(separator);
    for (QString& part : parts) {
        part.replace(QLatin1Char(' '), noBreakSpace);
        part.replace(QLatin1Char('/'), QStringLiteral("/") + wordJoiner);
        part.replace(QLatin1Char('-'), QStringLiteral("-") + wordJoiner);
    }
    QString joiner = separator;
    // Only the separator's first character changes, so " · " keeps its trailing space, the one
    // place where a line may break.
    if (joiner.startsWith(QLatin1Char(' ')))
        joiner[0] = noBreakSpace;
    return parts.join(joiner);
}

QString keepLastCjkPair(const QString& text)
{
    QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (QString& paragraph : paragraphs) {
        // The last character that is not punctuation or space; what follows it keeps with it.
        qsizetype last = paragraph.size() - 1;
        while (last >= 0 && !paragraph.at(last).isLetterOrNumber())
            --last;
        // The pair needs two characters. For "中文。" `last` points at 文 and the joiner goes between
        // 中 and 文. An empty paragraph leaves `last` at -1 and is skipped.
        if (last >= 1 && breaksAround(paragraph.at(last)) && breaksAround(paragraph.at(last - 1)))
            paragraph.insert(last, wordJoiner);
    }
    return paragraphs.join(QLatin1Char('\n'));
}

} // namespace roror::TextBreaks
