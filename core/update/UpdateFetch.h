#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <optional>

class QNetworkAccessManager;

namespace roror {

// The addresses one load has visited. No address is visited twice, and no more than `limit` redirects
// are followed.
class RedirectTrail {
public:
    static constexpr int limit = 20;

    explicit RedirectTrail(const QUrl& start)
        : m_seen{normal(start)}
    {
    }
    // False when `target` was visited already (a loop) or one more redirect would pass `limit`.
    bool follow(const QUrl& target);

private:
    static QUrl normal(const QUrl& url) { return url.adjusted(QUrl::NormalizePathSegments); }

    int m_hops = 0;
    QSet<QUrl> m_seen;
};

// One GET of an update address, its redirects followed here one request per hop. Qt's own following
// ends chains of two hops or more (and some single ones, against a server that closes its
// connections) on a 1xx status, and release hosting answers with redirects as a rule. A hop is taken
// only to a secure address (UpdateConfiguration::isSecureAddress); a relative Location is resolved
// against the address that answered with it.
class UpdateFetch : public QObject {
    Q_OBJECT

public:
    enum class Refusal { insecureAddress, tooManyRedirects };

    struct Options {
        int transferTimeoutMs = 0;  // Qt's idle time-out for each request; 0 for none
        qint64 readBufferBytes = 0; // what the network layer may hold ahead of our reads; 0 for no limit
    };

    // Starts loading `url` at once; the caller has checked that it is secure.
    UpdateFetch(QNetworkAccessManager* manager, const QUrl& url, Options options, QObject* parent = nullptr);
    ~UpdateFetch() override;

    // The request under way, and once finished() came, the answer's; null when a refusal ended the load.
    QNetworkReply* reply() const { return m_reply; }
    // Why the load ended without an answer: a redirect to an address it may not go to.
    std::optional<Refusal> refusal() const { return m_refusal; }
    // The address that was asked last.
    QUrl url() const { return m_url; }
    // Stops the load; finished() follows at once.
    void abort();

    // The statuses that send the request on to their Location.
    static bool isRedirect(int status);

signals:
    void redirected(const QUrl& target); // a hop taken
    void metaDataChanged();              // the answer's headers; a redirect's are never passed on
    void readyRead();                    // the answer's body
    void finished();                     // the answer ended, was aborted, or a redirect was refused

private:
    void start();
    void onMetaData();
    void finish();

    QNetworkAccessManager* m_manager;
    Options m_options;
    QUrl m_url;
    RedirectTrail m_trail;
    QPointer<QNetworkReply> m_reply;
    std::optional<Refusal> m_refusal;
    bool m_finished = false;
};

} // namespace roror
