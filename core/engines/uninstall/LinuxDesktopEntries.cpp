/*
 * Reads desktop entries for the Linux app scan and the recently-used list. It parses an entry's
 * main group into a DesktopEntry, lists the application entries of one folder, and gathers entries
 * of any installation with the lowercase names each uses, so a leftover or icon can be tested
 * against other apps. It also resolves the program an Exec vector starts and finds the latest
 * recorded use of an app. Every entry is read through readSmallFile with one size bound and parsed
 * by DesktopEntryFile's mainGroup and execArguments.
 */
#include "core/engines/uninstall/LinuxDesktopEntries.h"

#include "core/engines/uninstall/LinuxAppPlaces.h"
#include "base/FileInfo.h"
#include "base/FolderWalker.h"
#include "base/Log.h"
#include "base/StandardPath.h"
#include "platform/ToolRunner.h"
#include "platform/linux/DesktopEntryFile.h"

#include <QHash>
#include <QXmlStreamReader>
#include <algorithm>

namespace roror::LinuxAppScan {

namespace {

// The bound passed to readSmallFile for every entry read here; an entry that does not read within
// it yields nothing.
constexpr qint64 kLargestDesktopEntry = 1024 * 1024;

// Anything named "*.desktop" that is not a regular file, such as a folder, is passed over.
bool isDesktopFile(const WalkEntry& entry)
{
    return entry.info.isRegularFile && entry.name.endsWith(QLatin1String(".desktop"));
}

// The names an app goes by anywhere a leftover or an icon could be named after it: its entry's
// file name and that name's last part ("calendar" of "org.gnome.Calendar"), its names in every
// language, its program, icon and window class. Lower case.
QSet<QString> namesUsedBy(const QString& fileId, const QHash<QString, QString>& values)
{
    QSet<QString> names;
    const auto add = [&names](const QString& name) {
        if (!name.isEmpty())
            names.insert(name.toLower());
    };
    add(fileId);
    // For "org.gnome.Calendar" this adds "calendar"; a file id without dots adds itself twice,
    // which the set absorbs.
    add(fileId.section(QLatin1Char('.'), -1));
    for (auto it = values.begin(); it != values.end(); ++it) {
        const QString& key = it.key();
        if (key == QLatin1String("Name") || key.startsWith(QLatin1String("Name["))
            || key == QLatin1String("GenericName") || key == QLatin1String("StartupWMClass"))
            add(it.value());
    }
    for (const QString& key : {QStringLiteral("Exec"), QStringLiteral("TryExec")}) {
        const QStringList arguments = DesktopEntryFile::execArguments(values.value(key));
        qsizetype first = 0;
        // Only assignments after "env" are skipped here, while programOf also skips arguments
        // starting with "-".
        if (!arguments.isEmpty() && lastPathComponent(arguments.first()) == QLatin1String("env")) {
            for (first = 1; first < arguments.size() && arguments.at(first).contains(QLatin1Char('=')); ++first) { }
        }
        if (first < arguments.size()) {
            const QString program = lastPathComponent(arguments.at(first));
            add(program);
            // "firefox.sh" also adds "firefox", the part before the first dot.
            add(program.section(QLatin1Char('.'), 0, 0));
        }
    }
    const QString icon = values.value(QStringLiteral("Icon"));
    // An icon given as a path, say "/opt/app/share/logo.png", contributes "logo"; a bare icon name
    // is added as it stands.
    add(icon.contains(QLatin1Char('/')) ? lastPathComponent(icon).section(QLatin1Char('.'), 0, 0) : icon);
    return names;
}

} // namespace

// Entries that fail to read or whose Type is not Application are dropped; the rest keep the
// listing order.
QList<DesktopEntry> desktopEntriesIn(const QString& folder, AppResolvedLanguage language)
{
    QList<DesktopEntry> entries;
    for (const WalkEntry& child : children(folder)) {
        if (!isDesktopFile(child))
            continue;
        if (auto entry = readDesktopEntry(child.path, language))
            entries.append(*entry);
    }
    return entries;
}

// Only the first argument is checked by position; the id and "run" may appear anywhere, so
// "flatpak run org.example.App %U" matches "org.example.App".
bool runsFlatpak(const QStringList& exec, const QString& id)
{
    return !exec.isEmpty() && lastPathComponent(exec.first()) == QLatin1String("flatpak") && exec.contains(id)
        && exec.contains(QStringLiteral("run"));
}

// A missing path or non-folder leaves `entries` untouched. Unlike readDesktopEntry, no Type check
// is made, so every readable entry counts toward the names other apps use.
void addNamedEntries(const QString& folder, int depth, QList<NamedEntry>& entries)
{
    const auto info = fileInfo(folder);
    if (!info || !info->isDirectory)
        return;
    WalkOptions options;
    options.maxDepth = depth;
    walkFolder(folder, options, [&entries](const WalkEntry& item) {
        if (!isDesktopFile(item))
            return WalkAction::Continue;
        const auto content = readSmallFile(item.path, kLargestDesktopEntry);
        if (content) {
            const QString fileId = item.name.chopped(QStringLiteral(".desktop").size());
            entries.append({item.path, namesUsedBy(fileId, DesktopEntryFile::mainGroup(QString::fromUtf8(*content)))});
        }
        return WalkAction::Continue;
    });
}

std::optional<DesktopEntry> readDesktopEntry(const QString& path, AppResolvedLanguage language)
{
    const auto content = readSmallFile(path, kLargestDesktopEntry);
    if (!content)
        return std::nullopt;
    DesktopEntry entry;
    entry.path = path;
    // Chops eight characters for ".desktop" without checking the suffix; callers pass such paths.
    entry.fileId = lastPathComponent(path).chopped(QStringLiteral(".desktop").size());
    const QStringList nameKeys = language == AppResolvedLanguage::chinese
        ? QStringList{QStringLiteral("Name[zh_CN]"), QStringLiteral("Name[zh_Hans]"), QStringLiteral("Name[zh]")}
        : QStringList{QStringLiteral("Name[en_US]"), QStringLiteral("Name[en]")};
    const QHash<QString, QString> values = DesktopEntryFile::mainGroup(QString::fromUtf8(*content));
    // An entry without a Type key is taken as an application.
    if (values.value(QStringLiteral("Type"), QStringLiteral("Application")) != QLatin1String("Application"))
        return std::nullopt;
    entry.name = values.value(QStringLiteral("Name"));
    // The first non-empty localized name in this order wins, otherwise the plain Name stays; for
    // chinese, Name[zh_CN] before Name[zh_Hans] before Name[zh].
    for (const QString& key : nameKeys) {
        if (!values.value(key).isEmpty()) {
            entry.name = values.value(key);
            break;
        }
    }
    entry.exec = DesktopEntryFile::execArguments(values.value(QStringLiteral("Exec")));
    entry.tryExec = values.value(QStringLiteral("TryExec"));
    entry.icon = values.value(QStringLiteral("Icon"));
    return entry;
}

QString programOf(const QStringList& arguments)
{
    qsizetype first = 0;
    if (!arguments.isEmpty() && lastPathComponent(arguments.first()) == QLatin1String("env")) {
        first = 1;
        // For {"/usr/bin/env", "GDK_BACKEND=x11", "app"} the assignment is skipped and "app" is
        // looked up on PATH.
        while (first < arguments.size()
               && (arguments.at(first).contains(QLatin1Char('=')) || arguments.at(first).startsWith(QLatin1Char('-'))))
            ++first;
    }
    if (first >= arguments.size() || arguments.at(first).isEmpty())
        return QString();
    const QString program = arguments.at(first);
    // An absolute program is only standardized, not checked for existence; any other name goes to
    // the PATH lookup.
    if (program.startsWith(QLatin1Char('/')))
        return standardizedPath(program);
    return findToolOnPath(program);
}

std::optional<QDateTime> lastUseInRecentList(const QByteArray& xbel, const QStringList& names,
                                             const QStringList& programs)
{
    // Empty names are dropped, so an application element without a name attribute never counts as
    // named.
    QStringList lowerNames;
    for (const QString& name : names) {
        if (!name.isEmpty())
            lowerNames.append(name.toLower());
    }
    std::optional<QDateTime> latest;
    QXmlStreamReader reader(xbel);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("application"))
            continue;
        const auto attributes = reader.attributes();
        const QString name = attributes.value(QLatin1String("name")).toString();
        QString program = DesktopEntryFile::execArguments(attributes.value(QLatin1String("exec")).toString()).value(0);
        // A first argument still wrapped in single quotes loses them before it is compared.
        if (program.size() >= 2 && program.startsWith(QLatin1Char('\'')))
            program = program.mid(1);
        if (program.endsWith(QLatin1Char('\'')))
            program.chop(1);
        const bool named = lowerNames.contains(name.toLower());
        const bool started = !program.isEmpty()
            && std::any_of(programs.begin(), programs.end(),
                           [&program](const QString& p) { return p == program || lastPathComponent(p) == program; });
        if (!named && !started)
            continue;
        const QDateTime when
            = QDateTime::fromString(attributes.value(QLatin1String("modified")).toString(), Qt::ISODateWithMs);
        // An unparsable or missing "modified" time leaves the element unused even when it matched.
        if (when.isValid() && (!latest || when > *latest))
            latest = when;
    }
    // A truncated list is not logged; on any error, the latest time found before it is still
    // returned.
    if (reader.hasError() && reader.error() != QXmlStreamReader::PrematureEndOfDocumentError)
        qCInfo(roror::log::uninstall) << "the recently-used list does not parse:" << reader.errorString();
    return latest;
}

} // namespace roror::LinuxAppScan
