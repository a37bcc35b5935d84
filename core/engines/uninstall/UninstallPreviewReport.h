#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace roror {

// Result of an Uninstall Apps dry run: one entry per application, in the order the scan gave.
class UninstallPreviewReport {
public:
    // How the application itself goes: its path to the Trash; a Flatpak installed for the user by
    // the flatpak tool (its id in `bundleID`); or not at all where its folder also holds other files
    // of the user's (only its leftovers go, `keptReason` says why).
    enum class Removal { moveToTrash, userFlatpak, leftoversOnly };

    struct Entry {
        QString id; // always the bundle path
        QString name;
        std::optional<QString> bundleID;
        QString source; // where it was found, with the leftover count; already in the user's language
        QString uninstallName;
        QString path;
        std::optional<QString> size;
        std::optional<QString> appSizeText;
        std::optional<qint64> appSizeBytes;
        std::optional<QString> leftoverSizeText;
        QStringList leftoverPaths;
        std::optional<QDateTime> lastOpened;
        Removal removal = Removal::moveToTrash;
        QString keptReason;   // already in the user's language; empty unless leftoversOnly
        bool running = false; // a process of it was up when the scan looked

        Entry() = default;
        Entry(QString name, std::optional<QString> bundleID, QString source, QString uninstallName, QString path,
              std::optional<QString> size, std::optional<QString> appSizeText, std::optional<qint64> appSizeBytes,
              std::optional<QString> leftoverSizeText, QStringList leftoverPaths, std::optional<QDateTime> lastOpened);

        bool operator==(const Entry&) const = default;
    };

    UninstallPreviewReport() = default;
    explicit UninstallPreviewReport(QList<Entry> entries)
        : m_entries(std::move(entries))
    {
    }

    const QList<Entry>& entries() const { return m_entries; }

    bool operator==(const UninstallPreviewReport&) const = default;

private:
    QList<Entry> m_entries;
};

} // namespace roror
