#pragma once

// The pages' runs and reads over a home, on the page runs (WorkKinds.h): a home whose share stopped
// answering ends them as the folder having stopped answering, said in the window's language.

#include "base/WorkKinds.h"
#include "core/model/FolderAccessError.h"

#include <QFuture>
#include <QString>
#include <chrono>
#include <exception>
#include <functional>

namespace roror {

// Starts a page's run over `home` on the page runs, charged to the share of `reaches` (where it
// works, the home when empty). Once it runs it is never given up: a clean must not be abandoned
// while it deletes, and tools move no progress on. One still waiting behind another run on the same
// share after `queueLimit` has the share looked at: it waits on while the share answers, and ends as
// the folder having stopped answering once it does not.
template <typename T>
QFuture<T> startPageRun(const QString& home, std::function<T()> work,
                        std::chrono::milliseconds queueLimit = scanStallLimit, const QString& reaches = QString())
{
    return pageRuns().startUnlimited<T>(placeOfPath(reaches.isEmpty() ? home : reaches), std::move(work), queueLimit,
                                        std::make_exception_ptr(FolderAccessError::stoppedAnswering(home)),
                                        shareLook());
}

// Starts a read over `home` on the page runs, charged to the share of `reads` (what it reads, the
// home when empty). A read never changes anything, so one that stands still for `limit` is given up
// and ends as the folder having stopped answering; what it brings later is dropped. One waiting
// behind a long run on an answering share waits on, as a run does.
template <typename T>
QFuture<T> startPageRead(const QString& home, std::function<T()> work, std::chrono::milliseconds limit = scanStallLimit,
                         const QString& reads = QString())
{
    return pageRuns().start<T>(
        placeOfPath(reads.isEmpty() ? home : reads), [work = std::move(work)](std::atomic<quint64>&) { return work(); },
        limit, std::make_exception_ptr(FolderAccessError::stoppedAnswering(home)), shareLook());
}

} // namespace roror
