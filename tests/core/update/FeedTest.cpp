/*
 * Checks how the update feed address is chosen and how UpdateService fetches and judges the feed,
 * against a local TestHttpServer whose routes give each case its own status, headers, body, pacing
 * or redirects. Every fetch goes through fetch(), which waits for the future and turns its outcome
 * into either a record or the exception it ended with. errorAs() then sorts that exception by
 * type, so one comparison checks both the kind of failure and its value. Error messages are
 * checked in English and Chinese, either by switching the test environment's language preference
 * or by opening a language scope.
 */
#include "TestHttpServer.h"

#include "core/model/AppLocalization.h"
#include "core/update/UpdateConfiguration.h"
#include "core/update/UpdateService.h"
#include "tests/support/TestEnv.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <memory>
#include <gtest/gtest.h>

using namespace roror;
using roror::test::HttpResponse;
using roror::test::TestHttpServer;

namespace {

// The table fixes the order of the sources. A trimmed, non-blank environment value wins, and a
// blank or empty one falls through to the trimmed configured value. An environment value that does
// not parse gives no address at all rather than falling back. An address that parses is kept as
// given, plain http with a port included, because the https rule is applied only when fetching.
TEST(UpdateFeedAddress, EnvironmentFirstThenConfiguredAddress)
{
    struct Case {
        const char* name;
        std::optional<QString> environment; // absent: the variable is not set
        QString configured;
        // No value means feedURL must give no address.
        std::optional<QString> expected;
    };
    const QString a = QStringLiteral("https://a.example.org/feed.json");
    const QString b = QStringLiteral("https://b.example.org/feed.json");
    const Case cases[] = {
        {"nothing configured", std::nullopt, QString(), std::nullopt},
        {"environment wins", a, b, a},
        {"environment alone", a, QString(), a},
        {"configured alone", std::nullopt, b, b},
        {"blank environment falls through", QStringLiteral("  \t\n"), b, b},
        {"empty environment falls through", QString(), b, b},
        {"environment trimmed", QStringLiteral("  ") + a + QStringLiteral("\n"), b, a},
        {"configured trimmed", std::nullopt, QStringLiteral(" ") + b + QStringLiteral("\n"), b},
        {"unparsable environment decides alone", QStringLiteral("https://exa mple.org/feed"), b, std::nullopt},
        {"unparsable configured", std::nullopt, QStringLiteral("ht tp://b"), std::nullopt},
        {"blank configured", std::nullopt, QStringLiteral("   "), std::nullopt},
        {"used as given", QStringLiteral("http://127.0.0.1:8080"), QString(), QStringLiteral("http://127.0.0.1:8080")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment environment;
        // An unrelated variable keeps the environment from being empty, so only the named variable
        // can change the result.
        environment.insert(QStringLiteral("OTHER"), QStringLiteral("x"));
        if (c.environment)
            environment.insert(QStringLiteral("ROROR_UPDATE_FEED_URL"), *c.environment);
        // The two-argument form takes both sources explicitly and leaves the process's own
        // environment alone.
        const std::optional<QUrl> url = UpdateConfiguration::feedURL(c.configured, environment);
        // Presence must match first, so the dereference below runs only when both the result and
        // the expectation exist.
        ASSERT_EQ(url.has_value(), c.expected.has_value());
        if (url) {
            EXPECT_EQ(*url, QUrl(*c.expected));
        }
    }
}

// The no-argument form reads the running process's environment. The variable is process-wide, so
// its earlier state is saved here and put back at the end.
TEST(UpdateFeedAddress, ReadsThisProcessEnvironment)
{
    test::TestEnv env;
    const QByteArray saved = qgetenv("ROROR_UPDATE_FEED_URL");
    // Whether it was set is kept apart from its value, because a variable set to nothing and an
    // unset one must be restored differently.
    const bool wasSet = qEnvironmentVariableIsSet("ROROR_UPDATE_FEED_URL");
    qputenv("ROROR_UPDATE_FEED_URL", " https://feed.example.org/roror.json\n");
    // The leading blank and the trailing newline are trimmed, as in the table above.
    EXPECT_EQ(UpdateConfiguration::feedURL(), QUrl(QStringLiteral("https://feed.example.org/roror.json")));
    qunsetenv("ROROR_UPDATE_FEED_URL");
    // Without the variable only the build's own address is left (none in a default build).
    EXPECT_EQ(UpdateConfiguration::feedURL(), UpdateConfiguration::feedURL(QStringLiteral(ROROR_BUILD_FEED_URL), {}));
    // When the variable was not set before, the unset above already leaves it as it was found.
    if (wasSet)
        qputenv("ROROR_UPDATE_FEED_URL", saved);
}

// What one fetch ended with: the record on success, otherwise the exception. fetch() sets exactly
// one of them.
struct FetchOutcome {
    std::optional<RororUpdateInfo> info;
    std::exception_ptr error;
};

// Starts a fetch on a fresh service, polls until the future is finished, then reads the result.
// Reading it rethrows any exception the fetch ended with; that exception is caught and kept, so a
// failing case reports through its expectations instead of aborting the test.
FetchOutcome fetch(const QUrl& url, std::chrono::milliseconds timeLimit = UpdateService::feedTimeLimit)
{
    QFuture<RororUpdateInfo> future = UpdateService().fetchLatest(url, timeLimit);
    // A fetch that never finishes fails the test here; result() below would then wait for it.
    EXPECT_TRUE(test::waitFor([&] { return future.isFinished(); }));
    FetchOutcome outcome;
    try {
        outcome.info = future.result();
    } catch (...) {
        outcome.error = std::current_exception();
    }
    return outcome;
}

// Returns a copy of the exception when it is an Error or derives from one. It returns nothing when
// there is no exception or when the exception is of another type, so EXPECT_EQ against an optional
// error checks type and value together.
template <typename Error>
std::optional<Error> errorAs(const std::exception_ptr& error)
{
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const Error& e) {
        return e;
    } catch (...) {
    }
    return std::nullopt;
}

// A whole record of 96 bytes holding all three keys. The tests pad it, trickle it or send it under
// other statuses, and expect exactly these values whenever it is accepted.
const QByteArray goodFeed
    = R"({"version": "3.0.1", "build": "301", "download_url": "https://updates.example.org/Roror.tar.gz"})";

// Any status from 200 through 299 yields the record, whatever the content type. 199, 300, 304 and
// 404 fail on the status alone, even with a good body. A 2xx body that is not the expected JSON
// fails with the decoding error that names its kind and, where there is one, the offending key.
TEST(UpdateServiceFetch, AnswersByStatusAndBody)
{
    test::TestEnv env;
    TestHttpServer server;
    const RororUpdateInfo good{QStringLiteral("3.0.1"), QStringLiteral("301"),
                               QUrl(QStringLiteral("https://updates.example.org/Roror.tar.gz")), std::nullopt,
                               std::nullopt};
    using DKind = UpdateDecodingError::Kind;
    struct Case {
        const char* path;
        HttpResponse response;
        std::optional<RororUpdateInfo> info;
        std::optional<UpdateServiceError> serviceError;
        std::optional<UpdateDecodingError> decodingError;
    };
    const Case cases[] = {
        {"/ok", {200, "OK", goodFeed}, good, {}, {}},
        {"/edge", {299, "Fine", goodFeed}, good, {}, {}},
        {"/unsized", {200, "OK", goodFeed, {}, false}, good, {}, {}},
        {"/typed", {200, "OK", goodFeed, {{"Content-Type", "text/plain"}}}, good, {}, {}},
        {"/below", {199, "Odd", goodFeed}, {}, UpdateServiceError::serverStatus(199), {}},
        {"/above", {300, "Multiple Choices", goodFeed}, {}, UpdateServiceError::serverStatus(300), {}},
        {"/not-modified", {304, "Not Modified", {}}, {}, UpdateServiceError::serverStatus(304), {}},
        {"/missing", {404, "Not Found", goodFeed}, {}, UpdateServiceError::serverStatus(404), {}},
        {"/broken", {500, "Internal Server Error", "oops"}, {}, UpdateServiceError::serverStatus(500), {}},
        {"/html", {200, "OK", "<html>maintenance</html>"}, {}, {}, UpdateDecodingError(DKind::dataCorrupted, {})},
        {"/no-version", {200, "OK", R"({"build": "1"})"}, {}, {}, UpdateDecodingError(DKind::keyNotFound, "version")},
        {"/typed-build",
         {200, "OK", R"({"version": "1.0", "build": 1})"},
         {},
         {},
         UpdateDecodingError(DKind::typeMismatch, "build")},
        {"/bad-url",
         {200, "OK", R"({"version": "1.0", "download_url": false})"},
         {},
         {},
         UpdateDecodingError(DKind::typeMismatch, "download_url")},
    };
    // Every route is registered before the first fetch, so each path's request count covers only
    // its own case.
    for (const Case& c : cases)
        server.route(QString::fromUtf8(c.path), c.response);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const FetchOutcome outcome = fetch(server.url(QString::fromUtf8(c.path)));
        // Exactly one request per path: no status or decoding failure leads the service to ask
        // again.
        EXPECT_EQ(server.requestCount(QString::fromUtf8(c.path)), 1);
        EXPECT_EQ(outcome.info, c.info);
        EXPECT_EQ(errorAs<UpdateServiceError>(outcome.error), c.serviceError);
        EXPECT_EQ(errorAs<UpdateDecodingError>(outcome.error), c.decodingError);
        // A case that expects no record must still end with some exception, even one that neither
        // expected type matches.
        if (!c.info) {
            EXPECT_TRUE(outcome.error);
        }
    }
}

// A feed over the byte limit is refused both when its length is announced ahead and when its size
// only shows while it arrives. An endless body is cut off rather than read to its end.
TEST(UpdateServiceFetch, AFeedPastTheLimitIsStoppedWhileItArrives)
{
    test::TestEnv env;
    TestHttpServer server;
    const qint64 limit = UpdateService::feedByteLimit;
    // Pinned to 1 MiB so the byte counts below and the 1 MiB in the message agree.
    ASSERT_EQ(limit, 1 << 20);
    // A good record padded with blanks up to a given size.
    const auto padded = [](qsizetype size) { return goodFeed + QByteArray(size - goodFeed.size(), ' '); };
    // Marked endless, this body of blanks is sent on and on up to endlessUpTo, so only the
    // client's own limit can end the load well before that.
    HttpResponse endless{200, "OK", QByteArray(64 * 1024, ' ')};
    endless.endless = true;
    endless.endlessUpTo = qint64(256) << 20; // a client that never stops would read this much
    HttpResponse endlessRecord = endless;
    // Begins with a whole record padded to 64 KiB. Its refusal shows that the limit counts
    // received bytes even when what has arrived already decodes.
    endlessRecord.body = padded(64 * 1024);
    struct Case {
        const char* path;
        HttpResponse response;
        bool accepted;
    };
    // Blanks after the JSON object still decode. So padded(limit) is a good record of exactly
    // 1048576 bytes and is accepted, while padded(limit + 1), at 1048577 bytes, is refused, in
    // both the sized and the unsized form.
    const Case cases[] = {
        {"/at-the-limit", {200, "OK", padded(limit)}, true},
        {"/at-the-limit-unsized", {200, "OK", padded(limit), {}, false}, true},
        {"/one-byte-over", {200, "OK", padded(limit + 1)}, false},
        {"/one-byte-over-unsized", {200, "OK", padded(limit + 1), {}, false}, false},
        {"/large", {200, "OK", padded(8 << 20), {}, false}, false},
        // Announces a length it never sends: refused on the announcement alone.
        {"/announced",
         {200, "OK", goodFeed, {{"Content-Length", "734003200"}}, false, qsizetype(goodFeed.size())},
         false},
        {"/endless", endless, false},
        {"/endless-record", endlessRecord, false},
    };
    for (const Case& c : cases)
        server.route(QString::fromUtf8(c.path), c.response);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The server's endless count accumulates over all cases, so the difference isolates this
        // one.
        const qint64 sentBefore = server.endlessBytesSent();
        const FetchOutcome outcome = fetch(server.url(QString::fromUtf8(c.path)));
        EXPECT_EQ(outcome.info.has_value(), c.accepted);
        if (!c.accepted) {
            // Every refusal raises the same feedTooLarge error, whether it comes from the
            // announced length, from the bytes received or from an endless stream.
            EXPECT_EQ(errorAs<UpdateServiceError>(outcome.error), UpdateServiceError::feedTooLarge());
        }
        // The load stops near the limit: what the server got to send is the limit and what the
        // connection's buffers hold (about 1.4 MiB here), nowhere near the endless body's 256 MiB.
        EXPECT_LT(server.endlessBytesSent() - sentBefore, qint64(8) << 20);
    }
    server.dropHeld();

    EXPECT_EQ(UpdateServiceError::feedTooLarge().errorDescription(),
              QStringLiteral("The update information is larger than 1 MiB."));
    // After the switch the same error reads in Chinese: errorDescription follows the language
    // preference in force when it is called.
    env.setLanguagePreference(QStringLiteral("chinese"));
    EXPECT_EQ(UpdateServiceError::feedTooLarge().errorDescription(), QStringLiteral("更新信息太大，超过了 1 MiB。"));
}

// Plain http to another host, ftp and a local file are each refused with insecureFeed. So is a
// loopback address that redirects to plain http elsewhere, while the loopback server's own feed is
// still fetched.
TEST(UpdateServiceFetch, OnlyASecureFeedIsFetched)
{
    // The feed chooses what is downloaded and installed, so it is held to the download's rule.
    test::TestEnv env;
    TestHttpServer server;
    server.route(QStringLiteral("/feed.json"), {200, "OK", goodFeed});
    server.route(QStringLiteral("/moved"), {302, "Found", {}, {{"Location", "http://updates.example.org/feed.json"}}});
    // A real file holding a good record, so its refusal can come only from its scheme.
    const QString feedFile = env.writeFile(QStringLiteral("feed.json"), goodFeed);
    const QUrl refused[] = {
        QUrl(QStringLiteral("http://updates.example.org/feed.json")), QUrl(QStringLiteral("ftp://127.0.0.1/feed.json")),
        QUrl::fromLocalFile(feedFile),
        server.url(QStringLiteral("/moved")), // loopback, but redirected to plain http elsewhere
    };
    for (const QUrl& url : refused) {
        SCOPED_TRACE(url.toString().toStdString());
        const FetchOutcome outcome = fetch(url);
        EXPECT_FALSE(outcome.info);
        EXPECT_EQ(errorAs<UpdateServiceError>(outcome.error), UpdateServiceError::insecureFeed());
    }
    // The redirecting address is asked exactly once: the refusal follows its answer, and nothing
    // is retried.
    EXPECT_EQ(server.requestCount(QStringLiteral("/moved")), 1);
    EXPECT_TRUE(fetch(server.url(QStringLiteral("/feed.json"))).info);
    EXPECT_EQ(UpdateServiceError::insecureFeed().errorDescription(),
              QStringLiteral("The update feed address must use https."));
    env.setLanguagePreference(QStringLiteral("chinese"));
    EXPECT_EQ(UpdateServiceError::insecureFeed().errorDescription(), QStringLiteral("更新地址必须使用 https。"));
}

// A server that sends a byte now and then never trips the idle time-out, and a redirect loop never
// ends by itself: each must end, saying what happened.
TEST(UpdateServiceFetch, ATricklingServerOrARedirectLoopEndsSayingSo)
{
    // The 300 ms passed to fetch is what ends both slow loads. The trickle sends a byte every 20
    // ms and never ends, and the slow record needs 96 × 50 ms = 4.8 s. Redirects to itself, and
    // back and forth between two addresses, end with tooManyRedirects.
    test::TestEnv env;
    TestHttpServer server;
    HttpResponse trickle{200, "OK", " "};
    trickle.endless = true;
    trickle.trickleEveryMs = 20;
    HttpResponse slowRecord{200, "OK", goodFeed}; // whole after goodFeed.size() * 50 ms, far past the limit
    slowRecord.trickleEveryMs = 50;
    // Builds a 302 whose Location is the full address of another route on the same server.
    const auto redirect = [&](const QByteArray& to) {
        return HttpResponse{302, "Found", {}, {{"Location", server.url(QString::fromUtf8(to)).toEncoded()}}};
    };
    server.route(QStringLiteral("/trickle"), trickle);
    server.route(QStringLiteral("/slow-record"), slowRecord);
    server.route(QStringLiteral("/loop"), redirect("/loop"));
    server.route(QStringLiteral("/ping"), redirect("/pong"));
    server.route(QStringLiteral("/pong"), redirect("/ping"));
    const struct {
        const char* path;
        UpdateServiceError error;
    } cases[] = {
        {"/trickle", UpdateServiceError::timedOut()},
        {"/slow-record", UpdateServiceError::timedOut()},
        {"/loop", UpdateServiceError::tooManyRedirects()},
        {"/ping", UpdateServiceError::tooManyRedirects()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Counted before the fetch, so the wait below sees a connection closed by this case.
        const int closedBefore = server.closedCount();
        const FetchOutcome outcome = fetch(server.url(QString::fromUtf8(c.path)), std::chrono::milliseconds(300));
        EXPECT_FALSE(outcome.info);
        EXPECT_EQ(errorAs<UpdateServiceError>(outcome.error), c.error);
        // These endings come from the service itself, so no transport error from the network layer
        // may stand in for them.
        EXPECT_FALSE(errorAs<UpdateTransportError>(outcome.error));
        // The connection is closed from our side: nothing keeps trickling in.
        EXPECT_TRUE(test::waitFor([&] { return server.closedCount() > closedBefore; }));
    }

    const struct {
        UpdateServiceError error;
        const char* zh;
        const char* en;
    } messages[] = {
        {UpdateServiceError::timedOut(), "更新检查超时：服务器发送更新信息太慢。",
         "The update check timed out: the server sent the update information too slowly."},
        {UpdateServiceError::tooManyRedirects(), "更新检查没有成功：更新地址重定向的次数太多。",
         "The update check failed: the update address redirected too many times."},
    };
    for (const auto& m : messages)
        EXPECT_EQ(m.error.errorDescription(), QString::fromUtf8(m.en));
    env.setLanguagePreference(QStringLiteral("chinese"));
    for (const auto& m : messages)
        EXPECT_EQ(m.error.errorDescription(), QString::fromUtf8(m.zh));
}

// Release hosting answers with redirects; each is followed by a request of its own, against a
// server that closes its connection after every answer.
TEST(UpdateServiceFetch, FollowsRedirectChainsUpToTwentyHops)
{
    // Each chain from test::RedirectChain::all() is served as its hops of redirects, absolute or
    // relative, ending at the good feed. A chain marked arrives must give the record. Any other
    // chain must end with tooManyRedirects, after exactly the requests that expectedRequests()
    // counts.
    test::TestEnv env;
    TestHttpServer server;
    for (const test::RedirectChain& c : test::RedirectChain::all()) {
        SCOPED_TRACE(c.prefix().toStdString());
        const QUrl start = server.routeRedirects(c.prefix(), c.hops, {200, "OK", goodFeed}, c.relative);
        const FetchOutcome outcome = fetch(start);
        EXPECT_EQ(outcome.info.has_value(), c.arrives);
        if (c.arrives) {
            EXPECT_EQ(outcome.info->version, QStringLiteral("3.0.1"));
        } else {
            EXPECT_EQ(errorAs<UpdateServiceError>(outcome.error), UpdateServiceError::tooManyRedirects());
        }
        // One request per address, and none past the twentieth redirect.
        EXPECT_EQ(server.requestCounts(c), c.expectedRequests());
    }

    // A loop through relative addresses ends as well: "./x" and "../dir/x" name the address itself.
    server.route(QStringLiteral("/dir/x"), {302, "Found", {}, {{"Location", "../dir/./x"}}});
    // One request only: a Location naming an address already asked for ends the fetch at once,
    // instead of after twenty hops.
    const FetchOutcome loop = fetch(server.url(QStringLiteral("/dir/x")));
    EXPECT_EQ(errorAs<UpdateServiceError>(loop.error), UpdateServiceError::tooManyRedirects());
    EXPECT_EQ(server.requestCount(QStringLiteral("/dir/x")), 1);
}

// Where Qt's own following would go next, ours goes: the Location is resolved the same way.
TEST(UpdateServiceFetch, ARedirectGoesWhereQtWouldSendIt)
{
    // For each Location form, Qt's own resolution is asked first, and the fetch must then request
    // exactly the address Qt named. The forms cover relative paths, dot segments, a query alone, a
    // scheme-relative address and a whole address.
    test::TestEnv env;
    TestHttpServer server;
    const QByteArray authority = "127.0.0.1:" + QByteArray::number(server.port());
    const QByteArray locations[] = {
        "next",
        "./next?x=1",
        "../up",
        "/top/next",
        "//" + authority + "/other",
        "?only=query",
        "sub/../next",
        "next%20one",
        "http://" + authority + "/whole",
    };
    for (const QByteArray& location : locations) {
        SCOPED_TRACE(location.toStdString());
        // The start path carries the location in hex, so every form has its own route and its own
        // count.
        const QString start = QStringLiteral("/a/b/start-%1").arg(QString::fromLatin1(location.toHex()));
        server.route(start, {302, "Found", {}, {{"Location", location}}});

        // Qt announces where it would go before it goes.
        QNetworkAccessManager manager;
        QNetworkRequest request(server.url(start));
        // With this policy Qt emits redirected with the resolved address and waits for approval.
        // Aborting in the handler learns the target without following it.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
        std::unique_ptr<QNetworkReply> reply(manager.get(request));
        QUrl qtTarget;
        QObject::connect(reply.get(), &QNetworkReply::redirected, reply.get(), [&](const QUrl& target) {
            qtTarget = target;
            reply->abort();
        });
        ASSERT_TRUE(test::waitFor([&] { return reply->isFinished(); }));
        ASSERT_TRUE(qtTarget.isValid());
        // The target must stay on this server, or routing its path below would test nothing.
        ASSERT_EQ(qtTarget.authority(), QString::fromLatin1(authority));

        // Only the path and the query are kept, which is what a route on this server matches.
        const QString target = QString::fromLatin1(qtTarget.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority));
        server.route(target, {200, "OK", goodFeed});
        // A target can be shared by two forms: next and sub/../next both resolve to /a/b/next, so
        // the second of them starts from a count of one.
        const int before = server.requestCount(target);
        EXPECT_TRUE(fetch(server.url(start)).info);
        EXPECT_EQ(server.requestCount(target), before + 1) << target.toStdString();
    }
}

// A load that fails below HTTP passes the network layer's error through as UpdateTransportError,
// with its code.
TEST(UpdateServiceFetch, FailuresOutsideHttp)
{
    test::TestEnv env;
    // Nobody listening: the transport error comes through unchanged.
    quint16 closedPort = 0;
    {
        // Listening on port 0 picks a free port. The probe closes at the end of this block, so
        // nothing listens there when the fetch connects.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    const FetchOutcome outcome = fetch(QUrl(QStringLiteral("http://127.0.0.1:%1/feed.json").arg(closedPort)));
    const std::optional<UpdateTransportError> transport = errorAs<UpdateTransportError>(outcome.error);
    ASSERT_TRUE(transport);
    EXPECT_EQ(transport->code(), int(QNetworkReply::ConnectionRefusedError));
    EXPECT_FALSE(outcome.info);
    // Said in the window's language: the network layer's English words only in English.
    {
        // The Chinese scope ends with this block, so the English scope below is the only one open.
        const AppLocalization::LanguageScope chinese(AppResolvedLanguage::chinese);
        // The Chinese text names the host taken from the address.
        EXPECT_EQ(transport->errorDescription(), QStringLiteral("127.0.0.1 拒绝了连接"));
    }
    const AppLocalization::LanguageScope english(AppResolvedLanguage::english);
    EXPECT_EQ(transport->errorDescription(), QStringLiteral("Connection refused"));
}

// The common ways a load fails read in Chinese in a Chinese window; any other keeps the network
// layer's words.
TEST(UpdateTransportError, CommonFailuresInTheWindowsLanguage)
{
    // Each code listed gets its Chinese text, built with the host given to the constructor.
    // ProtocolFailure is not among them and keeps the network layer's words, and in English every
    // code keeps them.
    const struct {
        QNetworkReply::NetworkError code;
        const char* zh;
    } cases[] = {
        {QNetworkReply::HostNotFoundError, "找不到主机 feed.example"},
        {QNetworkReply::RemoteHostClosedError, "feed.example 关闭了连接"},
        {QNetworkReply::OperationCanceledError, "连接 feed.example 超时"},
        {QNetworkReply::SslHandshakeFailedError, "无法与 feed.example 建立安全连接"},
        {QNetworkReply::NetworkSessionFailedError, "网络连接不可用"},
        {QNetworkReply::ProxyNotFoundError, "无法通过代理服务器连接"},
        {QNetworkReply::ProtocolFailure, "the network layer's words"},
    };
    for (const auto& c : cases) {
        const UpdateTransportError error(int(c.code), QStringLiteral("the network layer's words"),
                                         QStringLiteral("feed.example"));
        const AppLocalization::LanguageScope chinese(AppResolvedLanguage::chinese);
        EXPECT_EQ(error.errorDescription(), QString::fromUtf8(c.zh));
        // Opened while the Chinese scope is still alive; the newer scope decides the language.
        const AppLocalization::LanguageScope english(AppResolvedLanguage::english);
        EXPECT_EQ(error.errorDescription(), QStringLiteral("the network layer's words"));
    }
}

// Messages follow the preference: an explicit chinese preference, and system with zh-Hans-CN first
// among the preferred languages, both give Chinese. Equality compares the kind and the status, so
// serverStatus(404) equals only another 404.
TEST(UpdateServiceError, MessagesAndEquality)
{
    test::TestEnv env;
    EXPECT_EQ(UpdateServiceError::serverStatus(404).errorDescription(),
              QStringLiteral("The update check failed with server status 404."));
    EXPECT_EQ(UpdateServiceError::invalidResponse().errorDescription(),
              QStringLiteral("The update information is invalid."));
    env.setLanguagePreference(QStringLiteral("chinese"));
    // A status of -1 is formatted like any other; the message does not check its range.
    EXPECT_EQ(UpdateServiceError::serverStatus(-1).errorDescription(),
              QStringLiteral("更新检查没有成功，服务器返回 -1。"));
    EXPECT_EQ(UpdateServiceError::invalidResponse().errorDescription(), QStringLiteral("更新信息格式不正确。"));
    env.setLanguagePreference(QStringLiteral("system"));
    env.setPreferredLanguages({QStringLiteral("zh-Hans-CN")});
    EXPECT_EQ(UpdateServiceError::serverStatus(500).errorDescription(),
              QStringLiteral("更新检查没有成功，服务器返回 500。"));

    EXPECT_EQ(UpdateServiceError::serverStatus(404), UpdateServiceError::serverStatus(404));
    EXPECT_NE(UpdateServiceError::serverStatus(404), UpdateServiceError::serverStatus(500));
    EXPECT_NE(UpdateServiceError::serverStatus(404), UpdateServiceError::invalidResponse());
}

} // namespace
