/*
 * Builds the Uninstall page's texts in Chinese and English, with AppLocalization::text choosing
 * one by the resolved language. Relative date phrases take the system language passed separately,
 * while the words around them follow the app language. App names pass through ShownText::visible
 * before they go into confirmation sentences.
 */
#include "app/pages/uninstall/UninstallTexts.h"

#include "app/kit/RelativeDateText.h"
#include "core/model/ShownText.h"

namespace roror::UninstallTexts {

std::optional<QString> lastUninstallText(double lastUninstallDate, qint64 lastUninstallCount, const QDateTime& now,
                                         AppResolvedLanguage language, AppResolvedLanguage systemLanguage)
{
    const std::optional<QString> phrase = RelativeDateText::storedPhrase(lastUninstallDate, now, systemLanguage);
    // A date that gives no phrase gives no text at all.
    if (!phrase)
        return std::nullopt;
    const QString relative = *phrase;
    const QString n = QString::number(lastUninstallCount);
    // englishCount receives both the singular and plural forms, so the English line names the
    // count, and the Chinese line uses the bare number.
    return AppLocalization::text(
        QStringLiteral("上次卸载 ") + relative + QStringLiteral(" · 处理 ") + n + QStringLiteral(" 个应用"),
        QStringLiteral("Last uninstall ") + relative + QStringLiteral(" · ")
            + AppLocalization::englishCount(lastUninstallCount, QStringLiteral("app"), QStringLiteral("apps")),
        language);
}

QString lastOpenedText(const std::optional<QDateTime>& lastOpened, const QDateTime& now, AppResolvedLanguage language,
                       AppResolvedLanguage systemLanguage)
{
    // An entry never opened reads "Never", in the app language.
    if (!lastOpened)
        return AppLocalization::text(QStringLiteral("从未"), QStringLiteral("Never"), language);
    return RelativeDateText::shortPhrase(*lastOpened, now, systemLanguage);
}

QString summaryText(qsizetype entryCount, AppResolvedLanguage language)
{
    // A zero or negative count gives the "no apps" sentence.
    if (entryCount <= 0)
        return AppLocalization::text(QStringLiteral("没有找到可列出的应用。"),
                                     QStringLiteral("No apps were found to list."), language);
    const QString n = QString::number(entryCount);
    // Example: 12 gives "12 app items. You will confirm again before uninstalling."
    return AppLocalization::text(n + QStringLiteral(" 个应用项目，正式卸载前仍会再次确认。"),
                                 n + QStringLiteral(" app items. You will confirm again before uninstalling."),
                                 language);
}

QString selectionCountText(qsizetype selectedCount, AppResolvedLanguage language)
{
    const QString n = QString::number(selectedCount);
    return AppLocalization::text(QStringLiteral("已选 ") + n + QStringLiteral(" 个"), n + QStringLiteral(" selected"),
                                 language);
}

QString confirmationMessage(const QStringList& appNames, AppResolvedLanguage language, const QStringList& runningNames)
{
    const QString fixed = AppLocalization::text(
        QStringLiteral("会按你选中的应用执行卸载，并继续处理相关残留。正式处理前的确认已经在这里完成。"),
        QStringLiteral("The selected apps will be uninstalled and related leftovers will be handled. "
                       "This dialog is the final confirmation."),
        language);
    const qsizetype count = appNames.size();
    // With no names, only the fixed sentence is returned.
    if (count == 0)
        return fixed;
    // An app's name is its maker's: one that held a line break or a direction control would break
    // or turn around the sentence that confirms what is uninstalled.
    QStringList shown = appNames.mid(0, confirmationNameLimit);
    for (QString& name : shown)
        name = ShownText::visible(name);
    // more counts the names cut by the limit; if the limit were 10 and 13 names came, the text
    // would end "and 3 more".
    const qsizetype more = count - shown.size();
    const QString n = QString::number(count);
    QString what;
    if (language == AppResolvedLanguage::chinese) {
        what = QStringLiteral("共 ") + n + QStringLiteral(" 个应用：") + shown.join(QStringLiteral("、"));
        if (more > 0)
            what += QStringLiteral(" 以及另外 ") + QString::number(more) + QStringLiteral(" 个");
        what += QStringLiteral("。");
    } else {
        // The total, not the number of names shown, sets the singular or plural form.
        what = n + (count == 1 ? QStringLiteral(" app: ") : QStringLiteral(" apps: "))
            + shown.join(QStringLiteral(", "));
        if (more > 0)
            what += QStringLiteral(" and ") + QString::number(more) + QStringLiteral(" more");
        what += QLatin1Char('.');
    }
    QString running;
    // Running names are not cut by the limit; each is passed through visible as well.
    if (!runningNames.isEmpty()) {
        QStringList names;
        for (const QString& name : runningNames)
            names.append(ShownText::visible(name));
        running = QStringLiteral("\n\n")
            + AppLocalization::text(QStringLiteral("仍在运行：") + names.join(QStringLiteral("、"))
                                        + QStringLiteral("。卸载不会结束它们。"),
                                    QStringLiteral("Still running: ") + names.join(QStringLiteral(", "))
                                        + QStringLiteral(". Uninstalling does not end them."),
                                    language);
    }
    return fixed + QStringLiteral("\n\n") + what + running;
}

QString removalText(const QList<UninstallPreviewReport::Entry>& entries, const QString& home,
                    AppResolvedLanguage language)
{
    using Removal = UninstallPreviewReport::Removal;
    QStringList moved;
    QStringList flatpaks;
    for (const auto& entry : entries) {
        // A user flatpak is named by its bundle ID, or by its name when it has none.
        if (entry.removal == Removal::userFlatpak)
            flatpaks.append(ShownText::visible(entry.bundleID.value_or(entry.name)));
        else if (entry.removal == Removal::moveToTrash)
            moved.append(ShownText::homePath(entry.path, home));
        // Leftovers are listed as moved whatever the entry's removal kind.
        for (const QString& leftover : entry.leftoverPaths)
            moved.append(ShownText::homePath(leftover, home));
    }
    // Entries can share leftover paths, so duplicates are dropped before listing.
    moved.removeDuplicates();
    flatpaks.removeDuplicates();
    QStringList parts;
    if (!flatpaks.isEmpty())
        parts.append(AppLocalization::text(
            QStringLiteral("由 flatpak 卸载：") + flatpaks.join(QStringLiteral("、")),
            QStringLiteral("Uninstalled by flatpak: ") + flatpaks.join(QStringLiteral(", ")), language));
    if (!moved.isEmpty())
        parts.append(
            AppLocalization::text(QStringLiteral("移到废纸篓："), QStringLiteral("Moved to the Trash:"), language)
            + QLatin1Char('\n') + moved.join(QLatin1Char('\n')));
    // The result is empty when there is nothing to list, and the caller then appends nothing.
    return parts.join(QStringLiteral("\n\n"));
}

} // namespace roror::UninstallTexts
