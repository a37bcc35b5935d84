#pragma once

#include <QList>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace roror {

// Says which keys of the settings store's copy came, went or changed.
class SettingsNotifier : public QObject {
    Q_OBJECT
signals:
    void changed(const QStringList& keys);
    // The file cannot be read (`failure` names it and why): the copy keeps what it held. Said once
    // for each new failure.
    void unreadable(const QString& failure);
};

// The per-user key-value store (user defaults). The file is
// $XDG_CONFIG_HOME/roror/settings.ini unless a test or the caller redirects it.
class SettingsStore {
public:
    // A fresh handle on the store; values written through one handle are seen by the next, and so
    // are the writes handed to writeInBackground() before it (it waits for them). It reads the
    // disk and may wait for it: never on the window thread, which reads value().
    static std::unique_ptr<QSettings> open();

    // The value of `key` in the process's copy of the store, `fallback` when it holds none. The
    // copy is read from the file off the caller's thread (loadCopy()), and again after each of
    // our saves and, once followFileChanges() runs, whenever the file changes; reading it never
    // touches the disk nor waits for a write. notifier() says which keys changed.
    static QVariant value(const QString& key, const QVariant& fallback = {});
    // Reads the file into the copy on a thread of its own and waits up to `timeoutMs` for it; true
    // once the copy holds the file as it is now. A file that does not answer keeps its read going
    // and the copy as it was (empty at first), taken once the read ends.
    static bool loadCopy(int timeoutMs = 5000);
    // Reads the file again whenever it changes (another process saved it, say), on a thread of
    // its own that also follows a redirection of the store.
    static void followFileChanges();
    // Why the file could not be read when the copy last tried; empty when it was read.
    static QString readFailure();
    // Lives on the application's main thread; its signals come there.
    static SettingsNotifier* notifier();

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
    // The same, but the process's copy holds `values` at once (announced as changed), as the file
    // will once the write lands: what reads the copy agrees with a choice the window already shows.
    // A write that fails puts the copy back as it was, and as the file then is.
    static void writeInBackgroundShown(QList<std::pair<QString, QVariant>> values,
                                       std::function<void(const std::optional<QString>& error)> done = {});
    // Returns once every write handed over so far is in the file.
    static void waitForWrites();
    // For the end of the program: waits at most `timeoutMs` for the writes handed over, then logs
    // each that did not reach its file (which settings, which file) and returns them so described.
    // The store's thread is left to itself, never joined, so a save stuck behind another process's
    // lock or a file system that does not answer holds no one.
    static QStringList finishWrites(int timeoutMs);

    static QString filePath();

    // Redirects the store to `path` for the whole process, after the writes under way have reached
    // the old one, and loads the copy from it (loadCopy()); an empty path restores the default.
    static void setFilePath(const QString& path);
};

} // namespace roror
