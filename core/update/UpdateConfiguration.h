#pragma once

#include <QProcessEnvironment>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <optional>

namespace roror {

// Where the update feed lives: the environment first, then the address configured at build time.
// There is no built-in address.
namespace UpdateConfiguration {

inline const QString environmentKey = QStringLiteral("ROROR_UPDATE_FEED_URL");
// The bundle information key whose value `configuredFeedURL` stands for.
inline const QString bundleKey = QStringLiteral("RororUpdateFeedURL");

// `configuredFeedURL` is the build-time address (empty when none). A non-blank environment value
// decides alone, even when it is not a valid address.
std::optional<QUrl> feedURL(const QString& configuredFeedURL, const QProcessEnvironment& environment);

// feedURL() for this build and this process's environment.
std::optional<QUrl> feedURL();

// Whether an update address may be fetched: https anywhere, or http to a loopback address. The feed
// chooses what is downloaded and installed, so it is held to the same rule as the download.
bool isSecureAddress(const QUrl& url);

// The redirects one load has followed. Kept by the loads themselves: Qt ends a redirect loop
// without an error, on a 1xx status that would read as the server's answer.
class RedirectTrail {
public:
    static constexpr int limit = 20;

    explicit RedirectTrail(const QUrl& start)
        : m_last(start.adjusted(QUrl::NormalizePathSegments))
        , m_seen{m_last}
    {
    }
    // False when `target` was visited already (a loop) or it would pass `limit`. Qt may announce
    // one redirect twice; that is still the same one.
    bool follow(const QUrl& target)
    {
        const QUrl normal = target.adjusted(QUrl::NormalizePathSegments);
        if (normal == m_last && m_seen.size() > 1)
            return true;
        if (m_seen.contains(normal) || m_seen.size() > limit)
            return false;
        m_seen.insert(normal);
        m_last = normal;
        return true;
    }
    // Whether a load that ended with `status` was cut off among its redirects rather than answered.
    bool ended(const QVariant& status) const { return m_seen.size() > 1 && status.isValid() && status.toInt() < 200; }

private:
    QUrl m_last;
    QSet<QUrl> m_seen;
};

} // namespace UpdateConfiguration

} // namespace roror
