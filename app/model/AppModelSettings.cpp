#include "app/model/AppModel.h"

#include "app/model/AppModelInternal.h"

#include <utility>

namespace roror {

using namespace appmodel;

// One row per persisted property, in declaration order: its store key (the property's name but
// for lastAnalysisPathStored), what a read gives when the key is absent, whose type is the
// property's, and the signal that announces a write.
struct AppModel::PersistedSetting {
    Persisted property;
    QString key;
    QVariant fallback;
    void (AppModel::*signal)();
};

const QList<AppModel::PersistedSetting>& AppModel::persistedSettings()
{
    using P = Persisted;
    static const QList<PersistedSetting> table{
        {P::lastInstallerScanDate, QStringLiteral("lastInstallerScanDate"), 0.0,
         &AppModel::lastInstallerScanDateChanged},
        {P::lastInstallerCleanedCount, QStringLiteral("lastInstallerCleanedCount"), qint64(0),
         &AppModel::lastInstallerCleanedCountChanged},
        {P::lastInstallerCleanedBytes, QStringLiteral("lastInstallerCleanedBytes"), qint64(0),
         &AppModel::lastInstallerCleanedBytesChanged},
        {P::lastPurgeScanDate, QStringLiteral("lastPurgeScanDate"), 0.0, &AppModel::lastPurgeScanDateChanged},
        {P::lastPurgeCleanedCount, QStringLiteral("lastPurgeCleanedCount"), qint64(0),
         &AppModel::lastPurgeCleanedCountChanged},
        {P::lastPurgeCleanedBytes, QStringLiteral("lastPurgeCleanedBytes"), qint64(0),
         &AppModel::lastPurgeCleanedBytesChanged},
        {P::lastAnalysisDate, QStringLiteral("lastAnalysisDate"), 0.0, &AppModel::lastAnalysisDateChanged},
        {P::lastAnalysisPathStored, QStringLiteral("lastAnalysisPath"), QString(),
         &AppModel::lastAnalysisPathStoredChanged},
        {P::lastAnalysisTotalSize, QStringLiteral("lastAnalysisTotalSize"), qint64(0),
         &AppModel::lastAnalysisTotalSizeChanged},
        {P::lastAnalysisTotalFiles, QStringLiteral("lastAnalysisTotalFiles"), qint64(0),
         &AppModel::lastAnalysisTotalFilesChanged},
        {P::lastOptimizeDate, QStringLiteral("lastOptimizeDate"), 0.0, &AppModel::lastOptimizeDateChanged},
        {P::lastOptimizeCount, QStringLiteral("lastOptimizeCount"), qint64(0), &AppModel::lastOptimizeCountChanged},
        {P::lastUninstallDate, QStringLiteral("lastUninstallDate"), 0.0, &AppModel::lastUninstallDateChanged},
        {P::lastUninstallCount, QStringLiteral("lastUninstallCount"), qint64(0), &AppModel::lastUninstallCountChanged},
        {P::lastCleanDate, QStringLiteral("lastCleanDate"), 0.0, &AppModel::lastCleanDateChanged},
        {P::lastCleanCount, QStringLiteral("lastCleanCount"), qint64(0), &AppModel::lastCleanCountChanged},
        {P::showHealthAura, QStringLiteral("showHealthAura"), true, &AppModel::showHealthAuraChanged},
        {P::customWindowBackgroundPath, QStringLiteral("customWindowBackgroundPath"), QString(),
         &AppModel::customWindowBackgroundPathChanged},
    };
    return table;
}

const AppModel::PersistedSetting& AppModel::persistedSetting(Persisted property)
{
    const PersistedSetting& setting = persistedSettings().at(static_cast<qsizetype>(property));
    Q_ASSERT(setting.property == property);
    return setting;
}

const QStringList& AppModel::persistedKeys()
{
    static const QStringList keys = [] {
        QStringList list;
        for (const PersistedSetting& setting : persistedSettings())
            list.append(setting.key);
        return list;
    }();
    return keys;
}

QVariant AppModel::readPersisted(Persisted property) const
{
    if (const auto unwritten = m_unwrittenPersisted.constFind(static_cast<int>(property));
        unwritten != m_unwrittenPersisted.cend())
        return unwritten->value;
    const PersistedSetting& setting = persistedSetting(property);
    // The store's copy, never the disk; the writes on their way are answered above.
    return m_services.settingValue(setting.key, setting.fallback);
}

void AppModel::takeStoredSettings(const QStringList& keys)
{
    for (const PersistedSetting& setting : persistedSettings()) {
        // A value on its way still shows in place of the file's.
        if (keys.contains(setting.key) && !m_unwrittenPersisted.contains(static_cast<int>(setting.property))
            && !(setting.property == Persisted::customWindowBackgroundPath && m_backgroundChangesUnderway > 0))
            emit(this->*setting.signal)();
    }
    if (keys.contains(customWindowBackgroundChosenNameKey) && m_backgroundChangesUnderway == 0)
        emit customWindowBackgroundPathChanged();
}

std::optional<QString> AppModel::writePersisted(std::initializer_list<PersistedWrite> writes)
{
    // The store waits for the summaries handed to its writer, so the file takes the writes in the
    // order they were made, and a reader of the file sees this one next.
    QList<std::pair<QString, QVariant>> values;
    for (const PersistedWrite& write : writes)
        values.append({persistedSetting(write.property).key, write.value});
    const std::optional<QString> error = m_services.saveSettings(values);
    if (!error) {
        for (const PersistedWrite& write : writes)
            m_unwrittenPersisted.remove(static_cast<int>(write.property));
    }
    // Also on failure: what shows the value reads the earlier one back.
    for (const PersistedWrite& write : writes)
        emit(this->*persistedSetting(write.property).signal)();
    return error;
}

void AppModel::writeRunSummary(std::initializer_list<PersistedWrite> writes)
{
    // Syncing the store waits for the disk (twice), so the view would wait with it; the signals
    // go out now and the model answers from its copy until the write is in the file.
    const quint64 write = ++m_persistedWrites;
    QList<std::pair<QString, QVariant>> values;
    for (const PersistedWrite& w : writes) {
        m_unwrittenPersisted.insert(static_cast<int>(w.property), {write, w.value});
        values.append({persistedSetting(w.property).key, w.value});
    }
    m_services.writeSettings(std::move(values), [relay = m_relay, this, write](const std::optional<QString>& error) {
        // A summary the file did not take is logged by the store; the model keeps showing it.
        if (error)
            return;
        relay->post([this, write] {
            // Writes land in order: this one and every earlier one are in the file.
            m_unwrittenPersisted.removeIf([write](const auto& entry) { return entry.value().write <= write; });
        });
    });
    for (const PersistedWrite& w : writes)
        emit(this->*persistedSetting(w.property).signal)();
}

void AppModel::saveChoice(std::initializer_list<PersistedWrite> writes)
{
    const quint64 write = ++m_persistedWrites;
    QList<std::pair<QString, QVariant>> values;
    QList<Persisted> properties;
    for (const PersistedWrite& w : writes) {
        m_unwrittenPersisted.insert(static_cast<int>(w.property), {write, w.value});
        values.append({persistedSetting(w.property).key, w.value});
        properties.append(w.property);
    }
    m_services.writeSettings(
        std::move(values), [relay = m_relay, this, write, properties](const std::optional<QString>& error) {
            relay->post([this, write, properties, error] {
                if (!error) {
                    m_unwrittenPersisted.removeIf([write](const auto& entry) { return entry.value().write <= write; });
                    return;
                }
                // The file keeps the earlier value, and so does the view, unless a later choice is
                // still on its way.
                for (const Persisted property : properties) {
                    const auto unwritten = m_unwrittenPersisted.find(static_cast<int>(property));
                    if (unwritten != m_unwrittenPersisted.end() && unwritten->write == write) {
                        m_unwrittenPersisted.erase(unwritten);
                        emit(this->*persistedSetting(property).signal)();
                    }
                }
                showAlert(log::model(), text("无法保存设置：", "The setting could not be saved: ") + *error);
            });
        });
    for (const PersistedWrite& w : writes)
        emit(this->*persistedSetting(w.property).signal)();
}

void AppModel::chooseLanguage(AppLanguagePreference preference)
{
    m_services.writeSettings({{AppLocalization::preferenceKey, toRaw(preference)}},
                             [relay = m_relay, this, preference](const std::optional<QString>& error) {
                                 relay->post([this, preference, error] {
                                     LocalizationSettings& language = LocalizationSettings::shared();
                                     if (!error) {
                                         // The store's copy may have brought it already.
                                         if (language.preference() != preference)
                                             language.takeStored(preference);
                                         return;
                                     }
                                     // The pickers go back to the choice that stays.
                                     language.takeStored(language.preference());
                                     showAlert(log::model(),
                                               text("无法保存设置：", "The setting could not be saved: ") + *error);
                                 });
                             });
}

double AppModel::lastInstallerScanDate() const
{
    return readPersisted(Persisted::lastInstallerScanDate).toDouble();
}
qint64 AppModel::lastInstallerCleanedCount() const
{
    return readPersisted(Persisted::lastInstallerCleanedCount).toLongLong();
}
qint64 AppModel::lastInstallerCleanedBytes() const
{
    return readPersisted(Persisted::lastInstallerCleanedBytes).toLongLong();
}
double AppModel::lastPurgeScanDate() const
{
    return readPersisted(Persisted::lastPurgeScanDate).toDouble();
}
qint64 AppModel::lastPurgeCleanedCount() const
{
    return readPersisted(Persisted::lastPurgeCleanedCount).toLongLong();
}
qint64 AppModel::lastPurgeCleanedBytes() const
{
    return readPersisted(Persisted::lastPurgeCleanedBytes).toLongLong();
}
double AppModel::lastAnalysisDate() const
{
    return readPersisted(Persisted::lastAnalysisDate).toDouble();
}
QString AppModel::lastAnalysisPathStored() const
{
    return readPersisted(Persisted::lastAnalysisPathStored).toString();
}
qint64 AppModel::lastAnalysisTotalSize() const
{
    return readPersisted(Persisted::lastAnalysisTotalSize).toLongLong();
}
qint64 AppModel::lastAnalysisTotalFiles() const
{
    return readPersisted(Persisted::lastAnalysisTotalFiles).toLongLong();
}
double AppModel::lastOptimizeDate() const
{
    return readPersisted(Persisted::lastOptimizeDate).toDouble();
}
qint64 AppModel::lastOptimizeCount() const
{
    return readPersisted(Persisted::lastOptimizeCount).toLongLong();
}
double AppModel::lastUninstallDate() const
{
    return readPersisted(Persisted::lastUninstallDate).toDouble();
}
qint64 AppModel::lastUninstallCount() const
{
    return readPersisted(Persisted::lastUninstallCount).toLongLong();
}
double AppModel::lastCleanDate() const
{
    return readPersisted(Persisted::lastCleanDate).toDouble();
}
qint64 AppModel::lastCleanCount() const
{
    return readPersisted(Persisted::lastCleanCount).toLongLong();
}
bool AppModel::showHealthAura() const
{
    return readPersisted(Persisted::showHealthAura).toBool();
}
QString AppModel::customWindowBackgroundPath() const
{
    return readPersisted(Persisted::customWindowBackgroundPath).toString();
}

void AppModel::setShowHealthAura(bool value)
{
    saveChoice({{Persisted::showHealthAura, value}});
}
void AppModel::setCustomWindowBackgroundPath(const QString& value)
{
    saveChoice({{Persisted::customWindowBackgroundPath, value}});
}

} // namespace roror
