/*
 * Turns the text of the kernel's /proc and /sys files into readings for CPU, memory, disks, the
 * system, processes and batteries. Each parser takes a whole file as a string_view and walks it
 * with forEachLine and Words from base/KernelText. number() accepts a word only when the whole
 * word is a number, so a word such as "12kB" counts as bad input. On bad input a parser returns
 * nothing or leaves the field out; it never guesses a value.
 */
#include "platform/linux/LinuxProcfs.h"

#include "base/KernelText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace roror::LinuxProcfs {

using namespace kerneltext;

namespace {

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

template <typename T>
std::optional<T> number(std::string_view word)
{
    T value{};
    // from_chars does not skip spaces or a leading '+', and `end` must reach the word's end. An
    // unsigned type also rejects '-'.
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size())
        return std::nullopt;
    return value;
}

std::optional<double> decimal(std::string_view word)
{
    // from_chars for double is locale-free and exact about the whole word; it also reads "inf"
    // and "nan", which no counter of these files is.
    const auto value = number<double>(word);
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<QList<CPUTickReading>> parseProcStat(std::string_view text)
{
    QList<CPUTickReading> cores;
    forEachLine(text, [&](std::string_view line) {
        // Only per-core lines such as "cpu0" pass. The total line "cpu " fails because its fourth
        // character is a space.
        if (line.size() < 4 || line.substr(0, 3) != "cpu" || line[3] < '0' || line[3] > '9')
            return;
        Words words(line);
        words.next(); // cpuN
        quint64 v[8] = {};
        int n = 0;
        // At most eight counters are read. Fields a kernel does not give stay zero, and one
        // non-numeric word drops the whole line.
        while (n < 8) {
            const auto word = words.next();
            if (!word)
                break;
            const auto value = number<quint64>(*word);
            if (!value)
                return;
            v[n++] = *value;
        }
        // Fewer than four counters (up to idle) drops the line. Example: "cpu0 10 2 30 400 5 1 3
        // 0" gives user 10, nice 2, system 30+1+3+0 = 34 and idle 400+5 = 405.
        if (n < 4)
            return;
        // user nice system idle iowait irq softirq steal
        cores.append(
            CPUTickReading{.user = v[0], .system = v[2] + v[5] + v[6] + v[7], .idle = v[3] + v[4], .nice = v[1]});
    });
    // Text with no per-core line is not taken as a stat file.
    if (cores.isEmpty())
        return std::nullopt;
    return cores;
}

MemoryReading parseMeminfo(std::string_view text)
{
    // Sizes in kB. A negative figure, or one whose byte count would not fit in 64 bits, is no
    // reading, and the figures built from several fields are absent when their sum would overflow.
    constexpr qint64 maxKB = std::numeric_limits<qint64>::max() / 1024;
    QHash<QByteArray, qint64> kb;
    forEachLine(text, [&](std::string_view line) {
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            return;
        Words words(line.substr(colon + 1));
        const auto value = words.next();
        if (!value)
            return;
        // The key is the text before the colon, so "MemTotal:  16 kB" stores 16 under MemTotal.
        // The unit word after the number is ignored.
        const QByteArray key(line.data(), static_cast<qsizetype>(colon));
        const auto n = number<qint64>(*value);
        // Bounding by maxKB lets bytes() multiply by 1024 without overflow.
        if (n && *n >= 0 && *n <= maxKB)
            kb.insert(key, *n);
        else
            kb.remove(key); // a later bad line of the same name spoils an earlier good one
    });
    auto bytes = [&](const char* key) -> std::optional<qint64> {
        const auto it = kb.constFind(QByteArray(key));
        if (it == kb.constEnd())
            return std::nullopt;
        return *it * 1024;
    };
    auto sum = [](std::initializer_list<qint64> parts) -> std::optional<qint64> {
        qint64 total = 0;
        for (qint64 part : parts) {
            // The compiler builtin reports a wrapped sum, and the total is then dropped.
            if (__builtin_add_overflow(total, part, &total))
                return std::nullopt;
        }
        return total;
    };
    MemoryReading m;
    m.total = bytes("MemTotal");
    // Used is total minus available, held at zero. Example: 16000000 kB total and 4000000 kB
    // available give 12000000 × 1024 bytes.
    if (const auto available = bytes("MemAvailable"); m.total && available)
        m.used = std::max<qint64>(0, *m.total - *available);
    // Cached is absent only when the Cached line is. A missing Buffers or SReclaimable line counts
    // as zero.
    if (const auto cached = bytes("Cached"))
        m.cached = sum({*cached, bytes("Buffers").value_or(0), bytes("SReclaimable").value_or(0)});
    m.swapTotal = bytes("SwapTotal");
    if (const auto free = bytes("SwapFree"); m.swapTotal && free)
        m.swapUsed = std::max<qint64>(0, *m.swapTotal - *free);
    return m;
}

QHash<QString, DiskByteReading> parseDiskstats(std::string_view text)
{
    QHash<QString, DiskByteReading> disks;
    forEachLine(text, [&](std::string_view line) {
        Words words(line);
        // The first ten words are major, minor, name, reads, reads merged, sectors read (w[5]),
        // time reading, writes, writes merged and sectors written (w[9]). A shorter line is
        // skipped.
        std::string_view w[10];
        for (auto& word : w) {
            const auto next = words.next();
            if (!next)
                return;
            word = *next;
        }
        const auto read = number<quint64>(w[5]);
        const auto written = number<quint64>(w[9]);
        if (!read || !written)
            return;
        // The counts are 512-byte sectors, so 8 sectors read give 4096 bytes. A name listed twice
        // keeps its later line.
        disks.insert(qstr(w[2]), DiskByteReading{*read * 512, *written * 512});
    });
    return disks;
}

QMap<QString, QString> parseOsRelease(std::string_view text)
{
    QMap<QString, QString> values;
    forEachLine(text, [&](std::string_view raw) {
        const std::string_view line = trimmed(raw);
        if (line.empty() || line.front() == '#')
            return;
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos || eq == 0)
            return;
        std::string_view value = line.substr(eq + 1);
        QByteArray out;
        // A quoted value ends at its matching quote and any text after it is dropped. Inside
        // double quotes a backslash takes the next character as written, so "a\"b" gives a"b.
        // Inside single quotes backslashes are kept.
        if (!value.empty() && (value.front() == '"' || value.front() == '\'')) {
            const char quote = value.front();
            value.remove_prefix(1);
            for (size_t i = 0; i < value.size() && value[i] != quote; ++i) {
                if (value[i] == '\\' && quote == '"' && i + 1 < value.size())
                    ++i;
                out.append(value[i]);
            }
        } else {
            out = QByteArray(value.data(), static_cast<qsizetype>(value.size()));
        }
        // insert replaces, so the last line for a key wins.
        values.insert(qstr(line.substr(0, eq)), QString::fromUtf8(out));
    });
    return values;
}

std::optional<QSet<int>> parseCPUList(std::string_view text)
{
    text = trimmed(text);
    QSet<int> cpus;
    // Empty text is an empty set, not a failure.
    if (text.empty())
        return cpus;
    qint64 listed = 0;
    while (!text.empty()) {
        // Example: "0-3,8" gives 0, 1, 2, 3 and 8. "8" has no dash, so its last equals its first.
        const size_t comma = text.find(',');
        const std::string_view part = text.substr(0, comma);
        const size_t dash = part.find('-');
        const auto first = number<int>(part.substr(0, dash));
        const auto last = dash == std::string_view::npos ? first : number<int>(part.substr(dash + 1));
        // An empty part, as in "0,,1", fails here because an empty word is no number. A range such
        // as "3-1" fails too.
        if (!first || !last || *first < 0 || *last < *first || *last > maxCPUNumber)
            return std::nullopt;
        // Ranges that repeat the same CPUs over and over are no kernel list either.
        listed += *last - *first + 1;
        if (listed > maxCPUNumber + 1)
            return std::nullopt;
        for (int c = *first; c <= *last; ++c)
            cpus.insert(c);
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    return cpus;
}

std::optional<QString> parseCpuinfoModelName(std::string_view text)
{
    std::optional<QString> found;
    forEachLine(text, [&](std::string_view line) {
        // Only the first "model name" line with a value counts. Later lines, such as those of
        // other cores, are passed over.
        if (found)
            return;
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos || trimmed(line.substr(0, colon)) != "model name")
            return;
        const std::string_view value = trimmed(line.substr(colon + 1));
        if (!value.empty())
            found = qstr(value);
    });
    return found;
}

std::optional<double> parseUptime(std::string_view text)
{
    Words words(text);
    // Only the first word is read; the second word, the idle time, is not.
    const auto first = words.next();
    if (!first)
        return std::nullopt;
    const auto value = decimal(*first);
    // The snapshot keeps the uptime as a whole count of seconds.
    if (!value || *value < 0 || *value >= maxUptimeSeconds)
        return std::nullopt;
    return value;
}

QList<double> parseLoadavg(std::string_view text)
{
    QList<double> loads;
    Words words(text);
    // Reading stops at the first missing word or the first one that is not a finite number, so the
    // list may hold fewer than three loads.
    for (int i = 0; i < 3; ++i) {
        const auto word = words.next();
        const auto value = word ? decimal(*word) : std::nullopt;
        if (!value)
            break;
        loads.append(*value);
    }
    return loads;
}

std::optional<ProcessStat> parseProcessStat(std::string_view text)
{
    // The name may itself hold ')' or spaces, so the last ')' ends it. Example: "12 (a) b) S 1 …"
    // gives comm "a) b".
    const size_t open = text.find('(');
    const size_t close = text.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return std::nullopt;
    ProcessStat stat;
    const auto pid = number<qint64>(trimmed(text.substr(0, open)));
    if (!pid)
        return std::nullopt;
    stat.pid = *pid;
    stat.comm = qstr(text.substr(open + 1, close - open - 1));
    // Fields after the name, numbered as in proc(5): 3 state, 4 ppid, 9 flags, 14 utime, 15 stime,
    // 22 starttime, 24 rss (the resident pages statm also shows).
    Words words(text.substr(close + 1));
    int field = 3;
    // Counting starts at 3 (the state, right after the name) and stops once field 24 is read.
    for (auto word = words.next(); word && field <= 24; word = words.next(), ++field) {
        switch (field) {
        case 3:
            stat.state = word->empty() ? '?' : word->front();
            break;
        case 4:
            if (const auto v = number<qint64>(*word))
                stat.ppid = *v;
            else
                return std::nullopt;
            break;
        case 9:
            // Unreadable flags or rss fall back to zero, while a bad ppid, utime, stime or
            // starttime rejects the whole line.
            stat.flags = number<unsigned>(*word).value_or(0);
            break;
        case 14:
        case 15:
        case 22: {
            const auto v = number<quint64>(*word);
            if (!v)
                return std::nullopt;
            (field == 14 ? stat.utime : field == 15 ? stat.stime : stat.startTime) = *v;
            break;
        }
        case 24:
            stat.residentPages = number<quint64>(*word).value_or(0);
            break;
        default:
            break;
        }
    }
    // Field ends one past the last word read. A value of 22 or less means starttime was never
    // reached.
    if (field <= 22)
        return std::nullopt;
    return stat;
}

namespace {

QString firstArgument(const QByteArray& cmdline)
{
    // cmdline is NUL-separated. The first argument runs to the first NUL, or is the whole text
    // when there is none.
    const qsizetype end = cmdline.indexOf('\0');
    return QString::fromUtf8(end < 0 ? cmdline : cmdline.left(end)).trimmed();
}

} // namespace

QString processCommand(const QByteArray& cmdline, const QString& comm)
{
    const QString first = firstArgument(cmdline);
    // An empty first argument, such as an empty cmdline, gives comm.
    return first.isEmpty() ? comm : first;
}

QString processName(const QByteArray& cmdline, const QString& comm)
{
    QString first = firstArgument(cmdline);
    // Trailing slashes are dropped, except for a lone "/".
    while (first.size() > 1 && first.endsWith(QLatin1Char('/')))
        first.chop(1);
    const QString last = first.mid(first.lastIndexOf(QLatin1Char('/')) + 1);
    // A comm of 15 characters or more that starts the basename, as a comm cut short does, stands
    // for the longer name. Example: "/usr/bin/averylongprogramname" with comm "averylongprogra"
    // gives "averylongprogramname".
    if (!last.isEmpty() && !comm.isEmpty() && (last == comm || (comm.size() >= 15 && last.startsWith(comm))))
        return last;
    // Otherwise comm wins. Without a comm the basename is used, or the whole first argument when
    // the basename is empty ("/" gives "/").
    return comm.isEmpty() ? (last.isEmpty() ? first : last) : comm;
}

std::optional<qint64> parseCounter(std::string_view text)
{
    const auto value = number<qint64>(trimmed(text));
    if (!value || *value < 0)
        return std::nullopt;
    return value;
}

QString hoursMinutes(double seconds)
{
    // Rounds down to whole minutes: 3725 s gives 62 minutes, shown as "1:02".
    const qint64 minutes = static_cast<qint64>(seconds / 60.0);
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

BatteryReading batteryReading(const BatteryFiles& files)
{
    // Energy (µWh, µW) or charge (µAh, µA), whichever the driver reports.
    auto now = files.energyNow;
    auto full = files.energyFull;
    auto rate = files.powerNow;
    // When either energy figure is missing, all three values switch to the charge files together,
    // so the rate never mixes units with now and full.
    if (!now || !full) {
        now = files.chargeNow;
        full = files.chargeFull;
        rate = files.currentNow;
    }

    BatteryReading reading;
    // The driver's capacity file wins, capped at 100. Otherwise now 30 and full 60 give 50.
    if (files.capacity)
        reading.percent = static_cast<double>(std::min<qint64>(*files.capacity, 100));
    else if (now && full && *full > 0)
        reading.percent = std::clamp(100.0 * static_cast<double>(*now) / static_cast<double>(*full), 0.0, 100.0);

    // The kernel's words, in the vocabulary of the power tool's battery line.
    if (files.status) {
        const QString lower = files.status->toLower();
        // "Full" becomes "charged", and any other status is just lowercased, so "Discharging"
        // becomes "discharging".
        reading.status = lower == QLatin1String("full") ? QStringLiteral("charged") : lower;
    }

    std::optional<double> seconds;
    // The driver's own time is used only when it matches the direction the status gives.
    if (files.timeToEmpty && *files.timeToEmpty > 0 && reading.status == QStringLiteral("discharging"))
        seconds = static_cast<double>(*files.timeToEmpty);
    else if (files.timeToFull && *files.timeToFull > 0 && reading.status == QStringLiteral("charging"))
        seconds = static_cast<double>(*files.timeToFull);
    else if (now && full && rate && *rate > 0) {
        const double r = static_cast<double>(*rate);
        if (reading.status == QStringLiteral("discharging"))
            seconds = static_cast<double>(*now) / r * 3600.0;
        else if (reading.status == QStringLiteral("charging") && *full >= *now)
            seconds = static_cast<double>(*full - *now) / r * 3600.0;
    }
    // A driver's rate near zero gives times no battery lasts; such an estimate is no estimate.
    if (seconds && std::isfinite(*seconds) && *seconds >= 0 && *seconds <= maxBatterySeconds)
        reading.timeLeft = hoursMinutes(*seconds);
    return reading;
}

std::optional<qint64> batteryCapacityPercent(std::optional<qint64> full, std::optional<qint64> design)
{
    // A zero design excludes the division by zero below.
    if (!full || !design || *full < 0 || *design <= 0)
        return std::nullopt;
    // Example: full 45000000 and design 50000000 give 90.
    const double percent = 100.0 * static_cast<double>(*full) / static_cast<double>(*design);
    // A worn battery holds less than it was made for, a new one a little more; far more is a
    // driver's wrong figure, not a capacity.
    if (!std::isfinite(percent) || percent > maxBatteryCapacityPercent)
        return std::nullopt;
    return std::llround(percent);
}

QString decodeUdevEscapes(const QString& name)
{
    QByteArray in = name.toUtf8();
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        // "\x" needs two more characters after it. "a\x20b" gives "a b", and a pair that is not
        // hex keeps the backslash and reads on.
        if (in[i] == '\\' && i + 3 < in.size() && in[i + 1] == 'x') {
            bool ok = false;
            const int value = in.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(static_cast<char>(value));
                i += 3;
                continue;
            }
        }
        out.append(in[i]);
    }
    // Escapes are joined as bytes before UTF-8 decoding, so a character spread over several
    // escapes, such as "\xc3\xa9", comes back whole.
    return QString::fromUtf8(out);
}

} // namespace roror::LinuxProcfs
