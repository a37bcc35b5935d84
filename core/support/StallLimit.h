#pragma once

#include "core/support/WorkKind.h"

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <chrono>
#include <functional>

namespace roror {

// Longest a scan may go without reading a listing or meeting an item before it is given up.
inline constexpr std::chrono::seconds scanStallLimit{30};

// Runs `work` on a thread of the folder scans and returns its value, or throws what it threw. `work`
// moves the counter it is given on as it goes (walks move it by themselves); once the counter
// stays put for `limit`, the wait ends with WorkStalled. The thread is never joined: work held up by
// a file system that stopped answering may never come back and must not hold up the program's end;
// what it returns later is dropped. `place` is the share the work waits on, if any (see WorkKind).
template <typename T>
T runUnlessStalled(std::function<T(std::atomic<quint64>& progress)> work, std::chrono::milliseconds limit,
                   const QString& place = QString())
{
    return folderScans().run<T>(place, std::move(work), limit);
}

} // namespace roror
