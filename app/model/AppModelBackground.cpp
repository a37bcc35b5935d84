#include "app/model/AppModel.h"

#include "app/model/AppModelInternal.h"
#include "app/model/WindowBackgroundStore.h"
#include "base/WorkKind.h"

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

namespace {

// As long as a reading of the picture itself may take.
std::chrono::milliseconds& backgroundLookLimit()
{
    static std::chrono::milliseconds limit = std::chrono::seconds(10);
    return limit;
}

} // namespace

void AppModel::setBackgroundLookLimit(std::chrono::milliseconds limit)
{
    backgroundLookLimit() = limit;
}

std::optional<QUrl> AppModel::customWindowBackgroundURL() const
{
    const QString path = customWindowBackgroundPath();
    if (!path.isEmpty() && !m_backgroundLookUnderway) {
        // Only the look's start; its answer comes later, and only a changed one is announced.
        const_cast<AppModel*>(this)->lookAtWindowBackground();
    }
    return windowBackgroundURLAsLooked(path);
}

std::optional<QUrl> AppModel::windowBackgroundURLAsLooked(const QString& path) const
{
    if (path.isEmpty())
        return std::nullopt;
    if (m_backgroundLook && m_backgroundLook->path == path && !m_backgroundLook->found)
        return std::nullopt;
    return QUrl::fromLocalFile(path);
}

void AppModel::lookAtWindowBackground()
{
    const QString path = customWindowBackgroundPath();
    m_backgroundLookPath = path;
    const quint64 look = ++m_backgroundLooks;
    m_backgroundLookUnderway = !path.isEmpty();
    if (path.isEmpty()) {
        m_forgetMissingBackground = false;
        if (const auto waiting = std::exchange(m_backgroundSanitized, nullptr))
            waiting->finish();
        return;
    }
    // The same place as the backdrop's readings of the picture: while one stays stuck there, this
    // is refused at once instead of taking another thread.
    QFuture<bool> found = backgroundReadings().start<bool>(
        QStringLiteral("window background"), [path](std::atomic<quint64>&) { return QFileInfo::exists(path); },
        backgroundLookLimit());
    m_relay->whenEnded(found, [this, look, path](QFuture<bool> done) {
        std::optional<bool> answer;
        try {
            answer = done.result();
        } catch (...) {
            // Given up or refused: what is known stays.
        }
        if (look != m_backgroundLooks)
            return;
        m_backgroundLookUnderway = false;
        const bool forget = std::exchange(m_forgetMissingBackground, false);
        const auto waiting = std::exchange(m_backgroundSanitized, nullptr);
        if (answer) {
            const QString now = customWindowBackgroundPath();
            const bool wasShown = windowBackgroundURLAsLooked(now).has_value();
            m_backgroundLook = BackgroundLook{path, *answer};
            if (forget && !*answer)
                setCustomWindowBackgroundPath(QString());
            else if (windowBackgroundURLAsLooked(now).has_value() != wasShown)
                emit customWindowBackgroundPathChanged();
        }
        if (waiting)
            waiting->finish();
    });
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
        ++m_backgroundChangesUnderway;
        whenDone<BackgroundChange>(
            m_relay,
            [work] {
                // In the order asked; never given up, for the setting must follow the copies.
                return backgroundChanges().startUnlimited<BackgroundChange>(QString(), work,
                                                                            std::chrono::hours(24 * 365));
            },
            [this, done, failure](const Outcome<BackgroundChange>& result) {
                const BackgroundChange outcome = result.value.value_or(BackgroundChange{false, result.error});
                --m_backgroundChangesUnderway;
                // The revision first: the new path is already in the store's copy.
                if (outcome.changed)
                    setWindowBackgroundRevision(m_windowBackgroundRevision + 1);
                emit customWindowBackgroundPathChanged();
                if (!outcome.changed)
                    showAlert(log::model(), failure + outcome.error);
                done();
            });
    });
}

QFuture<void> AppModel::sanitizeWindowBackgroundPathIfNeeded()
{
    if (customWindowBackgroundPath().isEmpty())
        return QtFuture::makeReadyFuture();
    m_forgetMissingBackground = true;
    if (!m_backgroundSanitized) {
        m_backgroundSanitized = std::make_shared<QPromise<void>>();
        m_backgroundSanitized->start();
    }
    QFuture<void> looked = m_backgroundSanitized->future();
    lookAtWindowBackground();
    return looked;
}

} // namespace roror
