/*
 * Fetches the update feed and decodes it into RororUpdateInfo, handed back through a QFuture that
 * is finished on every path. An address that fails the security check is refused before any
 * network use. Otherwise an UpdateFetch runs on its own network manager, which also owns a
 * single-shot deadline timer. The promise, the stop reason and the gathered body are shared by the
 * signal handlers. The size limit is enforced both on the announced length and on the bytes read,
 * and the finished handler turns the outcome into the future's result or exception, then deletes
 * the manager.
 */
#include "core/update/UpdateService.h"

#include "core/model/AppLocalization.h"
#include "base/Log.h"
#include "core/update/UpdateConfiguration.h"
#include "core/update/UpdateFetch.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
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

// Only 2xx counts; an invalid variant, where no HTTP status arrived, counts as failure.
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

// Gives each kind's text in both languages through coreText; feedTooLarge shows the limit in whole
// MiB by shifting right 20 bits, so a 2097152-byte limit reads as 2.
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
    // Reached only for a kind outside the cases above, which then has an empty description.
    return {};
}

QFuture<RororUpdateInfo> UpdateService::fetchLatest(const QUrl& url, std::chrono::milliseconds timeLimit) const
{
    // Shared so that the finished handler, which outlives this call, can complete it; started at
    // once so the future reports running.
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
    // Fetch and deadline timer are children of the manager, so deleting the manager in the
    // finished handler releases all three.
    auto* fetch = new UpdateFetch(manager, url, {transferTimeoutMs, readBufferBytes}, manager);
    // Why the load was stopped from here before it ended, if it was.
    auto stopped = std::make_shared<std::optional<UpdateServiceError>>();
    auto* deadline = new QTimer(manager);
    deadline->setSingleShot(true);
    // The timeout is recorded before aborting, so the finished handler reports it instead of the
    // error the abort leaves on the reply.
    QObject::connect(deadline, &QTimer::timeout, manager, [fetch, stopped] {
        *stopped = UpdateServiceError::timedOut();
        fetch->abort();
    });
    // A fetch that finishes first stops the timer, so it cannot abort a completed load.
    QObject::connect(fetch, &UpdateFetch::finished, deadline, &QTimer::stop);
    deadline->start(timeLimit);
    auto body = std::make_shared<FeedBody>();
    // The first call past the limit marks the body, drops what was gathered and aborts; later
    // calls do nothing. A size equal to the limit is accepted.
    const auto stopWhenTooLarge = [fetch, body](qint64 bytes) {
        if (bytes <= feedByteLimit || body->tooLarge)
            return;
        body->tooLarge = true;
        body->bytes.clear();
        fetch->abort();
    };
    // An announced length past the limit ends the load before any of the body is read.
    QObject::connect(fetch, &UpdateFetch::metaDataChanged, manager, [fetch, stopWhenTooLarge] {
        QNetworkReply* reply = fetch->reply();
        bool known = false;
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        // Only a success answer's length is weighed, since an error body is never kept.
        if (known && isSuccessStatus(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute)))
            stopWhenTooLarge(length);
    });
    QObject::connect(fetch, &UpdateFetch::readyRead, manager, [fetch, body, stopWhenTooLarge] {
        QNetworkReply* reply = fetch->reply();
        // Read even when the data is then dropped, because the network layer holds only
        // readBufferBytes and waits for reads; at most one byte past the limit is taken per call.
        const QByteArray data = reply->read(feedByteLimit + 1);
        // The body of an error answer is never looked at.
        if (body->tooLarge || !isSuccessStatus(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute)))
            return;
        // With 100 bytes held and 50 arriving, 150 is weighed against the limit.
        stopWhenTooLarge(body->bytes.size() + data.size());
        if (!body->tooLarge)
            body->bytes += data;
    });
    // Outcomes are weighed in order: a stop from here, a refused address or redirect, no status, a
    // non-2xx status, an oversized body, a transport error, then the rest still buffered.
    QObject::connect(fetch, &UpdateFetch::finished, manager, [promise, manager, fetch, stopped, body] {
        QNetworkReply* reply = fetch->reply();
        try {
            // A timeout wins over whatever the abort left on the reply.
            if (*stopped)
                throw **stopped;
            if (fetch->refusal() == UpdateFetch::Refusal::insecureAddress)
                throw UpdateServiceError::insecureFeed();
            if (fetch->refusal() == UpdateFetch::Refusal::tooManyRedirects)
                throw UpdateServiceError::tooManyRedirects();
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            // Without a status no HTTP answer arrived: a transport error is reported as one,
            // anything else as an invalid response.
            if (!status.isValid()) {
                if (reply->error() != QNetworkReply::NoError)
                    throw UpdateTransportError(int(reply->error()), reply->errorString(), reply->url().host());
                throw UpdateServiceError::invalidResponse();
            }
            const int code = status.toInt();
            if (code < 200 || code > 299)
                throw UpdateServiceError::serverStatus(code);
            // Weighed before the reply's error, since the abort that set it leaves the reply with
            // a cancellation error.
            if (body->tooLarge)
                throw UpdateServiceError::feedTooLarge();
            if (reply->error() != QNetworkReply::NoError)
                throw UpdateTransportError(int(reply->error()), reply->errorString(), reply->url().host());
            // Whatever is still buffered is taken under the same limit.
            const QByteArray rest = reply->read(feedByteLimit + 1);
            if (body->bytes.size() + rest.size() > feedByteLimit)
                throw UpdateServiceError::feedTooLarge();
            body->bytes += rest;
            // A throw from decode reaches the catch blocks below and becomes the future's
            // exception.
            promise->addResult(RororUpdateInfo::decode(body->bytes));
            qCInfo(roror::log::update) << "feed read from" << fetch->url().toString();
        } catch (const UpdateError& error) {
            qCWarning(roror::log::update) << "feed" << fetch->url().toString() << ":" << error.errorDescription();
            promise->setException(std::current_exception());
        } catch (...) {
            qCWarning(roror::log::update) << "feed" << fetch->url().toString() << "could not be read";
            promise->setException(std::current_exception());
        }
        promise->finish();
        // Deleted later, because this runs inside a signal from an object the manager owns.
        manager->deleteLater();
    });
    return future;
}

} // namespace roror
