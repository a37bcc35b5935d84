/*
 * Holds the behaviour the report pages share. Busy and failure states are cached from the model
 * and re-read on its run and failure signals. Each signal fires only when its cached value
 * actually changes. A single-shot timer wakes the page when a relative date would read
 * differently, and every lastRunChanged plans that timer again. Subclasses supply attach and
 * languageChanged.
 */
#include "app/pages/common/FeaturePage.h"

#include "app/kit/RelativeDateText.h"
#include "app/model/AppModel.h"
#include "core/model/LocalizationSettings.h"

#include <algorithm>

namespace roror {

FeaturePage::FeaturePage(AppFeature feature, QObject* parent)
    : QObject(parent)
    , m_feature(feature)
    , m_relativeRefresh(this)
{
    // busyDetailChanged is emitted even when no state changed, because busyTitle's words depend on
    // the language.
    connect(&LocalizationSettings::shared(), &LocalizationSettings::preferenceChanged, this, [this] {
        // The busy words are the run's, in the language now chosen.
        updateBusy();
        emit busyDetailChanged();
        languageChanged();
    });
    m_relativeRefresh.setObjectName(QStringLiteral("relativeRefresh"));
    // Single-shot: each timeout emits lastRunChanged, which runs planRelativeRefresh and starts
    // the timer with a fresh wait.
    m_relativeRefresh.setSingleShot(true);
    connect(&m_relativeRefresh, &QTimer::timeout, this, [this] {
        relativeTimePassed();
        emit lastRunChanged();
    });
    // Every lastRunChanged re-plans the refresh, whether it comes from a subclass, a timeout or
    // activation.
    connect(this, &FeaturePage::lastRunChanged, this, &FeaturePage::planRelativeRefresh);
}

FeaturePage::~FeaturePage() = default;

void FeaturePage::setModel(AppModel* model)
{
    if (m_model == model)
        return;
    // Removes every connection from the old model to this page, including the destroyed handler.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model) {
        connect(m_model, &AppModel::isRunningChanged, this, &FeaturePage::updateBusy);
        connect(m_model, &AppModel::runningFeatureChanged, this, &FeaturePage::updateBusy);
        connect(m_model, &AppModel::runningDetailChanged, this, &FeaturePage::updateBusy);
        connect(m_model, &AppModel::runsChanged, this, &FeaturePage::updateBusy);
        connect(m_model, &AppModel::pageFailuresChanged, this, &FeaturePage::updateFailure);
        // The pointer is already cleared when the model announces its end.
        connect(m_model, &QObject::destroyed, this, [this] {
            updateBusy();
            updateFailure();
            attach();
            emit modelChanged();
        });
    }
    // Reads the new model's state at once; with no model the page shows not busy and no failure.
    updateBusy();
    updateFailure();
    attach();
    emit modelChanged();
}

void FeaturePage::updateFailure()
{
    const std::optional<AppModel::PageFailure> failure = m_model ? m_model->pageFailure(m_feature) : std::nullopt;
    if (failure == m_failure)
        return;
    m_failure = failure;
    emit failureChanged();
}

void FeaturePage::updateBusy()
{
    const std::optional<QString> detail = m_model ? m_model->runDetail(m_feature) : std::nullopt;
    const bool waiting = m_model && m_model->runWaits(m_feature);
    // waiting shares busyDetailChanged, so a change in either one emits it.
    if (detail.value_or(QString()) != m_busyDetail || waiting != m_waiting) {
        m_busyDetail = detail.value_or(QString());
        m_waiting = waiting;
        emit busyDetailChanged();
    }
    // Busy follows whether a detail exists at all: an empty detail still makes the page busy, with
    // an empty busyDetail.
    const bool busy = detail.has_value();
    if (busy == m_busy)
        return;
    m_busy = busy;
    busyStateChanged();
    emit busyChanged();
}

QString FeaturePage::busyTitle() const
{
    if (!m_busy)
        return {};
    return m_waiting
        ? LocalizationSettings::shared().text(QStringLiteral("排队等待中"), QStringLiteral("Waiting in line"))
        : LocalizationSettings::shared().text(QStringLiteral("正在处理"), QStringLiteral("Working"));
}

void FeaturePage::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    if (m_active) {
        // Time passed while the page was away.
        relativeTimePassed();
        emit lastRunChanged();
    } else {
        m_relativeRefresh.stop();
    }
    emit activeChanged();
}

QList<QDateTime> FeaturePage::relativeMoments() const
{
    const std::optional<QDateTime> moment = RelativeDateText::storedMoment(lastRunDate());
    return moment ? QList<QDateTime>{*moment} : QList<QDateTime>{};
}

void FeaturePage::planRelativeRefresh()
{
    // An inactive page has no moments, so the timer is stopped rather than planned.
    const QList<QDateTime> moments = m_active ? relativeMoments() : QList<QDateTime>{};
    if (moments.isEmpty()) {
        m_relativeRefresh.stop();
        return;
    }
    const QDateTime at = now();
    // Waits for the soonest change: with moments due in 40000 and 5000 ms, the timer starts at
    // 5000.
    qint64 wait = RelativeDateText::msUntilChange(moments.first(), at);
    for (const QDateTime& moment : moments)
        wait = std::min(wait, RelativeDateText::msUntilChange(moment, at));
    m_relativeRefresh.start(int(wait));
}

void FeaturePage::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
}

QDateTime FeaturePage::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

} // namespace roror
