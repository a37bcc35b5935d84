#pragma once

#include "base/WorkKinds.h"
#include "core/model/PageRuns.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace roror {

// How long a look asked for by the window may wait on its place before it counts as not answering.
std::chrono::milliseconds windowLookLimit();
// Tests shorten it; a zero duration restores the default.
void setWindowLookLimit(std::chrono::milliseconds limit);

// While held, looks asked for wait to start, so that the gallery and tests see what the window
// shows meanwhile; released, they start in the order asked. Window thread only.
void holdWindowLooks(bool held);

// How many looks started and not yet delivered: the gallery waits for them before a picture.
int windowLooksOut();

namespace detail {
// Starts `look` now, or once the looks are released.
void startWindowLook(std::function<void()> look);
// Counts a look out for as long as a copy of it is kept.
std::shared_ptr<void> lookOut();
} // namespace detail

// Runs `look`, which may read the disk, off the window thread (with the pages' reads over `place`)
// and hands its value to `deliver` on `owner`'s thread, or nothing when the look failed or its place
// stopped answering. Nothing arrives once `owner` is gone.
template <typename T>
void lookOffWindow(QObject* owner, const QString& place, std::function<T()> look,
                   std::function<void(std::optional<T>)> deliver)
{
    auto* watcher = new QFutureWatcher<T>(owner);
    detail::startWindowLook(
        [watcher = QPointer<QFutureWatcher<T>>(watcher), place, look = std::move(look), deliver = std::move(deliver)] {
            if (!watcher)
                return;
            QFutureWatcher<T>* w = watcher.data();
            QObject::connect(w, &QFutureWatcherBase::finished, w, [w, deliver, out = detail::lookOut()] {
                w->deleteLater();
                std::optional<T> value;
                try {
                    value = w->future().result();
                } catch (...) {
                    // Given up or failed: the caller says what is not known.
                }
                deliver(std::move(value));
            });
            w->setFuture(startPageRead<T>(place, look, windowLookLimit()));
        });
}

} // namespace roror
