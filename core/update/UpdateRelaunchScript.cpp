/*
 * Supplies the relaunch script's text and its argument list, in the order the script reads them:
 * process id, program, update folder.
 */
#include "core/update/UpdateRelaunchScript.h"

namespace roror::UpdateRelaunchScript {

namespace {

// Polls the process twenty times, half a second apart; if it still runs, the script exits 1
// without starting the program, while the EXIT trap removes the work folder and the script either
// way.
const char* const scriptText = R"(#!/bin/bash
pid=$1
program=$2
work=$3
script=$0
finish() {
    # Whatever happened, the downloaded update and this script do not outlive it.
    if [ -n "$work" ]; then
        rm -rf -- "$work" 2>/dev/null
    fi
    rm -f -- "$script" 2>/dev/null
}
trap finish EXIT
for _ in {1..20}; do
    if ! kill -0 "$pid" 2>/dev/null; then
        break
    fi
    sleep 0.5
done
if kill -0 "$pid" 2>/dev/null; then
    echo "Roror did not quit in time; the new version starts next time." >&2
    exit 1
fi
setsid -f "$program" </dev/null >/dev/null 2>&1
)";

} // namespace

QString text()
{
    return QString::fromUtf8(scriptText);
}

QStringList arguments(qint64 processId, const QString& program, const QString& updateFolder)
{
    return {QString::number(processId), program, updateFolder};
}

} // namespace roror::UpdateRelaunchScript
