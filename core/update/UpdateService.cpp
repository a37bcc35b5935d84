#include "core/update/UpdateService.h"

#include "core/model/AppLocalization.h"
#include "core/support/Log.h"
#include "core/update/UpdateConfiguration.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QTimer>
#include <memory>
#include <optional>

namespace roror {

namespace {
// The load gives up when no data arrives for this long.
constexpr int transferTimeoutMs = 60000;
// What the network layer may hold ahead of us; with it set, the transfer waits for our reads.
constexpr qint64 readBufferBytes = 64 * 1024;

bool isSuccessStatus(const QVariant& status)
{
    return status.isValid() && status.toInt() >= 200 && status.toInt() <= 299;
}

// The feed is read into this as it arrives, up to UpdateService::feedByteLimit.
struct FeedBody {
    QByteArray bytes;
    bool tooLarge = false;
};
} // namespace

QString UpdateServiceError::errorDescription() const
{
    switch (m_kind) {
    case Kind::serverStatus:
        return AppLocalization::coreText(QStringLiteral("更新检查没有成功，服务器返回 %1。").arg(m_code),
                                         QStringLiteral("The update check failed with server status %1.").arg(m_code));
    case Kind::invalidResponse:
        return AppLocalization::coreText(QStringLiteral("更新信息格式不正确。"),
                                         QStringLiteral("The update information is invalid."));
    case Kind::insecureFeed:
        return AppLocalization::coreText(QStringLiteral("更新地址必须使用 https。"),
                                         QStringLiteral("The update feed address must use https."));
    case Kind::feedTooLarge:
        return AppLocalization::coreText(
            QStringLiteral("更新信息太大，超过了 %1 MiB。").arg(UpdateService::feedByteLimit >> 20),
            QStringLiteral("The update information is larger than %1 MiB.").arg(UpdateService::feedByteLimit >> 20));
    case Kind::timedOut:
        return AppLocalization::coreText(
            QStringLiteral("更新检查超时：服务器发送更新信息太慢。"),
            QStringLiteral("The update check timed out: the server sent the update information too slowly."));
    case Kind::tooManyRedirects:
        return AppLocalization::coreText(
            QStringLiteral("更新检查没有成功：更新地址重定向的次数太多。"),
            QStringLiteral("The update check failed: the update address redirected too many times."));
    }
    return {};
}

QFuture<RororUpdateInfo> UpdateService::fetchLatest(const QUrl& url, std::chrono::milliseconds timeLimit) const
{
    auto promise = std::make_shared<QPromise<RororUpdateInfo>>();
    QFuture<RororUpdateInfo> future = promise->future();
    promise->start();
    if (!UpdateConfiguration::isSecureAddress(url)) {
        qCWarning(roror::log::update) << "feed address refused:" << url.toString();
        promise->setException(std::make_exception_ptr(UpdateServiceError::insecureFeed()));
        promise->finish();
        return future;
    }

    // One manager per fetch, so the service itself keeps nothing between fetches.
    auto* manager = new QNetworkAccessManager;
    QNetworkRequest request(url);
    request.setTransferTimeout(transferTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply* reply = manager->get(request);
    reply->setReadBufferSize(readBufferBytes);
    // Why the load was stopped from here before it ended, if it was.
    auto stopped = std::make_shared<std::optional<UpdateServiceError>>();
    auto* deadline = new QTimer(manager);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, manager, [reply, stopped] {
        *stopped = UpdateServiceError::timedOut();
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, deadline, &QTimer::stop);
    deadline->start(timeLimit);
    auto body = std::make_shared<FeedBody>();
    const auto stopWhenTooLarge = [reply, body](qint64 bytes) {
        if (bytes <= feedByteLimit || body->tooLarge)
            return;
        body->tooLarge = true;
        body->bytes.clear();
        reply->abort();
    };
    // An announced length past the limit ends the load before any of the body is read.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, manager, [reply, stopWhenTooLarge] {
        bool known = false;
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && isSuccessStatus(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute)))
            stopWhenTooLarge(length);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, manager, [reply, body, stopWhenTooLarge] {
        const QByteArray data = reply->read(feedByteLimit + 1);
        // The body of an error answer is never looked at.
        if (body->tooLarge || !isSuccessStatus(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute)))
            return;
        stopWhenTooLarge(body->bytes.size() + data.size());
        if (!body->tooLarge)
            body->bytes += data;
    });
    auto trail = std::make_shared<UpdateConfiguration::RedirectTrail>(url);
    QObject::connect(reply, &QNetworkReply::redirected, manager, [reply, stopped, trail](const QUrl& target) {
        if (!UpdateConfiguration::isSecureAddress(target))
            *stopped = UpdateServiceError::insecureFeed();
        else if (!trail->follow(target))
            *stopped = UpdateServiceError::tooManyRedirects();
        else {
            emit reply->redirectAllowed();
            return;
        }
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, manager, [promise, manager, reply, stopped, body, trail] {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        try {
            if (*stopped)
                throw **stopped;
            if (trail->ended(status))
                throw UpdateServiceError::tooManyRedirects();
            if (!status.isValid()) {
                if (reply->error() != QNetworkReply::NoError)
                    throw UpdateTransportError(int(reply->error()), reply->errorString());
                throw UpdateServiceError::invalidResponse();
            }
            const int code = status.toInt();
            if (code < 200 || code > 299)
                throw UpdateServiceError::serverStatus(code);
            if (body->tooLarge)
                throw UpdateServiceError::feedTooLarge();
            if (reply->error() != QNetworkReply::NoError)
                throw UpdateTransportError(int(reply->error()), reply->errorString());
            const QByteArray rest = reply->read(feedByteLimit + 1);
            if (body->bytes.size() + rest.size() > feedByteLimit)
                throw UpdateServiceError::feedTooLarge();
            body->bytes += rest;
            promise->addResult(RororUpdateInfo::decode(body->bytes));
            qCInfo(roror::log::update) << "feed read from" << reply->url().toString();
        } catch (const UpdateError& error) {
            qCWarning(roror::log::update) << "feed" << reply->url().toString() << ":" << error.errorDescription();
            promise->setException(std::current_exception());
        } catch (...) {
            qCWarning(roror::log::update) << "feed" << reply->url().toString() << "could not be read";
            promise->setException(std::current_exception());
        }
        promise->finish();
        manager->deleteLater();
    });
    return future;
}

} // namespace roror
