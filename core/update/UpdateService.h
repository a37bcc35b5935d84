#pragma once

#include "core/update/RororUpdateInfo.h"
#include "core/update/UpdateError.h"

#include <QFuture>
#include <QUrl>
#include <chrono>

namespace roror {

// The failures the feed fetch detects itself.
class UpdateServiceError : public UpdateError {
public:
    // insecureFeed: the feed address (or a redirect) is neither https nor http to this machine.
    // feedTooLarge: the body passed UpdateService::feedByteLimit; the load was stopped there.
    // timedOut: the feed did not arrive whole within the fetch's time limit.
    // tooManyRedirects: the address kept redirecting (a loop, or past RedirectTrail::limit hops).
    enum class Kind { serverStatus, invalidResponse, insecureFeed, feedTooLarge, timedOut, tooManyRedirects };

    static UpdateServiceError serverStatus(int code) { return UpdateServiceError(Kind::serverStatus, code); }
    static UpdateServiceError invalidResponse() { return UpdateServiceError(Kind::invalidResponse, 0); }
    static UpdateServiceError insecureFeed() { return UpdateServiceError(Kind::insecureFeed, 0); }
    static UpdateServiceError feedTooLarge() { return UpdateServiceError(Kind::feedTooLarge, 0); }
    static UpdateServiceError timedOut() { return UpdateServiceError(Kind::timedOut, 0); }
    static UpdateServiceError tooManyRedirects() { return UpdateServiceError(Kind::tooManyRedirects, 0); }

    Kind kind() const { return m_kind; }
    int code() const { return m_code; } // the HTTP status of serverStatus
    QString errorDescription() const override;
    bool operator==(const UpdateServiceError& other) const
    {
        return m_kind == other.m_kind && (m_kind != Kind::serverStatus || m_code == other.m_code);
    }

private:
    UpdateServiceError(Kind kind, int code)
        : m_kind(kind)
        , m_code(code)
    {
    }

    Kind m_kind;
    int m_code;
};

// Reads the update feed. Holds no state; a new one may be made for every check.
class UpdateService {
public:
    // The largest feed body read; a feed is a few hundred bytes, so anything past this is refused
    // while it arrives, before it can take the memory it announces.
    static constexpr qint64 feedByteLimit = qint64(1) << 20;
    // How long a whole fetch may take, redirects included. A server that sends a byte now and then
    // never trips the idle time-out; this ends it. Ample for feedByteLimit on a slow line.
    static constexpr std::chrono::milliseconds feedTimeLimit{30000};

    UpdateService() = default;

    // One plain GET of the feed, decoded as a RororUpdateInfo. The load runs on the calling thread's
    // event loop, so call it from a thread that has one. The future fails with UpdateTransportError
    // when nothing could be loaded, UpdateServiceError for an address or redirect that is not secure
    // (nothing is fetched then), too many redirects, a non-HTTP answer, a status outside 200...299, a
    // body past feedByteLimit or a fetch that passed `timeLimit`, and UpdateDecodingError for a body
    // that is not the record.
    QFuture<RororUpdateInfo> fetchLatest(const QUrl& url, std::chrono::milliseconds timeLimit = feedTimeLimit) const;
};

} // namespace roror
