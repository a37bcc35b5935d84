#pragma once

#include <QList>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <optional>

namespace roror {

enum class AppLanguagePreference { system, chinese, english };
enum class AppResolvedLanguage { chinese, english };

QString toRaw(AppLanguagePreference preference);
std::optional<AppLanguagePreference> appLanguagePreferenceFromRaw(const QString& raw);
QList<AppLanguagePreference> allAppLanguagePreferences();

QString toRaw(AppResolvedLanguage language);
std::optional<AppResolvedLanguage> appResolvedLanguageFromRaw(const QString& raw);

namespace AppLocalization {

inline const QString preferenceKey = QStringLiteral("roror.language.preference");

// Absent, non-text or unrecognised values all mean `system`; the match is exact.
AppLanguagePreference loadPreference(QSettings& defaults);
// The same read from the settings store's copy, which never touches the disk.
AppLanguagePreference storedPreference();
// Nothing when the choice reached the file, else the reason; the file then keeps the earlier choice.
std::optional<QString> savePreference(AppLanguagePreference preference, QSettings& defaults);

// `system` follows the first preferred language only: "zh..." (any case) is Chinese.
AppResolvedLanguage resolvedLanguage(AppLanguagePreference preference, const QStringList& preferredLanguages);

// The one pick between the two texts; every bilingual helper in C++ comes down to it. The Chinese
// text is said in the words of the platform's catalogue (SystemWords::chineseText).
QString text(const QString& zh, const QString& en, AppResolvedLanguage language);
QString text(const QString& zh, const QString& en, AppLanguagePreference preference,
             const QStringList& preferredLanguages);

// English names one thing in the singular and any other count (none included) in the plural;
// Chinese has one form. `englishNoun` is the noun alone, `englishCount` the count and the noun.
QString englishNoun(qint64 count, const QString& one, const QString& many);
QString englishCount(qint64 count, const QString& one, const QString& many);

// The core reader: reads the stored choice (from the store's copy) and the preferred languages
// afresh on every call, but within a LanguageScope on the same thread.
AppResolvedLanguage currentLanguage();
QString coreText(const QString& zh, const QString& en);

// While it lives, the core reader on this thread answers `language` without reading the stored
// choice: work that must not touch the settings file (which may lie on a share that does not
// answer) reads it once, or is handed it.
class LanguageScope {
public:
    explicit LanguageScope(AppResolvedLanguage language);
    ~LanguageScope();
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;

private:
    std::optional<AppResolvedLanguage> m_outer;
};

} // namespace AppLocalization

} // namespace roror
