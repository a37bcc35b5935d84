/*
 * Turns text from outside into one line fit to show. visible() writes control characters, line and
 * paragraph separators and writing-direction controls as <U+XXXX>. homePath() first writes the
 * home as "~", then runs visible(), then cuts a too-long result in the middle. wholeHomePath() is
 * homePath() with no limit on length.
 */
#include "core/model/ShownText.h"

#include <limits>

namespace roror::ShownText {

namespace {

// Judged by Unicode general category, plus a fixed set of bidirectional code points.
bool isShownAsCode(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        break;
    }
    // The marks, embeddings, overrides and isolates of the bidirectional algorithm.
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

QString visible(const QString& text)
{
    QString shown;
    bool changed = false;
    // The walk goes by code point: a valid surrogate pair decodes to one value of length 2, and a
    // lone surrogate stands on its own.
    for (qsizetype at = 0; at < text.size();) {
        char32_t c = text[at].unicode();
        qsizetype length = 1;
        if (text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[at], text[at + 1]);
            length = 2;
        }
        if (isShownAsCode(c)) {
            // Copying starts only at the first replaced character, so text with nothing to replace
            // is returned unchanged.
            if (!changed) {
                shown = text.left(at);
                changed = true;
            }
            // The number is padded to at least four hex digits and then upper-cased, so U+202E
            // becomes "<U+202E>".
            shown += QStringLiteral("<U+%1>").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
        } else if (changed) {
            shown += QStringView(text).sliced(at, length);
        }
        at += length;
    }
    return changed ? shown : text;
}

QString wholeHomePath(const QString& path, const QString& home)
{
    // With the maximum size as the limit, the length test never cuts.
    return homePath(path, home, std::numeric_limits<qsizetype>::max());
}

QString homePath(const QString& path, const QString& home, qsizetype longest)
{
    QString shown = path;
    // A home of "/" leaves every path as it is.
    if (!home.isEmpty() && home != QLatin1String("/")) {
        // Only whole components match: with home "/Users/a", the path "/Users/ab" stays as
        // written, because the prefix test adds "/".
        if (path == home)
            shown = QStringLiteral("~");
        else if (path.startsWith(home + QLatin1Char('/')))
            shown = QStringLiteral("~") + path.mid(home.size());
    }
    // visible() runs after the home is matched, so the comparison sees the raw text.
    shown = visible(shown);
    // A limit below 3 never cuts. With longest 10, head is 4 and tail is 5, so the result is 4 +
    // "…" + 5 = 10 characters.
    if (shown.size() > longest && longest >= 3) {
        // Cut between characters, never inside a surrogate pair.
        qsizetype head = (longest - 1) / 2;
        qsizetype tail = longest - 1 - head;
        // A cut that would split a pair drops that unit instead, so the result can come out one or
        // two shorter than the limit.
        if (shown.at(head - 1).isHighSurrogate())
            --head;
        if (shown.at(shown.size() - tail).isLowSurrogate())
            --tail;
        shown = shown.left(head) + QStringLiteral("…") + shown.right(tail);
    }
    return shown;
}

} // namespace roror::ShownText
