#include "core/model/LocalizationSettings.h"

#include "core/support/Log.h"
#include "platform/PreferredLanguages.h"
#include "platform/SettingsStore.h"

#include <QCoreApplication>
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
        // taken then. Queued, so a save of ours announces its choice once, through its own caller.
        QObject::connect(
            SettingsStore::notifier(), &SettingsNotifier::changed, settings,
            [settings](const QStringList& keys) {
                if (!keys.contains(AppLocalization::preferenceKey))
                    return;
                const AppLanguagePreference stored = AppLocalization::storedPreference();
                if (stored != settings->preference())
                    settings->takeStored(stored);
            },
            Qt::QueuedConnection);
        return settings;
    }();
    return *instance;
}

void LocalizationSettings::setPreference(AppLanguagePreference preference)
{
    if (const auto error = SettingsStore::write({{AppLocalization::preferenceKey, toRaw(preference)}})) {
        // The earlier choice stays, in the file and on screen; the signal puts the pickers back.
        qCWarning(roror::log::model) << "the language choice was not saved, the earlier one stays:" << *error;
        emit preferenceChanged(m_preference);
        return;
    }
    takeStored(preference);
}

void LocalizationSettings::takeStored(AppLanguagePreference preference)
{
    m_preference = preference;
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
