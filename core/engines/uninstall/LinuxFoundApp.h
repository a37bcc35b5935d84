#pragma once

// An app the Linux scan found, as the scan and the claim of its leftovers share it; internal to
// core/engines/uninstall.

#include "core/engines/uninstall/LinuxAppScan.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace roror::LinuxAppScan {

enum class Kind { flatpak, appImage, homeFolder };

struct App {
    Kind kind = Kind::homeFolder;
    QString path; // the row: the Flatpak's folder, the AppImage, the app's folder or (kept) its program
    QString name;
    QString id;
    QString program; // what runs (the AppImage, the program in the home)
    QString useFile; // whose access time tells the last use
    QString keptReason;
    QList<DesktopEntry> entries; // the user's desktop entries that start it
    QStringList ownEntries;      // every entry of its own (a Flatpak's exported one too)
    QStringList leftovers;
    bool running = false;
    bool kept() const { return !keptReason.isEmpty(); }
};

} // namespace roror::LinuxAppScan
