#pragma once

#include "core/engines/optimize/LocalOptimizeResult.h"
#include "core/engines/optimize/OptimizePreviewReport.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

namespace roror::LocalOptimizeExecutor {

// Step id -> command line (the tool's absolute path, then its arguments).
using CommandTable = QHash<QString, QStringList>;

// How a step ended: done, not possible here (skipped), or tried and not done.
enum class StepOutcome { completed, unavailable, failed };
// Step id -> work done in this process instead of by one tool.
using WorkTable = QHash<QString, std::function<StepOutcome()>>;

// The steps a Mac can run, each with its one fixed, harmless command; none on Linux, where the
// steps are work (OptimizeLinuxSteps).
const CommandTable& runnableSafeActions();
// The work of the catalogue in force; none on a Mac.
WorkTable runnableWork();

// Goes through the report in order: an id in `skippedIDs`, an unsafe entry, a step without a
// command or whose tool is absent is skipped without starting anything; otherwise the command runs
// (one at a time, waiting for each) and its entry is completed or failed by its exit status.
LocalOptimizeResult run(const OptimizePreviewReport& report, const QSet<QString>& skippedIDs);

// The same with another command table.
LocalOptimizeResult run(const OptimizePreviewReport& report, const QSet<QString>& skippedIDs,
                        const CommandTable& commands);

// The same with other commands and work; a step with both does its work.
LocalOptimizeResult run(const OptimizePreviewReport& report, const QSet<QString>& skippedIDs,
                        const CommandTable& commands, const WorkTable& work);

} // namespace roror::LocalOptimizeExecutor
