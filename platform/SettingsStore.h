#pragma once

#include <QList>
#include <QSettings>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace roror {

// The per-user key-value store (user defaults). The file is
// $XDG_CONFIG_HOME/roror/settings.ini unless a test or the caller redirects it.
class SettingsStore {
public:
    // A fresh handle on the store; values written through one handle are seen by the next, and so
    // are the writes handed to writeInBackground() before it (it waits for them).
    static std::unique_ptr<QSettings> open();
    // A handle on the file as it is now, without waiting for the writes on their way (which wait
    // for the disk); for a reader that keeps its own copy of the values it handed over.
    static std::unique_ptr<QSettings> openAsWritten();

    // Sets `values` in the store now, after the background writes handed over before; nothing
    // when the file took them, else the reason. The file is replaced only by a copy that reached
    // the disk whole, so on failure it keeps its earlier settings byte for byte.
    static std::optional<QString> write(const QList<std::pair<QString, QVariant>>& values);
    // The same for the settings file at `path`.
    static std::optional<QString> writeFile(const QString& path, const QList<std::pair<QString, QVariant>>& values);

    // Sets `values` (key and value) in the store and syncs it on the store's own thread, which
    // takes the writes one after another in the order they were handed over; `done` runs there
    // with the outcome (nothing, or why the file keeps its earlier settings), and a write that
    // failed is also logged. A sync waits for the disk, which the interface must not. No values
    // write nothing: `done` then says that the writes handed over before are in the file.
    static void writeInBackground(QList<std::pair<QString, QVariant>> values,
                                  std::function<void(const std::optional<QString>& error)> done = {});
    // Returns once every write handed over so far is in the file.
    static void waitForWrites();

    static QString filePath();

    // Redirects the store to `path` for the whole process, after the writes under way have reached
    // the old one; an empty path restores the default.
    static void setFilePath(const QString& path);
};

} // namespace roror
