#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// The desktop entry format of the freedesktop menus (*.desktop): a file's groups and keys, and
// the quoting of its Exec key.
namespace roror::DesktopEntryFile {

// One key of a desktop entry file, with the group it stands in ("Desktop Entry", "Desktop Action x").
struct Key {
    QString group; // empty before the first group header
    QString name;  // as written, locale included: "Name[de]"
    QString value; // with the string escapes put in
    bool operator==(const Key&) const = default;
};

// The keys of a desktop entry file's text, in file order. Comments, blank lines and lines that
// are not "key=value" are passed over.
QList<Key> keys(QStringView text);

// The keys of the main group ([Desktop Entry]): the first value of a key written twice.
QHash<QString, QString> mainGroup(QStringView text);

// A string value with its escapes put in: \s, \n, \t, \r and \\. Any other backslash is kept as
// written, for the quoting of an Exec value to read.
QString unescaped(QStringView value);

// The arguments of an Exec value whose string escapes are put in: words split at white space
// outside double quotes; inside them a backslash escapes '"', '`', '$' and '\' and is kept before
// anything else, outside them it escapes the next character. Field codes (%f, %U, %%, ...) are
// left as written.
QStringList execArguments(QStringView exec);

} // namespace roror::DesktopEntryFile
