#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <atomic>
#include <memory>
#include <optional>

namespace roror {

struct ToolRunOptions {
    int timeoutMs = -1;                     // the child is killed when it runs longer; <0 waits for its exit
    int maxOutputLines = -1;                // stop reading after this many lines of standard output and end the tool
    qint64 maxOutputBytes = -1;             // more than this on either pipe ends the tool, and the run is no result
    std::optional<QStringList> environment; // "KEY=VALUE" entries; absent inherits this process's
    QString workingDirectory;               // empty keeps this process's
};

struct ToolRunResult {
    bool started = false;
    bool timedOut = false;
    bool truncated = false;  // the line limit was reached and the tool was ended by us
    bool overflowed = false; // the byte limit was passed and the tool was ended by us
    bool exitedNormally = false;
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;
    // Set when the tool, killed, had not ended a second later and was left to the tool reaping
    // (reapOnceEnded): true until it has ended. A tool held by a file system that stopped answering may never.
    std::shared_ptr<const std::atomic<bool>> lingering;

    // Exit status 0, or ended by us after the line limit; a time-out is never a result.
    bool succeeded() const
    {
        return started && !timedOut && !overflowed && (truncated || (exitedNormally && exitCode == 0));
    }
};

// Runs `program` (an absolute path) with `arguments` as its argument vector, never through a shell.
// Both pipes are drained while the tool runs, so a chatty tool never blocks on a full pipe.
ToolRunResult runTool(const QString& program, const QStringList& arguments, const ToolRunOptions& options = {});

// Reaps the child `pid`, killed but not ended yet (held by a file system that stopped answering,
// say), once it ends; true until then. All such children are looked at in turn by one thread of the
// tool reaping (WorkKinds.h), which never waits on any of them.
std::shared_ptr<const std::atomic<bool>> reapOnceEnded(qint64 pid);

// Standard output decoded as UTF-8, or nothing when the tool could not start, failed or timed out.
std::optional<QString> runToolOutput(const QString& program, const QStringList& arguments,
                                     const ToolRunOptions& options = {});

// The absolute path of the executable `name` in the first absolute folder of PATH that holds one
// (relative PATH entries are passed over: they would depend on the current folder). Empty when none.
QString findToolOnPath(const QString& name);

} // namespace roror
