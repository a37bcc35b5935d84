#pragma once

#include "core/model/AppLocalization.h"

#include <QObject>
#include <QString>
#include <type_traits>
#include <utility>

namespace roror {

// The application's observable language choice. Views and the application model read texts
// through it; the core reads the stored choice directly (AppLocalization::coreText).
class LocalizationSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(roror::AppLanguagePreference preference READ preference WRITE setPreference NOTIFY preferenceChanged)

public:
    explicit LocalizationSettings(AppLanguagePreference preference, QObject* parent = nullptr);

    // The one instance for the whole process, made on first use from the stored choice in the
    // store's copy, and following that copy. Lives in the application's main thread.
    static LocalizationSettings& shared();

    AppLanguagePreference preference() const { return m_preference; }

    // Takes the value and announces it at once, also when it equals the old one, and hands it to
    // the user defaults' background write, so it never waits for the disk or another process's
    // lock. The store's copy holds it before observers hear of the change, so a text produced by
    // the core in reaction to the signal is already in the new language. A value the file did not
    // take is logged and given up once the write failed: the earlier one is announced.
    void setPreference(AppLanguagePreference preference);
    // Takes a choice that is already in the user defaults (saved by someone else, off this thread)
    // and announces it, also when it equals the old one.
    void takeStored(AppLanguagePreference preference);

    AppResolvedLanguage resolvedLanguage() const;

    // The first text when the resolved language is Chinese, the second otherwise.
    QString text(const QString& zh, const QString& en) const;

signals:
    void preferenceChanged(roror::AppLanguagePreference preference);

private:
    AppLanguagePreference m_preference;
    quint64 m_announcements = 0;
    // Choices made here; only the newest one's failed write puts the earlier choice back.
    quint64 m_choices = 0;
    // Writes of choices made here not yet ended.
    int m_writesPending = 0;
};

// Picks between two deferred texts with the shared object's choice; only the chosen one is
// ever evaluated. Usage: L([&] { return QStringLiteral("..."); }, [&] { return ...; }).
template <typename Zh, typename En>
requires std::is_invocable_v<Zh> && std::is_invocable_v<En> QString L(Zh&& zh, En&& en)
{
    if (LocalizationSettings::shared().resolvedLanguage() == AppResolvedLanguage::chinese)
        return QString(std::forward<Zh>(zh)());
    return QString(std::forward<En>(en)());
}

} // namespace roror
