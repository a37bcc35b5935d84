/*
 * Loads one address and follows its redirects by hand, one request per hop. start() issues a GET
 * with Qt's redirect following off. onMetaData() reads each answer's headers and either passes
 * them on or drops the reply and starts again at the resolved Location. RedirectTrail remembers
 * every normalised address visited and counts the hops. finish() emits finished() once, whether
 * the load ended by an answer, an abort or a refused hop.
 */
#include "core/update/UpdateFetch.h"

#include "base/Log.h"
#include "core/update/UpdateConfiguration.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace roror {

bool RedirectTrail::follow(const QUrl& target)
{
    // Path segments are normalised, so "/a/./b" and "/a/b" count as one visit.
    const QUrl next = normal(target);
    // m_hops reaches 20 after 20 followed hops, so the 21st redirect is refused.
    if (m_hops >= limit || m_seen.contains(next))
        return false;
    m_seen.insert(next);
    ++m_hops;
    return true;
}

UpdateFetch::UpdateFetch(QNetworkAccessManager* manager, const QUrl& url, Options options, QObject* parent)
    : QObject(parent)
    , m_manager(manager)
    , m_options(options)
    , m_url(url)
    , m_trail(url)
{
    start();
}

UpdateFetch::~UpdateFetch()
{
    if (m_reply) {
        // Disconnected first, so the abort's finished signal cannot reach this half-destroyed
        // object.
        disconnect(m_reply, nullptr, this, nullptr);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

bool UpdateFetch::isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

void UpdateFetch::start()
{
    QNetworkRequest request(m_url);
    // With manual policy Qt hands back the 3xx answer itself, so onMetaData can see it.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(m_options.transferTimeoutMs);
    QNetworkReply* reply = m_manager->get(request);
    if (m_options.readBufferBytes > 0)
        reply->setReadBufferSize(m_options.readBufferBytes);
    m_reply = reply;
    connect(reply, &QNetworkReply::metaDataChanged, this, &UpdateFetch::onMetaData);
    connect(reply, &QNetworkReply::readyRead, this, &UpdateFetch::readyRead);
    connect(reply, &QNetworkReply::finished, this, &UpdateFetch::finish);
}

void UpdateFetch::onMetaData()
{
    QNetworkReply* reply = m_reply;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QByteArray location = reply->rawHeader("Location");
    // A redirect without a usable Location is the server's answer, as any other status.
    const QUrl relative = QUrl::fromEncoded(location, QUrl::StrictMode);
    if (!status.isValid() || !isRedirect(status.toInt()) || location.isEmpty() || !relative.isValid()) {
        emit metaDataChanged();
        return;
    }
    const QUrl target = m_url.resolved(relative);
    // Disconnected before the abort, so the dropped reply's finished() does not end this load.
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
    m_reply = nullptr;
    // The security check comes first; a refused target is never added to the trail.
    if (!UpdateConfiguration::isSecureAddress(target))
        m_refusal = Refusal::insecureAddress;
    else if (!m_trail.follow(target))
        m_refusal = Refusal::tooManyRedirects;
    if (m_refusal) {
        qCWarning(roror::log::update) << "redirect from" << m_url.toString() << "to" << target.toString() << "refused";
        // url() then reports the refused target, while reply() is null.
        m_url = target;
        finish();
        return;
    }
    m_url = target;
    emit redirected(target);
    start();
}

void UpdateFetch::abort()
{
    if (m_reply)
        m_reply->abort(); // finishes the reply, and so this load
    else
        finish();
}

void UpdateFetch::finish()
{
    // finish() can be reached twice, e.g. abort() after a refusal; finished() is still emitted
    // only once.
    if (m_finished)
        return;
    m_finished = true;
    emit finished();
}

} // namespace roror
