#pragma once

#include "app/model/AppModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace roror {

// The file behind a protection sheet (Smart Clean's list, Optimize's safeguards), as both sheets
// treat it: one still being read is shown as loading and one that could not be read as such, and
// neither is saved over (Save is refused and the sheet stays open). Save closes the sheet once the file is written;
// when the model refused what it holds or the disk did not take it, the typed text stays on screen under the model's
// message, to be mended or saved again; Cancel closes it.
class ProtectionFile : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY loadStateChanged)
    Q_PROPERTY(QString loadErrorText READ loadErrorText NOTIFY loadStateChanged)
    // The file is being read: until it is in, the sheet shows so and nothing in it can change.
    Q_PROPERTY(bool loading READ loading NOTIFY loadStateChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY loadStateChanged)
    // A save is on its way to the disk; the sheet waits for its outcome.
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)

public:
    // How the model keeps this file.
    struct Access {
        std::optional<QString> (AppModel::*loadError)() const;
        bool (AppModel::*loading)() const;
        void (AppModel::*loadErrorChanged)();
        QFuture<AppModel::EditorSave> (AppModel::*saveEditor)();
        void (AppModel::*setShowingSheet)(bool);
        // The first line of the load error, before the reader's own error.
        QString chineseLead;
        QString englishLead;
    };

    explicit ProtectionFile(Access access, QObject* parent = nullptr);

    void setModel(AppModel* model);
    bool loadFailed() const;
    bool loading() const { return m_model && (m_model->*m_access.loading)(); }
    // Empty while the file was read.
    QString loadErrorText() const;
    bool canSave() const { return m_model && !loadFailed() && !loading() && !m_saving; }
    bool saving() const { return m_saving; }

    // Saves through the model and closes once the file is written; false, with the sheet left
    // open, when the model refused the save for what the sheet holds or the file failed to load.
    Q_INVOKABLE bool save();
    Q_INVOKABLE void cancel();

signals:
    void loadStateChanged();
    void savingChanged();

private:
    Access m_access;
    QPointer<AppModel> m_model;
    QMetaObject::Connection m_loadErrorConnection;
    bool m_saving = false;
};

} // namespace roror
