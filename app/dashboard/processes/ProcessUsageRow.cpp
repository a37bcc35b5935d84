/*
 * Turns a process snapshot into list rows and works out the texts a row shows. entries() gives
 * each process a key that stays the same across refreshes: its pid with the start time the process
 * table recorded for it, else its normalized name, else a fixed prefix, with repeats numbered so
 * keys are unique within one list. The other functions pick the shown name, detail line, pid text
 * and quit labels in the resolved language, check whether a command path is on local mounts, and
 * compare start times to tell whether a row still stands for the same process.
 */
#include "app/dashboard/processes/ProcessUsageRow.h"

#include "app/dashboard/DashboardText.h"
#include "core/model/ShownText.h"
#include "base/LocalMounts.h"

namespace roror::ProcessUsageRow {

QList<ProcessUsageEntry> entries(const QList<SystemReport::ProcessInfo>& processes,
                                 const QHash<qint64, quint64>& startTimes)
{
    QList<ProcessUsageEntry> list;
    list.reserve(processes.size());
    // How many times each base key has come up so far in this list, so a repeat gets a numbered
    // suffix.
    QHash<QString, int> seen;
    for (const SystemReport::ProcessInfo& p : processes) {
        ProcessUsageEntry entry;
        entry.process = p;
        QString base;
        if (p.pid) {
            const auto start = startTimes.constFind(*p.pid);
            if (start != startTimes.constEnd())
                entry.startTime = *start;
            // With pid 42 and start time 900 the base is "p:42:900"; without a recorded start time
            // it is "p:42:". A pid reused by a process with another start time gets another key.
            base = QStringLiteral("p:") + QString::number(*p.pid) + QLatin1Char(':')
                + (entry.startTime ? QString::number(*entry.startTime) : QString());
        } else if (p.name) {
            // Normalizing to form C makes a name spelled with composed or decomposed characters
            // give one key.
            base = QStringLiteral("n:") + p.name->normalized(QString::NormalizationForm_C);
        } else {
            base = QStringLiteral("x:");
        }
        const int occurrence = seen.value(base, 0);
        seen.insert(base, occurrence + 1);
        // Three pid-less processes named A give "n:A", "n:A#1" and "n:A#2". The suffix follows
        // input order, so which duplicate gets which key depends on its position in the list.
        entry.key = occurrence == 0 ? base : base + QLatin1Char('#') + QString::number(occurrence);
        list.append(entry);
    }
    return list;
}

QString displayName(const SystemReport::ProcessInfo& process, AppResolvedLanguage language)
{
    return SystemReport::ProcessInfo::shownName(process.name)
        .value_or(DashboardText::pick(language, QStringLiteral("进程"), QStringLiteral("Process")));
}

QString quitTitle(const SystemReport::ProcessInfo& process, AppResolvedLanguage language)
{
    return DashboardText::pick(language, QStringLiteral("退出 "), QStringLiteral("Quit "))
        + displayName(process, language);
}

QString forceQuitTitle(const SystemReport::ProcessInfo& process, AppResolvedLanguage language)
{
    return DashboardText::pick(language, QStringLiteral("强制退出 "), QStringLiteral("Force Quit "))
        + displayName(process, language) + QStringLiteral("…");
}

QString processDetail(const SystemReport::ProcessInfo& process, AppResolvedLanguage language)
{
    // An empty command falls through to the pid, as a missing one does.
    if (process.command && !process.command->isEmpty())
        return ShownText::visible(*process.command);
    if (process.pid)
        return QStringLiteral("PID ") + QString::number(*process.pid);
    return DashboardText::pick(language, QStringLiteral("没有路径信息"), QStringLiteral("No path information"));
}

QString pidText(const SystemReport::ProcessInfo& process)
{
    return process.pid ? QString::number(*process.pid) : QStringLiteral("-");
}

bool hasRevealPath(const SystemReport::ProcessInfo& process)
{
    // Asked on the window's thread: a share whose server went away would hold it in the lookup,
    // also one reached through a link.
    return process.command && LocalMounts::existsOnLocalMounts(*process.command);
}

bool isSameProcess(std::optional<quint64> seen, std::optional<quint64> listedNow)
{
    // No recorded start time gives true. Seen 900 with listedNow 900 gives true; listedNow absent
    // or 901 gives false.
    return !seen || listedNow == seen;
}

} // namespace roror::ProcessUsageRow
