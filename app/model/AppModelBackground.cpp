#include "app/model/AppModel.h"

#include "app/model/AppModelInternal.h"
#include "app/model/WindowBackgroundStore.h"
#include <QFile>
#include <QFileInfo>

namespace roror {

using namespace appmodel;

std::optional<QUrl> AppModel::customWindowBackgroundURL() const
{
    const QString path = customWindowBackgroundPath();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return std::nullopt;
    return QUrl::fromLocalFile(path);
}

void AppModel::chooseWindowBackgroundImage(const QString& chosenPath)
{
    if (chosenPath.isEmpty())
        return;
    const auto fail = [this](const QString& error) {
        showAlert(log::model(), text("无法设置背景图片：", "Could not set the background image: ") + error);
    };
    // The earlier image goes only once the new one is in place and remembered, so any failure
    // keeps the background as it was.
    QString error;
    const auto installed = WindowBackgroundStore::copyImage(chosenPath, &error);
    if (!installed)
        return fail(error);
    if (const auto notSaved = writePersisted({{Persisted::customWindowBackgroundPath, *installed}})) {
        QFile::remove(*installed);
        return fail(*notSaved);
    }
    if (!WindowBackgroundStore::removeInstalledImages(QFileInfo(*installed).path(), &error, *installed))
        qCWarning(log::model) << "an earlier background image stays:" << error;
    setWindowBackgroundRevision(m_windowBackgroundRevision + 1);
}

void AppModel::clearWindowBackgroundImage()
{
    setCustomWindowBackgroundPath(QString());
    if (const auto folder = WindowBackgroundStore::storageDirectory())
        WindowBackgroundStore::removeInstalledImages(*folder);
    setWindowBackgroundRevision(m_windowBackgroundRevision + 1);
}

void AppModel::sanitizeWindowBackgroundPathIfNeeded()
{
    if (customWindowBackgroundPath().isEmpty())
        return;
    if (!customWindowBackgroundURL())
        setCustomWindowBackgroundPath(QString());
}

} // namespace roror
