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
    // The report's own texts too, where the page shows them in the window's language. A page
    // without a model has no report to read again: its rows are left as they are.
    if (model())
        reportChanged();
    else
        emit summaryChanged();
}

void RunReportPage::announceReport()
{
    emit stateChanged();
    emit summaryChanged();
}

} // namespace roror
