/*
 * Builds the purge page's display strings in Chinese and English through AppLocalization::text,
 * which picks the one for the given language. The text functions depend only on their arguments.
 * contractTargetNames() is computed once into a function-local static: a preferred order is
 * filtered and completed against the scan's own target list, so it names exactly what the scan
 * matches.
 */
#include "app/pages/purge/PurgeTexts.h"

#include "app/kit/RelativeDateText.h"
#include "core/engines/purge/LocalPurgePreview.h"
#include "core/model/SizeText.h"

namespace roror::PurgeTexts {

std::optional<QString> lastPurgeText(double lastPurgeScanDate, qint64 cleanedCount, qint64 cleanedBytes,
                                     const QDateTime& now, AppResolvedLanguage language,
                                     AppResolvedLanguage systemLanguage)
{
    // With no stored phrase (per the header, a date not above 0) the whole text is nullopt.
    const std::optional<QString> phrase = RelativeDateText::storedPhrase(lastPurgeScanDate, now, systemLanguage);
    if (!phrase)
        return std::nullopt;
    const QString r = *phrase;
    const QString n = QString::number(cleanedCount);
    const QString b = SizeText::bytes(cleanedBytes);
    // englishNoun picks "item" or "items" by the count; the Chinese side uses the number alone.
    return AppLocalization::text(
        QStringLiteral("上次瘦身 ") + r + QStringLiteral(" · 清理 ") + n + QStringLiteral(" 项 · 释放 ") + b,
        QStringLiteral("Last cleanup ") + r + QStringLiteral(" · ") + n + QLatin1Char(' ')
            + AppLocalization::englishNoun(cleanedCount, QStringLiteral("item"), QStringLiteral("items"))
            + QStringLiteral(" · freed ") + b,
        language);
}

QString summaryText(qsizetype entryCount, const QString& totalSizeText, AppResolvedLanguage language)
{
    const QString n = QString::number(entryCount);
    // The English side takes number and noun together from englishCount, so n is used only by the
    // Chinese side.
    return AppLocalization::text(
        n + QStringLiteral(" 项，合计 ") + totalSizeText + QStringLiteral("。"),
        AppLocalization::englishCount(entryCount, QStringLiteral("item"), QStringLiteral("items"))
            + QStringLiteral(", total ") + totalSizeText + QStringLiteral("."),
        language);
}

QString contractSubtitle(qsizetype targetNameCount, AppResolvedLanguage language)
{
    const QString n = QString::number(targetNameCount);
    // The count is given by the caller; PurgePage passes the size of contractTargetNames so the
    // two agree.
    return AppLocalization::text(QStringLiteral("共检查 ") + n + QStringLiteral(" 种目录类型"),
                                 QStringLiteral("Checks ") + n + QStringLiteral(" directory types"), language);
}

const QStringList& contractTargetNames()
{
    // Every name the scan looks for, so the count of the subtitle is the count of the tags: the
    // common ones first, by kind of project (JavaScript / Node, Python, iOS / macOS, Rust / Go /
    // Zig, Android / Flutter, other), then the rest in the scan's own order.
    static const QStringList names = [] {
        // The preferred display order; names the scan does not match are removed below.
        QStringList result{
            QStringLiteral("node_modules"),  QStringLiteral("dist"),        QStringLiteral(".next"),
            QStringLiteral(".nuxt"),         QStringLiteral(".output"),     QStringLiteral(".turbo"),
            QStringLiteral(".parcel-cache"), QStringLiteral(".svelte-kit"), QStringLiteral(".astro"),
            QStringLiteral(".angular"),      QStringLiteral("venv"),        QStringLiteral(".venv"),
            QStringLiteral(".pytest_cache"), QStringLiteral(".mypy_cache"), QStringLiteral(".tox"),
            QStringLiteral(".nox"),          QStringLiteral(".ruff_cache"), QStringLiteral("__pycache__"),
            QStringLiteral("DerivedData"),   QStringLiteral("Pods"),        QStringLiteral("build"),
            QStringLiteral("target"),        QStringLiteral("bin"),         QStringLiteral("obj"),
            QStringLiteral(".zig-cache"),    QStringLiteral("zig-out"),     QStringLiteral(".gradle"),
            QStringLiteral(".dart_tool"),    QStringLiteral(".cxx"),        QStringLiteral(".expo"),
            QStringLiteral("vendor"),        QStringLiteral("coverage"),
        };
        // The scan's own list is the authority on which names exist.
        const QStringList& scanned = LocalPurgePreview::targetDirectoryNames();
        // Drops preferred names the scan does not match; for example, if "vendor" is not scanned
        // it is never shown or counted.
        result.removeIf([&scanned](const QString& name) { return !scanned.contains(name); });
        // Appends scanned names not yet present, in scan order, so each scanned name appears
        // exactly once even if the scan lists it twice.
        for (const QString& name : scanned) {
            if (!result.contains(name))
                result.append(name);
        }
        return result;
    }();
    return names;
}

} // namespace roror::PurgeTexts
