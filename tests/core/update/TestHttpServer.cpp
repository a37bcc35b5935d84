/*
 * Runs a local HTTP/1.1 server for the update tests. It answers each request with the response
 * registered for its path, or with a 404. A request is answered once its buffered bytes hold the
 * blank line that ends the head. answer then reads the path from the request line, counts it, and
 * sends the body in one of four ways: all at once, in timed trickles, repeated without end, or
 * held partway until releaseHeld or dropHeld. The routes, request counts, held sockets, closed
 * count and endless byte total are state the tests read back. routeRedirects turns RedirectChain
 * values into 302 chains, and requestCounts lines up with expectedRequests for comparison.
 */
#include "TestHttpServer.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <algorithm>

namespace roror::test {

TestHttpServer::TestHttpServer()
{
    // Port 0 lets the system pick a free port, and url and port read it back from serverPort, so
    // no fixed port is assumed.
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            // Each connection gets its own buffer, shared with the readyRead lambda, so a request
            // head that arrives over several reads is gathered before it is answered.
            auto buffer = std::make_shared<QByteArray>();
            // The socket is the context object, so these lambdas go away with it. deleteLater
            // frees the socket after it disconnects, and m_closed feeds closedCount.
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                ++m_closed;
                socket->deleteLater();
            });
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                // Only the head is awaited: once the blank line arrives, the whole buffer is
                // answered and cleared, and any request body is never waited for.
                if (buffer->contains("\r\n\r\n")) {
                    const QByteArray request = *buffer;
                    buffer->clear();
                    answer(socket, request);
                }
            });
        }
    });
}

// Held sockets are aborted rather than closed, so their bodies stay incomplete. QPointer turns
// sockets already deleted into nulls, which are skipped.
TestHttpServer::~TestHttpServer()
{
    for (const Held& held : m_held) {
        if (held.socket)
            held.socket->abort();
    }
}

QUrl TestHttpServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

void TestHttpServer::route(const QString& path, const HttpResponse& response)
{
    // A later route for the same path replaces the earlier one.
    m_routes.insert(path, response);
}

const QList<RedirectChain>& RedirectChain::all()
{
    // Each hop count appears once for each address form. Only the 21-hop chains are marked as not
    // arriving, one past the twenty counted in expectedRequests.
    static const QList<RedirectChain> chains{
        {1, false, true}, {2, false, true}, {5, false, true}, {20, false, true}, {21, false, false},
        {1, true, true},  {2, true, true},  {5, true, true},  {20, true, true},  {21, true, false},
    };
    return chains;
}

QString RedirectChain::prefix() const
{
    // For example, 5 hops by relative addresses gives /chain-5-relative.
    return QStringLiteral("/chain-%1-%2").arg(hops).arg(relative ? "relative" : "whole");
}

QList<int> RedirectChain::expectedRequests() const
{
    QList<int> counts;
    for (int i = 0; i <= hops; ++i)
        counts.append(i <= 20 ? 1 : 0);
    return counts;
}

QList<int> TestHttpServer::requestCounts(const RedirectChain& chain) const
{
    QList<int> counts;
    // Reads the same addresses in the same order as expectedRequests, so the two lists compare
    // directly.
    for (int i = 0; i <= chain.hops; ++i)
        counts.append(requestCount(QStringLiteral("%1/%2").arg(chain.prefix()).arg(i)));
    return counts;
}

QUrl TestHttpServer::routeRedirects(const QString& prefix, int hops, const HttpResponse& answer, bool relative)
{
    const auto step = [&](int i) { return QStringLiteral("%1/%2").arg(prefix).arg(i); };
    for (int i = 0; i < hops; ++i) {
        // Relative forms in turn: a sibling name, an absolute path, and one through "..".
        const QStringList forms{QString::number(i + 1), step(i + 1),
                                QStringLiteral("../%1/%2").arg(prefix.section(QLatin1Char('/'), -1)).arg(i + 1)};
        // Relative forms cycle with i % 3. For prefix /chain-5-relative, hop 0 sends "1", hop 1
        // sends /chain-5-relative/2, hop 2 sends "../chain-5-relative/3", and hop 3 sends "4".
        // Each resolves against prefix/i to prefix/(i+1).
        const QByteArray location = relative ? forms.at(i % forms.size()).toUtf8() : url(step(i + 1)).toEncoded();
        route(step(i), {302, "Found", {}, {{"Location", location}}});
    }
    // Only the last address gives the final answer; every earlier one is a 302.
    route(step(hops), answer);
    return url(step(0));
}

void TestHttpServer::answer(QTcpSocket* socket, const QByteArray& request)
{
    // The request line is split on spaces and its second word is the path, so "GET /a HTTP/1.1"
    // gives /a. A line with fewer words is counted under an empty path.
    const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
    const QString path = words.size() > 1 ? QString::fromUtf8(words[1]) : QString();
    // Every request is counted, including those answered with 404.
    m_requests[path] += 1;
    HttpResponse response;
    if (m_routes.contains(path))
        response = m_routes.value(path);
    else
        response = HttpResponse{404, "Not Found", "no such path"};

    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + response.reason + "\r\n";
    // Every reply closes its connection, so each request needs a new one.
    head += "Connection: close\r\n";
    // Content-Length is left out when contentLength is false or the body is endless, so the client
    // can only find the end where the connection closes.
    if (response.contentLength && !response.endless)
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    for (const auto& [name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    head += "\r\n";

    // Trickling is checked first, so it overrides holdAfter. An endless trickle loops through the
    // body on the timer instead of using topUp.
    if (response.trickleEveryMs > 0) {
        // A little now and then: a steady slow link, or one never idle long enough for an idle time-out.
        socket->write(head);
        // The timer is parented to the socket, so it is deleted with the socket. next is the
        // offset of the first unsent byte, shared by the lambda's copies.
        auto* timer = new QTimer(socket);
        auto next = std::make_shared<qsizetype>(0);
        QObject::connect(timer, &QTimer::timeout, socket, [socket, response, next] {
            if (*next >= response.body.size()) {
                if (!response.endless) {
                    socket->disconnectFromHost();
                    return;
                }
                *next = 0;
            }
            // Example: with a 5-byte body and trickleBytes 2, the ticks write 2, 2 and 1 bytes.
            // The next tick either closes or, when endless, restarts at offset 0.
            const qsizetype count = std::min(response.trickleBytes, response.body.size() - *next);
            socket->write(response.body.mid(*next, count));
            *next += count;
        });
        timer->start(response.trickleEveryMs);
        return;
    }
    if (response.endless) {
        // Keeps a little queued, topping it up as the client reads, until the client hangs up.
        const QByteArray chunk = response.body;
        const qint64 upTo = response.endlessUpTo;
        auto sent = std::make_shared<qint64>(0);
        const auto topUp = [this, socket, chunk, upTo, sent] {
            // Queues copies of the body while less than four bodies' worth is waiting, so memory
            // stays bounded. bytesWritten calls topUp again as the queue drains, and the loop
            // stops once the socket is no longer connected.
            while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 4 * chunk.size()) {
                // The limit is checked before each write, so the total can pass it by up to one
                // body. With a 10-byte body and endlessUpTo 25, three writes send 30 bytes, and
                // then the connection closes.
                if (upTo >= 0 && *sent >= upTo) {
                    socket->disconnectFromHost();
                    return;
                }
                socket->write(chunk);
                *sent += chunk.size();
                // m_endlessSent totals all endless responses together, across connections.
                m_endlessSent += chunk.size();
            }
        };
        // Connected before the first write, so no bytesWritten signal for the head is missed.
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, topUp);
        socket->write(head);
        topUp();
        return;
    }
    if (response.holdAfter >= 0) {
        // Sends the head and the first holdAfter body bytes right away, and keeps the rest in
        // m_held with the connection open. A holdAfter past the body's end sends the whole body
        // and leaves an empty rest.
        socket->write(head + response.body.left(response.holdAfter));
        socket->flush();
        m_held.append({socket, response.body.mid(response.holdAfter)});
        return;
    }
    socket->write(head + response.body);
    socket->disconnectFromHost();
}

void TestHttpServer::releaseHeld()
{
    // m_held is emptied before the loop, so a second call finds nothing. Sockets deleted meanwhile
    // read as null and are skipped.
    const QList<Held> held = std::exchange(m_held, {});
    for (const Held& h : held) {
        if (!h.socket)
            continue;
        h.socket->write(h.rest);
        h.socket->disconnectFromHost();
    }
}

void TestHttpServer::dropHeld()
{
    // abort drops any queued bytes and closes at once, so the client sees a body cut short.
    const QList<Held> held = std::exchange(m_held, {});
    for (const Held& h : held) {
        if (h.socket)
            h.socket->abort();
    }
}

bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    // Events keep being processed while waiting, which the sockets and timers above need in order
    // to make progress.
    return QTest::qWaitFor(done, timeoutMs);
}

} // namespace roror::test
