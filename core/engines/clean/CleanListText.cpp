/*
 * Reads and checks the text of the clean's list files. readListFile takes the first candidate
 * below home that is present, checking each step without following it, and raises CleanFileError
 * when the way is blocked. The file's text then comes from readUtf8File, which rejects files that
 * are not regular, are too large, cannot be read or are not UTF-8. splitAtLineBreaks,
 * holdsControlCharacter and visibleLine handle single lines. mergeLines combines the user's edited
 * list with the version now on disk, measured against the version that was loaded.
 */
#include "core/engines/clean/CleanListText.h"

#include "core/engines/clean/CleanFileError.h"
#include "core/model/AppLocalization.h"
#include "core/model/ShownText.h"
#include "core/model/SystemReason.h"
#include "base/RegularFile.h"
#include "base/StandardPath.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace roror::CleanListText {

namespace {

bool isLineBreak(QChar c)
{
    // LF, VT, FF, CR, NEL, LINE SEPARATOR and PARAGRAPH SEPARATOR each end a line on their own, so
    // a CRLF pair produces an empty line in between.
    switch (c.unicode()) {
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x85:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

} // namespace

QStringList splitAtLineBreaks(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    // For example "a\r\nb" gives "a", "", "b". Empty text gives one empty line, and a trailing
    // break gives a trailing empty line.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isLineBreak(text.at(i))) {
            lines.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    lines.append(text.mid(start));
    return lines;
}

QString readUtf8File(const QString& path, std::optional<qint64> maxBytes)
{
    const auto systemReason = [](int error) { return SystemReason::text(error); };
    // Root reads past the mode; a file nobody may read is unreadable all the same.
    const RegularFileRead read = readRegularFile(path, maxBytes, true);
    switch (read.failure) {
    case RegularFileRead::Failure::none:
        break;
    case RegularFileRead::Failure::notRegularFile:
        throw CleanFileError(CleanFileError::Kind::notRegularFile, path);
    case RegularFileRead::Failure::tooLarge:
        throw CleanFileError(CleanFileError::Kind::tooLarge, path);
    case RegularFileRead::Failure::cannotOpen:
    case RegularFileRead::Failure::noReadPermission:
    case RegularFileRead::Failure::readError:
        // Failure to open, missing permission and read errors are all reported as unreadable,
        // carrying the system's error text.
        throw CleanFileError(CleanFileError::Kind::unreadable, path, systemReason(read.error));
    }
    const QByteArray& bytes = read.bytes;
    QStringDecoder decoder(QStringConverter::Utf8);
    QString text = decoder.decode(bytes);
    // hasError catches invalid UTF-8 sequences that decode would otherwise turn into replacement
    // characters without complaint.
    if (decoder.hasError())
        throw CleanFileError(CleanFileError::Kind::notUtf8, path);
    return text;
}

namespace {

QString quoted(const QString& path)
{
    return QStringLiteral("“") + ShownText::wholeHomePath(path, QDir::homePath()) + QStringLiteral("”");
}

[[noreturn]] void unreachable(const QString& candidate, const QString& zh, const QString& en)
{
    throw CleanFileError(CleanFileError::Kind::unreachable, candidate, AppLocalization::coreText(zh, en));
}

[[noreturn]] void leadsNowhere(const QString& candidate, const QString& link, int error)
{
    // A missing target gets its own wording; every other error names the system reason.
    if (error == ENOENT)
        unreachable(candidate, quoted(link) + QStringLiteral(" 是一个指向不存在位置的链接。"),
                    quoted(link) + QStringLiteral(" is a link that leads nowhere."));
    const QString reason = SystemReason::text(error);
    unreachable(candidate, quoted(link) + QStringLiteral("：") + reason, quoted(link) + QStringLiteral(": ") + reason);
}

// Whether the file at `relative` below `home` is there. Each step is looked at without following
// it; a link on the way is followed only to see that it leads to a folder.
bool isPresent(const QString& home, const QString& relative)
{
    const QString candidate = joinPath(home, relative);
    const QStringList names = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = home;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString next = joinPath(current, names.at(i));
        const QByteArray encoded = QFile::encodeName(next);
        struct stat st { };
        if (::lstat(encoded.constData(), &st) != 0) {
            const int error = errno;
            // Every folder before this one was looked at: a missing name here is really absent.
            if (error == ENOENT)
                return false;
            if (error == EACCES)
                unreachable(candidate, QStringLiteral("无法进入文件夹") + quoted(current) + QStringLiteral("。"),
                            QStringLiteral("The folder ") + quoted(current) + QStringLiteral(" can’t be searched."));
            leadsNowhere(candidate, next, error);
        }
        const bool last = i == names.size() - 1;
        // stat follows the link and overwrites st, so the folder checks below look at the target.
        // A link that leads nowhere throws even on the last step.
        if (S_ISLNK(st.st_mode) && ::stat(encoded.constData(), &st) != 0)
            leadsNowhere(candidate, next, errno);
        // The last step counts as present whatever its type; readUtf8File rejects anything that is
        // not a regular file afterwards.
        if (last)
            return true;
        if (!S_ISDIR(st.st_mode))
            unreachable(candidate, quoted(next) + QStringLiteral(" 不是文件夹。"),
                        quoted(next) + QStringLiteral(" is not a folder."));
        // Root searches past the mode; a folder nobody may search is closed all the same.
        if ((st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) == 0)
            unreachable(candidate, QStringLiteral("无法进入文件夹") + quoted(next) + QStringLiteral("。"),
                        QStringLiteral("The folder ") + quoted(next) + QStringLiteral(" can’t be searched."));
        current = next;
    }
    // Reached only when there are no names, for example an empty relative path, in which case home
    // itself counts as present.
    return true;
}

} // namespace

std::optional<ListFile> readListFile(const QString& home, const QStringList& candidates)
{
    // Candidates are tried in order and a missing one moves on to the next. A blocked way throws
    // at once instead of trying the rest.
    for (const QString& relative : candidates) {
        if (isPresent(home, relative)) {
            const QString path = joinPath(home, relative);
            return ListFile{path, readUtf8File(path, maxListFileBytes)};
        }
    }
    return std::nullopt;
}

bool holdsControlCharacter(const QString& line)
{
    // Other_Control covers the C0 and C1 controls, so a tab also counts.
    return std::any_of(line.begin(), line.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

QString visibleLine(const QString& line)
{
    return ShownText::visible(line);
}

// Lines from theirs are kept unless the user removed them, meaning they were loaded but are not in
// mine. Lines the user added since loading follow, and duplicates are dropped. With base {a,b},
// mine {a,c} and theirs {a,b,d}, the result is [a,d,c].
QStringList mergeLines(const QStringList& base, const QStringList& mine, const QStringList& theirs)
{
    const QSet<QString> loaded(base.cbegin(), base.cend());
    const QSet<QString> kept(mine.cbegin(), mine.cend());
    QStringList merged;
    QSet<QString> taken;
    for (const QString& line : theirs) {
        if ((loaded.contains(line) && !kept.contains(line)) || taken.contains(line))
            continue;
        taken.insert(line);
        merged.append(line);
    }
    for (const QString& line : mine) {
        // A loaded line that theirs no longer holds is not brought back from mine.
        if (loaded.contains(line) || taken.contains(line))
            continue;
        taken.insert(line);
        merged.append(line);
    }
    return merged;
}

} // namespace roror::CleanListText
