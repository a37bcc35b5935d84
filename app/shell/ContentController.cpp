/*
 * Presents the AppModel's state to the interface as properties, turning each model signal into the
 * matching change signal of its own, and forwards the confirm, drop and clear actions to the
 * model. A one-time start-up sequence runs once there is both a model and a drawn window.
 * setWindow watches for the first swapped frame, and firstFrameShown then calls startOnce. A model
 * that arrives later calls startOnce from setModel. startup chains its steps through runFrom. When
 * the whole chain ends without being cancelled, startupFinished becomes true.
 */
#include "app/shell/ContentController.h"

#include "base/WhenEnded.h"

#include <QPromise>
#include <algorithm>
#include <functional>
#include <memory>

namespace roror {

ContentController::ContentController(QObject* parent)
    : QObject(parent)
{
}

void ContentController::setModel(AppModel* model)
{
    // Setting the same model again returns here, so its signals are not connected twice and
    // nothing is re-emitted.
    if (m_model == model)
        return;
    // Every connection from the old model to this object is removed before the switch, so the old
    // model can no longer emit through this controller.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model) {
        connect(m_model, &AppModel::selectedFeatureChanged, this, &ContentController::selectedFeatureChanged);
        connect(m_model, &AppModel::statusReportChanged, this, &ContentController::healthScoreChanged);
        connect(m_model, &AppModel::showHealthAuraChanged, this, &ContentController::healthScoreChanged);
        connect(m_model, &AppModel::customWindowBackgroundPathChanged, this, &ContentController::backgroundChanged);
        connect(m_model, &AppModel::windowBackgroundRevisionChanged, this, &ContentController::backgroundChanged);
        connect(m_model, &AppModel::pendingActionChanged, this, &ContentController::pendingActionChanged);
        connect(m_model, &AppModel::alertMessageChanged, this, &ContentController::alertMessageChanged);
    }
    // Every property is read through the model, so after a swap any of them may differ and all are
    // announced.
    emit modelChanged();
    emit selectedFeatureChanged();
    emit healthScoreChanged();
    emit backgroundChanged();
    emit pendingActionChanged();
    emit alertMessageChanged();
    // A model that comes after the first frame starts the sequence itself.
    if (m_windowDrawn)
        startOnce();
}

QString ContentController::selectedFeature() const
{
    return toRaw(m_model ? m_model->selectedFeature() : AppFeature::dashboard);
}

void ContentController::setSelectedFeature(const QString& raw)
{
    const auto feature = appFeatureFromRaw(raw);
    if (m_model && feature)
        m_model->setSelectedFeature(*feature);
}

int ContentController::selectedIndex() const
{
    // QList::indexOf gives -1 when the feature is absent from allAppFeatures().
    return static_cast<int>(allAppFeatures().indexOf(m_model ? m_model->selectedFeature() : AppFeature::dashboard));
}

bool ContentController::hasHealthScore() const
{
    if (!m_model || !m_model->showHealthAura())
        return false;
    const auto report = m_model->statusReport();
    return report && report->healthScore.has_value();
}

int ContentController::healthScore() const
{
    if (!hasHealthScore())
        return 0;
    // hasHealthScore has just confirmed that both the report and its score exist, so both
    // dereferences are guaranteed to have a value.
    const qint64 score = *m_model->statusReport()->healthScore;
    // Only the comparisons with 46 and 75 matter; keep far-out values far out.
    return static_cast<int>(std::clamp<qint64>(score, -1000, 1000));
}

QUrl ContentController::backgroundImageUrl() const
{
    if (!m_model)
        return {};
    return m_model->customWindowBackgroundURL().value_or(QUrl());
}

bool ContentController::hasCustomWindowBackground() const
{
    return m_model && m_model->customWindowBackgroundURL().has_value();
}

int ContentController::backgroundRevision() const
{
    return m_model ? m_model->windowBackgroundRevision() : 0;
}

bool ContentController::confirmationShown() const
{
    return m_model && m_model->pendingAction().has_value();
}

QString ContentController::confirmationMessage() const
{
    if (!m_model || !m_model->pendingAction())
        return {};
    return m_model->pendingAction()->detail;
}

bool ContentController::messageShown() const
{
    return m_model && m_model->alertMessage().has_value();
}

QString ContentController::message() const
{
    if (!m_model)
        return {};
    return m_model->alertMessage().value_or(QString());
}

namespace {

using StartupStep = std::function<QFuture<void>()>;

// One start-up run: the steps in their order, and the promise whose future startup() hands out.
// runFrom's continuations share it through a shared_ptr.
struct StartupRun {
    QList<StartupStep> steps;
    QPromise<void> promise;
};

// Each step's continuation holds the run, so the run lives until its last step is back (or until
// the controller goes away, which drops the waiting continuation with it).
void runFrom(QObject* context, const std::shared_ptr<StartupRun>& run, qsizetype index)
{
    if (index >= run->steps.size()) {
        run->promise.finish();
        return;
    }
    QFuture<void> running;
    try {
        // A step that throws is treated as a step that has already ended, so the run still moves
        // on to the next one.
        running = run->steps.at(index)();
    } catch (...) {
        running = QtFuture::makeReadyFuture();
    }
    // The next step follows whether this one succeeded or failed; one cancelled ends the run there.
    whenEnded(running, context, [context, run, index](QFuture<void> ended) {
        try {
            // waitForFinished rethrows a failure stored in the future; catching it lets a failed
            // step lead on to the next step as well.
            ended.waitForFinished();
            if (ended.isCanceled())
                return;
        } catch (...) {
        }
        // Each step starts only from the previous step's continuation, after that step has ended,
        // so the calls do not pile up on one stack.
        runFrom(context, run, index + 1);
    });
}

} // namespace

QFuture<void> ContentController::startup()
{
    auto run = std::make_shared<StartupRun>();
    run->promise.start();
    QFuture<void> whole = run->promise.future();
    // Each step checks this guarded pointer, so steps that come due after the model is destroyed
    // do nothing and return a ready future.
    const QPointer<AppModel> model = m_model;
    if (!model) {
        run->promise.finish();
        return whole;
    }
    // Wraps a synchronous AppModel member call as a step, returning a ready future once the call
    // is done.
    const auto now = [model](void (AppModel::*call)()) -> StartupStep {
        return [model, call] {
            if (model)
                (model->*call)();
            return QtFuture::makeReadyFuture();
        };
    };
    run->steps = {
        now(&AppModel::refreshEnvironment),
        [model] { return model ? model->sanitizeWindowBackgroundPathIfNeeded() : QtFuture::makeReadyFuture(); },
        // Read on a page run: a home that does not answer holds the start no longer than the
        // read's limit.
        [model] { return model ? model->loadOptimizeWhitelistEditor() : QtFuture::makeReadyFuture(); },
        [model] { return model ? model->primeDashboardSnapshotIfNeeded() : QtFuture::makeReadyFuture(); },
        [model] { return model ? model->checkForUpdates(true) : QtFuture::makeReadyFuture(); },
    };
    runFrom(this, run, 0);
    return whole;
}

void ContentController::setWindow(QQuickWindow* window)
{
    if (m_window == window)
        return;
    // Stops any watch for the first frame that was placed on the previous window.
    disconnect(m_firstFrame);
    m_window = window;
    // Once any window has drawn, later windows are not watched, since the sequence has already
    // been triggered.
    if (m_window && !m_windowDrawn) {
        // Swapped on the render thread; what waits for it runs back on this one.
        m_firstFrame = connect(m_window, &QQuickWindow::frameSwapped, this, &ContentController::firstFrameShown,
                               Qt::QueuedConnection);
    }
    emit windowChanged();
}

void ContentController::firstFrameShown()
{
    // Only the first frame matters; without this disconnect, every later swap would call this slot
    // again.
    disconnect(m_firstFrame);
    if (!m_windowDrawn) {
        m_windowDrawn = true;
        emit windowDrawnChanged();
    }
    startOnce();
}

void ContentController::startOnce()
{
    // m_started makes the sequence run at most once. Without a model it waits, and setModel calls
    // startOnce when the model arrives after the first frame.
    if (m_started || !m_model)
        return;
    m_started = true;
    // If a step is cancelled, runFrom stops without finishing the promise. The promise's
    // destructor then cancels the whole future, so startupFinished stays false.
    whenEnded(startup(), this, [this](const QFuture<void>& whole) {
        if (whole.isCanceled())
            return;
        m_startupFinished = true;
        emit startupFinishedChanged();
    });
}

void ContentController::confirmPendingAction()
{
    if (m_model)
        m_model->confirmPendingAction();
}

void ContentController::dropPendingAction()
{
    // Writes to the model only when an action is actually pending; the same holds for the alert in
    // clearMessage.
    if (m_model && m_model->pendingAction())
        m_model->setPendingAction(std::nullopt);
}

void ContentController::clearMessage()
{
    if (m_model && m_model->alertMessage())
        m_model->setAlertMessage(std::nullopt);
}

} // namespace roror
