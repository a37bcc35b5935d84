#include "platform/DiskImage.h"

#include "base/ProgramStop.h"
#include "platform/ToolRunner.h"

#include <QElapsedTimer>
#include <QProcess>
#include <csignal>
#include <functional>
#include <limits>
#include <unistd.h>

namespace roror::DiskImage {

namespace {

const QString kTar = QStringLiteral("/usr/bin/tar");
const QString kGzip = QStringLiteral("/bin/gzip");
constexpr qint64 kChunk = 64 * 1024;
// Longest a detach's rm may take.
constexpr std::chrono::minutes removalLimit{5};

// Room in the unpacked stream beyond the listed sizes: each entry's header with a long name and
// link target and the padding of its data, and the archive's closing blocks.
qint64 streamAllowance(qint64 entries)
{
    constexpr qint64 perEntry = 3 * 512 + 2 * 4096 + 511;
    constexpr qint64 closing = 2 * 10240;
    return entries * perEntry + closing;
}

// Starts a tool as the leader of its own process group, so that what it starts (tar's gzip) ends
// with it.
void start(QProcess& process, const QString& program, const QStringList& arguments)
{
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start(program, arguments);
}

void end(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    if (const qint64 pid = process.processId(); pid > 0)
        ::kill(static_cast<pid_t>(-pid), SIGKILL);
    process.kill();
    // A tool held by a file system that stopped answering may not end even so: it is waited for a
    // moment only.
    process.waitForFinished(1000);
}

// The waits on the tools of one listing or extraction, cut in short slices: tools that move
// nothing for the stall limit, or a stop of the program, end the wait.
class ToolWaits {
public:
    enum class Outcome {
        came,    // what was waited for came
        ended,   // the tool is not running (any more)
        stalled, // nothing moved for the stall limit
        stopped, // the program is stopping
    };

    explicit ToolWaits(std::chrono::milliseconds stallLimit)
        : m_stallLimit(stallLimit)
    {
        m_sinceMoved.start();
    }

    // `step` waits for at most the milliseconds it is given and says whether what it waits for came.
    Outcome wait(QProcess& tool, const std::function<bool(QProcess&, int)>& step)
    {
        constexpr qint64 slice = 100;
        for (;;) {
            if (programStopping())
                return Outcome::stopped;
            const qint64 left = m_stallLimit.count() - m_sinceMoved.elapsed();
            if (left <= 0)
                return Outcome::stalled;
            if (step(tool, static_cast<int>(std::min(left, slice)))) {
                m_sinceMoved.restart();
                return Outcome::came;
            }
            if (tool.state() == QProcess::NotRunning)
                return Outcome::ended;
        }
    }

    Outcome started(QProcess& tool)
    {
        return wait(tool, [](QProcess& p, int ms) { return p.waitForStarted(ms); });
    }
    Outcome readyRead(QProcess& tool)
    {
        return wait(tool, [](QProcess& p, int ms) { return p.waitForReadyRead(ms); });
    }
    Outcome bytesWritten(QProcess& tool)
    {
        return wait(tool, [](QProcess& p, int ms) { return p.waitForBytesWritten(ms); });
    }
    Outcome finished(QProcess& tool)
    {
        return wait(tool, [](QProcess& p, int ms) { return p.waitForFinished(ms); });
    }

    static bool halted(Outcome outcome) { return outcome == Outcome::stalled || outcome == Outcome::stopped; }

private:
    std::chrono::milliseconds m_stallLimit;
    QElapsedTimer m_sinceMoved;
};

// The entry's name in a listing line: what follows the mode, owner, size, date and time columns.
// tar writes control characters of names as escapes, so a name never spans lines.
QString listedName(const QByteArray& line)
{
    qsizetype at = 0;
    for (int column = 0; column < 5; ++column) {
        while (at < line.size() && line.at(at) == ' ')
            ++at;
        while (at < line.size() && line.at(at) != ' ')
            ++at;
    }
    QString name = QString::fromUtf8(line.mid(at + 1)).trimmed();
    if (name.startsWith(QLatin1String("./")))
        name.remove(0, 2);
    return name;
}

bool endedWell(const QProcess& process)
{
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

Listing list(const QString& imagePath, qint64 byteLimit, std::chrono::milliseconds stallLimit)
{
    Listing listing;
    QProcess tar;
    ToolWaits waits(stallLimit);
    const auto halt = [&](ToolWaits::Outcome outcome) {
        end(tar);
        listing.stalled = outcome == ToolWaits::Outcome::stalled;
        listing.stopped = outcome == ToolWaits::Outcome::stopped;
        return listing;
    };
    // Numeric owners keep the owner column free of blanks, so the size is always the third column.
    start(tar, kTar,
          {QStringLiteral("-t"), QStringLiteral("-v"), QStringLiteral("-z"), QStringLiteral("--numeric-owner"),
           QStringLiteral("-f"), imagePath});
    if (const auto outcome = waits.started(tar); outcome != ToolWaits::Outcome::came)
        return ToolWaits::halted(outcome) ? halt(outcome) : listing;
    tar.closeWriteChannel();
    const auto readLines = [&] {
        while (tar.canReadLine()) {
            const QByteArray line = tar.readLine();
            const QList<QByteArray> columns = line.simplified().split(' ');
            ++listing.entries;
            // The mode's first letter is the entry's kind: a regular file, a folder, a symbolic or a
            // hard link. Devices, FIFOs and kinds tar does not know never reach the extraction.
            const QByteArray mode = columns.value(0);
            if (mode.isEmpty() || !QByteArrayView("-dlh").contains(mode.at(0))) {
                listing.foreignEntry = listedName(line);
                if (listing.foreignEntry.isEmpty())
                    listing.foreignEntry = QString::fromUtf8(line.trimmed());
                return false;
            }
            // Device entries show "major,minor" there; they hold no data.
            bool ok = false;
            const qint64 size = columns.value(2).toLongLong(&ok);
            if (ok && size > 0)
                listing.bytes = size > std::numeric_limits<qint64>::max() - listing.bytes
                    ? std::numeric_limits<qint64>::max()
                    : listing.bytes + size;
            if (listing.bytes > byteLimit) {
                listing.tooLarge = true;
                return false;
            }
        }
        return true;
    };
    for (;;) {
        const auto outcome = waits.readyRead(tar);
        if (ToolWaits::halted(outcome))
            return halt(outcome);
        if (outcome == ToolWaits::Outcome::ended)
            break;
        if (!readLines()) {
            end(tar);
            return listing;
        }
    }
    if (const auto outcome = waits.finished(tar); ToolWaits::halted(outcome))
        return halt(outcome);
    if (!readLines())
        return listing;
    listing.readable = endedWell(tar);
    return listing;
}

AttachResult extract(const QString& imagePath, const QString& mountPoint, qint64 streamLimit,
                     std::chrono::milliseconds stallLimit)
{
    // The archive is unpacked by gzip and handed to tar through us, so we can count what tar gets.
    QProcess gzip;
    QProcess tar;
    ToolWaits waits(stallLimit);
    const auto halt = [&](ToolWaits::Outcome outcome) {
        end(gzip);
        end(tar);
        switch (outcome) {
        case ToolWaits::Outcome::stalled:
            return AttachResult::stalled;
        case ToolWaits::Outcome::stopped:
            return AttachResult::stopped;
        default:
            return AttachResult::unreadable;
        }
    };
    gzip.setStandardInputFile(QProcess::nullDevice());
    start(gzip, kGzip, {QStringLiteral("-d"), QStringLiteral("-c"), QStringLiteral("--"), imagePath});
    // Ownership recorded in the archive is dropped: we may run as root and the files must be ours.
    tar.setProcessChannelMode(QProcess::MergedChannels);
    start(tar, kTar,
          {QStringLiteral("-x"), QStringLiteral("--no-same-owner"), QStringLiteral("-f"), QStringLiteral("-"),
           QStringLiteral("-C"), mountPoint});
    for (QProcess* tool : {&gzip, &tar}) {
        if (const auto outcome = waits.started(*tool); outcome != ToolWaits::Outcome::came)
            return halt(outcome);
    }
    qint64 streamed = 0;
    for (;;) {
        if (gzip.bytesAvailable() == 0) {
            const auto outcome = waits.readyRead(gzip);
            if (outcome == ToolWaits::Outcome::ended)
                break; // gzip is done
            if (outcome != ToolWaits::Outcome::came)
                return halt(outcome);
        }
        const QByteArray chunk = gzip.read(kChunk);
        streamed += chunk.size();
        if (streamed > streamLimit) {
            end(gzip);
            end(tar);
            return AttachResult::tooLarge;
        }
        tar.write(chunk);
        while (tar.bytesToWrite() > 0) {
            // Ended: tar gave up on the archive before its end.
            if (const auto outcome = waits.bytesWritten(tar); outcome != ToolWaits::Outcome::came)
                return halt(outcome);
        }
    }
    if (const auto outcome = waits.finished(gzip); ToolWaits::halted(outcome))
        return halt(outcome);
    tar.closeWriteChannel();
    if (const auto outcome = waits.finished(tar); ToolWaits::halted(outcome))
        return halt(outcome);
    return endedWell(gzip) && endedWell(tar) ? AttachResult::attached : AttachResult::unreadable;
}

AttachResult attach(const QString& imagePath, const QString& mountPoint, qint64 byteLimit, QString* foreignEntry,
                    std::chrono::milliseconds stallLimit)
{
    const Listing listing = list(imagePath, byteLimit, stallLimit);
    if (listing.stalled)
        return AttachResult::stalled;
    if (listing.stopped)
        return AttachResult::stopped;
    if (!listing.foreignEntry.isEmpty()) {
        if (foreignEntry)
            *foreignEntry = listing.foreignEntry;
        return AttachResult::foreignEntry;
    }
    if (listing.tooLarge)
        return AttachResult::tooLarge;
    if (!listing.readable)
        return AttachResult::unreadable;
    return extract(imagePath, mountPoint, listing.bytes + streamAllowance(listing.entries), stallLimit);
}

void detach(const QString& mountPoint)
{
    if (mountPoint.isEmpty())
        return;
    // A folder on a share that stopped answering holds rm: it is ended, and the folder left.
    ToolRunOptions options;
    options.timeoutMs = static_cast<int>(std::chrono::milliseconds(removalLimit).count());
    runTool(QStringLiteral("/bin/rm"), {QStringLiteral("-r"), QStringLiteral("-f"), QStringLiteral("--"), mountPoint},
            options);
}

} // namespace roror::DiskImage
