#pragma once

#include "base/WorkKinds.h"
#include "platform/StatusSource.h"
#include "platform/linux/LinuxProcessFolders.h"
#include "platform/linux/LinuxProcfs.h"
#include "base/MountProbes.h"

#include <QHash>
#include <QNetworkProxy>
#include <functional>
#include <mutex>

namespace roror {

// Reads the machine from the kernel's own files. Every path is taken below `root`, so tests run
// it against a folder holding recorded copies of /proc, /sys, /etc and /dev files.
class LinuxStatusSource : public StatusSource {
public:
    using FileSystemFigures = roror::FileSystemFigures;

    struct Options {
        QString root; // empty: the real root folder
        // Monotonic seconds and a sleep, for the process table's CPU window.
        std::function<double()> monotonicSeconds;
        std::function<void(int milliseconds)> sleep;
        // The interface address list without counters (default: getifaddrs); the link entries'
        // byte counters are then read from <root>/sys/class/net/<name>/statistics.
        std::function<std::optional<QList<InterfaceEntry>>()> addressList;
        // The figures of the file system holding a path (default: statvfs of the path below root,
        // for a file system that may hang in our helper program). Either way it runs off the caller's
        // thread, within probeLimits; a share's figures are looked at again after 5 s.
        std::function<std::optional<FileSystemFigures>(const QString& path)> fileSystemFigures;
        MountProbes::Limits probeLimits{400, 5000, 16, 5000};
        // The desktop's proxy settings as GNOME's settings tool prints them (default: gsettings where
        // it is installed; none under a fake root).
        std::function<std::optional<QString>()> desktopProxySettings;
        // KDE's proxy settings, its kioslaverc files joined (default: read from the XDG config folders
        // in a KDE session; none under a fake root).
        std::function<std::optional<QString>()> kdeProxySettings;
        // Qt's system proxy query for web traffic (default: QNetworkProxyFactory; none under a fake root).
        std::function<QList<QNetworkProxy>()> systemProxies;
        // The settings portal's proxy addresses, absent when no portal answers (default: the lookup
        // the program installed with setPortalProxyLookup; none under a fake root).
        std::function<std::optional<QStringList>()> portalProxies;
        // The readers above may wait on the home's file system, a tool or D-Bus: they run on a thread
        // of their own, one reading at a time. A caller waits this long for a reading it started,
        // then takes the last one that came.
        int desktopReadingWaitMs = 300;
    };

    // The settings portal is asked over D-Bus, which this library does not link: the program
    // hands the lookup over at start.
    static void setPortalProxyLookup(std::function<std::optional<QStringList>()> lookup);

    LinuxStatusSource();
    explicit LinuxStatusSource(Options options);
    ~LinuxStatusSource() override;

    // The shortest window the process table measures %CPU over, in milliseconds.
    static constexpr int processWindowMs = 200;
    // The longest: a previous reading older than this is taken afresh.
    static constexpr int processWindowLimitMs = 10000;

    std::optional<QList<CPUTickReading>> cpuTicks() override;
    QList<double> loadAverages() override;
    std::optional<qint64> logicalCPUCount() override;
    qint64 activeProcessorCount() override;
    std::optional<qint64> physicalCPUCount() override;
    std::optional<qint64> performanceCoreCount() override;
    std::optional<qint64> efficiencyCoreCount() override;
    MemoryReading memory() override;
    std::optional<qint64> physicalMemory() override;
    QList<VolumeReading> volumes() override;
    std::optional<VolumeReading> homeVolume() override;
    std::optional<QHash<QString, DiskByteReading>> diskCounters() override;
    std::optional<QList<InterfaceEntry>> interfaceEntries() override;
    std::optional<ProxyReading> proxy() override;
    std::optional<BatteryReading> battery() override;
    BatteryFactsReading batteryFacts() override;
    HardwareReading hardware() override;
    std::optional<QString> cpuBrand() override;
    std::optional<QString> machineName() override;
    OSVersionReading osVersion() override;
    std::optional<QString> hostName() override;
    std::optional<double> uptimeSeconds() override;
    std::optional<QString> trashFolder() override;
    std::optional<QList<ProcessReading>> processes() override;

    // The address list of the running system.
    static std::optional<QList<InterfaceEntry>> systemAddressList();

private:
    QString path(const QString& absolute) const;
    std::optional<QByteArray> read(const QString& absolute, qsizetype limit = 1 << 20) const;
    std::optional<QString> readTrimmed(const QString& absolute) const;
    std::optional<qint64> readInteger(const QString& absolute) const;
    // A counter that cannot be negative; a negative value reads as none.
    std::optional<qint64> readCounter(const QString& absolute) const;
    std::optional<QSet<int>> onlineCPUs() const;
    // The (package, core) of each CPU, read once while the set of online CPUs stays the same: a
    // CPU's place cannot change while it is online.
    std::optional<qint64> physicalCoresAmong(const QSet<int>& cpus) const;
    std::optional<QString> batteryFolder() const;
    // The mount table: mountinfo where it can be read, else the plainer mounts list.
    std::optional<QList<LinuxProcfs::MountEntry>> mountTable() const;
    VolumeReading volumeAt(const LinuxProcfs::MountEntry& entry, const std::optional<FileSystemFigures>& figures) const;
    static MountProbes::Request probeRequest(const LinuxProcfs::MountEntry& entry);
    std::optional<QString> volumeLabel(const QString& device) const;
    bool isExternal(const LinuxProcfs::MountEntry& entry) const;
    bool sitsOnExternalBus(const QString& blockName, int depth) const;
    QString canonicalDevice(const QString& device) const;

    struct CPUTime {
        quint64 startTime = 0;
        quint64 ticks = 0;
    };
    struct ProcessTable {
        QList<ProcessReading> rows;
        QHash<qint64, CPUTime> times;
    };
    // The path of a process's program: its exe link where it can be read, else its command line's
    // program (or the kernel's name for it) looked up along its PATH; else its command as before.
    // `mounts` is the mount table, read on first need.
    QString executablePath(int procFd, const char* pidFolder, const QByteArray& cmdline, const QString& comm,
                           std::optional<QList<LinuxProcfs::MountEntry>>& mounts) const;
    // Whether a path names an executable file, found without entering a file system that may not
    // answer: links are followed one by one, and every mount a step enters must be local.
    bool isExecutableFile(const QString& absolute, const QList<LinuxProcfs::MountEntry>& mounts) const;
    // Reads every process; keeps what a process cannot change in m_identities. Under m_processLock.
    ProcessTable readProcessTable();

    Options m_options;
    std::unique_ptr<MountProbes> m_probes;
    LastReading<ProxyReading> m_proxyReading;
    std::mutex m_processLock; // guards the previous process reading
    std::optional<QHash<qint64, CPUTime>> m_previousTimes;
    double m_previousTime = 0;
    // Per pid, what the previous reading learnt of a process that only an exec changes.
    struct ProcessIdentity {
        quint64 startTime = 0;
        QString comm;
        QString name;
        QString command;
    };
    QHash<qint64, ProcessIdentity> m_identities;
    LinuxProcessFolders::StatFiles m_statFiles; // under m_processLock
    mutable std::mutex m_topologyLock;
    mutable QByteArray m_topologyOnline; // the online list the places below were read under
    mutable QHash<int, QPair<qint64, qint64>> m_topology;
};

} // namespace roror
