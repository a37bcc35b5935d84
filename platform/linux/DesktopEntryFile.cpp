/*
 * Turns desktop entry text into keys tagged with their group, picks the main group's values from
 * those keys, and splits an Exec value into arguments. keys() tracks the last group header as it
 * walks the lines and passes every value through unescaped(). mainGroup() and execArguments()
 * therefore work on values whose string escapes are already put in, while the Exec quoting
 * backslashes are still there for execArguments() to read.
 */
#include "platform/linux/DesktopEntryFile.h"

namespace roror::DesktopEntryFile {

QList<Key> keys(QStringView text)
{
    QList<Key> found;
    QString group;
    for (QStringView line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // A header without its closing bracket puts the keys after it in no group, so they
            // never reach mainGroup().
            group = line.endsWith(QLatin1Char(']')) ? line.mid(1, line.size() - 2).toString() : QString();
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // equals <= 0 passes over lines with no '=' and lines such as "=x", which would give an
        // empty key name.
        if (line.startsWith(QLatin1Char('#')) || equals <= 0)
            continue;
        found.append({group, line.left(equals).trimmed().toString(), unescaped(line.mid(equals + 1).trimmed())});
    }
    return found;
}

QHash<QString, QString> mainGroup(QStringView text)
{
    QHash<QString, QString> values;
    for (const Key& key : keys(text)) {
        // The contains check keeps the first value: after "Name=A" and then "Name=B" the hash
        // holds A.
        if (key.group == QLatin1String("Desktop Entry") && !values.contains(key.name))
            values.insert(key.name, key.value);
    }
    return values;
}

QString unescaped(QStringView value)
{
    QString result;
    result.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash that ends the value is kept as written.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            result.append(c);
            continue;
        }
        // The escapes and what each stands for, at the same index.
        const qsizetype escape = QStringView(u"sntr\\").indexOf(value.at(i + 1));
        if (escape < 0) {
            result.append(c); // the next character is read on its own
            continue;
        }
        // Both strings line up by index: for "\s", 's' is at index 0, so a space is appended.
        result.append(QStringView(u" \n\t\r\\").at(escape));
        ++i;
    }
    return result;
}

QStringList execArguments(QStringView exec)
{
    QStringList arguments;
    QString current;
    bool quoted = false;
    bool any = false; // "" is an argument of its own, however empty
    // Example: `run "a b" ""` gives run, "a b" and an empty argument, because the pair of quotes
    // sets `any`.
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
            const QChar next = exec.at(i + 1);
            // Inside quotes "\x" keeps both characters, while "\$" gives "$". Outside quotes every
            // backslash takes the next character.
            if (quoted && !QStringView(u"\"`$\\").contains(next)) {
                current.append(c);
            } else {
                current.append(next);
                ++i;
            }
            any = true;
        } else if (c == QLatin1Char('"')) {
            quoted = !quoted;
            any = true;
        } else if (c.isSpace() && !quoted) {
            // Runs of blanks add nothing, because `any` is false after the first one.
            if (any)
                arguments.append(current);
            current.clear();
            any = false;
        } else {
            current.append(c);
            any = true;
        }
    }
    if (any)
        arguments.append(current);
    return arguments;
}

} // namespace roror::DesktopEntryFile
