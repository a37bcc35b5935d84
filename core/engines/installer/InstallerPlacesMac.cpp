#include "core/engines/installer/InstallerPlaces.h"

#include "core/model/AppLocalization.h"
#include "core/support/StandardPath.h"

#include <QDir>

namespace roror::InstallerPlaces {

namespace {

QString path(const QString& base, std::initializer_list<const char*> components)
{
    QString result = base;
    for (const char* component : components)
        result = joinPath(result, QString::fromUtf8(component));
    return result;
}

} // namespace

QList<LabelledLocation> macLocations(const QString& home, const QString& sharedRoot)
{
    using AppLocalization::coreText;
    const QString shared = coreText(QStringLiteral("共享"), QStringLiteral("Shared"));
    const QString telegram = QStringLiteral("Telegram");
    QList<LabelledLocation> locations = {
        {path(home, {"Downloads"}), coreText(QStringLiteral("下载"), QStringLiteral("Downloads"))},
        {path(home, {"Desktop"}), coreText(QStringLiteral("桌面"), QStringLiteral("Desktop"))},
        {path(home, {"Documents"}), coreText(QStringLiteral("文稿"), QStringLiteral("Documents"))},
        {path(home, {"Public"}), coreText(QStringLiteral("公共"), QStringLiteral("Public"))},
        {path(home, {"Library", "Downloads"}), coreText(QStringLiteral("资源库"), QStringLiteral("Library"))},
        {sharedRoot, shared},
        {path(sharedRoot, {"Downloads"}), shared},
        {path(home, {"Library", "Caches", "Homebrew"}), QStringLiteral("Homebrew")},
        {path(home, {"Library", "Mobile Documents", "com~apple~CloudDocs", "Downloads"}), QStringLiteral("iCloud")},
        {path(home, {"Library", "Containers", "com.apple.mail", "Data", "Library", "Mail Downloads"}),
         coreText(QStringLiteral("邮件"), QStringLiteral("Mail"))},
        {path(home, {"Library", "Application Support", "Telegram Desktop"}), telegram},
        {path(home, {"Downloads", "Telegram Desktop"}), telegram},
    };
    if (standardizedPath(home) == standardizedPath(QDir::homePath())) {
        const QString cask = QStringLiteral("Homebrew Cask");
        locations.append({QStringLiteral("/Library/Updates"),
                          coreText(QStringLiteral("系统更新"), QStringLiteral("System Updates"))});
        locations.append({QStringLiteral("/opt/homebrew/Caskroom"), cask});
        locations.append({QStringLiteral("/usr/local/Caskroom"), cask});
    }
    return locations;
}

const QStringList& macKinds()
{
    static const QStringList kinds = {
        QStringLiteral("dmg"), QStringLiteral("pkg"), QStringLiteral("mpkg"),         QStringLiteral("iso"),
        QStringLiteral("xip"), QStringLiteral("zip"), QStringLiteral("appinstaller"), QStringLiteral("mobileconfig"),
    };
    return kinds;
}

const QStringList& macArchiveMarkers()
{
    static const QStringList markers = {
        QStringLiteral(".app"),
        QStringLiteral(".pkg"),
        QStringLiteral(".dmg"),
        QStringLiteral(".xip"),
    };
    return markers;
}

const QByteArrayList& macArchiveTailMarkers()
{
    static const QByteArrayList markers = {".app/", ".pkg/", ".dmg", ".xip"};
    return markers;
}

} // namespace roror::InstallerPlaces
