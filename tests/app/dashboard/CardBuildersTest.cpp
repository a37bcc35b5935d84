/*
 * Checks how DashboardView turns a SystemReport into the dashboard's status cards and their texts,
 * in English and in Chinese. Each test builds a report by hand, or from the fixtures'
 * recordedReport, disk and proc helpers, and calls one static builder of DashboardView. It then
 * compares the card titles, the plain rows, the variant custom bodies and the texts those bodies
 * derive. Each test makes its own reports, so the tests share no state and need no order. The
 * battery table first runs LinuxProcfs::batteryReading and LocalSystemStatus::chargingFromStatus,
 * so it follows the kernel's status word through to the shown line.
 */
#include "app/dashboard/overview/DashboardView.h"
#include "core/status/LocalSystemStatus.h"
#include "platform/linux/LinuxProcfs.h"
#include "tests/app/dashboard/DashboardFixtures.h"

#include <gtest/gtest.h>

using namespace roror;
using namespace roror::test;

namespace {

// Short names for the two resolved languages that most builders here take as their last argument.
constexpr auto en = AppResolvedLanguage::english;
constexpr auto zh = AppResolvedLanguage::chinese;

// Reduces cards to their titles in order, so a whole card list, its order and its language can be
// checked with one QStringList comparison.
QStringList titles(const QList<StatusCardData>& cards)
{
    QStringList list;
    for (const auto& card : cards)
        list.append(card.title);
    return list;
}

// When customBody holds another alternative, a non-fatal failure naming the card is recorded and a
// default Body is returned. The test then goes on checking its other fields instead of throwing
// from std::get.
template <typename Body>
Body bodyOf(const StatusCardData& card)
{
    EXPECT_TRUE(std::holds_alternative<Body>(card.customBody)) << card.title.toStdString();
    return std::holds_alternative<Body>(card.customBody) ? std::get<Body>(card.customBody) : Body{};
}

} // namespace

TEST(StatusCards, OrderAndTheOptionalGPUCardInBothLanguages)
{
    // recordedReport comes from the fixtures; these expectations show it fills every section, a
    // usable GPU included.
    const SystemReport full = recordedReport();
    EXPECT_EQ(titles(DashboardView::statusCards(full, {}, en)),
              (QStringList{"CPU", "Memory", "GPU", "Disk", "Power", "Network", "Processes"}));
    EXPECT_EQ(titles(DashboardView::statusCards(full, {}, zh)),
              (QStringList{"CPU", "内存", "GPU", "磁盘", "电源", "网络", "进程"}));

    // Clearing the GPU list drops only the GPU card, and the other six keep their order.
    SystemReport noGpu = full;
    noGpu.gpu.clear();
    EXPECT_EQ(titles(DashboardView::statusCards(noGpu, {}, en)),
              (QStringList{"CPU", "Memory", "Disk", "Power", "Network", "Processes"}));

    // A first GPU with nothing to show hides the card, whatever a second GPU has.
    SystemReport idleGpu = full;
    // The first GPU has a name but zero memory and no usage, so it alone decides that the card is
    // hidden.
    SystemReport::GPU empty;
    empty.name = QStringLiteral("llvmpipe");
    empty.memoryUsed = 0;
    empty.memoryTotal = 0;
    idleGpu.gpu = {empty, full.gpu.first()};
    // Six cards means the GPU card was left out, even though the second entry is the fully filled
    // GPU from the recording.
    EXPECT_EQ(DashboardView::statusCards(idleGpu, {}, en).size(), 6);

    // Memory figures alone are enough.
    SystemReport vramOnly = idleGpu;
    // The usage is still absent, and a non-zero memoryTotal on the first GPU is enough to bring
    // the card back.
    vramOnly.gpu.first().memoryTotal = 512;
    ASSERT_TRUE(DashboardView::gpuCard(vramOnly, en));
    EXPECT_EQ(DashboardView::gpuCard(vramOnly, en)->systemImage, QStringLiteral("cpu.fill"));

    // With no report at all the list is empty, rather than the fallback cards that an empty report
    // gives.
    EXPECT_TRUE(DashboardView::statusCards(std::nullopt, {}, en).isEmpty());
}

TEST(StatusCards, EverySnapshotFieldAbsentGivesTheFallbacks)
{
    // A default-constructed report, with every optional section absent and an empty GPU list, so
    // no GPU card is built.
    const SystemReport bare;
    const QList<StatusCardData> cards = DashboardView::statusCards(bare, {}, en);
    ASSERT_EQ(titles(cards), (QStringList{"CPU", "Memory", "Disk", "Power", "Network", "Processes"}));

    // With no GPU card the indexes map as 0 CPU, 1 Memory, 2 Disk, 3 Power, 4 Network and 5
    // Processes.
    const auto cpu = bodyOf<CPUVisualBody>(cards[0]);
    EXPECT_EQ(cpu.usage, std::nullopt);
    EXPECT_TRUE(cpu.cores.isEmpty());
    EXPECT_FALSE(cpu.coresEstimated);
    EXPECT_EQ(cpu.loadText, QStringLiteral("Core count unknown"));
    EXPECT_EQ(cpu.percentText(), QStringLiteral("Unknown"));
    // The grid keeps four columns even when no cores are known.
    EXPECT_EQ(cpu.columns, 4);
    // What is not known is drawn quiet, never in a healthy share's green.
    EXPECT_EQ(cpu.tone(), ThemeTone::quiet);

    const auto memory = bodyOf<MemoryVisualBody>(cards[1]);
    // usedPercent is a plain 0.0 here, yet percentText says Unknown, so the text does not come
    // from that number alone.
    EXPECT_EQ(memory.usedPercent, 0.0);
    EXPECT_EQ(memory.percentText(), QStringLiteral("Unknown"));
    EXPECT_EQ(memory.tone(), ThemeTone::quiet);
    EXPECT_EQ(bodyOf<MemoryVisualBody>(DashboardView::statusCards(bare, {}, zh)[1]).percentText(),
              QStringLiteral("未知"));
    EXPECT_EQ(memory.swapPercent, std::nullopt);
    EXPECT_EQ(memory.availBytes, std::nullopt);

    // Disk and Processes fall back to a single plain row with no custom body, while CPU, Memory
    // and Network keep their drawings.
    EXPECT_FALSE(cards[2].hasCustomBody());
    ASSERT_EQ(cards[2].rows.size(), 1);
    EXPECT_EQ(cards[2].rows[0].label, QStringLiteral("Disk"));
    EXPECT_EQ(cards[2].rows[0].value, QStringLiteral("No data"));

    // With no battery the Power card still takes the full-battery symbol and one row saying so.
    EXPECT_EQ(cards[3].systemImage, QStringLiteral("battery.100percent"));
    ASSERT_EQ(cards[3].rows.size(), 1);
    EXPECT_EQ(cards[3].rows[0].value, QStringLiteral("No battery"));

    const auto network = bodyOf<NetworkVisualBody>(cards[4]);
    // Network keeps its drawing with a zero rate and an empty history, and adds no rows.
    EXPECT_EQ(network.downRate, 0.0);
    EXPECT_TRUE(network.rxHistory.isEmpty());
    EXPECT_TRUE(cards[4].rows.isEmpty());

    EXPECT_FALSE(cards[5].hasCustomBody());
    ASSERT_EQ(cards[5].rows.size(), 1);
    EXPECT_EQ(cards[5].rows[0].label, QStringLiteral("Status"));
    EXPECT_EQ(cards[5].rows[0].value, QStringLiteral("No data"));

    // The same fallbacks localised, checked on a second card list built in Chinese.
    const auto chineseCards = DashboardView::statusCards(bare, {}, zh);
    EXPECT_EQ(bodyOf<CPUVisualBody>(chineseCards[0]).loadText, QStringLiteral("核心数未知"));
    EXPECT_EQ(chineseCards[2].rows[0].value, QStringLiteral("没有数据"));
    EXPECT_EQ(chineseCards[3].rows[0].label, QStringLiteral("状态"));
    EXPECT_EQ(chineseCards[3].rows[0].value, QStringLiteral("没有电池"));
}

TEST(StatusCards, LoadLine)
{
    // Builds a CPU section holding only the given fields, so each case controls exactly which load
    // and core figures exist.
    const auto make = [](std::optional<double> l1, std::optional<double> l5, std::optional<double> l15,
                         std::optional<QList<double>> average, std::optional<qint64> p, std::optional<qint64> e,
                         std::optional<qint64> logical) {
        SystemReport::CPU cpu;
        cpu.load1 = l1;
        cpu.load5 = l5;
        cpu.load15 = l15;
        cpu.loadAverage = average;
        cpu.pCoreCount = p;
        cpu.eCoreCount = e;
        cpu.logicalCPU = logical;
        return std::optional<SystemReport::CPU>(cpu);
    };
    struct Case {
        std::optional<SystemReport::CPU> cpu;
        QString english;
        QString chinese;
    };
    // In the first case load5 is absent and is skipped, giving "1.50 / 0.25". Eight logical CPUs
    // and no P/E split give "8 cores".
    const Case cases[] = {
        {make(1.5, std::nullopt, 0.25, std::nullopt, std::nullopt, std::nullopt, 8), "1.50 / 0.25, 8 cores",
         "1.50 / 0.25, 8 个核心"},
        {make(std::nullopt, std::nullopt, std::nullopt, QList<double>{1, 2, 3}, std::nullopt, std::nullopt,
              std::nullopt),
         "1.00 / 2.00 / 3.00, Core count unknown", "1.00 / 2.00 / 3.00, 核心数未知"},
        // The load fields win over the list.
        {make(0.5, std::nullopt, std::nullopt, QList<double>{9, 9, 9}, 8, 4, 12), "0.50, 8P+4E", "0.50, 8P+4E"},
        {make(std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0, 0, 8), "8 cores", "8 个核心"},
        {make(std::nullopt, std::nullopt, std::nullopt, std::nullopt, 8, std::nullopt, 12), "12 cores", "12 个核心"},
        {make(std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0, 4, std::nullopt), "0P+4E", "0P+4E"},
        {make(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt),
         "Core count unknown", "核心数未知"},
        {std::nullopt, "Core count unknown", "核心数未知"},
    };
    // Each case is checked in both languages; the P+E form reads the same in both.
    for (const Case& c : cases) {
        EXPECT_EQ(DashboardView::loadText(c.cpu, en), c.english);
        EXPECT_EQ(DashboardView::loadText(c.cpu, zh), c.chinese);
    }
}

TEST(StatusCards, MemoryCardFigures)
{
    SystemReport r;
    SystemReport::Memory m;
    // Used exceeds total by 1,000,000,000 bytes.
    m.total = 8'000'000'000;
    m.used = 9'000'000'000; // more than total: no negative free space
    m.usedPercent = 112.5;
    m.swapTotal = 2'000'000'000;
    m.cached = 0;
    // The pressure string is passed through to the body unchanged.
    m.pressure = QStringLiteral("warn");
    r.memory = m;
    auto body = bodyOf<MemoryVisualBody>(DashboardView::memoryCard(r, en));
    EXPECT_EQ(body.usedPercent, 112.5);
    EXPECT_EQ(body.swapPercent, 0.0); // swap used absent counts 0
    EXPECT_EQ(body.availBytes, 0);
    EXPECT_EQ(body.pressure, QStringLiteral("warn"));
    EXPECT_EQ(body.percentText(), QStringLiteral("112.5%"));

    // Memory figures without the used share: the share is unknown, not none.
    SystemReport noShare = r;
    // Only the share is dropped; the byte figures stay, so the Unknown text comes from the missing
    // share alone.
    noShare.memory->usedPercent.reset();
    for (const auto& [language, word] : {std::pair{en, "Unknown"}, std::pair{zh, "未知"}})
        EXPECT_EQ(bodyOf<MemoryVisualBody>(DashboardView::memoryCard(noShare, language)).percentText(),
                  QString::fromUtf8(word));

    // 500,000,000 of 2,000,000,000 bytes of swap is 25.0 percent.
    r.memory->swapUsed = 500'000'000;
    EXPECT_EQ(bodyOf<MemoryVisualBody>(DashboardView::memoryCard(r, en)).swapPercent, 25.0);
    // A zero swap total gives no share at all rather than a division by zero.
    r.memory->swapTotal = 0;
    EXPECT_EQ(bodyOf<MemoryVisualBody>(DashboardView::memoryCard(r, en)).swapPercent, std::nullopt);
    EXPECT_EQ(DashboardView::memoryCard(r, zh).title, QStringLiteral("内存"));
}

TEST(StatusCards, GPUCardTakesTheFirstGPUAndTheGPUTemperature)
{
    SystemReport r;
    SystemReport::GPU g;
    g.name = QStringLiteral("Radeon");
    g.usage = 12;
    g.coreCount = 16;
    g.note = QStringLiteral("estimated");
    r.gpu = {g};
    SystemReport::Thermal t;
    t.gpuTemp = 51.25;
    r.thermal = t;
    // The card takes its name, cores and note from the first GPU, and its temperature from
    // thermal.gpuTemp rather than from the GPU entry.
    const auto card = DashboardView::gpuCard(r, en);
    ASSERT_TRUE(card);
    const auto body = bodyOf<GPUVisualBody>(*card);
    EXPECT_EQ(body.name, QStringLiteral("Radeon"));
    EXPECT_EQ(body.temperature, 51.25);
    EXPECT_EQ(body.coreCount, 16);
    EXPECT_EQ(body.note, QStringLiteral("estimated"));
    // The header joins name, core count and temperature with " · ", and the temperature is printed
    // with one decimal: 51.25 is shown as 51.2.
    EXPECT_EQ(body.headerLine(), QStringLiteral("Radeon · 16 cores · 51.2°C"));
    EXPECT_TRUE(card->rows.isEmpty());
}

TEST(StatusCards, DiskItemsInternalFirstWithTheirTexts)
{
    SystemReport r;
    // As these expectations read it, disk takes a volume name, mount point, total, used and used
    // share, plus an optional external flag.
    SystemReport::Disk a = disk(QStringLiteral("/"), QStringLiteral("/"), 500'000'000'000, 200'000'000'000, 40.0);
    a.fstype = QStringLiteral("ext4");
    a.device = QStringLiteral("/dev/sda2");
    SystemReport::Disk ext
        = disk(QStringLiteral("USB"), QStringLiteral("/media/usb"), std::nullopt, 1'000'000'000, std::nullopt, true);
    // An empty name, and 150 GB used on a 100 GB volume.
    SystemReport::Disk b = disk(QString(), QStringLiteral("/data"), 100'000'000'000, 150'000'000'000, 150.0);
    r.disks = QList<SystemReport::Disk>{a, ext, b};
    // Read rate absent and write rate 3.0; both are passed to the body as they are.
    r.diskIO = SystemReport::DiskIO{std::nullopt, 3.0};

    const StatusCardData card = DashboardView::diskCard(r, en);
    EXPECT_EQ(card.systemImage, QStringLiteral("internaldrive"));
    EXPECT_TRUE(card.rows.isEmpty());
    const auto body = bodyOf<DiskVisualBody>(card);
    ASSERT_EQ(body.disks.size(), 3);
    const auto& i0 = body.disks[0];
    const auto& i1 = body.disks[1];
    const auto& e0 = body.disks[2];
    // Ids are group prefix, index within the group and mount point. Internal volumes are listed
    // first and numbered 0 and 1, and the external one restarts at 0.
    EXPECT_EQ(i0.id, QStringLiteral("INTR-0-/"));
    EXPECT_EQ(i1.id, QStringLiteral("INTR-1-/data"));
    EXPECT_EQ(e0.id, QStringLiteral("EXTR-0-/media/usb"));
    // Internal labels are numbered from 1 when there are several; the lone external volume keeps a
    // bare prefix.
    EXPECT_EQ(i0.label, QStringLiteral("INTR1"));
    EXPECT_EQ(i1.label, QStringLiteral("INTR2"));
    EXPECT_EQ(e0.label, QStringLiteral("EXTR"));
    EXPECT_EQ(i0.volumeName, std::nullopt); // equal to its mount point
    EXPECT_EQ(i0.displayName(), QStringLiteral("INTR1"));
    EXPECT_EQ(i1.volumeName, std::nullopt); // empty
    EXPECT_EQ(e0.volumeName, QStringLiteral("USB"));
    EXPECT_EQ(i0.usedText, QStringLiteral("200 GB"));
    // Free is total minus used here: 500 GB minus 200 GB gives 300 GB, in decimal units.
    EXPECT_EQ(i0.freeText, QStringLiteral("300 GB"));
    EXPECT_EQ(i0.totalText, QStringLiteral("500 GB"));
    // The detail is the upper-cased file system type, then " · " and the mount point; without a
    // type it is the mount point alone.
    EXPECT_EQ(i0.detail, QStringLiteral("EXT4 · /"));
    EXPECT_EQ(i0.deviceText, QStringLiteral("/dev/sda2"));
    EXPECT_EQ(i1.freeText, QStringLiteral("0 KB")); // used beyond total
    EXPECT_EQ(i1.detail, QStringLiteral("/data"));
    // Without a total the external volume has no total text, and its free space reads Unknown,
    // localised below.
    EXPECT_EQ(e0.totalText, std::nullopt);
    EXPECT_EQ(e0.freeText, QStringLiteral("Unknown"));
    EXPECT_TRUE(e0.isExternal);
    EXPECT_FALSE(i0.isExternal);
    EXPECT_EQ(e0.percent, std::nullopt);
    EXPECT_EQ(body.readRate, std::nullopt);
    EXPECT_EQ(body.writeRate, 3.0);
    EXPECT_TRUE(body.readHistory.isEmpty());

    const auto chinese = bodyOf<DiskVisualBody>(DashboardView::diskCard(r, zh));
    EXPECT_EQ(chinese.disks[2].freeText, QStringLiteral("未知"));

    SystemReport noDetail;
    // With no name and no mount point, the id ends at its last dash, the single volume gets the
    // bare prefix label and there is no detail.
    noDetail.disks = QList<SystemReport::Disk>{disk(std::nullopt, std::nullopt, 1000, 10, 1.0)};
    const auto lone = DashboardView::mapDiskItems(QStringLiteral("INTR"), *noDetail.disks, en);
    EXPECT_EQ(lone[0].id, QStringLiteral("INTR-0-"));
    EXPECT_EQ(lone[0].label, QStringLiteral("INTR"));
    EXPECT_EQ(lone[0].detail, std::nullopt);

    // Shares named by their source are not numbered among the volumes without a name, and say
    // their source once.
    QList<SystemReport::Disk> shared{a};
    // Two network shares whose volume name and device are both the source string, mounted with a
    // FUSE type.
    for (const char* source : {"me@nas05:/data", "//nas05/music"}) {
        SystemReport::Disk share = disk(QString::fromUtf8(source), QStringLiteral("/mnt/x"), 1000, 10, 1.0);
        share.device = QString::fromUtf8(source);
        share.fstype = QStringLiteral("fuse.sshfs");
        shared.append(share);
    }
    const auto named = DashboardView::mapDiskItems(QStringLiteral("INTR"), shared, en);
    ASSERT_EQ(named.size(), 3);
    // Only the first volume lacks a name, so it alone is counted and keeps the unnumbered prefix;
    // the shares show their source instead.
    EXPECT_EQ(named[0].displayName(), QStringLiteral("INTR"));
    EXPECT_EQ(named[0].deviceText, QStringLiteral("/dev/sda2"));
    EXPECT_EQ(named[1].displayName(), QStringLiteral("me@nas05:/data"));
    // A share's device text is dropped because it would repeat the name that is already shown.
    EXPECT_EQ(named[1].deviceText, std::nullopt);
    EXPECT_EQ(named[1].detail, QStringLiteral("FUSE.SSHFS · /mnt/x"));
    EXPECT_EQ(named[2].displayName(), QStringLiteral("//nas05/music"));
}

TEST(StatusCards, PowerCardChipsAndTexts)
{
    struct Case {
        qint64 capacity;
        QString health;
        ThemeTone tint;
    };
    // Health words change at 70 (Fair) and 85 (Good), and tints change at 60 (amber) and 80
    // (success), so the bands differ: 60 to 69 is a Poor word in amber, and 80 to 84 is Fair in
    // green.
    const Case cases[] = {
        {59, "Poor", ThemeTone::danger},  {60, "Poor", ThemeTone::amber},   {69, "Poor", ThemeTone::amber},
        {70, "Fair", ThemeTone::amber},   {75, "Fair", ThemeTone::amber},   {79, "Fair", ThemeTone::amber},
        {80, "Fair", ThemeTone::success}, {82, "Fair", ThemeTone::success}, {84, "Fair", ThemeTone::success},
        {85, "Good", ThemeTone::success},
    };
    for (const Case& c : cases) {
        SystemReport r;
        SystemReport::Battery b;
        b.capacity = c.capacity;
        r.batteries = {b};
        const auto body = bodyOf<PowerVisualBody>(DashboardView::powerCard(r, en));
        ASSERT_EQ(body.chips.size(), 1) << c.capacity;
        EXPECT_EQ(body.chips[0].icon, QStringLiteral("heart.fill"));
        // A known capacity yields exactly one health chip, reading the word, " · " and the
        // capacity percent.
        EXPECT_EQ(body.chips[0].text, c.health + QStringLiteral(" · ") + QString::number(c.capacity) + "%");
        EXPECT_EQ(body.chips[0].tint, c.tint) << c.capacity;
    }

    // Here there is a health string but no capacity, so the chip shows the string as it is, in the
    // muted tint.
    SystemReport r;
    SystemReport::Battery b;
    b.health = QStringLiteral("Normal");
    // A zero cycle count still makes a chip, so zero is treated as a figure and not as absent.
    b.cycleCount = 0;
    b.percent = 12.0;
    b.charging = true;
    r.batteries = {b};
    SystemReport::Thermal t;
    t.batteryTemp = 30.25;
    t.fanSpeed = 2400;
    t.systemPower = 12.46;
    t.adapterPower = 30;
    t.batteryPower = -12;
    r.thermal = t;
    const StatusCardData card = DashboardView::powerCard(r, en);
    EXPECT_EQ(card.systemImage, QStringLiteral("bolt.batteryblock"));
    EXPECT_TRUE(card.rows.isEmpty());
    const auto body = bodyOf<PowerVisualBody>(card);
    ASSERT_EQ(body.chips.size(), 4);
    // Chips come in a fixed order: health, cycles, battery temperature (30.25 shown as 30.2°C),
    // then fan speed.
    EXPECT_EQ(body.chips[0], (PowerVisualBody::Chip{"heart.fill", "Normal", ThemeTone::muted}));
    EXPECT_EQ(body.chips[1], (PowerVisualBody::Chip{"arrow.triangle.2.circlepath", "0 cycles", ThemeTone::muted}));
    EXPECT_EQ(body.chips[2], (PowerVisualBody::Chip{"thermometer.medium", "30.2°C", ThemeTone::muted}));
    EXPECT_EQ(body.chips[3], (PowerVisualBody::Chip{"fan", "2400 RPM", ThemeTone::muted}));
    // The charging flag gives "Charging", and systemPower 12.46 rounded to one decimal gives
    // 12.5W.
    EXPECT_EQ(body.statusText, QStringLiteral("Charging · 12.5W"));
    EXPECT_TRUE(body.isCharging);
    EXPECT_EQ(body.percent, 12.0);
    EXPECT_EQ(body.adapterPower, 30.0);
    EXPECT_EQ(body.batteryPower, -12.0);

    const auto chinese = bodyOf<PowerVisualBody>(DashboardView::powerCard(r, zh));
    EXPECT_EQ(chinese.chips[1].text, QStringLiteral("0 次"));
    EXPECT_EQ(chinese.statusText, QStringLiteral("充电中 · 12.5W"));
}

TEST(StatusCards, BatteryStatusAndHealthTexts)
{
    SystemReport::Battery b;
    // An empty battery has no status text, so the result is Unknown in the chosen language, with
    // no health text at all.
    EXPECT_EQ(DashboardView::batteryStatusText(b, std::nullopt, en), QStringLiteral("Unknown"));
    EXPECT_EQ(DashboardView::batteryStatusText(b, std::nullopt, zh), QStringLiteral("未知"));
    EXPECT_EQ(DashboardView::batteryHealthText(b, en), std::nullopt);

    b.status = QStringLiteral("Discharging");
    b.charging = true; // the reported status wins
    b.timeLeft = QStringLiteral("2:10 remaining");
    SystemReport::Thermal t;
    t.systemPower = 0; // not greater than 0: left out
    // The reported status and the time left are joined; a zero system power is not added.
    EXPECT_EQ(DashboardView::batteryStatusText(b, t, en), QStringLiteral("Discharging · 2:10 remaining"));

    b.status = QString();
    b.timeLeft = QString();
    t.systemPower = 7.05;
    // With the status and time left cleared, the charging flag supplies the word, and 7.05 is
    // printed as 7.0W.
    EXPECT_EQ(DashboardView::batteryStatusText(b, t, en), QStringLiteral("Charging · 7.0W"));

    // Once a capacity exists the health string is ignored: 90 reads Good, 84 Fair and 10 Poor, in
    // the Chinese words checked here.
    b.capacity = 90;
    b.health = QStringLiteral("ignored once a capacity is known");
    EXPECT_EQ(DashboardView::batteryHealthText(b, zh), QStringLiteral("良好"));
    b.capacity = 84;
    EXPECT_EQ(DashboardView::batteryHealthText(b, zh), QStringLiteral("一般"));
    b.capacity = 10;
    EXPECT_EQ(DashboardView::batteryHealthText(b, zh), QStringLiteral("较差"));
}

// The Chinese Overview showed the charge state that our own battery reading words in English.
TEST(StatusCards, TheChargeStateOfOurBatteryReadingInBothLanguagesTable)
{
    const struct {
        const char* kernelStatus;
        const char* english;
        const char* chinese;
    } cases[] = {
        {"Charging", "charging · 1:00 · 14.2W", "充电中 · 1:00 · 14.2W"},
        {"Discharging", "discharging · 2:00 · 14.2W", "放电中 · 2:00 · 14.2W"},
        {"Full", "charged · 14.2W", "已充满 · 14.2W"},
        {"Not charging", "not charging · 14.2W", "未在充电 · 14.2W"},
        {"Unknown", "unknown · 14.2W", "未知 · 14.2W"},
    };
    SystemReport::Thermal t;
    t.systemPower = 14.2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kernelStatus);
        // The files give one hour to full and two hours to empty. The table shows 1:00 while
        // charging, 2:00 while discharging, and no time for the other states.
        LinuxProcfs::BatteryFiles files;
        files.capacity = 50;
        files.status = QString::fromUtf8(c.kernelStatus);
        files.timeToFull = 3600;
        files.timeToEmpty = 7200;
        const BatteryReading reading = LinuxProcfs::batteryReading(files);
        SystemReport::Battery b;
        b.status = reading.status;
        b.timeLeft = reading.timeLeft;
        // The charging flag is derived from the reading's status in the same way as the app's own
        // status code, so the table covers that path too.
        b.charging = LocalSystemStatus::chargingFromStatus(reading.status);
        EXPECT_EQ(DashboardView::batteryStatusText(b, t, en), QString::fromUtf8(c.english));
        EXPECT_EQ(DashboardView::batteryStatusText(b, t, zh), QString::fromUtf8(c.chinese));
    }
    // A word our reading never gives is shown as it came.
    SystemReport::Battery other;
    // A status word outside the table passes through untranslated, even in Chinese.
    other.status = QStringLiteral("AC attached");
    EXPECT_EQ(DashboardView::batteryStatusText(other, std::nullopt, zh), QStringLiteral("AC attached"));
}

TEST(StatusCards, NetworkRatesAddressAndProxy)
{
    SystemReport r;
    SystemReport::Network lo;
    // This interface has neither a name nor an address.
    lo.down = 0.5; // no per-second rate: the plain figure counts
    lo.up = 0.25;
    SystemReport::Network eth;
    eth.name = QStringLiteral("eth0");
    eth.rxRateMBs = 2.0;
    eth.down = 100; // the rate wins
    eth.ip = QStringLiteral("10.0.0.2");
    SystemReport::Network wlan;
    wlan.ip = QStringLiteral("10.0.0.3");
    r.network = QList<SystemReport::Network>{lo, eth, wlan};
    r.networkHistory = SystemReport::NetworkHistory{QList<double>{1, 2}, std::nullopt};

    // The down rate sums over the interfaces, using the rate where one exists and the plain figure
    // otherwise: 0.5 plus 2.0 gives 2.5. The up rate is 0.25 from the first interface alone.
    StatusCardData card = DashboardView::networkCard(r, en);
    const auto body = bodyOf<NetworkVisualBody>(card);
    EXPECT_EQ(body.downRate, 2.5);
    EXPECT_EQ(body.upRate, 0.25);
    EXPECT_EQ(body.rxHistory, (QList<double>{1, 2}));
    EXPECT_TRUE(body.txHistory.isEmpty());
    // Only one address row is made, for the named interface eth0, and wlan's address is not listed
    // alongside it.
    ASSERT_EQ(card.rows.size(), 1);
    EXPECT_EQ(card.rows[0].label, QStringLiteral("eth0"));
    EXPECT_EQ(card.rows[0].value, QStringLiteral("10.0.0.2"));
    EXPECT_EQ(card.rows[0].percent, std::nullopt);

    r.network = QList<SystemReport::Network>{wlan};
    // The proxy row comes first, and the lone unnamed interface is labelled IP.
    r.proxy = SystemReport::Proxy{true, QStringLiteral("SOCKS"), QStringLiteral("127.0.0.1:1080")};
    card = DashboardView::networkCard(r, zh);
    EXPECT_EQ(card.title, QStringLiteral("网络"));
    ASSERT_EQ(card.rows.size(), 2);
    EXPECT_EQ(card.rows[0].label, QStringLiteral("代理"));
    EXPECT_EQ(card.rows[0].value, QStringLiteral("SOCKS · 127.0.0.1:1080"));
    EXPECT_EQ(card.rows[1].label, QStringLiteral("IP"));
    EXPECT_EQ(DashboardView::networkCard(r, en).rows.value(0).label, QStringLiteral("Proxy"));

    struct ProxyCase {
        std::optional<SystemReport::Proxy> proxy;
        std::optional<QString> text;
    };
    // Only an explicitly enabled proxy yields text. Type and address are joined with " · ", an
    // empty type is dropped, and an empty address with no type gives an empty string.
    const ProxyCase proxies[] = {
        {std::nullopt, std::nullopt},
        {SystemReport::Proxy{std::nullopt, QStringLiteral("HTTP"), QStringLiteral("h")}, std::nullopt},
        {SystemReport::Proxy{false, QStringLiteral("HTTP"), QStringLiteral("h")}, std::nullopt},
        {SystemReport::Proxy{true, std::nullopt, QString()}, QString()},
        {SystemReport::Proxy{true, QString(), QStringLiteral("h:1")}, QStringLiteral("h:1")},
    };
    for (const ProxyCase& c : proxies) {
        SystemReport report;
        report.proxy = c.proxy;
        EXPECT_EQ(DashboardView::proxyText(report), c.text);
    }
    // An enabled proxy with nothing to say gives no row.
    SystemReport silent;
    silent.proxy = SystemReport::Proxy{true, std::nullopt, std::nullopt};
    EXPECT_TRUE(DashboardView::networkCard(silent, en).rows.isEmpty());
}

TEST(StatusCards, ProcessesCardTakesTheTopThreeByCPU)
{
    SystemReport r;
    r.procs = 7;
    // While the usage list passed in is non-empty, the report's topProcesses entry, even at 99
    // percent, is not shown.
    r.topProcesses = {proc(1, QStringLiteral("ignored while the model has a list"), 99.0)};
    const QList<SystemReport::ProcessInfo> usage{
        proc(10, QStringLiteral("a"), 5.0), proc(11, QStringLiteral("b"), 20.0), proc(12, QStringLiteral("c"), 5.0),
        proc(13, QStringLiteral("d"), 5.0), proc(14, std::nullopt, 50.0)};

    StatusCardData card = DashboardView::processCard(r, usage, en);
    EXPECT_EQ(card.systemImage, QStringLiteral("list.bullet.rectangle"));
    ASSERT_EQ(card.rows.size(), 1);
    EXPECT_EQ(card.rows[0].label, QStringLiteral("Total"));
    EXPECT_EQ(card.rows[0].value, QStringLiteral("7"));
    auto body = bodyOf<ProcessVisualBody>(card);
    // The top three by CPU are 50.0 (unnamed, so labelled Process), then b at 20.0, then a, the
    // first of three ties at 5.0. The sort keeps ties in their input order.
    ASSERT_EQ(body.rows.size(), 3);
    EXPECT_EQ(body.rows[0].label, QStringLiteral("Process"));
    EXPECT_EQ(body.rows[0].value, QStringLiteral("50.0%"));
    EXPECT_EQ(body.rows[1].label, QStringLiteral("b"));
    EXPECT_EQ(body.rows[2].label, QStringLiteral("a")); // equal figures keep their order
    EXPECT_EQ(body.rows[2].percent, 5.0);
    // A name of white space only reads as no name.
    card = DashboardView::processCard(r, {proc(15, QStringLiteral(" \t"), 70.0)}, zh);
    EXPECT_EQ(bodyOf<ProcessVisualBody>(card).rows.value(0).label, QStringLiteral("进程"));

    // Without the model's list the report's top processes count; one without a CPU figure is a
    // plain row reading Unknown.
    r.topProcesses = {proc(1, QStringLiteral("x")), proc(2, QStringLiteral("y"), 1.0)};
    card = DashboardView::processCard(r, {}, zh);
    EXPECT_EQ(card.title, QStringLiteral("进程"));
    ASSERT_EQ(card.rows.size(), 2);
    EXPECT_EQ(card.rows[0].label, QStringLiteral("总数"));
    EXPECT_EQ(card.rows[1].label, QStringLiteral("x"));
    EXPECT_EQ(card.rows[1].value, QStringLiteral("未知"));
    body = bodyOf<ProcessVisualBody>(card);
    ASSERT_EQ(body.rows.size(), 1);
    EXPECT_EQ(body.rows[0].label, QStringLiteral("y"));

    // A known total and no processes: the Total row under an empty drawing.
    r.topProcesses.clear();
    card = DashboardView::processCard(r, {}, en);
    ASSERT_EQ(card.rows.size(), 1);
    EXPECT_TRUE(card.hasCustomBody());
    EXPECT_TRUE(bodyOf<ProcessVisualBody>(card).rows.isEmpty());
}

TEST(StatusCards, HostSummaryAndFreeDiskText)
{
    const SystemReport full = recordedReport();
    // The third argument is not used when a report exists; the summary comes from the recorded
    // hardware, memory, disk and system version.
    EXPECT_EQ(DashboardView::hostSummary(full, en, "ignored"),
              QStringLiteral("ThinkPad X1 Carbon · Intel Core i7-1365U · 32 GB / 1 TB · Debian GNU/Linux 12"));
    EXPECT_EQ(DashboardView::availableDiskText(full, en), QStringLiteral("Available 88 GB"));
    EXPECT_EQ(DashboardView::availableDiskText(full, zh), QStringLiteral("可用 88 GB"));

    struct Case {
        std::optional<SystemReport> report;
        QString english;
        QString chinese;
    };
    SystemReport hostOnly;
    hostOnly.host = QStringLiteral("box");
    SystemReport figures;
    SystemReport::Memory m;
    m.total = 16'000'000'000;
    figures.memory = m;
    SystemReport::Hardware emptyModel;
    // The model is present but empty, so it still takes the host's place and the summary starts
    // with an empty name followed by " · ".
    emptyModel.model = QString(); // present though empty: it still wins over the host
    emptyModel.cpuModel = QStringLiteral("Ryzen 7");
    emptyModel.osVersion = QString();
    SystemReport modelled;
    modelled.host = QStringLiteral("box");
    modelled.hardware = emptyModel;
    SystemReport::GPU gpu;
    gpu.coreCount = 8;
    modelled.gpu = {gpu};
    modelled.disks = QList<SystemReport::Disk>{disk(std::nullopt, QStringLiteral("/"), 256'000'000'000, 1, 0.0)};
    // Without a report the given fallback name is used. A host alone is shown as it is. An empty
    // report gets a localised default name, and known memory without disks shows the missing size
    // as Unknown.
    const Case cases[] = {
        {std::nullopt, "laptop", "laptop"},
        {hostOnly, "box", "box"},
        {SystemReport(), "This Mac", "这台 Mac"},
        {figures, "This Mac · 16 GB / Unknown", "这台 Mac · 16 GB / 未知"},
        {modelled, " · Ryzen 7, 8GPU · Unknown / 256 GB", " · Ryzen 7, 8GPU · 未知 / 256 GB"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DashboardView::hostSummary(c.report, en, "laptop"), c.english);
        EXPECT_EQ(DashboardView::hostSummary(c.report, zh, "laptop"), c.chinese);
    }
    // An empty fallback name is replaced by the localised default rather than shown as nothing.
    EXPECT_EQ(DashboardView::hostSummary(std::nullopt, zh, QString()), QStringLiteral("这台 Mac"));

    // The probes' decorated host: its own name only, the rest is said once.
    SystemReport decorated = modelled;
    // Without a model, only the part of the host string before its first " · " is kept, and the
    // rest is rebuilt from the report.
    decorated.hardware->model.reset();
    decorated.host = QStringLiteral("vm · Ryzen 7 · 32 GB/256 GB · Debian GNU/Linux 12");
    EXPECT_EQ(DashboardView::hostSummary(decorated, en, "laptop"),
              QStringLiteral("vm · Ryzen 7, 8GPU · Unknown / 256 GB"));

    SystemReport noUsed;
    noUsed.disks = QList<SystemReport::Disk>{disk(std::nullopt, QStringLiteral("/"), 100, std::nullopt, std::nullopt)};
    // A disk without a used figure gives no available text, just as a report with no disks or no
    // report at all does.
    EXPECT_EQ(DashboardView::availableDiskText(noUsed, en), std::nullopt);
    EXPECT_EQ(DashboardView::availableDiskText(SystemReport(), en), std::nullopt);
    EXPECT_EQ(DashboardView::availableDiskText(std::nullopt, en), std::nullopt);
    SystemReport overfull;
    // 200 bytes used on 100 gives a free amount clamped to zero, shown as 0 KB.
    overfull.disks = QList<SystemReport::Disk>{disk(std::nullopt, QStringLiteral("/"), 100, 200, 200.0)};
    EXPECT_EQ(DashboardView::availableDiskText(overfull, en), QStringLiteral("Available 0 KB"));
}

// One screen, one unit: the hero's memory and disk sizes are the texts the Memory and Disk cards
// show, not the hardware record's 2^30-byte "GB".
TEST(StatusCards, HeroAndCardsShareOneSizeText)
{
    SystemReport r = recordedReport();
    // 25,270,000,000 bytes is 25.27 GB in decimal units. gigabyteText divides by 2^30 instead and
    // gives 23.5 GB, a different text for the same memory.
    r.memory->total = 25'270'000'000;
    r.disks->first().total = 270'550'000'000;
    r.hardware->totalRAM = LocalSystemStatus::gigabyteText(r.memory->total);
    r.hardware->diskSize = LocalSystemStatus::gigabyteText(r.disks->first().total);
    ASSERT_EQ(r.hardware->totalRAM, QStringLiteral("23.5 GB"));
    // The hero line must repeat the cards' decimal texts in both languages, not the record's
    // binary-based ones.
    for (const auto language : {en, zh}) {
        // The Memory card's first legend line reads "used / total".
        const QString memoryTotal = bodyOf<MemoryVisualBody>(DashboardView::memoryCard(r, language))
                                        .legend()
                                        .first()
                                        .value.section(QStringLiteral(" / "), 1);
        const auto disks = bodyOf<DiskVisualBody>(DashboardView::diskCard(r, language)).disks;
        ASSERT_FALSE(disks.isEmpty());
        EXPECT_EQ(memoryTotal, QStringLiteral("25.27 GB"));
        EXPECT_EQ(disks.first().totalText, QStringLiteral("270.55 GB"));
        EXPECT_EQ(DashboardView::hostSummary(r, language, {}),
                  QStringLiteral("ThinkPad X1 Carbon · Intel Core i7-1365U · %1 / %2 · Debian GNU/Linux 12")
                      .arg(memoryTotal, *disks.first().totalText));
    }
    // Without the figures the record's texts still stand in.
    r.memory->total.reset();
    // With the byte figures gone, the record's texts are used: 270,550,000,000 bytes divided by
    // 2^30 is about 251.97, shown as 252.0 GB.
    r.disks->first().total.reset();
    EXPECT_EQ(DashboardView::hostSummary(r, en, {}),
              QStringLiteral("ThinkPad X1 Carbon · Intel Core i7-1365U · 23.5 GB / 252.0 GB · Debian GNU/Linux 12"));
}

// A volume that keeps space back for the system: free and available are what an ordinary user may
// still write (df's Avail), not total - used.
TEST(StatusCards, FreeSpaceLeavesOutTheSystemsReserve)
{
    SystemReport r;
    // Total minus used would be 248.54 GB, but the volume reports only 84.1 GB available, and that
    // figure is what is shown.
    SystemReport::Disk root = disk(QStringLiteral("/"), QStringLiteral("/"), 270'550'000'000, 22'010'000'000, 21.4);
    root.available = 84'100'000'000;
    r.disks = QList<SystemReport::Disk>{root};
    EXPECT_EQ(DashboardView::availableDiskText(r, en), QStringLiteral("Available 84.1 GB"));
    EXPECT_EQ(DashboardView::availableDiskText(r, zh), QStringLiteral("可用 84.1 GB"));
    const auto items = DashboardView::mapDiskItems(QStringLiteral("INTR"), *r.disks, en);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].freeText, QStringLiteral("84.1 GB"));
    // Used and total are still printed from their own figures, in decimal units.
    EXPECT_EQ(items[0].usedText, QStringLiteral("22.01 GB"));
    EXPECT_EQ(items[0].totalText, QStringLiteral("270.55 GB"));
}

TEST(StatusCards, HardwareChipText)
{
    SystemReport r;
    // There is no chip without hardware, or with an empty CPU model.
    EXPECT_EQ(DashboardView::hardwareChipText(r), std::nullopt);
    SystemReport::Hardware hw;
    hw.cpuModel = QString();
    r.hardware = hw;
    EXPECT_EQ(DashboardView::hardwareChipText(r), std::nullopt);
    r.hardware->cpuModel = QStringLiteral("Xeon");
    EXPECT_EQ(DashboardView::hardwareChipText(r), QStringLiteral("Xeon"));
    SystemReport::GPU g;
    g.coreCount = 0;
    r.gpu = {g};
    // A GPU core count of zero adds nothing; ten cores append ", 10GPU".
    EXPECT_EQ(DashboardView::hardwareChipText(r), QStringLiteral("Xeon"));
    r.gpu[0].coreCount = 10;
    EXPECT_EQ(DashboardView::hardwareChipText(r), QStringLiteral("Xeon, 10GPU"));
}

// A process whose name was empty was asked about as " will be ended immediately…", naming nothing.
TEST(StatusCards, ForceQuitMessageNamesTheProcessOrSaysThisProcessTable)
{
    const struct {
        std::optional<QString> name;
        const char* english;
        const char* chinese;
    } cases[] = {
        {QStringLiteral("Editor"), "Editor will be ended immediately. Any unsaved work will be lost.",
         "将立即结束 Editor。未保存的内容会丢失。"},
        {QStringLiteral("my editor "), "my editor  will be ended immediately. Any unsaved work will be lost.",
         "将立即结束 my editor 。未保存的内容会丢失。"},
        {std::nullopt, "this process will be ended immediately. Any unsaved work will be lost.",
         "将立即结束 这个进程。未保存的内容会丢失。"},
        {QString(), "this process will be ended immediately. Any unsaved work will be lost.",
         "将立即结束 这个进程。未保存的内容会丢失。"},
        {QStringLiteral(" \t\n"), "this process will be ended immediately. Any unsaved work will be lost.",
         "将立即结束 这个进程。未保存的内容会丢失。"},
        {QStringLiteral("\u3000\u00A0"), "this process will be ended immediately. Any unsaved work will be lost.",
         "将立即结束 这个进程。未保存的内容会丢失。"},
        // A name may not turn the question around or break it.
        {QStringLiteral("\u202Eexe.tsil\nok"),
         "<U+202E>exe.tsil<U+000A>ok will be ended immediately. Any unsaved work will be lost.",
         "将立即结束 <U+202E>exe.tsil<U+000A>ok。未保存的内容会丢失。"},
    };
    // The trace shows the name, or <absent>, so a failing case can be told apart from the others.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.value_or("<absent>").toStdString());
        EXPECT_EQ(DashboardView::forceQuitMessage(c.name, en), QString::fromUtf8(c.english));
        EXPECT_EQ(DashboardView::forceQuitMessage(c.name, zh), QString::fromUtf8(c.chinese));
    }
}

TEST(StatusCards, GridColumns)
{
    // The listed boundaries at 508, 768 and 1028 step by 260, and everything below 508, zero
    // included, gives one column.
    const std::pair<double, int> cases[] = {{0, 1}, {247, 1}, {507, 1}, {508, 2}, {767, 2}, {768, 3}, {1028, 4}};
    for (const auto& [width, columns] : cases)
        EXPECT_EQ(DashboardView::gridColumnCount(width), columns) << width;
}
