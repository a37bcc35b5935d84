/*
 * Turns report entries into rows of the Uninstall table and exposes them to QML through named
 * roles that read each row. A row's last-opened phrase is computed when rows are set or reordered
 * and then stored; textsChanged recomputes it for every row after a language change, and
 * timePassed rewrites only the rows whose phrase now reads differently. The source, size and
 * selection roles are computed on each read instead.
 */
#include "app/pages/uninstall/UninstallEntryModel.h"

#include "app/kit/RelativeDateText.h"
#include "app/pages/uninstall/UninstallTexts.h"
#include "core/engines/uninstall/UninstallSource.h"
#include "core/model/LocalizationSettings.h"

#include <QUrl>

namespace roror {

UninstallEntryModel::UninstallEntryModel(std::function<bool(const QString&)> isSelected, std::function<QDateTime()> now,
                                         QObject* parent)
    : RecordListModel<UninstallRow>(
        {
            {"entryId", [](const UninstallRow& r) { return QVariant(r.entry.id); }},
            {"name", [](const UninstallRow& r) { return QVariant(r.entry.name); }},
            {"path", [](const UninstallRow& r) { return QVariant(r.entry.path); }},
            {"source",
             [](const UninstallRow& r) {
                 // Translated on each read, so textsChanged has to announce this role for views to
                 // pick up a new language.
                 return QVariant(
                     UninstallSource::inLanguage(r.entry.source, LocalizationSettings::shared().resolvedLanguage()));
             }},
            {"keptReason", [](const UninstallRow& r) { return QVariant(r.entry.keptReason); }},
            {"lastOpenedText", [](const UninstallRow& r) { return QVariant(r.lastOpenedText); }},
            // "Unknown" when the app's size is not known.
            {"appSizeText",
             [](const UninstallRow& r) {
                 return QVariant(r.entry.appSizeText ? *r.entry.appSizeText
                                                     : LocalizationSettings::shared().text(QStringLiteral("未知"),
                                                                                           QStringLiteral("Unknown")));
             }},
            // The "+ <size>" line; empty when it is not shown.
            {"leftoverSizeText",
             [](const UninstallRow& r) {
                 // Shown only when the entry has leftover paths and their size is known, e.g. "+
                 // 12 MB".
                 return QVariant(!r.entry.leftoverPaths.isEmpty() && r.entry.leftoverSizeText
                                     ? QStringLiteral("+ ") + *r.entry.leftoverSizeText
                                     : QString());
             }},
            {"selected", [isSelected](const UninstallRow& r) { return QVariant(isSelected(r.entry.path)); }},
            {"iconSource", [](const UninstallRow& r) { return QVariant(iconSource(r.entry.path)); }},
        },
        parent)
    , m_now(std::move(now))
{
}

// m_now is called once here, when the function is built, and not once per row.
std::function<QString(const UninstallPreviewReport::Entry&)> UninstallEntryModel::lastOpenedPhrase() const
{
    // One moment and one language for all rows.
    return [now = m_now(), language = LocalizationSettings::shared().resolvedLanguage(),
            system = RelativeDateText::phraseLanguage()](const UninstallPreviewReport::Entry& entry) {
        // The relative phrase follows the system language, while "Never" follows the app's
        // language.
        return UninstallTexts::lastOpenedText(entry.lastOpened, now, language, system);
    };
}

QList<UninstallRow> UninstallEntryModel::rows(const QList<UninstallPreviewReport::Entry>& entries) const
{
    const auto phrase = lastOpenedPhrase();
    QList<UninstallRow> rows;
    rows.reserve(entries.size());
    for (const auto& entry : entries)
        rows.append({entry, phrase(entry)});
    return rows;
}

void UninstallEntryModel::reorder(const QList<UninstallPreviewReport::Entry>& entries)
{
    // Rows are matched across the two orders by entry id.
    reorderRecords(rows(entries), [](const UninstallRow& r) { return r.entry.id; });
}

QList<UninstallPreviewReport::Entry> UninstallEntryModel::entries() const
{
    QList<UninstallPreviewReport::Entry> entries;
    entries.reserve(records().size());
    for (const UninstallRow& row : records())
        entries.append(row.entry);
    return entries;
}

void UninstallEntryModel::textsChanged()
{
    // The stored phrase is rewritten first; the other two roles are computed on read, so they only
    // need the change signal.
    updateEach([phrase = lastOpenedPhrase()](UninstallRow& r) { r.lastOpenedText = phrase(r.entry); });
    rolesChanged({"lastOpenedText", "appSizeText", "source"});
}

void UninstallEntryModel::timePassed()
{
    updateChanged(
        [phrase = lastOpenedPhrase()](UninstallRow& r) {
            QString text = phrase(r.entry);
            // Returning false leaves that row out of the change signal, so only rows whose text
            // changed are redrawn.
            if (text == r.lastOpenedText)
                return false;
            r.lastOpenedText = std::move(text);
            return true;
        },
        {"lastOpenedText"});
}

QString UninstallEntryModel::iconSource(const QString& bundlePath)
{
    return QStringLiteral("image://appicon/") + QString::fromLatin1(QUrl::toPercentEncoding(bundlePath));
}

} // namespace roror
