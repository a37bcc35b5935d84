#pragma once

#include <QFont>
#include <QString>

namespace roror::TextBreaks {

// The number of lines `text` takes in a Text of `width` in `font` wrapped with Text.Wrap (between
// words; inside a word only where the word is longer than a line).
int wrappedLines(const QString& text, const QFont& font, qreal width);

// `text` with its middle cut out and replaced by "…", as little as needed to take at most `lines`
// lines as wrappedLines counts them; `text` itself when it fits.
QString fitMiddle(const QString& text, const QFont& font, qreal width, int lines);

// A path with a break opportunity (a zero-width space) after every '/', so that it wraps between
// folders rather than inside a name.
QString pathBreaks(const QString& path);

// Parts joined by `separator` (" · "), made to wrap only after a separator: inside a part no space
// breaks and a word joiner follows each '/' and '-'; the separator's leading space does not break
// either, so the separator ends its line. A part longer than a line still wraps inside.
QString betweenParts(const QString& text, const QString& separator);

// `text` with the last two characters of each paragraph that ends in Chinese or Japanese joined
// (closing punctuation already stays with the character before it), so that a wrapped paragraph
// never leaves one character alone on its last line where the line has room for two.
QString keepLastCjkPair(const QString& text);

} // namespace roror::TextBreaks
