/*
 * Checks that the dashboard's host summary wraps only at the " · " separators between its parts.
 * The fixture gives the app an empty process list and a recorded report whose OS version contains
 * spaces. The test loads the dashboard and waits for the summary to show. Then, in each language,
 * it sweeps the root width from 600 to 960 in steps of 20 and checks that every shown line is a
 * run of whole parts.
 */
#include "tests/app/dashboard/DashboardFixtures.h"
#include "tests/app/pages/ViewTestSupport.h"
#include "tests/support/TextFit.h"

#include <gtest/gtest.h>

namespace roror::test {
namespace {

class HeroView : public ViewTest {
protected:
    void SetUp() override
    {
        options.services = [](AppModelServices& s, const TestEnv&) {
            s.processSnapshot = [] { return QList<SystemReport::ProcessInfo>{}; };
            s.statusSnapshot = [](const std::optional<QList<SystemReport::ProcessInfo>>&) {
                SystemReport report = recordedReport();
                // The spaces and parentheses give a break inside the OS version somewhere to land,
                // so such a split would be caught.
                report.hardware->osVersion = QStringLiteral("Debian GNU/Linux 12 (bookworm)");
                return report;
            };
            // 600000 ms is ten minutes, far longer than the test runs.
            s.liveStatusIntervalMs = 600000;
        };
    }
};

// The host line wraps only between its parts ("Debian GNU/Linux 12 (bookworm)" is never split)
// at every width the page column takes, in both languages.
TEST_F(HeroView, TheHostLineWrapsOnlyBetweenItsParts)
{
    QQuickItem* root = view().load(QStringLiteral("Roror.Dashboard"), QStringLiteral("DashboardView"));
    ASSERT_NE(root, nullptr) << view().warnings().join('\n').toStdString();
    ASSERT_TRUE(settleUntil(view(), [&] { return shown(view().find(QStringLiteral("hostSummary"))); }));
    QQuickItem* host = view().find(QStringLiteral("hostSummary"));
    const QString separator = QStringLiteral(" · ");
    for (const AppLanguagePreference language : {AppLanguagePreference::english, AppLanguagePreference::chinese}) {
        view().setLanguage(language);
        // Word joiners are dropped and no-break spaces made plain, so the text splits on the plain
        // separator.
        const QStringList parts
            = textOf(host).remove(QChar(0x2060)).replace(QChar(0x00A0), QLatin1Char(' ')).split(separator);
        ASSERT_GE(parts.size(), 4);
        int wrapped = 0;
        for (int width = 600; width <= 960; width += 20) {
            root->setWidth(width);
            // Rendering a frame lays the text out at the new width before its lines are read.
            view().grab();
            SCOPED_TRACE(width);
            QStringList lines = shownLines(host);
            wrapped += lines.size() > 1 ? 1 : 0;
            for (QString& line : lines)
                line = line.replace(QChar(0x00A0), QLatin1Char(' ')).trimmed();
            // Each line is a run of whole parts, the first ones ending with the separator's dot.
            QStringList shownParts;
            for (qsizetype i = 0; i < lines.size(); ++i) {
                QString line = lines[i];
                if (i + 1 < lines.size()) {
                    EXPECT_TRUE(line.endsWith(QStringLiteral(" ·"))) << line.toStdString();
                    // Drops the trailing " ·" left where the separator broke.
                    line.chop(2);
                }
                shownParts += line.split(separator);
            }
            // A truncated line shows fewer parts, so only full text must match exactly.
            if (!host->property("truncated").toBool()) {
                EXPECT_EQ(shownParts, parts);
            }
        }
        EXPECT_GT(wrapped, 0) << "no width made the line wrap";
    }
}

} // namespace
} // namespace roror::test
