#include "platform/desktop/FileManager.h"

#include "base/LocalFileUrl.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

namespace roror::FileManager {

namespace {

const QString kService = QStringLiteral("org.freedesktop.FileManager1");

bool openParent(const QString& path)
{
    const std::optional<QUrl> folder = localFileUrl(QFileInfo(path).absolutePath());
    return folder && QDesktopServices::openUrl(*folder);
}

// Asked only when a file manager owns the name (or can be started for it), so a desktop without
// one falls back to the folder at once instead of waiting for a reply that never comes.
bool fileManagerOnBus(QDBusConnection& bus)
{
    if (!bus.isConnected() || !bus.interface())
        return false;
    const auto registered = bus.interface()->isServiceRegistered(kService);
    if (registered.isValid() && registered.value())
        return true;
    const auto activatable = bus.interface()->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(kService);
}

} // namespace

void reveal(const QString& path, QObject* context, std::function<void(bool shown)> done, QDBusConnection bus)
{
    // An item whose name cannot be told from another's is never shown selected: its folder is.
    const std::optional<QUrl> item = localFileUrl(path);
    if (!item || !fileManagerOnBus(bus)) {
        const bool shown = openParent(path);
        QTimer::singleShot(0, context, [done = std::move(done), shown] { done(shown); });
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, QStringLiteral("/org/freedesktop/FileManager1"),
                                                       kService, QStringLiteral("ShowItems"));
    // Percent-encoded, so that a name that is not UTF-8 reaches it as its bytes.
    call << QStringList{QString::fromLatin1(item->toEncoded())} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [path, done = std::move(done)](QDBusPendingCallWatcher* w) {
                         w->deleteLater();
                         done(!w->isError() || openParent(path));
                     });
}

bool open(const QString& path)
{
    const std::optional<QUrl> url = localFileUrl(path);
    return url && QDesktopServices::openUrl(*url);
}

} // namespace roror::FileManager
