#pragma once

#include <QString>

namespace roror::ShownText {

// Text that comes from outside (a process's name, a program's path, a line of a user's file) as
// one line that shows what it holds: every control character, line or paragraph separator and
// writing-direction control becomes <U+XXXX>. Such a name can then neither break the line it is
// shown on nor turn its own letters around ("\u202Eexe.tsil" read as "list.exe"). Letters of
// every script, joiners and emoji stay as they are.
QString visible(const QString& text);

// A path as a sentence names it: visible(), the home written "~", and one longer than `longest`
// characters cut in the middle ("~/.local/share/…/bin/run").
QString homePath(const QString& path, const QString& home, qsizetype longest = 72);
// The same never cut, for a place that elides on its own (a row, a header).
QString wholeHomePath(const QString& path, const QString& home);

} // namespace roror::ShownText
