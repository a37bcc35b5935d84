#include "app/model/AppModel.h"

#include "app/model/AppModelInternal.h"
#include "app/model/WindowBackgroundStore.h"
#include <QFile>
#include <QFileInfo>

namespace roror {

using namespace appmodel;

namespace {

const QString& chosenNameKey = AppModel::customWindowBackgroundChosenNameKey;

} // namespace

// What a change of the background came to on its thread.
struct AppModel::BackgroundChange {
    bool changed = false;
    // Why nothing changed.
    QString error;
};

std::optional<QUrl> AppModel::customWindowBackgroundURL() const
{
    const QString path = customWindowBackgroundPath();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return std::nullopt;
    return QUrl::fromLocalFile(path);
}

QString AppModel::customWindowBackgroundName() const
{
    const QString path = customWindowBackgroundPath();
    if (path.isEmpty())
        return QString();
    const QStringList chosen = m_services.settingValue(chosenNameKey, QVariant()).toStringList();
    if (chosen.size() == 2 && chosen.first() == path && !chosen.last().isEmpty())
        return chosen.last();
    return QFileInfo(path).fileName();
}

QFuture<void> AppModel::chooseWindowBackgroundImage(const QString& chosenPath)
{
    if (chosenPath.isEmpty())
        return QtFuture::makeReadyFuture();
    const auto save = m_services.saveSettings;
    const QString pathKey = persistedKeys().at(static_cast<qsizetype>(Persisted::customWindowBackgroundPath));
    // The picture is decoded before anything is written, and the earlier image goes only once the
    // new one is in place and remembered, so any failure keeps the background as it was.
    const std::function<BackgroundChange()> work = [save, pathKey, chosenPath] {
        BackgroundChange outcome;
        const auto installed = WindowBackgroundStore::copyImage(chosenPath, &outcome.error);
        if (!installed)
            return outcome;
        const QStringList chosen{*installed, QFileInfo(chosenPath).fileName()};
        if (const auto notSaved = save({{pathKey, *installed}, {chosenNameKey, chosen}})) {
            QFile::remove(*installed);
            outcome.error = *notSaved;
            return outcome;
        }
        outcome.changed = true;
        QString error;
        if (!WindowBackgroundStore::removeInstalledImages(QFileInfo(*installed).path(), &error, *installed))
            qCWarning(log::model) << "an earlier background image stays:" << error;
        return outcome;
    };
    return changeWindowBackground(work, text("无法设置背景图片：", "Could not set the background image: "));
}

QFuture<void> AppModel::clearWindowBackgroundImage()
{
    const auto save = m_services.saveSettings;
    const QString pathKey = persistedKeys().at(static_cast<qsizetype>(Persisted::customWindowBackgroundPath));
    // The installed copies go only once the setting no longer names one of them.
    const std::function<BackgroundChange()> work = [save, pathKey] {
        BackgroundChange outcome;
        if (const auto notSaved = save({{pathKey, QString()}, {chosenNameKey, QStringList()}})) {
            outcome.error = *notSaved;
            return outcome;
        }
        outcome.changed = true;
        if (const auto folder = WindowBackgroundStore::storageDirectory())
            WindowBackgroundStore::removeInstalledImages(*folder);
        return outcome;
    };
    return changeWindowBackground(work, text("无法保存设置：", "The setting could not be saved: "));
}

QFuture<void> AppModel::changeWindowBackground(const std::function<BackgroundChange()>& work, const QString& failure)
{
    return track([this, work, failure](Done done) {
        whenDone<BackgroundChange>(
            m_relay, [this, work] { return QtConcurrent::run(&m_backgroundPool, work); },
            [this, done, failure](const Outcome<BackgroundChange>& result) {
                const BackgroundChange outcome = result.value.value_or(BackgroundChange{false, result.error});
                emit customWindowBackgroundPathChanged();
                if (outcome.changed)
                    setWindowBackgroundRevision(m_windowBackgroundRevision + 1);
                else
                    showAlert(log::model(), failure + outcome.error);
                done();
            });
    });
}

void AppModel::sanitizeWindowBackgroundPathIfNeeded()
{
    if (customWindowBackgroundPath().isEmpty())
        return;
    if (!customWindowBackgroundURL())
        setCustomWindowBackgroundPath(QString());
}

} // namespace roror
