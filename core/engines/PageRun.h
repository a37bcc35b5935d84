#pragma once

#include "core/model/FolderAccessError.h"
#include "core/support/StallLimit.h"
#include "core/support/WorkKind.h"
#include "platform/LocalMounts.h"

#include <QFuture>
#include <QString>
#include <chrono>
#include <functional>

namespace roror {

// Longest a look at a share may take before the share counts as not answering (as the Overview
// judges its volumes).
inline constexpr std::chrono::seconds shareLookLimit{5};

// Starts a page's run over `home` on the page runs. Once it runs it is never given up: a clean
// must not be abandoned while it deletes, and tools move no progress on. One still waiting behind
// another run on the same share after `queueLimit` has the share looked at: it waits on while the
// share answers, and ends as the folder having stopped answering once it does not.
template <typename T>
QFuture<T> startPageRun(const QString& home, std::function<T()> work,
                        std::chrono::milliseconds queueLimit = scanStallLimit)
{
    return pageRuns().startUnlimited<T>(LocalMounts::shareHolding(home), std::move(work), queueLimit,
                                        std::make_exception_ptr(FolderAccessError::stoppedAnswering(home)),
                                        PlaceLook{&LocalMounts::lookAtShare, shareLookLimit});
}

// Starts a read over `home` on the page runs. A read never changes anything, so one that stands
// still for `limit` is given up and ends as the folder having stopped answering; what it brings
// later is dropped.
template <typename T>
QFuture<T> startPageRead(const QString& home, std::function<T()> work, std::chrono::milliseconds limit = scanStallLimit)
{
    return pageRuns().start<T>(
        LocalMounts::shareHolding(home), [work = std::move(work)](std::atomic<quint64>&) { return work(); }, limit,
        std::make_exception_ptr(FolderAccessError::stoppedAnswering(home)));
}

} // namespace roror
