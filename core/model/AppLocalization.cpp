/*
 * Maps language choices to and from their stored text, loads and saves the stored choice, and
 * resolves it to Chinese or English to pick between paired texts. currentLanguage is the path
 * coreText takes. A thread-local LanguageScope answers first; otherwise the stored preference,
 * read from the settings store's copy, is combined with the platform's preferred languages.
 */
#include "core/model/AppLocalization.h"

#include "core/model/SystemWords.h"
#include "platform/PreferredLanguages.h"
#include "platform/SettingsStore.h"

namespace roror {

QString toRaw(AppLanguagePreference preference)
{
    switch (preference) {
    case AppLanguagePreference::system:
        return QStringLiteral("system");
    case AppLanguagePreference::chinese:
        return QStringLiteral("chinese");
    case AppLanguagePreference::english:
        return QStringLiteral("english");
    }
    // Reached only for a value outside the three enumerators, which is written as system.
    return QStringLiteral("system");
}

std::optional<AppLanguagePreference> appLanguagePreferenceFromRaw(const QString& raw)
{
    for (auto p : allAppLanguagePreferences()) {
        if (toRaw(p) == raw)
            return p;
    }
    return std::nullopt;
}

QList<AppLanguagePreference> allAppLanguagePreferences()
{
    return {AppLanguagePreference::system, AppLanguagePreference::chinese, AppLanguagePreference::english};
}

QString toRaw(AppResolvedLanguage language)
{
    return language == AppResolvedLanguage::chinese ? QStringLiteral("chinese") : QStringLiteral("english");
}

std::optional<AppResolvedLanguage> appResolvedLanguageFromRaw(const QString& raw)
{
    if (raw == QLatin1String("chinese"))
        return AppResolvedLanguage::chinese;
    if (raw == QLatin1String("english"))
        return AppResolvedLanguage::english;
    return std::nullopt;
}

namespace AppLocalization {

namespace {

AppLanguagePreference preferenceFrom(const QVariant& value)
{
    // A stored number or list is not read as text; only a QString goes on to the exact match.
    if (value.typeId() != QMetaType::QString)
        return AppLanguagePreference::system;
    return appLanguagePreferenceFromRaw(value.toString()).value_or(AppLanguagePreference::system);
}

} // namespace

AppLanguagePreference loadPreference(QSettings& defaults)
{
    return preferenceFrom(defaults.value(preferenceKey));
}

AppLanguagePreference storedPreference()
{
    return preferenceFrom(SettingsStore::value(preferenceKey));
}

std::optional<QString> savePreference(AppLanguagePreference preference, QSettings& defaults)
{
    const QList<std::pair<QString, QVariant>> values{{preferenceKey, toRaw(preference)}};
    // The store's own file also brings its copy up to date.
    auto error = defaults.fileName() == SettingsStore::filePath() ? SettingsStore::write(values) : [&] {
        SettingsStore::waitForWrites();
        return SettingsStore::writeFile(defaults.fileName(), values);
    }();
    // The handle reads the file again, whichever it now holds.
    defaults.sync();
    return error;
}

AppResolvedLanguage resolvedLanguage(AppLanguagePreference preference, const QStringList& preferredLanguages)
{
    switch (preference) {
    case AppLanguagePreference::chinese:
        return AppResolvedLanguage::chinese;
    case AppLanguagePreference::english:
        return AppResolvedLanguage::english;
    case AppLanguagePreference::system:
        break;
    }
    // An empty list gives an empty string, which resolves to English; "zh-Hans" or "ZH_tw" resolve
    // to Chinese.
    const QString first = preferredLanguages.isEmpty() ? QString() : preferredLanguages.first().toLower();
    return first.startsWith(QLatin1String("zh")) ? AppResolvedLanguage::chinese : AppResolvedLanguage::english;
}

QString text(const QString& zh, const QString& en, AppResolvedLanguage language)
{
    return language == AppResolvedLanguage::chinese ? SystemWords::chineseText(zh) : en;
}

QString englishNoun(qint64 count, const QString& one, const QString& many)
{
    // Only a count of exactly one takes the singular: 0 and 2 both take the plural.
    return count == 1 ? one : many;
}

QString englishCount(qint64 count, const QString& one, const QString& many)
{
    // englishCount(3, "leftover", "leftovers") gives "3 leftovers".
    return QString::number(count) + QLatin1Char(' ') + englishNoun(count, one, many);
}

QString text(const QString& zh, const QString& en, AppLanguagePreference preference,
             const QStringList& preferredLanguages)
{
    return text(zh, en, resolvedLanguage(preference, preferredLanguages));
}

namespace {

// Per thread, so a scope on one thread never changes what another thread reads.
thread_local std::optional<AppResolvedLanguage> scopedLanguage;

} // namespace

// Saves the enclosing scope's value, so nested scopes restore their outer language in reverse
// order as they end.
LanguageScope::LanguageScope(AppResolvedLanguage language)
    : m_outer(scopedLanguage)
{
    scopedLanguage = language;
}

LanguageScope::~LanguageScope()
{
    scopedLanguage = m_outer;
}

AppResolvedLanguage currentLanguage()
{
    if (scopedLanguage)
        return *scopedLanguage;
    return resolvedLanguage(storedPreference(), PreferredLanguages::current());
}

QString coreText(const QString& zh, const QString& en)
{
    return text(zh, en, currentLanguage());
}

} // namespace AppLocalization

} // namespace roror
