/*
 * Exposes LocalizationSettings::shared() to QML as the Loc singleton: it reads the resolved
 * language and the raw preference and writes the preference. Each preferenceChanged is relayed as
 * languageChanged, which notifies both properties.
 */
#include "app/kit/Loc.h"

#include "core/model/SystemWords.h"

#include <QQmlEngine>

namespace roror {

Loc::Loc(QObject* parent)
    : QObject(parent)
{
    connect(&LocalizationSettings::shared(), &LocalizationSettings::preferenceChanged, this, &Loc::languageChanged);
}

Loc* Loc::create(QQmlEngine* engine, QJSEngine*)
{
    auto* loc = new Loc;
    QQmlEngine::setObjectOwnership(loc, QQmlEngine::JavaScriptOwnership);
    Q_UNUSED(engine);
    return loc;
}

bool Loc::chinese() const
{
    return LocalizationSettings::shared().resolvedLanguage() == AppResolvedLanguage::chinese;
}

QString Loc::preference() const
{
    return toRaw(LocalizationSettings::shared().preference());
}

void Loc::setPreference(const QString& raw)
{
    // A raw string that isn't recognised falls back to the system preference rather than being
    // rejected.
    LocalizationSettings::shared().setPreference(
        appLanguagePreferenceFromRaw(raw).value_or(AppLanguagePreference::system));
}

QString Loc::systemText(const QString& macText) const
{
    // Mac wording is first mapped to this system's words, then given the same Chinese rewording as
    // chineseText().
    return SystemWords::chineseText(SystemWords::text(macText));
}

QString Loc::chineseText(const QString& text) const
{
    return SystemWords::chineseText(text);
}

} // namespace roror
