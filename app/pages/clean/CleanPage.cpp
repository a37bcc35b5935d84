/*
 * Backs the Smart Clean page. It reads the clean preview from the app model, hides it while it is
 * stale, and rewrites it into the window's language. It then hands the preview's entries to the
 * row model, whose status colours follow the two theme colours set from QML. The summary and
 * last-clean lines are worked out on each read, and the buttons only send requests to the model.
 */
#include "app/pages/clean/CleanPage.h"

#include "app/kit/KitText.h"
#include "app/kit/RelativeDateText.h"
#include "app/kit/TextBreaks.h"
#include "app/pages/clean/CleanPreviewTexts.h"
#include "app/model/AppModel.h"
#include "core/model/AppActionFactory.h"
#include "core/model/LocalizationSettings.h"

#include <algorithm>

namespace roror {

CleanPage::CleanPage(QObject* parent)
    : RunReportPage(AppFeature::clean, parent)
{
}

void CleanPage::setAccentColor(const QColor& color)
{
    // Setting the same colour again sends no signal, so a QML binding that writes the value back
    // does not loop.
    if (color == m_rows.accentColor())
        return;
    m_rows.setAccentColor(color);
    emit paletteChanged();
}

void CleanPage::setMutedColor(const QColor& color)
{
    if (color == m_rows.mutedColor())
        return;
    m_rows.setMutedColor(color);
    emit paletteChanged();
}

void CleanPage::connectModel(AppModel& model)
{
    connect(&model, &AppModel::cleanPreviewReportChanged, this, &CleanPage::reportChanged);
    // A change of staleness alone reads the report again, so a stale preview disappears, and a
    // fresh one appears, without a new report.
    connect(&model, &AppModel::cleanPreviewStaleChanged, this, &CleanPage::reportChanged);
    connect(&model, &AppModel::lastCleanDateChanged, this, &CleanPage::lastRunChanged);
    connect(&model, &AppModel::lastCleanCountChanged, this, &CleanPage::lastRunChanged);
}

void CleanPage::reportChanged()
{
    // A preview made before the protection list changed is shown as none: its figures are not what
    // a clean would remove, and no clean starts from it. One made in another language is shown in
    // the window's.
    std::optional<CleanPreviewReport> report;
    if (model() && !model()->cleanPreviewStale())
        report = model()->cleanPreviewReport();
    if (report)
        report = CleanPreviewTexts::inLanguage(*report, LocalizationSettings::shared().resolvedLanguage());
    m_shown = std::move(report);
    // Rows are refilled from the shown report, so a stale or missing preview leaves the table
    // empty.
    m_rows.setEntries(m_shown ? m_shown->entries : QList<CleanPreviewReport::Entry>{});
    announceReport();
}

const std::optional<CleanPreviewReport>& CleanPage::shownReport() const
{
    return m_shown;
}

bool CleanPage::hasReport() const
{
    return shownReport().has_value();
}

bool CleanPage::reportIsEmpty() const
{
    // No report counts as empty too.
    return !shownReport() || shownReport()->entries.isEmpty();
}

bool CleanPage::hasCleaned() const
{
    // Not-a-number is not greater than 0 either.
    return model() && model()->lastCleanDate() > 0;
}

QString CleanPage::headerSymbol() const
{
    return hasCleaned() ? QStringLiteral("clock.arrow.circlepath") : QStringLiteral("sparkles");
}

QString CleanPage::lastCleanText() const
{
    if (!model())
        return {};
    return PageLines::lastRunLine(PageLines::LastRun::clean, model()->lastCleanDate(), model()->lastCleanCount(), now(),
                                  LocalizationSettings::shared().resolvedLanguage(), RelativeDateText::phraseLanguage())
        .value_or(QString());
}

QString CleanPage::summaryText() const
{
    // With no shown report, a default-constructed one is described.
    return summaryText(shownReport().value_or(CleanPreviewReport{}), LocalizationSettings::shared().resolvedLanguage());
}

QString CleanPage::summaryText(const CleanPreviewReport& report, AppResolvedLanguage language)
{
    const bool chinese = language == AppResolvedLanguage::chinese;
    // The report's own non-empty summary wins over the texts built here.
    if (report.summary && !report.summary->isEmpty())
        return *report.summary;
    if (!report.entries.isEmpty()) {
        const QString n = QString::number(report.entries.size());
        // Chinese shows the bare number; English goes through englishCount so the noun follows the
        // count.
        return chinese
            ? n + QStringLiteral(" 项，正式清理前仍会让你确认。")
            : AppLocalization::englishCount(report.entries.size(), QStringLiteral("item"), QStringLiteral("items"))
                + QStringLiteral(". You will still confirm before real cleanup.");
    }
    return chinese ? QStringLiteral("本次检查没有需要重点处理的内容。")
                   : QStringLiteral("This scan did not find anything that needs attention.");
}

QString CleanPage::fitMiddle(const QString& text, const QFont& font, qreal width, int lines)
{
    return TextBreaks::fitMiddle(text, font, width, lines);
}

QString CleanPage::fitPath(const QString& path, const QFont& font, qreal width, int lines)
{
    // The break points are added before fitting, so the middle cut is measured on the text as it
    // will wrap.
    return TextBreaks::fitMiddle(TextBreaks::pathBreaks(path), font, width, lines);
}

void CleanPage::preview()
{
    if (model())
        model()->request(AppActionFactory::clean(true, debug));
}

void CleanPage::startCleaning()
{
    // This check rests on reportChanged leaving m_shown empty for a stale preview.
    if (hasReport())
        model()->request(AppActionFactory::clean(false, debug));
}

void CleanPage::openProtectionList()
{
    if (model())
        model()->request(AppActionFactory::cleanWhitelist());
}

} // namespace roror
