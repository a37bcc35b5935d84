/*
 * Builds the Installer Cleanup page's texts, each as a Chinese and an English version that
 * AppLocalization::text chooses between by the language passed in. The functions keep no state:
 * callers pass counts, ready-made size texts and the language, so a result can be rebuilt whenever
 * the selection or language changes. Only lastScanText takes a second language, for its relative
 * date phrase.
 */
#include "app/pages/installer/InstallerTexts.h"

#include "app/kit/RelativeDateText.h"
#include "core/model/SizeText.h"

namespace roror::InstallerTexts {

std::optional<QString> lastScanText(double lastInstallerScanDate, qint64 cleanedCount, qint64 cleanedBytes,
                                    const QDateTime& now, AppResolvedLanguage language,
                                    AppResolvedLanguage systemLanguage)
{
    // The relative phrase follows systemLanguage rather than the interface language. When
    // storedPhrase gives nothing, the whole line is withheld rather than shown without its date.
    const std::optional<QString> phrase = RelativeDateText::storedPhrase(lastInstallerScanDate, now, systemLanguage);
    if (!phrase)
        return std::nullopt;
    const QString r = *phrase;
    const QString n = QString::number(cleanedCount);
    const QString b = SizeText::bytes(cleanedBytes);
    return AppLocalization::text(
        QStringLiteral("上次整理 ") + r + QStringLiteral(" · 清理 ") + n + QStringLiteral(" 个 · 释放 ") + b,
        QStringLiteral("Last cleanup ") + r + QStringLiteral(" · ") + n + QLatin1Char(' ')
            + AppLocalization::englishNoun(cleanedCount, QStringLiteral("file"), QStringLiteral("files"))
            + QStringLiteral(" · freed ") + b,
        language);
}

QString summaryText(qsizetype entryCount, const QString& totalSizeText, bool selectionMode,
                    AppResolvedLanguage language)
{
    // An empty report comes before selection mode: with a zero or negative count the empty message
    // shows even while selecting.
    if (entryCount <= 0)
        return AppLocalization::text(QStringLiteral("当前没有发现明显可整理的安装包。"),
                                     QStringLiteral("No obvious installer files were found."), language);
    if (selectionMode)
        return AppLocalization::text(QStringLiteral("选择后可统一移到废纸篓。"),
                                     QStringLiteral("Selected files can be moved to Trash together."), language);
    const QString n = QString::number(entryCount);
    // Here englishCount writes the number itself, so the English side does not use n. For example,
    // 3 entries and "1.2 GB" give "3 files, total 1.2 GB.".
    return AppLocalization::text(
        n + QStringLiteral(" 个，合计 ") + totalSizeText + QStringLiteral("。"),
        AppLocalization::englishCount(entryCount, QStringLiteral("file"), QStringLiteral("files"))
            + QStringLiteral(", total ") + totalSizeText + QStringLiteral("."),
        language);
}

QString selectionLine(qsizetype selectedCount, const QString& selectedSizeText, AppResolvedLanguage language)
{
    const QString n = QString::number(selectedCount);
    return AppLocalization::text(QStringLiteral("已选 ") + n + QStringLiteral(" 个 · ") + selectedSizeText,
                                 n + QStringLiteral(" selected · ") + selectedSizeText, language);
}

QString filterCountText(qsizetype selectedCount, AppResolvedLanguage language)
{
    const QString n = QString::number(selectedCount);
    return AppLocalization::text(QStringLiteral("已选中 ") + n + QStringLiteral(" 个"), n + QStringLiteral(" selected"),
                                 language);
}

QString contractSubtitle(qsizetype locationCount, AppResolvedLanguage language)
{
    const QString n = QString::number(locationCount);
    return AppLocalization::text(
        QStringLiteral("共检查 ") + n + QStringLiteral(" 处位置"),
        QStringLiteral("Checks ")
            + AppLocalization::englishCount(locationCount, QStringLiteral("location"), QStringLiteral("locations")),
        language);
}

QString noLocationSubtitle(const QStringList& folders, AppResolvedLanguage language)
{
    // The folders are joined with a different separator in each language, and an empty list leaves
    // just the prefix.
    return AppLocalization::text(
        QStringLiteral("要检查的文件夹都不存在：") + folders.join(QStringLiteral("、")),
        QStringLiteral("None of the folders it checks exists: ") + folders.join(QStringLiteral(", ")), language);
}

QStringList fileTypeTexts(const QStringList& kinds, const QStringList& own, bool owned)
{
    QStringList texts;
    for (const QString& kind : kinds) {
        // A kind is kept only when its membership in own equals owned. Two calls, one with owned
        // true and one with it false, therefore split kinds between them without overlap, each in
        // the order of kinds.
        if (own.contains(kind) != owned)
            continue;
        // Only "appimage" is spelled differently; any other kind keeps its case, so "deb" becomes
        // ".deb".
        texts.append(kind == QLatin1String("appimage") ? QStringLiteral(".AppImage") : QLatin1Char('.') + kind);
    }
    return texts;
}

QString lookingAtLocations(AppResolvedLanguage language)
{
    return AppLocalization::text(QStringLiteral("正在查看扫描位置…"), QStringLiteral("Looking at the scan locations…"),
                                 language);
}

QString installerKind(const QString& path, AppResolvedLanguage language)
{
    // Section -1 is the text after the last slash; a path without a slash is used whole.
    const QString name = path.section(QLatin1Char('/'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Requiring dot > 0 means a leading dot is not an extension. ".bashrc" gives "File",
    // "setup.tar.gz" gives "GZ", and "name." has an empty extension and also gives "File".
    const QString extension = dot > 0 ? name.mid(dot + 1) : QString();
    if (extension.isEmpty())
        return AppLocalization::text(QStringLiteral("文件"), QStringLiteral("File"), language);
    return extension.toUpper();
}

QString confirmationMessage(qsizetype selectedCount, const QString& selectedSizeText, AppResolvedLanguage language)
{
    const QString n = QString::number(selectedCount);
    return AppLocalization::text(
        QStringLiteral("会把选中的 ") + n + QStringLiteral(" 个安装包移到废纸篓，不会直接永久删除。\n\n合计 ")
            + selectedSizeText + QStringLiteral("。"),
        (selectedCount == 1 ? QStringLiteral("The selected installer file will be moved to Trash, not permanently "
                                             "deleted.\n\nTotal size: ")
                            : QStringLiteral("The selected ") + n
                 + QStringLiteral(" installer files will be moved to Trash, not permanently deleted.\n\nTotal size: "))
            + selectedSizeText + QStringLiteral("."),
        language);
}

} // namespace roror::InstallerTexts
