/*
 * Feeds the Optimize preview list from report entries through RecordListModel role lambdas,
 * reading the text roles in the language in force at each read.
 */
#include "app/pages/optimize/OptimizeTaskRows.h"

#include "core/model/LocalizationSettings.h"

namespace roror {

using Entry = OptimizePreviewReport::Entry;

namespace {
// Read in the language of the moment: a switch re-reads the rows (languageChanged).
Entry::Texts shown(const Entry& e)
{
    // The language is resolved on each read rather than stored, so a language switch must make the
    // rows read again.
    return e.shown(LocalizationSettings::shared().resolvedLanguage());
}
} // namespace

OptimizeTaskRows::OptimizeTaskRows(QObject* parent)
    : RecordListModel<Entry>(
        {
            {"taskId", [](const Entry& e) { return QVariant(e.id); }},
            {"name", [](const Entry& e) { return QVariant(shown(e).name); }},
            {"description", [](const Entry& e) { return QVariant(shown(e).description); }},
            {"detail", [](const Entry& e) { return QVariant(shown(e).detail.value_or(QString())); }},
            {"hasDetail",
             [](const Entry& e) {
                 const std::optional<QString> detail = shown(e).detail;
                 // An empty detail counts as none, so hasDetail is false for both a missing and an
                 // empty text.
                 return QVariant(detail.has_value() && !detail->isEmpty());
             }},
        },
        parent)
{
}

void OptimizeTaskRows::languageChanged()
{
    // taskId is left out because an id does not change with the language.
    rolesChanged({"name", "description", "detail", "hasDetail"});
}

void OptimizeTaskRows::setEntries(const QList<OptimizePreviewReport::Entry>& entries)
{
    // Rows are matched by id alone.
    updateRecords(entries, [](const Entry& a, const Entry& b) { return a.id == b.id; });
}

} // namespace roror
