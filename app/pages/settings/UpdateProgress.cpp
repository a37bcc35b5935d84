/*
 * Exposes the model's update installer state to the update sheet: a stage name, download progress,
 * percent text and failure message, plus the sheet's buttons. Every getter reads
 * updateInstallerState afresh. One stateChanged signal covers all of them and fires on a model
 * swap, on an installer state change and on a language change. The buttons forward to the model's
 * installer or reset the state and hide the sheet.
 */
#include "app/pages/settings/UpdateProgress.h"

#include "app/model/AppModel.h"
#include "core/model/LocalizationSettings.h"
#include "core/model/SystemReason.h"

#include <algorithm>
#include <cmath>

namespace roror {

UpdateProgress::UpdateProgress(QObject* parent)
    : QObject(parent)
{
    // The failure message's fallback text depends on the language.
    connect(&LocalizationSettings::shared(), &LocalizationSettings::preferenceChanged, this,
            &UpdateProgress::stateChanged);
}

void UpdateProgress::setModel(AppModel* model)
{
    if (model == m_model)
        return;
    // The old model's connection is dropped before the swap, so only the current model drives
    // stateChanged.
    m_connections.disconnectAll();
    m_model = model;
    if (m_model)
        m_connections << connect(m_model, &AppModel::updateInstallerStateChanged, this, &UpdateProgress::stateChanged);
    emit stateChanged();
    emit modelChanged();
}

QString UpdateProgress::stage() const
{
    using Kind = UpdateInstallerState::Kind;
    // Without a model the stage reads as idle.
    switch (m_model ? m_model->updateInstallerState().kind : Kind::idle) {
    case Kind::idle:
        return QStringLiteral("idle");
    case Kind::downloading:
        return QStringLiteral("downloading");
    case Kind::readyToInstall:
        return QStringLiteral("readyToInstall");
    case Kind::installing:
        return QStringLiteral("installing");
    case Kind::failed:
        return QStringLiteral("failed");
    }
    // Reached only for a kind outside the enumerators.
    return QStringLiteral("idle");
}

double UpdateProgress::progress() const
{
    // Progress is 0 in every stage except downloading.
    if (!m_model || m_model->updateInstallerState().kind != UpdateInstallerState::Kind::downloading)
        return 0.0;
    const double p = m_model->updateInstallerState().progress;
    // NaN becomes 0 and other values are clamped; for example, 1.3 shows as 1.0.
    return std::isnan(p) ? 0.0 : std::clamp(p, 0.0, 1.0);
}

QString UpdateProgress::percentText() const
{
    return percentText(progress());
}

QString UpdateProgress::percentText(double progress)
{
    // For example, 0.426 gives "43%".
    return QString::asprintf("%.0f%%", progress * 100);
}

QString UpdateProgress::failureMessage() const
{
    // Empty in every stage except failed.
    if (!m_model || m_model->updateInstallerState().kind != UpdateInstallerState::Kind::failed)
        return {};
    const QString message = m_model->updateInstallerState().message.trimmed();
    if (!message.isEmpty())
        return SystemReason::shown(m_model->updateInstallerState().message);
    // Used when the failure carries no message, or only whitespace.
    return LocalizationSettings::shared().text(QStringLiteral("更新没有完成，请稍后再试。"),
                                               QStringLiteral("The update did not finish. Please try again later."));
}

void UpdateProgress::cancel()
{
    if (!m_model)
        return;
    // Any running installer is cancelled, then the state is reset and the sheet hidden, even
    // without an installer.
    if (UpdateInstaller* installer = m_model->updateInstaller())
        installer->cancel();
    m_model->setUpdateInstallerState(UpdateInstallerState::idle());
    m_model->setShowingUpdateSheet(false);
}

void UpdateProgress::later()
{
    // Hides the sheet but keeps the installer state, so a ready update stays ready.
    if (m_model)
        m_model->setShowingUpdateSheet(false);
}

void UpdateProgress::restartAndInstall()
{
    if (!m_model)
        return;
    // Nothing happens without an installer.
    if (UpdateInstaller* installer = m_model->updateInstaller())
        installer->performInstallAndRelaunch();
}

void UpdateProgress::close()
{
    if (!m_model)
        return;
    // Unlike later(), this resets the state to idle as well as hiding the sheet.
    m_model->setUpdateInstallerState(UpdateInstallerState::idle());
    m_model->setShowingUpdateSheet(false);
}

void UpdateProgress::retry()
{
    // A retry starts the whole install again through the model.
    if (m_model)
        m_model->installUpdate();
}

} // namespace roror
