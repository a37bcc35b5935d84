/*
 * Checks that an InstallerPreviewReport sorts its entries when it is built: largest size first,
 * then by name with digits compared by value and letter case ignored, keeping the given order when
 * both keys tie. It also checks the timestamp and byte total, that a report rebuilt from a subset
 * is sorted again, and that equality covers entry ids and the timestamp. The helpers build entries
 * with fresh ids and read back the resulting name order.
 */
#include "core/engines/installer/InstallerPreviewReport.h"
#include "base/ByteCountFormat.h"
#include "tests/core/engines/QtPrinters.h"

#include <gtest/gtest.h>

using namespace roror;

namespace {

// Each call draws a new random id and uses "/x/" plus the name as the path, so two entries made
// from the same arguments still differ by id.
InstallerPreviewReport::Entry entry(const QString& name, qint64 bytes,
                                    const QString& source = QStringLiteral("Downloads"))
{
    return {QUuid::createUuid(), name, QStringLiteral("/x/") + name, source, bytes};
}

QStringList names(const InstallerPreviewReport& report)
{
    QStringList result;
    for (const auto& e : report.entries())
        result.append(e.name);
    return result;
}

} // namespace

TEST(InstallerPreviewReport, OrdersLargestFirstThenNamesWithNumbersByValue)
{
    const QDateTime now = QDateTime::currentDateTime();
    const InstallerPreviewReport report({entry("Setup10.dmg", 5), entry("b.pkg", 1), entry("Setup2.dmg", 5),
                                         entry("zzz.iso", 900), entry("setup1.dmg", 5)},
                                        now);
    // zzz.iso (900) comes first and b.pkg (1) last; the three 5-byte names sort as 1, 2, 10
    // regardless of case. Total: 900+5+5+5+1 = 916.
    EXPECT_EQ(names(report), (QStringList{"zzz.iso", "setup1.dmg", "Setup2.dmg", "Setup10.dmg", "b.pkg"}));
    EXPECT_EQ(report.generatedAt(), now);
    EXPECT_EQ(report.totalBytes(), 916);
}

TEST(InstallerPreviewReport, EqualKeysKeepTheGivenOrder)
{
    // The two names differ only in case and share a size, so the tie is broken only by the order
    // the entries are passed in.
    auto first = entry("Setup.dmg", 7, QStringLiteral("Downloads"));
    auto second = entry("SETUP.dmg", 7, QStringLiteral("Desktop"));
    const InstallerPreviewReport forward({first, second}, QDateTime::currentDateTime());
    EXPECT_EQ(forward.entries().at(0).source, QStringLiteral("Downloads"));
    const InstallerPreviewReport backward({second, first}, QDateTime::currentDateTime());
    EXPECT_EQ(backward.entries().at(0).source, QStringLiteral("Desktop"));
}

TEST(InstallerPreviewReport, RebuiltSubsetIsSortedAgainAndEmptyIsZero)
{
    const InstallerPreviewReport full({entry("a.dmg", 3), entry("b.dmg", 9), entry("c.dmg", 5)},
                                      QDateTime::currentDateTime());
    // full sorts to b(9), c(5), a(3), so rest holds a then c; the new report must swap them.
    QList<InstallerPreviewReport::Entry> rest = {full.entries().at(2), full.entries().at(1)};
    const InstallerPreviewReport subset(rest, QDateTime::currentDateTime());
    EXPECT_EQ(names(subset), (QStringList{"c.dmg", "a.dmg"}));

    const InstallerPreviewReport empty({}, QDateTime::currentDateTime());
    EXPECT_EQ(empty.totalBytes(), 0);
    // An empty report's size text is the formatted zero, not an empty string.
    EXPECT_EQ(empty.totalSizeText(), formatByteCount(0));
}

TEST(InstallerPreviewReport, EqualityComparesEveryField)
{
    const QDateTime now = QDateTime::currentDateTime();
    const auto e = entry("a.dmg", 3);
    EXPECT_EQ(InstallerPreviewReport({e}, now), InstallerPreviewReport({e}, now));
    auto renamed = e;
    // Changing only the id is enough to make the reports unequal.
    renamed.id = QUuid::createUuid();
    EXPECT_NE(InstallerPreviewReport({e}, now), InstallerPreviewReport({renamed}, now));
    // A timestamp one second later also breaks equality.
    EXPECT_NE(InstallerPreviewReport({e}, now), InstallerPreviewReport({e}, now.addSecs(1)));
    EXPECT_EQ(e.sizeText(), formatByteCount(3));
}
