/*
 * Binds one protection sheet to the AppModel through the member pointers in Access, so the same
 * class serves every sheet that has such a file. setModel swaps the model and rewires its
 * load-error signal. The properties read the model through those pointers. save starts the model's
 * save and closes the sheet only when the outcome comes back as saved. Changes of language, model
 * or saving state all go out as loadStateChanged, because loadErrorText and canSave depend on each
 * of them.
 */
#include "app/pages/common/ProtectionFile.h"

#include "app/model/AppModel.h"
#include "core/model/LocalizationSettings.h"
#include "base/WhenEnded.h"

namespace roror {

ProtectionFile::ProtectionFile(Access access, QObject* parent)
    : QObject(parent)
    , m_access(std::move(access))
{
    // The load error is worded in the chosen language, so a change of preference announces the
    // load state again.
    connect(&LocalizationSettings::shared(), &LocalizationSettings::preferenceChanged, this,
            &ProtectionFile::loadStateChanged);
}

void ProtectionFile::setModel(AppModel* model)
{
    // The old model's signal is dropped first, so a replaced model no longer reaches this sheet.
    disconnect(m_loadErrorConnection);
    m_model = model;
    if (m_model)
        m_loadErrorConnection = connect(m_model, m_access.loadErrorChanged, this, &ProtectionFile::loadStateChanged);
    emit loadStateChanged();
}

bool ProtectionFile::loadFailed() const
{
    return m_model && (m_model->*m_access.loadError)().has_value();
}

QString ProtectionFile::loadErrorText() const
{
    if (!loadFailed())
        return {};
    const QString error = *(m_model->*m_access.loadError)();
    return LocalizationSettings::shared().text(m_access.chineseLead + QLatin1Char('\n') + error,
                                               m_access.englishLead + QLatin1Char('\n') + error);
}

bool ProtectionFile::save()
{
    if (!canSave())
        return false;
    QFuture<AppModel::EditorSave> outcome = (m_model->*m_access.saveEditor)();
    // When the outcome is already known as refused, the sheet stays open and saving never turns
    // on. A pending outcome is followed below.
    if (outcome.isFinished() && outcome.result() == AppModel::EditorSave::refused)
        return false;
    const auto setSaving = [this](bool saving) {
        m_saving = saving;
        emit savingChanged();
        emit loadStateChanged();
    };
    setSaving(true);
    // The member is taken out here: called through the captured `this`, g++ warns of an
    // uninitialised temporary in the sanitizer build.
    const auto setShowingSheet = m_access.setShowingSheet;
    whenEnded(outcome, this, [this, setSaving, setShowingSheet](QFuture<AppModel::EditorSave> ended) {
        setSaving(false);
        bool saved = false;
        try {
            // result() rethrows a failed save's exception. That case, and a cancelled future,
            // count as not saved, so the sheet stays open with its text.
            saved = !ended.isCanceled() && ended.result() == AppModel::EditorSave::saved;
        } catch (...) {
        }
        // m_model is a QPointer, so the sheet is closed only while the model still exists when the
        // save ends.
        if (AppModel* model = m_model.data(); saved && model)
            (model->*setShowingSheet)(false);
    });
    return true;
}

void ProtectionFile::cancel()
{
    if (m_model)
        (m_model->*m_access.setShowingSheet)(false);
}

} // namespace roror
