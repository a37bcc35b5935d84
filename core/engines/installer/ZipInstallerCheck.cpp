/*
 * Decides whether a zip archive carries an installer. A name ending in ".app.zip" settles it at
 * once. Otherwise the member names from the first listing tool that gives any are checked for
 * markers, and only when no tool yields a listing are the archive's last bytes searched. The
 * marker lists come from the catalogue in force.
 */
#include "core/engines/installer/ZipInstallerCheck.h"

#include "core/engines/installer/InstallerPlaces.h"
#include "base/StandardPath.h"
#include "base/PlaceCatalogue.h"
#include "platform/ToolRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <unistd.h>

namespace roror::ZipInstallerCheck {

namespace {

// Example on a Mac: "Foo.app/Contents/Info.plist" holds ".app/", and "Setup.PKG" lowers to a name
// ending in ".pkg", so both match; "notes.dmg.txt" matches nothing.
bool lineHasMarker(const QString& line)
{
    const QStringList& markers = placeCatalogue() == PlaceCatalogue::linuxDesktop
        ? InstallerPlaces::linuxArchiveMarkers()
        : InstallerPlaces::macArchiveMarkers();
    const QString lowered = line.toLower();
    for (const QString& marker : markers) {
        if (lowered.endsWith(marker) || lowered.contains(marker + QLatin1Char('/')))
            return true;
    }
    return false;
}

bool isLineBreak(char16_t c)
{
    // Covers LF, CR, vertical tab, form feed, NEL and the Unicode line and paragraph separators.
    return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == u'\u0085' || c == u'\u2028' || c == u'\u2029';
}

// Empty lines are dropped. Trace of "a\r\nb": "\r" at 1 appends "a" and sets start 2; "\n" at 2
// appends nothing and sets start 3; the end at 4 appends "b".
QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isLineBreak(text.at(i).unicode()))
            continue;
        if (i > start)
            lines.append(text.mid(start, i - start));
        start = i + 1;
    }
    return lines;
}

// unzip and zipinfo read their archive argument as a wildcard pattern ("*", "?", "[...]") with no
// way to escape it, so such a name could list a different archive. Those archives are handed over
// through a link with a plain name in a private temporary folder.
bool needsPlainName(const QString& path)
{
    return path.contains(QLatin1Char('*')) || path.contains(QLatin1Char('?')) || path.contains(QLatin1Char('['));
}

} // namespace

// Order matters: the first tool that returns lines wins, and zipinfo is tried only when unzip
// gives none.
const QList<ListingTool>& listingTools()
{
    static const QList<ListingTool> tools = {
        {QStringLiteral("/usr/bin/unzip"), {QStringLiteral("-Z"), QStringLiteral("-1")}},
        {QStringLiteral("/usr/bin/zipinfo"), {QStringLiteral("-1")}},
    };
    return tools;
}

bool zipHoldsInstaller(const QString& path)
{
    return zipHoldsInstaller(path, listingTools());
}

bool zipHoldsInstaller(const QString& path, const QList<ListingTool>& tools)
{
    if (lastPathComponent(path).toLower().endsWith(QLatin1String(".app.zip")))
        return true;
    // A listing, once obtained, is the whole answer: an archive listed without markers is
    // rejected, and its tail is never read.
    if (const auto listing = listZipEntries(path, listingLineLimit, tools)) {
        for (const QString& line : *listing) {
            if (lineHasMarker(line))
                return true;
        }
        return false;
    }
    return zipTailContainsInstallerMarker(path);
}

std::optional<QStringList> listZipEntries(const QString& path, int limit, const QList<ListingTool>& tools)
{
    // An absolute path never starts with "-", so no tool can take it for an option.
    QString archive = standardizedPath(path);
    // The temporary folder lives until this function returns, so the link exists while the tools
    // run and goes away with the folder afterwards.
    std::optional<QTemporaryDir> plainFolder;
    if (needsPlainName(archive)) {
        plainFolder.emplace();
        if (!plainFolder->isValid())
            return std::nullopt;
        const QString link = plainFolder->filePath(QStringLiteral("archive.zip"));
        // The temporary folder's own path could hold a wildcard character, so the link path is
        // checked as well.
        if (needsPlainName(link))
            return std::nullopt;
        // When the link cannot be made there is no listing, and zipHoldsInstaller falls back to
        // the tail search.
        if (::symlink(QFile::encodeName(archive).constData(), QFile::encodeName(link).constData()) != 0)
            return std::nullopt;
        archive = link;
    }
    for (const ListingTool& tool : tools) {
        // The archive is always the last argument, after the tool's fixed ones.
        if (auto lines = runListingTool(tool.executable, tool.arguments + QStringList{archive}, limit))
            return lines;
    }
    return std::nullopt;
}

std::optional<QStringList> runListingTool(const QString& executable, const QStringList& arguments, int limit)
{
    const QFileInfo info(executable);
    // A missing or non-executable tool gives nothing, so listZipEntries moves on to the next tool.
    if (!info.isFile() || !info.isExecutable())
        return std::nullopt;

    ToolRunOptions options;
    options.timeoutMs = toolTimeoutMs;
    // Reading stops after the limit and the tool is ended, so a long listing never fills the
    // pipe and never runs into the time-out.
    options.maxOutputLines = limit;
    const ToolRunResult run = runTool(executable, arguments, options);
    if (!run.succeeded())
        return std::nullopt;

    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(run.standardOutput);
    if (decoder.hasError())
        return std::nullopt;
    QStringList lines = splitLines(text);
    // Empty output counts as failure, so an archive with no members also moves on to the next tool
    // and, in the end, to the tail search.
    if (lines.isEmpty())
        return std::nullopt;
    // The list is cut again here, so a caller never gets more than limit lines whatever the runner
    // returned.
    if (lines.size() > limit)
        lines.resize(limit);
    return lines;
}

bool zipTailContainsInstallerMarker(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    // A 100 KiB archive is read whole from offset 0; a 2 MiB one is read from 2097152 - 524288 =
    // 1572864.
    const qint64 window = std::min(size, tailWindowBytes);
    if (!file.seek(size - window))
        return false;
    QByteArray tail = file.read(window);
    // Only ASCII A to Z are lowered, one byte at a time, so ".APP/" matches ".app/" and all other
    // bytes stay as they are.
    for (char& c : tail) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    }
    const QByteArrayList& markers = placeCatalogue() == PlaceCatalogue::linuxDesktop
        ? InstallerPlaces::linuxArchiveTailMarkers()
        : InstallerPlaces::macArchiveTailMarkers();
    for (const QByteArray& marker : markers) {
        // A marker anywhere in the window counts, including bytes inside compressed member data.
        if (tail.contains(marker))
            return true;
    }
    return false;
}

} // namespace roror::ZipInstallerCheck
