#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <utility>

namespace roror {

// The one way the program hears that work handed to another thread ended: `handler` is called
// with `future` once it ended (with its value, its exception or cancelled), exactly once, always
// later (never inside this call) and on `context`'s thread; never once `context` is gone. May be
// called from any thread. A future cancelled but never finished is never heard, as with Qt's own
// continuations. Work whose caller has no thread with events of its own is heard through its
// kind instead (WorkKind::startCallingBack).
//
// Not QFuture::then, onFailed or onCanceled: Qt 6.4 (Debian 12's) can run such a continuation
// twice when it is attached while another thread finishes the future, the second time after its
// promise was moved out, which crashes in QFutureInterfaceBase::reportStarted under
// runContinuation. A QFutureWatcher learns of the end under the future's own lock and has it
// posted to its thread's events, so the end is told once, where it was asked for.
template <typename T, typename Handler>
void whenEnded(const QFuture<T>& future, QObject* context, Handler handler)
{
    Q_ASSERT(context);
    auto watch = [future, context, handler = std::move(handler)]() mutable {
        // A child of the context: gone with it, and with it what it would have told.
        auto* watcher = new QFutureWatcher<T>(context);
        QObject::connect(
            watcher, &QFutureWatcherBase::finished, watcher,
            [watcher, handler = std::move(handler)]() mutable {
                // Let go first: the handler may end the context, which would end the watcher in
                // its own signal.
                const QFuture<T> ended = watcher->future();
                watcher->setParent(nullptr);
                watcher->deleteLater();
                Handler run = std::move(handler);
                run(ended);
            },
            Qt::SingleShotConnection);
        watcher->setFuture(future);
    };
    if (context->thread() == QThread::currentThread())
        watch();
    else
        QMetaObject::invokeMethod(context, std::move(watch), Qt::QueuedConnection);
}

} // namespace roror
