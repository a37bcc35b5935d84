/*
 * Turns update failures into text for the user. Each message goes through
 * AppLocalization::coreText with a Chinese wording and an English one. Decoding errors name the
 * faulty JSON key in quotes, and use a whole-document wording when the key is empty. Network
 * errors get our own Chinese wording for common codes and keep the network layer's own text as the
 * English form.
 */
#include "core/update/UpdateError.h"

#include "core/model/AppLocalization.h"

#include <QNetworkReply>

namespace roror {

QString UpdateDecodingError::errorDescription() const
{
    using AppLocalization::coreText;
    // The key is wrapped in double quotes, e.g. version becomes "version", so every keyed message
    // names it the same way.
    const QString quoted = QStringLiteral("\"%1\"").arg(m_key);
    switch (m_kind) {
    case Kind::keyNotFound:
        return coreText(QStringLiteral("更新信息缺少 %1。").arg(quoted),
                        QStringLiteral("The update information has no %1.").arg(quoted));
    case Kind::valueNotFound:
        return coreText(QStringLiteral("更新信息中的 %1 为空。").arg(quoted),
                        QStringLiteral("The update information's %1 is null.").arg(quoted));
    case Kind::typeMismatch:
        // An empty key means the top-level JSON value was not an object.
        if (m_key.isEmpty())
            return coreText(QStringLiteral("更新信息不是一个 JSON 对象。"),
                            QStringLiteral("The update information is not a JSON object."));
        return coreText(QStringLiteral("更新信息中的 %1 类型不正确。").arg(quoted),
                        QStringLiteral("The update information's %1 has the wrong type.").arg(quoted));
    case Kind::invalidValue:
        return coreText(QStringLiteral("更新信息中的 %1 无效。").arg(quoted),
                        QStringLiteral("The update information's %1 is invalid.").arg(quoted));
    case Kind::dataCorrupted:
        // Without a key the body did not parse as JSON; with one, that key's text did not parse as
        // an address.
        if (m_key.isEmpty())
            return coreText(QStringLiteral("更新信息不是有效的 JSON。"),
                            QStringLiteral("The update information is not valid JSON."));
        return coreText(QStringLiteral("更新信息中的 %1 不是有效的地址。").arg(quoted),
                        QStringLiteral("The update information's %1 is not a valid address.").arg(quoted));
    }
    // Reached only if m_kind holds a value outside the enum; the description is then empty.
    return {};
}

QString networkReasonText(int code, const QString& networkText, const QString& host)
{
    using AppLocalization::coreText;
    // An empty host is shown as "?" rather than leaving a gap in the sentence.
    const QString shownHost = host.isEmpty() ? QStringLiteral("?") : host;
    // The int is read as a QNetworkReply::NetworkError; any code not listed falls to default.
    switch (QNetworkReply::NetworkError(code)) {
    case QNetworkReply::ConnectionRefusedError:
        return coreText(QStringLiteral("%1 拒绝了连接").arg(shownHost), networkText);
    case QNetworkReply::RemoteHostClosedError:
        return coreText(QStringLiteral("%1 关闭了连接").arg(shownHost), networkText);
    case QNetworkReply::HostNotFoundError:
        return coreText(QStringLiteral("找不到主机 %1").arg(shownHost), networkText);
    case QNetworkReply::TimeoutError:
    // A reply that was aborted is worded as a time-out, like a real one.
    case QNetworkReply::OperationCanceledError:
        return coreText(QStringLiteral("连接 %1 超时").arg(shownHost), networkText);
    case QNetworkReply::SslHandshakeFailedError:
        return coreText(QStringLiteral("无法与 %1 建立安全连接").arg(shownHost), networkText);
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return coreText(QStringLiteral("网络连接不可用"), networkText);
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return coreText(QStringLiteral("无法通过代理服务器连接"), networkText);
    case QNetworkReply::ContentNotFoundError:
        return coreText(QStringLiteral("服务器上找不到该文件"), networkText);
    case QNetworkReply::ContentAccessDenied:
        return coreText(QStringLiteral("服务器拒绝了访问"), networkText);
    // Unlisted codes keep the network layer's text in both languages.
    default:
        return networkText;
    }
}

} // namespace roror
