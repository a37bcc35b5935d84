/*
 * Carries out the optimize steps of a preview report. On a Mac a runnable step maps to one fixed
 * tool command; on Linux it maps to in-process work from OptimizeLinuxSteps. run walks the entries
 * in report order, running each runnable one to its end before the next, and sorts every entry
 * into skipped, completed or failed.
 */
#include "core/engines/optimize/LocalOptimizeExecutor.h"

#include "core/engines/optimize/OptimizeLinuxSteps.h"
#include "base/PlaceCatalogue.h"
#include "platform/ToolRunner.h"
#include "platform/UserDirs.h"

#include <QDir>

#include <QFileInfo>

namespace roror::LocalOptimizeExecutor {

namespace {

using CommandOutcome = StepOutcome;

// A tool that is not an absolute path to an executable file gives unavailable, which run counts as
// skipped. Only a run that started, exited normally and returned 0 is completed; anything else is
// failed.
CommandOutcome runCommand(const QStringList& commandLine)
{
    if (commandLine.isEmpty())
        return CommandOutcome::unavailable;
    const QString tool = commandLine.first();
    const QFileInfo info(tool);
    if (!info.isAbsolute() || !info.isFile() || !info.isExecutable())
        return CommandOutcome::unavailable; // the platform does not have this tool
    const ToolRunResult result = runTool(tool, commandLine.mid(1));
    if (result.started && result.exitedNormally && result.exitCode == 0)
        return CommandOutcome::completed;
    return CommandOutcome::failed;
}

} // namespace

const CommandTable& runnableSafeActions()
{
    // On Linux an empty static table is returned, so the reference stays valid for the caller.
    static const CommandTable none;
    if (placeCatalogue() == PlaceCatalogue::linuxDesktop)
        return none;
    // Built on the first non-Linux call; two step ids share the same dscacheutil command.
    static const CommandTable table{
        {QStringLiteral("system_maintenance"),
         {QStringLiteral("/usr/sbin/dscacheutil"), QStringLiteral("-flushcache")}},
        {QStringLiteral("network_optimization"),
         {QStringLiteral("/usr/sbin/dscacheutil"), QStringLiteral("-flushcache")}},
        {QStringLiteral("cache_refresh"),
         {QStringLiteral("/usr/bin/qlmanage"), QStringLiteral("-r"), QStringLiteral("cache")}},
#ifdef Q_OS_MACOS
        // Elsewhere there is no Dock to restart, and killall by name would end whatever unrelated
        // process happens to be called so.
        {QStringLiteral("dock_refresh"), {QStringLiteral("/usr/bin/killall"), QStringLiteral("Dock")}},
#endif
    };
    return table;
}

WorkTable runnableWork()
{
    // On a Mac there is no work table, so steps can only come from the command table.
    if (placeCatalogue() != PlaceCatalogue::linuxDesktop)
        return {};
    OptimizeLinuxSteps::Setup setup;
    // The Linux work runs against the cache folder of the current user's home.
    setup.cacheHome = UserDirs::cacheHome(QDir::homePath());
    return OptimizeLinuxSteps::work(setup);
}

LocalOptimizeResult run(const OptimizePreviewReport& report, const QSet<QString>& skippedIDs)
{
    return run(report, skippedIDs, runnableSafeActions(), runnableWork());
}

LocalOptimizeResult run(const OptimizePreviewReport& report, const QSet<QString>& skippedIDs,
                        const CommandTable& commands)
{
    // No work table, so only the given commands can run.
    return run(report, skippedIDs, commands, {});
}

LocalOptimizeResult run(const OptimizePreviewReport& report, const QSet<QString>& skippedIDs,
                        const CommandTable& commands, const WorkTable& work)
{
    LocalOptimizeResult result;
    for (const OptimizePreviewReport::Entry& entry : report.entries) {
        const auto command = commands.constFind(entry.id);
        const auto steps = work.constFind(entry.id);
        // A step is runnable when either table knows its id.
        const bool runnable = steps != work.constEnd() || command != commands.constEnd();
        // A skipped id, an entry not marked safe, or a step neither table knows is skipped without
        // running anything.
        if (skippedIDs.contains(entry.id) || !entry.safe || !runnable) {
            result.skipped.append(entry);
            continue;
        }
        // Work takes precedence over a command for the same id, and unavailable is filed with the
        // skipped entries.
        switch (steps != work.constEnd() ? (*steps)() : runCommand(*command)) {
        case CommandOutcome::completed:
            result.completed.append(entry);
            break;
        case CommandOutcome::unavailable:
            result.skipped.append(entry);
            break;
        case CommandOutcome::failed:
            result.failed.append(entry);
            break;
        }
    }
    return result;
}

} // namespace roror::LocalOptimizeExecutor
