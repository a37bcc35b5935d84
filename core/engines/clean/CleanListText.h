#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace roror::CleanListText {

// Splits at every line-break character (LF, VT, FF, CR, U+0085, U+2028, U+2029), keeping the empty
// pieces (a CR LF pair gives one).
QStringList splitAtLineBreaks(const QString& text);

// The whole file decoded as UTF-8. Only a regular file is read (a link to one is followed), never a
// pipe or device that could block or never end; throws CleanFileError when it is something else,
// holds more than `maxBytes`, cannot be read (a file whose mode lets nobody read it counts as such,
// for root too) or is not UTF-8.
QString readUtf8File(const QString& path, std::optional<qint64> maxBytes = std::nullopt);

// A list file of the user's configuration (the protection list, the optimization safeguards) larger
// than this is not read.
inline constexpr qint64 maxListFileBytes = 1024 * 1024;

struct ListFile {
    QString path;
    QString text;
};

// Reads the first of `candidates` (paths relative to `home`, tried in order) that is there, as
// readUtf8File does with `maxListFileBytes`. A candidate is passed over only when it is really absent:
// a folder on the way or the file itself does not exist. Anything else in the way stops the search
// with CleanFileError naming the candidate: a link (on the way or at the path) that leads nowhere,
// a folder on the way that cannot be searched (one whose mode lets nobody search it, for root too)
// or that is no folder. None when every candidate is absent.
std::optional<ListFile> readListFile(const QString& home, const QStringList& candidates);

// The lines of a list saved from an editor that loaded `base`, over a file that holds `theirs`
// since another window or process saved it: the file's lines in its order, less those the editor
// removed, then the editor's new lines. A line the other side added stays; one the editor removed
// stays removed, and so does one the other side removed that the editor kept.
QStringList mergeLines(const QStringList& base, const QStringList& mine, const QStringList& theirs);

// `line` with every control character (and every line break or direction control) shown as
// <U+XXXX>, for a message that names the line.
QString visibleLine(const QString& line);

// Whether `line` holds a control character: a NUL can never be part of a path, and the others are
// damage to the text, not part of a name someone typed.
bool holdsControlCharacter(const QString& line);

} // namespace roror::CleanListText
