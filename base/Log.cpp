/*
 * Defines the logging categories that base/Log.h declares, each with a "roror." name and warnings
 * as the lowest level enabled by default.
 */
#include "base/Log.h"

namespace roror::log {

// QT_LOGGING_RULES matches these quoted names, not the C++ names that callers use, so renaming one
// changes which rules reach it.
Q_LOGGING_CATEGORY(model, "roror.model", QtWarningMsg)
Q_LOGGING_CATEGORY(clean, "roror.clean", QtWarningMsg)
Q_LOGGING_CATEGORY(optimize, "roror.optimize", QtWarningMsg)
Q_LOGGING_CATEGORY(uninstall, "roror.uninstall", QtWarningMsg)
Q_LOGGING_CATEGORY(installer, "roror.installer", QtWarningMsg)
Q_LOGGING_CATEGORY(purge, "roror.purge", QtWarningMsg)
Q_LOGGING_CATEGORY(analysis, "roror.analysis", QtWarningMsg)
Q_LOGGING_CATEGORY(trash, "roror.trash", QtWarningMsg)
Q_LOGGING_CATEGORY(status, "roror.status", QtWarningMsg)
Q_LOGGING_CATEGORY(update, "roror.update", QtWarningMsg)

} // namespace roror::log
