#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QUrl>
#include <functional>

#include <QTcpSocket>

namespace roror::test {

struct HttpResponse {
    int status = 200;
    QByteArray reason = "OK";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    bool contentLength = true;  // false: no Content-Length, the end of the body is the end of the connection
    qsizetype holdAfter = -1;   // >= 0: send only this many body bytes, then wait for releaseHeld()/dropHeld()
    bool endless = false;       // send the body over and over until the client goes away (no Content-Length)
    qint64 endlessUpTo = -1;    // >= 0: an endless body ends (the connection closes) after this many bytes
    int trickleEveryMs = 0;     // > 0: the body goes out a little at each interval (round and round when endless)
    qsizetype trickleBytes = 1; // how much goes out at each interval
};

// A chain of redirects to route with TestHttpServer::routeRedirects: 1, 2, 5, 20 and 21 hops, by whole
// or relative addresses. The 21st hop is one past the limit, so that chain never arrives.
struct RedirectChain {
    int hops;
    bool relative;
    bool arrives;

    static const QList<RedirectChain>& all();
    QString prefix() const;
    // How often each address of the chain should have been asked: once, up to the twentieth redirect.
    QList<int> expectedRequests() const;
};

// A tiny HTTP/1.1 server on 127.0.0.1 that answers each path with a fixed response and closes.
class TestHttpServer {
public:
    TestHttpServer();
    ~TestHttpServer();

    QUrl url(const QString& path) const;
    quint16 port() const { return m_server.serverPort(); }
    void route(const QString& path, const HttpResponse& response);
    // Routes a chain of `hops` redirects (302) from `prefix`/0 to `prefix`/`hops`, which answers with
    // `answer`; each Location is relative to the address that gives it when `relative`, else a whole
    // address. Returns the chain's first address.
    QUrl routeRedirects(const QString& prefix, int hops, const HttpResponse& answer, bool relative);

    int requestCount(const QString& path) const { return m_requests.value(path); }
    // How often each address of `chain` was asked.
    QList<int> requestCounts(const RedirectChain& chain) const;
    int heldCount() const { return int(m_held.size()); }
    int closedCount() const { return m_closed; }
    // Body bytes sent so far by endless responses.
    qint64 endlessBytesSent() const { return m_endlessSent; }
    // Sends the rest of every held response and closes those connections.
    void releaseHeld();
    // Closes every held connection before its body is complete.
    void dropHeld();

private:
    struct Held {
        QPointer<QTcpSocket> socket;
        QByteArray rest;
    };

    void answer(QTcpSocket* socket, const QByteArray& request);

    QTcpServer m_server;
    QHash<QString, HttpResponse> m_routes;
    QHash<QString, int> m_requests;
    QList<Held> m_held;
    int m_closed = 0;
    qint64 m_endlessSent = 0;
};

// Processes events until `done` holds or `timeoutMs` has passed; true when it holds.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 30000);

} // namespace roror::test
