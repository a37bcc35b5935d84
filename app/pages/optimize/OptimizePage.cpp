/*
 * Drives the Optimize page from the app model. It reads the preview report and the last-run date
 * and count, builds the header, summary and contract texts from them, and sends preview, run and
 * safeguard requests back as actions. Report entries are copied into m_rows before announceReport
 * signals the change. On the Linux desktop catalogue, the constructor looks off the window thread
 * for the steps that apply on this machine and narrows m_stepsHere. Elsewhere, every catalogue
 * step counts.
 */
#include "app/pages/optimize/OptimizePage.h"

#include "app/kit/KitText.h"
#include "app/kit/RelativeDateText.h"
#include "app/model/AppModel.h"
#include "app/pages/common/WindowLook.h"
#include "core/engines/optimize/OptimizeDetailSnapshot.h"
#include "core/engines/optimize/OptimizePreviewCatalog.h"
#include "core/model/AppActionFactory.h"
#include "core/model/LocalizationSettings.h"
#include "base/PlaceCatalogue.h"

#include <QVariantMap>

namespace roror {

OptimizePage::OptimizePage(QObject* parent)
    : RunReportPage(AppFeature::optimize, parent)
{
    // The rows hold their texts in both languages and show the one now chosen.
    connect(&LocalizationSettings::shared(), &LocalizationSettings::preferenceChanged, &m_rows,
            &OptimizeTaskRows::languageChanged);
    // m_stepsHere starts with every catalogue id. Until the look returns, and always outside
    // Linux, every step is treated as applying.
    for (const OptimizePreviewCatalog::Item& item : OptimizePreviewCatalog::items())
        m_stepsHere.append(item.id);
    if (!linuxSteps())
        return;
    // Whether the resolver runs is read from /run, never on the window thread.
    const QStringList all = m_stepsHere;
    // The lambda captures the ids by value and builds its own OptimizeDetailSnapshot, so the
    // background work reads no page member.
    lookOffWindow<QStringList>(
        this, QStringLiteral("/run"),
        [all] {
            OptimizeDetailSnapshot details;
            QStringList here;
            for (const QString& id : all) {
                if (details.applies(id))
                    here.append(id);
            }
            return here;
        },
        [this](std::optional<QStringList> here) {
            // A look that gives no value keeps the full list, and an unchanged list emits nothing.
            // summaryChanged fires only when the list really differs.
            if (!here || *here == m_stepsHere)
                return;
            m_stepsHere = *here;
            emit summaryChanged();
        });
}

void OptimizePage::connectModel(AppModel& model)
{
    // Both last-run signals lead to lastRunChanged, so the date and count properties refresh
    // together.
    connect(&model, &AppModel::optimizePreviewReportChanged, this, &OptimizePage::reportChanged);
    connect(&model, &AppModel::lastOptimizeDateChanged, this, &OptimizePage::lastRunChanged);
    connect(&model, &AppModel::lastOptimizeCountChanged, this, &OptimizePage::lastRunChanged);
}

void OptimizePage::reportChanged()
{
    // Without a model or a report, the rows are emptied rather than left showing an older report.
    const auto report = model() ? model()->optimizePreviewReport() : std::nullopt;
    m_rows.setEntries(report ? report->entries : QList<OptimizePreviewReport::Entry>{});
    announceReport();
}

bool OptimizePage::hasReport() const
{
    return model() && model()->optimizePreviewReport().has_value();
}

bool OptimizePage::reportIsEmpty() const
{
    // The short-circuit ensures the model and report exist before entries is read.
    return !hasReport() || model()->optimizePreviewReport()->entries.isEmpty();
}

bool OptimizePage::hasOptimized() const
{
    return model() && model()->lastOptimizeDate() > 0;
}

QString OptimizePage::headerSymbol() const
{
    return hasOptimized() ? QStringLiteral("clock.arrow.circlepath") : QStringLiteral("speedometer");
}

QString OptimizePage::lastOptimizeText() const
{
    if (!model())
        return {};
    // value_or gives the view an empty string when lastRunLine yields no line.
    return PageLines::lastRunLine(PageLines::LastRun::optimize, model()->lastOptimizeDate(),
                                  model()->lastOptimizeCount(), now(),
                                  LocalizationSettings::shared().resolvedLanguage(), RelativeDateText::phraseLanguage())
        .value_or(QString());
}

QString OptimizePage::summaryText() const
{
    return summaryText(m_rows.count(), LocalizationSettings::shared().resolvedLanguage());
}

QString OptimizePage::contractSubtitle() const
{
    const AppResolvedLanguage language = LocalizationSettings::shared().resolvedLanguage();
    // On Linux only the steps that apply here are counted, and they are called steps; elsewhere
    // the whole catalogue counts as checks. For example, 3 applying out of 5 give "3 steps"
    // against "5 checks available".
    if (linuxSteps())
        return stepCountText(m_stepsHere.size(), language);
    return contractSubtitle(OptimizePreviewCatalog::items().size(), language);
}

bool OptimizePage::linuxSteps() const
{
    return placeCatalogue() == PlaceCatalogue::linuxDesktop;
}

QVariantList OptimizePage::contractSteps() const
{
    QVariantList steps;
    if (!linuxSteps())
        return steps; // the view names the Mac's
    // The loop walks the catalogue rather than m_stepsHere, so the tags keep catalogue order.
    for (const OptimizePreviewCatalog::Item& item : OptimizePreviewCatalog::items()) {
        if (!m_stepsHere.contains(item.id))
            continue;
        const QString symbol
            = item.id == QLatin1String("cache_refresh") ? QStringLiteral("photo") : QStringLiteral("network");
        steps.append(
            QVariantMap{{QStringLiteral("title"), item.localizedEntry().name}, {QStringLiteral("symbol"), symbol}});
    }
    return steps;
}

QString OptimizePage::summaryText(qsizetype entryCount, AppResolvedLanguage language)
{
    const QString n = QString::number(entryCount);
    if (language == AppResolvedLanguage::chinese)
        return n + QStringLiteral(" 项，正式执行前仍会再次确认。");
    return AppLocalization::englishCount(entryCount, QStringLiteral("item"), QStringLiteral("items"))
        + QStringLiteral(". You will confirm again before running them.");
}

QString OptimizePage::contractSubtitle(qsizetype checkCount, AppResolvedLanguage language)
{
    const QString n = QString::number(checkCount);
    if (language == AppResolvedLanguage::chinese)
        return QStringLiteral("共 ") + n + QStringLiteral(" 项检查");
    return n + QStringLiteral(" checks available");
}

QString OptimizePage::stepCountText(qsizetype stepCount, AppResolvedLanguage language)
{
    const QString n = QString::number(stepCount);
    if (language == AppResolvedLanguage::chinese)
        return QStringLiteral("共 ") + n + QStringLiteral(" 个步骤");
    // Only the English text singles out 1.
    return n + (stepCount == 1 ? QStringLiteral(" step") : QStringLiteral(" steps"));
}

void OptimizePage::preview()
{
    // preview and startOptimizing differ only in the first argument of the optimize action; debug
    // is passed to both.
    if (model())
        model()->request(AppActionFactory::optimize(true, debug));
}

void OptimizePage::startOptimizing()
{
    if (model())
        model()->request(AppActionFactory::optimize(false, debug));
}

void OptimizePage::openSafeguards()
{
    if (model())
        model()->request(AppActionFactory::optimizeWhitelist());
}

} // namespace roror
