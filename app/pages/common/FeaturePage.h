#pragma once

#include "app/model/AppModel.h"
#include "core/model/AppFeature.h"
#include "core/model/AppLocalization.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace roror {

// What the report pages share: the one model, the busy rule, the interface language, the moment
// relative dates are measured from and the rebuilding of those dates as time passes. The QML page
// creates one of these per visit, so the page-local state below it starts from its defaults every
// time the page is shown.
class FeaturePage : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(roror::AppModel* model READ model WRITE setModel NOTIFY modelChanged)
    // Only this page's own runs make it busy, queued or under way, whether or not another
    // feature's run started after them; a run of another feature leaves it alone.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // What the page's own newest run says of its work, for its busy strip.
    Q_PROPERTY(QString busyDetail READ busyDetail NOTIFY busyDetailChanged)
    // The page's newest run waits its turn behind other work and has not started.
    Q_PROPERTY(bool waiting READ waiting NOTIFY busyDetailChanged)
    // The header's line while the page is busy: waiting, or working.
    Q_PROPERTY(QString busyTitle READ busyTitle NOTIFY busyDetailChanged)
    // Why this page's latest run failed, for its status line; empty while nothing failed.
    Q_PROPERTY(bool hasFailure READ hasFailure NOTIFY failureChanged)
    Q_PROPERTY(QString failureTitle READ failureTitle NOTIFY failureChanged)
    Q_PROPERTY(QString failureDetail READ failureDetail NOTIFY failureChanged)
    // While true (the page is on screen) its relative dates are kept current.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)

public:
    ~FeaturePage() override;

    AppModel* model() const { return m_model; }
    void setModel(AppModel* model);
    bool busy() const { return m_busy; }
    QString busyDetail() const { return m_busyDetail; }
    bool waiting() const { return m_waiting; }
    QString busyTitle() const;
    bool hasFailure() const { return m_failure.has_value(); }
    QString failureTitle() const { return m_failure ? m_failure->title : QString(); }
    QString failureDetail() const { return m_failure ? m_failure->detail : QString(); }
    bool active() const { return m_active; }
    void setActive(bool active);

    // Relative dates are measured against this clock (the current time unless a test fixes it).
    void setClock(std::function<QDateTime()> clock);
    QDateTime now() const;

signals:
    void modelChanged();
    void busyChanged();
    void busyDetailChanged();
    void failureChanged();
    void activeChanged();
    // The last-run line is to be read again: a new run, another language, or time that passed.
    void lastRunChanged();

protected:
    FeaturePage(AppFeature feature, QObject* parent);

    // Connects to the new model's signals and reads its state; called with the model already set.
    virtual void attach() = 0;
    // The interface language changed: every text re-evaluates.
    virtual void languageChanged() = 0;
    // Called after `busy` changed.
    virtual void busyStateChanged() { }
    // The stored date of the page's last run (seconds since 1970; 0 when it never ran).
    virtual double lastRunDate() const { return 0; }
    // The moments the page's relative dates ("3 min. ago") are measured to: the last run's. While
    // the page is active, lastRunChanged() and relativeTimePassed() come when one of their phrases
    // would read differently, and not before: the page wakes once a second only while a moment is
    // under a minute old, then once a minute, then once an hour.
    virtual QList<QDateTime> relativeMoments() const;
    // Time passed far enough to change a relative date other than the last-run line's.
    virtual void relativeTimePassed() { }
    // The moments changed: the next rebuild is planned again (a new last run plans it itself).
    void planRelativeRefresh();

private:
    void updateBusy();
    void updateFailure();

    AppFeature m_feature;
    QPointer<AppModel> m_model;
    bool m_busy = false;
    QString m_busyDetail;
    bool m_waiting = false;
    std::optional<AppModel::PageFailure> m_failure;
    bool m_active = false;
    std::function<QDateTime()> m_clock;
    QTimer m_relativeRefresh;
};

} // namespace roror
