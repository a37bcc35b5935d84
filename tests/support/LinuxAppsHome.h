#pragma once

#include "tests/support/TestEnv.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace roror::test {

// A Linux home with the user's own apps and their leftovers: two Flatpak apps installed for the user,
// three AppImages (one started by a desktop entry with icons, one in ~/.local/bin, one only in
// Downloads), an IDE unpacked into ~/opt, a launcher whose program lies in ~/bin among other
// files, an entry that starts a program of /usr/bin, a folder both "Editor" apps would claim and a
// link out of the home where a leftover could be. Fake `flatpak` and `update-desktop-database` tools
// lead PATH while it lives: they log their arguments, and flatpak removes the app's folder (or fails
// with a message once failFlatpak() was called). The scan's system places (other installations'
// desktop entries and icon themes) lie in systemRoot(), beside the home, empty until written.
class LinuxAppsHome {
public:
    explicit LinuxAppsHome(TestEnv& env);
    ~LinuxAppsHome();
    LinuxAppsHome(const LinuxAppsHome&) = delete;
    LinuxAppsHome& operator=(const LinuxAppsHome&) = delete;

    QString path(const QString& relative) const { return m_env.home() + QLatin1Char('/') + relative; }
    // One line per run of the fake tool: its arguments joined by blanks.
    QStringList flatpakCalls() const;
    QStringList menuCalls() const;
    void failFlatpak() const;
    // The folder standing for "/" where the scan looks for other installations' entries and icons.
    QString systemRoot() const { return m_system; }
    // Writes a desktop entry of another installation, `folder` relative to systemRoot()
    // ("usr/share/applications").
    void addSystemEntry(const QString& folder, const QString& fileName, const QStringList& lines) const;
    // Writes `text` as the home's desktop entry `fileName` in ~/.local/share/applications.
    void addUserEntry(const QString& fileName, const QStringList& lines) const;

    // Every item below the home (links not followed, the Trash left out) with its type, and a file's
    // size and checksum.
    QMap<QString, QString> snapshot() const;
    // The item and everything below it in a snapshot.
    static QStringList below(const QMap<QString, QString>& snapshot, const QString& path);
    // `du -s -B1` of a path.
    static qint64 du(const QString& path);

private:
    TestEnv& m_env;
    QString m_tools;
    QString m_system;
    QByteArray m_previousPath;
};

} // namespace roror::test
