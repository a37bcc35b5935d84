#pragma once

#include <QString>
#include <QStringList>

namespace roror {

// The shell script that starts the new program once the running copy has quit (its files were
// replaced while it ran). Every value reaches it as a positional argument, so no path is ever read
// as shell code.
namespace UpdateRelaunchScript {

// The script text; its arguments are those of arguments() below.
QString text();

// The script's arguments: the process to wait for, the program to start once it has ended, and the
// folder the update was downloaded to, which the script removes with itself whatever the outcome.
QStringList arguments(qint64 processId, const QString& program, const QString& updateFolder);

} // namespace UpdateRelaunchScript

} // namespace roror
