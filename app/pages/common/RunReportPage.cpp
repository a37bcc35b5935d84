#include "app/pages/common/RunReportPage.h"

namespace roror {

RunReportPage::RunReportPage(AppFeature feature, QObject* parent)
    : FeaturePage(feature, parent)
{
}

void RunReportPage::attach()
{
    if (AppModel* current = model())
        connectModel(*current);
    reportChanged();
    emit lastRunChanged();
}

void RunReportPage::languageChanged()
{
    emit lastRunChanged();
    emit summaryChanged();
}

void RunReportPage::announceReport()
{
    emit stateChanged();
    emit summaryChanged();
}

} // namespace roror
