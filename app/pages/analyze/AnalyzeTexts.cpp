/*
 * Turns an analysis report and stored totals into the page's words: the last-run line, the summary
 * tiles' values and notes, row names, and the parent-folder step. Each text is written in Chinese
 * and English, and AppLocalization::text picks the one for the given language; the functions keep
 * no state.
 */
#include "app/pages/analyze/AnalyzeTexts.h"

#include "app/kit/RelativeDateText.h"
#include "core/model/ShownText.h"
#include "core/model/SizeText.h"
#include "base/PlaceCatalogue.h"

#include <QDir>

namespace roror::AnalyzeTexts {

std::optional<QString> lastAnalysisText(double lastAnalysisDate, qint64 totalSize, qint64 totalFiles,
                                        const QDateTime& now, AppResolvedLanguage language,
                                        AppResolvedLanguage systemLanguage)
{
    // Without a relative phrase for the stored date there is no line at all, so the caller shows
    // nothing rather than totals without a date.
    const std::optional<QString> phrase = RelativeDateText::storedPhrase(lastAnalysisDate, now, systemLanguage);
    if (!phrase)
        return std::nullopt;
    const QString relative = *phrase;
    const QString size = SizeText::bytes(totalSize);
    const QString files = SizeText::count(totalFiles, language);
    return AppLocalization::text(
        QStringLiteral("上次分析 ") + relative + QStringLiteral(" · ") + files + QStringLiteral(" 个文件 · ") + size,
        QStringLiteral("Last analysis ") + relative + QStringLiteral(" · ") + files + QLatin1Char(' ')
            + AppLocalization::englishNoun(totalFiles, QStringLiteral("file"), QStringLiteral("files"))
            + QStringLiteral(" · ") + size,
        language);
}

QString parentPath(const QString& path)
{
    QString trimmed = path;
    // Trailing slashes go first, so "/Users/a/" steps to "/Users"; a lone "/" keeps its slash.
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    // A slash at index 0 means the parent is the root: "/Users" gives "/", and "/" gives "/" too,
    // which parentPathUnavailable reads as no parent.
    return slash == 0 ? QStringLiteral("/") : trimmed.left(slash);
}

bool parentPathUnavailable(const QString& path)
{
    const QString parent = parentPath(path);
    // A path with no slash at all has an empty parent and is likewise unavailable.
    return parent.isEmpty() || parent == path;
}

QString scannedValue(const AnalysisReport& report)
{
    return SizeText::bytes(report.totalSize);
}

QString scannedNote(const AnalysisReport& report, const QString& home, AppResolvedLanguage language)
{
    if (report.path)
        return ShownText::wholeHomePath(*report.path, home);
    return AppLocalization::text(QStringLiteral("选中的位置"), QStringLiteral("Selected location"), language);
}

QString leftOutNote(const AnalysisReport& report, const QString& home, AppResolvedLanguage language)
{
    // cleanPath lets "/home/a/" count as the home "/home/a".
    const bool ofHome = report.path && QDir::cleanPath(*report.path) == QDir::cleanPath(home);
    // The analysis leaves out these folders by their English names; a Linux home has no Library.
    if (ofHome && placeCatalogue() == PlaceCatalogue::linuxDesktop)
        return AppLocalization::text(
            QStringLiteral("分析主目录时不计入 ~/Desktop、~/Documents、~/Downloads 和隐藏项目。"),
            QStringLiteral("An analysis of the home folder leaves out ~/Desktop, ~/Documents, ~/Downloads and "
                           "hidden items."),
            language);
    if (ofHome)
        return AppLocalization::text(
            QStringLiteral("分析主目录时不计入桌面、文稿、下载、Library/Mobile Documents 和隐藏项目。"),
            QStringLiteral("An analysis of the home folder leaves out Desktop, Documents, Downloads, "
                           "Library/Mobile Documents and hidden items."),
            language);
    return AppLocalization::text(QStringLiteral("不计入隐藏项目。"), QStringLiteral("Hidden items are left out."),
                                 language);
}

QString filesValue(const AnalysisReport& report, AppResolvedLanguage language)
{
    // A report without a file count shows 0.
    return SizeText::count(report.totalFiles.value_or(0), language);
}

QString entryName(const AnalysisReport::Entry& entry, AppResolvedLanguage language)
{
    if (entry.name)
        return *entry.name;
    return AppLocalization::text(QStringLiteral("未命名"), QStringLiteral("Untitled"), language);
}

bool isDrillable(const AnalysisReport::Entry& entry, bool allowsDrillDown)
{
    // An entry whose folder flag is missing is taken as not a folder.
    return allowsDrillDown && entry.isDirectory.value_or(false) && entry.path && !entry.path->isEmpty();
}

} // namespace roror::AnalyzeTexts
