#include "core/model/LocalizationSettings.h"

#include "base/Log.h"
#include "platform/PreferredLanguages.h"
#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

namespace roror {

LocalizationSettings::LocalizationSettings(AppLanguagePreference preference, QObject* parent)
    : QObject(parent)
    , m_preference(preference)
{
}

LocalizationSettings& LocalizationSettings::shared()
{
    // A function-local static is initialised exactly once, also under concurrent first use.
    static LocalizationSettings* const instance = [] {
        auto* settings = new LocalizationSettings(AppLocalization::storedPreference());
        if (auto* app = QCoreApplication::instance(); app && app->thread() != QThread::currentThread())
            settings->moveToThread(app->thread());
        // A choice that reaches the store's copy later (its first read, another process's save) is
        // taken then.
        QObject::connect(SettingsStore::notifier(), &SettingsNotifier::changed, settings,
                         [settings](const QStringList& keys) {
                             // Our own choices on their way are already taken; the copy's changes
                             // meanwhile are theirs.
                             if (!keys.contains(AppLocalization::preferenceKey) || settings->m_writesPending > 0)
                                 return;
                             const AppLanguagePreference stored = AppLocalization::storedPreference();
                             if (stored != settings->preference())
                                 settings->takeStored(stored);
                         });
        return settings;
    }();
    return *instance;
}

void LocalizationSettings::setPreference(AppLanguagePreference preference)
{
    const quint64 announced = m_announcements;
    const quint64 choice = ++m_choices;
    const AppLanguagePreference earlier = m_preference;
    ++m_writesPending;
    // The store's copy holds the choice at once, so the core's texts follow it with the window's;
    // the file is written on the store's own thread, which may wait for another process's lock.
    SettingsStore::writeInBackgroundShown(
        {{AppLocalization::preferenceKey, toRaw(preference)}},
        [self = QPointer<LocalizationSettings>(this), choice, earlier](const std::optional<QString>& error) {
            QCoreApplication* app = QCoreApplication::instance();
            if (!app)
                return;
            QMetaObject::invokeMethod(
                app,
                [self, choice, earlier, error] {
                    if (!self)
                        return;
                    --self->m_writesPending;
                    // A newer choice has its own write.
                    if (!error || self->m_choices != choice)
                        return;
                    // The earlier choice stays, in the file and on screen; the signal puts the pickers back.
                    qCWarning(roror::log::model)
                        << "the language choice was not saved, the earlier one stays:" << *error;
                    self->takeStored(earlier);
                },
                Qt::QueuedConnection);
        });
    // Once: the store's copy may have brought it already.
    if (m_announcements == announced || m_preference != preference)
        takeStored(preference);
}

void LocalizationSettings::takeStored(AppLanguagePreference preference)
{
    m_preference = preference;
    ++m_announcements;
    emit preferenceChanged(m_preference);
}

AppResolvedLanguage LocalizationSettings::resolvedLanguage() const
{
    return AppLocalization::resolvedLanguage(m_preference, PreferredLanguages::current());
}

QString LocalizationSettings::text(const QString& zh, const QString& en) const
{
    return AppLocalization::text(zh, en, resolvedLanguage());
}

} // namespace roror
