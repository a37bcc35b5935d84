#include "app/dashboard/processes/ProcessUsageListModel.h"

#include "app/dashboard/DashboardText.h"
#include "app/dashboard/cards/LoadColor.h"
#include "core/status/ProcessControl.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace roror {

ProcessUsageListModel::ProcessUsageListModel(QObject* parent)
    : KeyedListModel(parent)
{
    setClock({});
}

void ProcessUsageListModel::setClock(std::function<qint64()> now)
{
    if (!now) {
        now = [] {
            using namespace std::chrono;
            return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
        };
    }
    m_now = std::move(now);
    std::fill(m_changedAt.begin(), m_changedAt.end(), std::nullopt);
}

void ProcessUsageListModel::setDrawnFramesTold(bool told)
{
    m_drawnFramesTold = told;
    m_undrawn.clear();
}

void ProcessUsageListModel::placesDrawn()
{
    if (m_undrawn.isEmpty())
        return;
    const qint64 now = m_now();
    for (const int row : std::as_const(m_undrawn)) {
        if (row < m_changedAt.size())
            m_changedAt[row] = now;
    }
    m_undrawn.clear();
}

bool ProcessUsageListModel::takeClick(int row)
{
    if (row < 0 || row >= m_changedAt.size())
        return false;
    // Not on screen yet: what the user saw there was the process before.
    if (m_undrawn.contains(row))
        return false;
    std::optional<qint64>& changed = m_changedAt[row];
    const qint64 now = m_now();
    if (!changed || now - *changed >= settleMs) {
        changed.reset();
        return true;
    }
    // The swallowed click makes the row jump to what it now shows; that is a change the user must
    // see too, so a double click aimed at the old process reaches nobody.
    changed = now;
    return false;
}

QVariant ProcessUsageListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rows().size())
        return {};
    const ProcessUsageEntry& e = rows()[index.row()];
    const SystemReport::ProcessInfo& p = e.process;
    switch (role) {
    case KeyRole:
        return e.key;
    case PidRole:
        return p.pid ? *p.pid : qint64(-1);
    case PidTextRole:
        return ProcessUsageRow::pidText(p);
    case Qt::DisplayRole:
    case NameRole:
        return ProcessUsageRow::displayName(p, m_language);
    case DetailRole:
        return ProcessUsageRow::processDetail(p, m_language);
    case CommandRole:
        return p.command.value_or(QString());
    case CpuTextRole:
        return DashboardText::percent(p.cpu, m_language);
    case MemoryTextRole:
        return DashboardText::percent(p.memory, m_language);
    case CpuToneRole:
        return toName(p.cpu ? LoadColor::tone(p.cpu) : ThemeTone::muted);
    case MemoryToneRole:
        return toName(p.memory ? LoadColor::tone(p.memory) : ThemeTone::muted);
    case CpuKnownRole:
        return p.cpu.has_value();
    case MemoryKnownRole:
        return p.memory.has_value();
    case CanTerminateRole:
        return !e.ended && ProcessControl::canTerminate(p.pid);
    case EndedRole:
        return e.ended;
    case PlaceChangedRole:
        return m_placeChanged.contains(e.key);
    case SlotRole:
        return index.row() < m_slots.size() ? slotMap(m_slots[index.row()]) : QVariantMap();
    case QuitTitleRole:
        return ProcessUsageRow::quitTitle(p, m_language);
    default:
        return {};
    }
}

QHash<int, QByteArray> ProcessUsageListModel::roleNames() const
{
    return {
        {KeyRole, "rowKey"},
        {PidRole, "pid"},
        {PidTextRole, "pidText"},
        {NameRole, "name"},
        {DetailRole, "detail"},
        {CommandRole, "command"},
        {CpuTextRole, "cpuText"},
        {MemoryTextRole, "memoryText"},
        {CpuToneRole, "cpuTone"},
        {MemoryToneRole, "memoryTone"},
        {CpuKnownRole, "cpuKnown"},
        {MemoryKnownRole, "memoryKnown"},
        {CanTerminateRole, "canTerminate"},
        {EndedRole, "ended"},
        {PlaceChangedRole, "placeChanged"},
        {SlotRole, "slot"},
        {QuitTitleRole, "quitTitle"},
    };
}

QList<int> ProcessUsageListModel::changedRoles(const ProcessUsageEntry& before, const ProcessUsageEntry& after) const
{
    const SystemReport::ProcessInfo& b = before.process;
    const SystemReport::ProcessInfo& a = after.process;
    // Whether the process may be ended is not the entry's alone (the listed kernel threads), so a
    // changed row always says it again.
    QList<int> roles{CanTerminateRole};
    if (b.pid != a.pid)
        roles << PidRole << PidTextRole << DetailRole;
    if (b.name != a.name)
        roles << Qt::DisplayRole << NameRole << QuitTitleRole;
    if (b.command != a.command)
        roles << CommandRole << DetailRole;
    if (b.cpu != a.cpu)
        roles << CpuTextRole << CpuToneRole << CpuKnownRole;
    if (b.memory != a.memory)
        roles << MemoryTextRole << MemoryToneRole << MemoryKnownRole;
    if (before.ended != after.ended)
        roles << EndedRole;
    if (before.key != after.key)
        roles << KeyRole;
    // Anything else that differs is no role's alone: every role is read again.
    ProcessUsageEntry rest = before;
    rest.process.pid = a.pid;
    rest.process.name = a.name;
    rest.process.command = a.command;
    rest.process.cpu = a.cpu;
    rest.process.memory = a.memory;
    rest.ended = after.ended;
    rest.key = after.key;
    return rest == after ? roles : QList<int>();
}

void ProcessUsageListModel::setEntries(const QList<ProcessUsageEntry>& entries)
{
    m_latest = entries;
    show(m_held ? heldRows() : entries);
}

void ProcessUsageListModel::setEntriesReordered(const QList<ProcessUsageEntry>& entries)
{
    m_latest = entries;
    show(entries);
}

void ProcessUsageListModel::setHeld(bool held)
{
    if (held == m_held)
        return;
    m_held = held;
    // A release told by a row while a change is being told (its process ended under the pointer
    // on its quit button) waits for that change to end: a change inside another leaves rows
    // showing the one before, and the views' bookkeeping in pieces.
    if (!held && m_showing)
        m_releaseWaits = true;
    else if (!held)
        show(m_latest);
    emit heldChanged();
}

void ProcessUsageListModel::show(const QList<ProcessUsageEntry>& entries)
{
    m_showing = true;
    const QList<ProcessUsageEntry> old = rows();
    QHash<QString, qsizetype> before;
    before.reserve(old.size());
    for (qsizetype i = 0; i < old.size(); ++i)
        before.insert(old[i].key, i);
    QSet<QString> listed;
    listed.reserve(entries.size());
    for (const ProcessUsageEntry& e : entries)
        listed.insert(e.key);
    // Read by the rows made for this change; the rows already made follow their places' changes.
    m_placeChanged.clear();
    bool placesMoved = entries.size() != old.size();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (before.value(entries[i].key, -1) != i)
            m_placeChanged.insert(entries[i].key);
        placesMoved = placesMoved || i >= old.size() || old[i].key != entries[i].key;
    }
    ++m_turn;
    m_slots.resize(old.size());

    // A place whose process moved there, arrived or ended there changed now.
    QList<std::optional<qint64>> changedAt(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const bool same = i < old.size() && old[i].key == entries[i].key && old[i].ended == entries[i].ended;
        changedAt[i] = same && i < m_changedAt.size() ? m_changedAt[i] : std::optional<qint64>(m_now());
        if (m_drawnFramesTold && !same)
            m_undrawn.insert(static_cast<int>(i));
    }
    m_undrawn.removeIf([&](int row) { return row >= entries.size(); });
    m_changedAt = changedAt;

    // Places at the end that go away, their processes leaving with them: one whose process moved
    // up is drawn there no more, so it does not also fade out where it stood.
    if (entries.size() < old.size()) {
        for (qsizetype i = entries.size(); i < old.size(); ++i)
            m_slots[i] = {m_turn, -1, std::nullopt, true, listed.contains(old[i].key)};
        emit dataChanged(index(static_cast<int>(entries.size())), index(static_cast<int>(old.size()) - 1), {SlotRole});
    }

    // Each place's change is told before its figures change, so the row there knows to show the
    // new process's figures rather than roll them in from the last one's.
    // Only the places whose process changed are told: a row whose place kept its process reads
    // nothing again.
    QList<SlotChange> places(entries.size());
    QList<std::pair<int, int>> changedRuns;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (i < old.size() && old[i].key == entries[i].key) {
            places[i] = m_slots[i];
            continue;
        }
        places[i].turn = m_turn;
        places[i].from = before.value(entries[i].key, -1);
        if (i < old.size() && !listed.contains(old[i].key))
            places[i].leaving = old[i];
        if (i < old.size()) {
            const int place = static_cast<int>(i);
            if (!changedRuns.isEmpty() && changedRuns.last().second == place - 1)
                changedRuns.last().second = place;
            else
                changedRuns.append({place, place});
        }
    }
    // Places at the end that go away keep their own change until they are gone; new ones have
    // theirs as they are made.
    m_slots.resize(std::max(old.size(), entries.size()));
    std::copy(places.cbegin(), places.cend(), m_slots.begin());
    for (const auto& [first, last] : changedRuns)
        emit dataChanged(index(first), index(last), {SlotRole});
    replaceInPlace(entries);
    m_slots = places;
    m_showing = false;
    if (placesMoved)
        emit placesChanged();
    if (std::exchange(m_releaseWaits, false) && !m_held)
        show(m_latest);
}

QVariantMap ProcessUsageListModel::slotMap(const SlotChange& change) const
{
    QVariantMap map{{QStringLiteral("turn"), change.turn},
                    {QStringLiteral("from"), static_cast<int>(change.from)},
                    {QStringLiteral("ends"), change.ends},
                    {QStringLiteral("vacated"), change.vacated}};
    if (change.leaving) {
        const ProcessUsageEntry& e = *change.leaving;
        const SystemReport::ProcessInfo& p = e.process;
        map.insert(
            QStringLiteral("leaving"),
            QVariantMap{{QStringLiteral("name"), ProcessUsageRow::displayName(p, m_language)},
                        {QStringLiteral("detail"), ProcessUsageRow::processDetail(p, m_language)},
                        {QStringLiteral("pidText"), ProcessUsageRow::pidText(p)},
                        {QStringLiteral("cpuText"), DashboardText::percent(p.cpu, m_language)},
                        {QStringLiteral("memoryText"), DashboardText::percent(p.memory, m_language)},
                        {QStringLiteral("cpuTone"), toName(p.cpu ? LoadColor::tone(p.cpu) : ThemeTone::muted)},
                        {QStringLiteral("memoryTone"), toName(p.memory ? LoadColor::tone(p.memory) : ThemeTone::muted)},
                        {QStringLiteral("ended"), e.ended}});
    }
    return map;
}

QList<ProcessUsageEntry> ProcessUsageListModel::heldRows() const
{
    QHash<QString, qsizetype> latest;
    latest.reserve(m_latest.size());
    for (qsizetype i = 0; i < m_latest.size(); ++i)
        latest.insert(m_latest[i].key, i);
    QList<ProcessUsageEntry> out = rows();
    for (ProcessUsageEntry& row : out) {
        const auto at = latest.constFind(row.key);
        if (at != latest.constEnd())
            row = m_latest[*at];
        else
            row.ended = true;
    }
    return out;
}

void ProcessUsageListModel::setLanguage(AppResolvedLanguage language)
{
    if (language == m_language)
        return;
    m_language = language;
    announceAllChanged();
}

std::optional<ProcessUsageEntry> ProcessUsageListModel::entry(int row) const
{
    if (row < 0 || row >= rows().size())
        return std::nullopt;
    return rows()[row];
}

int ProcessUsageListModel::rowOfKey(const QString& key) const
{
    for (int i = 0; i < rows().size(); ++i) {
        if (rows()[i].key == key)
            return i;
    }
    return -1;
}

} // namespace roror
