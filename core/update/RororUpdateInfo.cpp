/*
 * Turns an update description in JSON into a RororUpdateInfo, throwing UpdateDecodingError with a
 * kind and the offending key on bad input. The byte overload parses and requires an object. The
 * object overload requires a string version that passes isAcceptableVersion, then reads the
 * optional build, URLs and notes. installableDownloadURL hands out the download only when the
 * comparator finds an update over the running version and build.
 */
#include "core/update/RororUpdateInfo.h"

#include "core/update/UpdateError.h"
#include "core/update/UpdateVersionComparator.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

namespace roror {

namespace {

using Kind = UpdateDecodingError::Kind;

std::optional<QString> optionalString(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    // Absent and null both mean no value; any other non-string is a type mismatch.
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw UpdateDecodingError(Kind::typeMismatch, key);
    return value.toString();
}

std::optional<QUrl> optionalURL(const QJsonObject& object, const QString& key)
{
    const std::optional<QString> text = optionalString(object, key);
    if (!text)
        return std::nullopt;
    const QUrl url(*text, QUrl::StrictMode);
    // An empty string, or one that QUrl rejects in strict mode, is corrupt data rather than a
    // missing value.
    if (text->isEmpty() || !url.isValid())
        throw UpdateDecodingError(Kind::dataCorrupted, key);
    return url;
}

// A version is shown as it stands and compared part by part on the interface's thread: one that
// could reorder or break the text around it, or take long to compare, is no version.
bool isAcceptableVersion(const QString& version)
{
    // Length is counted in UTF-16 units before any scan, so an overlong string is rejected without
    // decoding it.
    if (version.size() > RororUpdateInfo::versionLengthLimit)
        return false;
    for (const char32_t codePoint : version.toUcs4()) {
        // Format characters include direction marks that can reorder the surrounding text; a
        // surrogate shows up here only when it is lone, since toUcs4 joins valid pairs.
        switch (QChar::category(codePoint)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return false;
        default:
            break;
        }
    }
    return true;
}

} // namespace

RororUpdateInfo RororUpdateInfo::decode(const QByteArray& json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // A parse error names no key.
    if (parseError.error != QJsonParseError::NoError)
        throw UpdateDecodingError(Kind::dataCorrupted, QString());
    if (!document.isObject())
        throw UpdateDecodingError(Kind::typeMismatch, QString());
    return decode(document.object());
}

RororUpdateInfo RororUpdateInfo::decode(const QJsonObject& object)
{
    const QString versionKey = QStringLiteral("version");
    const QJsonValue version = object.value(versionKey);
    if (version.isUndefined())
        throw UpdateDecodingError(Kind::keyNotFound, versionKey);
    if (version.isNull())
        throw UpdateDecodingError(Kind::valueNotFound, versionKey);
    if (!version.isString())
        throw UpdateDecodingError(Kind::typeMismatch, versionKey);

    if (!isAcceptableVersion(version.toString()))
        throw UpdateDecodingError(Kind::invalidValue, versionKey);

    RororUpdateInfo info;
    info.version = version.toString();
    info.build = optionalString(object, QStringLiteral("build"));
    info.downloadURL = optionalURL(object, QStringLiteral("download_url"));
    info.releaseNotesURL = optionalURL(object, QStringLiteral("release_notes_url"));
    info.releaseNotes = optionalString(object, QStringLiteral("release_notes"));
    return info;
}

QString RororUpdateInfo::displayVersion() const
{
    // E.g. version 2.1 is shown as v2.1.
    return QStringLiteral("v") + version;
}

std::optional<QUrl> RororUpdateInfo::installableDownloadURL(const QString& currentVersion,
                                                            const std::optional<QString>& currentBuild) const
{
    // downloadURL may itself be absent even when an update is available.
    if (!UpdateVersionComparator::isUpdateAvailable(currentVersion, currentBuild, version, build))
        return std::nullopt;
    return downloadURL;
}

} // namespace roror
