/*
 * Tests pin the numbers behind the dashboard's drawn parts: tone thresholds, bar fractions, fill
 * sizes, grid layout, rate and size text, and sparkline points. They cover the CPU, memory, disk,
 * network, power, GPU and process cards. Each test builds plain value structs or calls static
 * helpers and checks their results, so no widget or window is needed. Every table row is a traced
 * example, so changing a threshold, margin or minimum size means updating the matching row here.
 */
#include "app/dashboard/cards/StatusCardData.h"
#include "tests/app/dashboard/DashboardFixtures.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace roror;

namespace {
constexpr auto en = AppResolvedLanguage::english;
constexpr auto zh = AppResolvedLanguage::chinese;
// Quiet NaN checks that a non-number load falls to the lowest tone and a zero fraction instead of
// spreading through comparisons.
const double notANumber = std::numeric_limits<double>::quiet_NaN();
} // namespace

// The thresholds are inclusive at 70 for amber and 88 for danger: 87.9 stays amber and 69.99 stays
// success, while a missing value is quiet rather than success.
TEST(LoadColorRule, ThresholdsExplicitColourAndBarFraction)
{
    const std::pair<std::optional<double>, ThemeTone> tones[] = {
        {88.0, ThemeTone::danger},   {87.9, ThemeTone::amber},         {70.0, ThemeTone::amber},
        {69.99, ThemeTone::success}, {0.0, ThemeTone::success},        {120.0, ThemeTone::danger},
        {-5.0, ThemeTone::success},  {notANumber, ThemeTone::success}, {std::nullopt, ThemeTone::quiet},
    };
    for (const auto& [percent, tone] : tones)
        EXPECT_EQ(LoadColor::tone(percent), tone) << (percent ? *percent : -1);
    // An explicit colour wins over every threshold and over a missing value, so 95 with orbCool
    // stays orbCool.
    EXPECT_EQ(LoadColor::tone(95.0, ThemeTone::orbCool), ThemeTone::orbCool);
    EXPECT_EQ(LoadColor::tone(std::nullopt, ThemeTone::orbCool), ThemeTone::orbCool);

    // The bar fraction is percent over 100, clamped to 0..1: 150 gives 1 and -5 gives 0.
    const std::pair<double, double> fractions[] = {{50, 0.5}, {150, 1}, {-5, 0}, {0, 0}, {100, 1}, {notANumber, 0}};
    for (const auto& [percent, fraction] : fractions)
        EXPECT_DOUBLE_EQ(LoadColor::barFraction(percent), fraction) << percent;
}

TEST(MetricBarRowTest, ValueAndPercentageShowing)
{
    // The row's value text "12.0%" is ignored by percentText, which formats the percent field
    // itself with one decimal, unclamped.
    MetricBarRow row{"Usage", "12.0%", 150.0, std::nullopt, false};
    EXPECT_EQ(row.percentText(), QStringLiteral("150.0%"));
    EXPECT_EQ(row.resolvedColor(), ThemeTone::danger);
    EXPECT_DOUBLE_EQ(row.fraction(), 1.0);
    EXPECT_TRUE(row.showsValue());

    row.percent = -5;
    EXPECT_EQ(row.percentText(), QStringLiteral("-5.0%"));
    EXPECT_EQ(row.resolvedColor(), ThemeTone::success);
    EXPECT_DOUBLE_EQ(row.fraction(), 0.0);

    // hideValueWhenPercent hides the value only while a percent exists, so resetting percent
    // brings the value back.
    row.hideValueWhenPercent = true;
    EXPECT_FALSE(row.showsValue());
    row.percent.reset();
    EXPECT_TRUE(row.showsValue()); // no percent: the value shows as usual
    EXPECT_FALSE(row.hasPercent());
    EXPECT_EQ(row.percentText(), QString());

    // The row data's own tone beats the 95 percent danger threshold once converted through forRow.
    const StatusCardRowData data{"Label", "Value", 95.0, ThemeTone::accent};
    const MetricBarRow line = MetricBarRow::forRow(data);
    EXPECT_EQ(line.resolvedColor(), ThemeTone::accent);
    EXPECT_TRUE(line.showsValue());
    // The id joins label and value with a hyphen.
    EXPECT_EQ(data.id(), QStringLiteral("Label-Value"));
}

TEST(CPUDrawing, CoreCellFillAndCaption)
{
    // The fill height is the clamped fraction of 34 points with a floor of 3: 50 gives 17, and 5
    // gives 1.7, which is raised to 3.
    const std::pair<double, double> heights[]
        = {{-3, 3}, {0, 3}, {5, 3}, {50, 17}, {100, 34}, {130, 34}, {notANumber, 3}};
    for (const auto& [value, height] : heights)
        EXPECT_DOUBLE_EQ(CoreCell::fillHeight(value), height) << value;
    // Captions number cores from 1, so index 11 shows as C12.
    EXPECT_EQ((CoreCell{0, 0}).caption(), QStringLiteral("C1"));
    EXPECT_EQ((CoreCell{11, 0}).caption(), QStringLiteral("C12"));
    EXPECT_EQ((CoreCell{0, 0}).percentText(), QStringLiteral("0.0%"));
    EXPECT_EQ((CoreCell{0, 0}).tone(), ThemeTone::success);
    EXPECT_EQ((CoreCell{0, 91}).tone(), ThemeTone::danger);
}

TEST(CPUDrawing, CoreGridRowsAndPlaceholders)
{
    struct Case {
        int count;
        int columns;
        QList<QList<int>> cells;
    };
    // Rows are count divided by columns, rounded up, and the last row is padded with -1
    // placeholders: 10 cores in 4 columns give 3 rows ending 8, 9, -1, -1.
    const Case cases[] = {
        {8, 4, {{0, 1, 2, 3}, {4, 5, 6, 7}}},
        {10, 4, {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, -1, -1}}},
        {1, 4, {{0, -1, -1, -1}}},
        {0, 4, {}},
        {3, 1, {{0}, {1}, {2}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CoreLoadGrid::cellIndexes(c.count, c.columns), c.cells) << c.count;
        EXPECT_EQ(CoreLoadGrid::rowCount(c.count, c.columns), c.cells.size());
    }
}

TEST(CPUDrawing, TotalToneFractionAndText)
{
    struct Case {
        std::optional<double> usage;
        double fraction;
        ThemeTone tone;
        QString english;
        QString chinese;
    };
    // A missing usage is the only case with localized text; numbers print the same in both
    // languages and 130 is shown unclamped while its fraction is capped at 1.
    const Case cases[] = {
        {std::nullopt, 0, ThemeTone::quiet, "Unknown", "未知"},
        {88, 0.88, ThemeTone::danger, "88.0%", "88.0%"},
        {69.9, 0.699, ThemeTone::success, "69.9%", "69.9%"},
        {130, 1, ThemeTone::danger, "130.0%", "130.0%"},
    };
    for (const Case& c : cases) {
        // With no cores and the boolean argument false the grid stays hidden, whatever the usage.
        CPUVisualBody body{c.usage, {}, false, QString(), 4, en};
        EXPECT_DOUBLE_EQ(body.fraction(), c.fraction);
        EXPECT_EQ(body.tone(), c.tone);
        EXPECT_EQ(body.percentText(), c.english);
        body.language = zh;
        EXPECT_EQ(body.percentText(), c.chinese);
        EXPECT_FALSE(body.showsGrid());
    }
    // Five cores in four columns give two rows and eight slots; slots 5 to 7 are placeholders,
    // reachable either through the nested row lists or by flat index.
    CPUVisualBody withCores{50.0, {10, 20, 30, 40, 50}, true, QString(), 4, en};
    const QVariantList rows = withCores.coreRows();
    ASSERT_EQ(rows.size(), 2);
    const QVariantList last = rows[1].toList();
    ASSERT_EQ(last.size(), 4);
    EXPECT_EQ(last[0].value<CoreCell>().caption(), QStringLiteral("C5"));
    EXPECT_TRUE(last[1].value<CoreCell>().isPlaceholder);
    // The same slots by position.
    EXPECT_EQ(withCores.coreCellCount(), 8);
    EXPECT_EQ(withCores.coreCell(4).caption(), QStringLiteral("C5"));
    EXPECT_TRUE(withCores.coreCell(5).isPlaceholder);
    EXPECT_FALSE(last[0].value<CoreCell>().isPlaceholder);
}

TEST(MemoryDrawing, StackedBarGeometry)
{
    struct Case {
        double used;
        std::optional<double> swap;
        double width;
        MemoryBarGeometry expected;
    };
    // In every case the swap mark ends where the used fill ends, since swapX plus swapWidth equals
    // usedWidth: 123 + 27 = 150 and 15 + 3 = 18.
    const Case cases[] = {
        {50, 100, 300, {150, true, 123, 27}},
        {10, 10, 300, {30, true, 24.6, 5.4}},
        {0, 100, 300, {0, false, 0, 0}},
        {5, 50, 300, {15, false, 0, 0}},  // used exactly 5 %: no mark
        {50, 5, 300, {150, false, 0, 0}}, // swap exactly 5 %: no mark
        {6, 5.1, 300, {18, true, 15, 3}}, // raised to 3 points
        {150, std::nullopt, 300, {300, false, 0, 0}},
        {2, 90, 10, {0.2, false, 0, 0}},
    };
    for (const Case& c : cases) {
        const MemoryBarGeometry g = MemoryStackedBar::geometry(c.used, c.swap, c.width);
        EXPECT_NEAR(g.usedWidth, c.expected.usedWidth, 1e-9) << c.used;
        EXPECT_EQ(g.showsSwapMark, c.expected.showsSwapMark) << c.used;
        EXPECT_NEAR(g.swapX, c.expected.swapX, 1e-9) << c.used;
        EXPECT_NEAR(g.swapWidth, c.expected.swapWidth, 1e-9) << c.used;
    }
}

TEST(MemoryDrawing, LegendLinesAndHeader)
{
    // Byte counts print in decimal gigabytes, so 5,600,000,000 bytes shows as 5.6 GB.
    MemoryVisualBody body;
    body.usedPercent = 70;
    body.usedBytes = 5'600'000'000;
    body.totalBytes = 8'000'000'000;
    body.availBytes = 2'400'000'000;
    body.language = en;
    QList<MemoryStatRow> legend = body.legend();
    // The legend grows to four rows only when swap total and cache bytes are set, and the rows
    // keep the order memory, swap, available, cache.
    ASSERT_EQ(legend.size(), 2); // no swap size, no cache
    EXPECT_EQ(legend[0], (MemoryStatRow{ThemeTone::amber, 1.0, "Memory", "5.6 GB / 8 GB"}));
    EXPECT_EQ(legend[1], (MemoryStatRow{ThemeTone::line, 0.55, "Avail", "2.4 GB"}));
    EXPECT_EQ(body.percentText(), QStringLiteral("70.0%"));
    EXPECT_EQ(body.tone(), ThemeTone::amber);
    EXPECT_FALSE(body.hasPressure());

    body.usedPercent = 88;
    body.swapTotalBytes = 2'000'000'000;
    body.cachedBytes = 1'000'000'000;
    body.usedBytes.reset();
    body.pressure = QString();
    body.language = zh;
    legend = body.legend();
    ASSERT_EQ(legend.size(), 4);
    // A missing used size prints as the localized unknown word on the left of the total, and the
    // first row takes the danger tone at 88 percent.
    EXPECT_EQ(legend[0], (MemoryStatRow{ThemeTone::danger, 1.0, "内存", "未知 / 8 GB"}));
    // The swap label stays "Swap" in Chinese, unlike the memory, available and cache labels.
    EXPECT_EQ(legend[1], (MemoryStatRow{ThemeTone::danger, 0.72, "Swap", "未知 / 2 GB"}));
    EXPECT_EQ(legend[2].label, QStringLiteral("可用"));
    EXPECT_EQ(legend[3], (MemoryStatRow{ThemeTone::accent, 0.42, "缓存", "1 GB"}));
    // An empty pressure string counts as no pressure, the same as an unset one.
    EXPECT_FALSE(body.hasPressure()); // empty
    body.pressure = QStringLiteral("critical");
    EXPECT_TRUE(body.hasPressure());

    // The status's pressure words are said in the window's language; one it does not know stays as it is.
    const struct {
        const char* word;
        AppResolvedLanguage language;
        const char* shown;
    } pressures[] = {
        {"normal", zh, "正常"},   {"normal", en, "Normal"},     {"warn", zh, "偏高"},         {"warn", en, "High"},
        {"critical", zh, "严重"}, {"critical", en, "Critical"}, {"swapping", zh, "swapping"},
    };
    for (const auto& p : pressures) {
        body.pressure = QString::fromUtf8(p.word);
        body.language = p.language;
        EXPECT_EQ(body.pressureText(), QString::fromUtf8(p.shown)) << p.word;
    }
}

TEST(DiskDrawing, FillRatesAndHint)
{
    // A present percent gets at least 4 points, even when negative or as small as 0.3, while a
    // missing one draws nothing; 140 clamps to the full 200 width.
    const std::tuple<std::optional<double>, double, double> fills[]
        = {{std::nullopt, 200, 0}, {0.3, 200, 4}, {-5, 200, 4}, {140, 200, 200}, {50, 200, 100}};
    for (const auto& [percent, width, fill] : fills)
        EXPECT_DOUBLE_EQ(DiskCapsuleRow::fillWidth(percent, width), fill);

    // Rates are in MB/s: below 0.01 they read 0, below 1 they switch to whole KB/s at 1024 KB per
    // MB (0.5 gives 512, and 0.9999 rounds to 1024), and from 1 they show one decimal.
    const std::pair<std::optional<double>, QString> rates[]
        = {{std::nullopt, "0 MB/s"}, {0.009, "0 MB/s"},    {0.5, "512 KB/s"}, {0.9999, "1024 KB/s"},
           {1.0, "1.0 MB/s"},        {12.34, "12.3 MB/s"}, {-1, "0 MB/s"}};
    for (const auto& [rate, text] : rates)
        EXPECT_EQ(DiskIOPair::rateText(rate), text);

    struct HintCase {
        QList<std::optional<double>> percents;
        bool shows;
        bool critical;
    };
    // The hint needs at least one known percent of 90 or more and turns critical at 95; unknown
    // percents are skipped, and an empty list shows nothing.
    const HintCase hints[] = {
        {{90.0}, true, false},
        {{95.0}, true, true},
        {{89.99}, false, false},
        {{std::nullopt, 50.0}, false, false},
        {{std::nullopt}, false, false},
        {{}, false, false},
        {{20.0, 96.0, std::nullopt}, true, true},
    };
    for (const HintCase& c : hints) {
        DiskVisualBody body;
        for (const auto& p : c.percents) {
            DiskVisualBody::Item item;
            item.percent = p;
            body.disks.append(item);
        }
        EXPECT_EQ(body.showsHint(), c.shows);
        EXPECT_EQ(body.hintIsCritical(), c.critical);
    }

    DiskVisualBody io;
    EXPECT_FALSE(io.showsIO());
    // Zero rates alone do not show the IO line; a history of any length, or a nonzero rate, does.
    io.readRate = 0;
    io.writeRate = 0;
    EXPECT_FALSE(io.showsIO());
    io.readHistory = {0};
    EXPECT_TRUE(io.showsIO()); // rates 0 with a history: the line shows 0 MB/s twice
    EXPECT_EQ(io.readRateText(), QStringLiteral("0 MB/s"));
    io.readHistory.clear();
    io.writeRate = 0.1;
    EXPECT_TRUE(io.showsIO());

    DiskVisualBody::Item item;
    // The device line needs both a detail line and a non-empty device text.
    item.detail = std::nullopt;
    item.deviceText = QStringLiteral("/dev/sda1");
    EXPECT_FALSE(item.showsDevice()); // no detail line, no device
    item.detail = QStringLiteral("EXT4 · /");
    EXPECT_TRUE(item.showsDevice());
    item.deviceText = QString();
    EXPECT_FALSE(item.showsDevice());
    // An item with no percent is quiet and has empty percent text.
    EXPECT_EQ(item.tone(), ThemeTone::quiet);
    EXPECT_EQ(item.percentText(), QString());
}

TEST(NetworkDrawing, RateTextPeakAndSparklinePoints)
{
    // Network rates use the same MB/s to KB/s switch as disk rates, but take a plain double; 0.01
    // gives 10.24, which prints as 10 KB/s.
    const std::pair<double, QString> rates[]
        = {{0.009, "0 MB/s"},     {-1, "0 MB/s"},  {0.01, "10 KB/s"},   {0.5, "512 KB/s"},
           {0.9999, "1024 KB/s"}, {1, "1.0 MB/s"}, {12.34, "12.3 MB/s"}};
    for (const auto& [rate, text] : rates)
        EXPECT_EQ(NetworkRateColumn::rateText(rate), text) << rate;

    // The shared peak never drops below 0.01, so an all-zero or all-negative input still gives a
    // nonzero divisor.
    EXPECT_DOUBLE_EQ((NetworkVisualBody{0, 0, {}, {}}).sharedPeak(), 0.01);
    EXPECT_DOUBLE_EQ((NetworkVisualBody{3, 5, {}, {}}).sharedPeak(), 5);
    // Any history sample decides the peak, ignoring the larger current rates of 30 and 50.
    EXPECT_DOUBLE_EQ((NetworkVisualBody{30, 50, {0, 5}, {10}}).sharedPeak(), 10); // histories win over rates
    EXPECT_DOUBLE_EQ((NetworkVisualBody{0, 0, {-2}, {}}).sharedPeak(), 0.01);

    // The 46-point height leaves 2-point margins top and bottom, which gives a usable span of 42
    // from y = 44 up to y = 2.
    const QSizeF size(100, 46);
    // Fewer than two samples give no points, since a line needs two ends.
    EXPECT_TRUE(NetworkSparkline::sparklinePoints({}, 1, size).isEmpty());
    EXPECT_TRUE(NetworkSparkline::sparklinePoints({3}, 1, size).isEmpty());
    const QList<QPointF> two = NetworkSparkline::sparklinePoints({0, 10}, 10, size);
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two[0], QPointF(0, 44));
    EXPECT_EQ(two[1], QPointF(100, 2));
    // Points spread evenly across the width: three samples land at x = 0, 50 and 100, and 5 of a
    // peak of 10 sits at 44 - 0.5 × 42 = 23.
    const QList<QPointF> mid = NetworkSparkline::sparklinePoints({5, 20, -3}, 10, size);
    EXPECT_EQ(mid[0], QPointF(0, 23));   // half-way up the usable height
    EXPECT_EQ(mid[1], QPointF(50, 2));   // above the peak: the top margin
    EXPECT_EQ(mid[2], QPointF(100, 44)); // negative: the bottom margin
    // A peak of 0 divides by 0.0001.
    EXPECT_EQ(NetworkSparkline::sparklinePoints({0.001, 0}, 0, size)[0], QPointF(0, 2));

    QList<double> long_;
    for (int i = 0; i < 75; ++i)
        long_.append(i);
    // Only the newest 60 samples are drawn: of samples 0 to 74, the drawing starts at 15.
    const QList<double> drawn = NetworkSparkline::drawnSamples(long_);
    ASSERT_EQ(drawn.size(), 60);
    EXPECT_EQ(drawn.first(), 15);
    EXPECT_EQ(drawn.last(), 74);
}

TEST(PowerDrawing, ToneGlyphFlowAndChipRows)
{
    // Power tones run the other way from load: 10 or less is danger, up to 20 inclusive is amber,
    // and anything above is success, including 150.
    const std::pair<std::optional<double>, ThemeTone> tones[]
        = {{10, ThemeTone::danger},    {10.5, ThemeTone::amber},  {20, ThemeTone::amber},
           {20.1, ThemeTone::success}, {150, ThemeTone::success}, {std::nullopt, ThemeTone::quiet}};
    for (const auto& [percent, tone] : tones) {
        PowerVisualBody body;
        body.percent = percent;
        EXPECT_EQ(body.tone(), tone);
    }
    PowerVisualBody unknown;
    // A missing percent reads as a dash with a zero fraction, not the unknown word the CPU card
    // uses.
    EXPECT_EQ(unknown.percentText(), QStringLiteral("—"));
    EXPECT_DOUBLE_EQ(unknown.fraction(), 0);
    PowerVisualBody over;
    over.percent = 150;
    EXPECT_EQ(over.percentText(), QStringLiteral("150.0%"));
    EXPECT_DOUBLE_EQ(over.fraction(), 1);

    // The fill uses a 60-point glyph minus 4, leaving 56 points: 0.5 gives 28, any positive value
    // is raised to at least 4 points, and 0 stays empty.
    const std::pair<double, double> fills[] = {{0, 0}, {0.01, 4}, {0.5, 28}, {1, 56}};
    for (const auto& [normalized, fill] : fills)
        EXPECT_DOUBLE_EQ(BatteryGlyph::fillWidth(normalized, 60), fill) << normalized;

    PowerVisualBody flow;
    flow.adapterPower = 0;
    flow.batteryPower = -12;
    // A battery draw of -12 alone does not count as flow while the adapter reads 0.
    EXPECT_FALSE(flow.hasPowerFlow());
    flow.adapterPower = 30;
    EXPECT_TRUE(flow.hasPowerFlow());
    // Battery power is shown as its magnitude, so -12 becomes a 12 W drain chip with the amber
    // tone.
    QList<PowerWattChip> chips = PowerFlowRow::chips(30, std::nullopt, -12, false, en);
    ASSERT_EQ(chips.size(), 2);
    EXPECT_EQ(chips[0], (PowerWattChip{"powerplug", "Adapter", 30, ThemeTone::accent}));
    EXPECT_EQ(chips[0].wattText(), QStringLiteral("30.0W"));
    EXPECT_EQ(chips[1], (PowerWattChip{"arrow.up.right", "Drain", 12, ThemeTone::amber}));
    // With adapter power missing and the boolean argument true, the first chip becomes a system
    // chip and the battery chip turns into a charging chip with the success tone; 0.04 W rounds to
    // 0.0W.
    chips = PowerFlowRow::chips(std::nullopt, 0.04, -12, true, zh);
    ASSERT_EQ(chips.size(), 2);
    EXPECT_EQ(chips[0].label, QStringLiteral("系统"));
    EXPECT_EQ(chips[0].wattText(), QStringLiteral("0.0W"));
    EXPECT_EQ(chips[1], (PowerWattChip{"arrow.down.to.line", "充入", 12, ThemeTone::success}));

    QList<PowerVisualBody::Chip> five;
    for (int i = 0; i < 5; ++i)
        five.append({QStringLiteral("fan"), QString::number(i), ThemeTone::muted});
    // Chips wrap two per row, so five chips make rows of 2, 2 and 1.
    const auto rows = FlowChipRow::rows(five);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].size(), 2);
    EXPECT_EQ(rows[2].size(), 1);
    EXPECT_TRUE(FlowChipRow::rows({}).isEmpty());
}

TEST(GPUDrawing, HeaderMemoryAndUsageRows)
{
    // Sizes are in MB and switch to GB at exactly 1024; 1023.6 rounds to "1024 MB" while still
    // under the switch.
    const std::pair<double, QString> sizes[]
        = {{512, "512 MB"}, {1023.6, "1024 MB"}, {1024, "1.0 GB"}, {16384, "16.0 GB"}};
    for (const auto& [mb, text] : sizes)
        EXPECT_EQ(GPUVisualBody::formatGB(mb), text);

    GPUVisualBody body;
    body.name = QString();
    body.coreCount = 0;
    body.temperature = 0;
    // The header is absent when there is no name, the core count is 0 and the temperature is not
    // positive.
    EXPECT_EQ(body.headerLine(), std::nullopt);
    body.name = QStringLiteral("M-Series");
    body.coreCount = 10;
    EXPECT_EQ(body.headerLine(), QStringLiteral("M-Series · 10 cores"));
    body.language = zh;
    EXPECT_EQ(body.headerLine(), QStringLiteral("M-Series · 10 核"));
    GPUVisualBody warm;
    warm.temperature = 45;
    // A positive temperature alone is enough for a header line, and -3 is dropped.
    EXPECT_EQ(warm.headerLine(), QStringLiteral("45.0°C"));
    warm.temperature = -3;
    EXPECT_EQ(warm.headerLine(), std::nullopt);

    GPUVisualBody vram;
    vram.memoryUsed = 2048;
    vram.memoryTotal = 8192;
    auto row = vram.vramRow();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->label, QStringLiteral("VRAM"));
    EXPECT_EQ(row->value, QStringLiteral("2.0 GB / 8.0 GB"));
    EXPECT_DOUBLE_EQ(row->fraction(), 0.25);
    // The VRAM row always takes orbCool, whatever its fill.
    EXPECT_EQ(row->resolvedColor(), ThemeTone::orbCool);
    vram.memoryUsed = 9000;
    EXPECT_DOUBLE_EQ(vram.vramRow()->fraction(), 1.0);
    // Used memory above the total caps the percent at 100.
    EXPECT_EQ(vram.vramRow()->percent, 100.0);
    vram.memoryUsed.reset();
    EXPECT_EQ(vram.vramRow()->value, QStringLiteral("—"));
    EXPECT_FALSE(vram.vramRow()->hasPercent());
    // A total of 0 or no total gives no VRAM row at all, which avoids a division by zero.
    vram.memoryTotal = 0;
    EXPECT_FALSE(vram.vramRow());
    vram.memoryTotal.reset();
    EXPECT_FALSE(vram.vramRow());

    const MetricBarRow usage = vram.usageRow();
    EXPECT_EQ(usage.label, QStringLiteral("Usage"));
    EXPECT_EQ(usage.value, QStringLiteral("Unknown"));
    EXPECT_FALSE(usage.hasPercent());
    EXPECT_TRUE(usage.showsValue());
    // A known usage hides the value text, and 91 crosses the danger threshold.
    vram.usage = 91;
    EXPECT_FALSE(vram.usageRow().showsValue());
    EXPECT_EQ(vram.usageRow().resolvedColor(), ThemeTone::danger);
}

TEST(ProcessDrawing, MetricRows)
{
    // Process rows share the load thresholds, and their percent text is unclamped while the
    // fraction caps at 1.
    const std::tuple<std::optional<double>, ThemeTone, QString, double> cases[] = {
        {87.9, ThemeTone::amber, "87.9%", 0.879},
        {88, ThemeTone::danger, "88.0%", 0.88},
        {69.9, ThemeTone::success, "69.9%", 0.699},
        {250, ThemeTone::danger, "250.0%", 1},
    };
    for (const auto& [percent, tone, text, fraction] : cases) {
        const ProcessMetricRow row{QStringLiteral("p"), percent};
        EXPECT_EQ(row.tone(), tone);
        EXPECT_EQ(row.percentText(), text);
        EXPECT_DOUBLE_EQ(row.fraction(), fraction);
    }
    const ProcessMetricRow bare{QStringLiteral("p"), std::nullopt};
    EXPECT_FALSE(bare.hasPercent());
    EXPECT_TRUE(ProcessVisualBody{}.metricRows().isEmpty());
}
