#pragma once

// The desktop entries the Linux app scan reads beyond one entry's own keys; internal to
// core/engines/uninstall.

#include "core/engines/uninstall/LinuxAppScan.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace roror::LinuxAppScan {

// The entries of a real folder (not its subfolders) that read as applications.
QList<DesktopEntry> desktopEntriesIn(const QString& folder, AppResolvedLanguage language);

// Whether the arguments run the Flatpak app `id` through the flatpak tool.
bool runsFlatpak(const QStringList& exec, const QString& id);

// A desktop entry of any installation, with the names it uses.
struct NamedEntry {
    QString path;
    QSet<QString> names;
};

// Appends the desktop entries in `folder`, down to `depth` levels, with the names each uses.
void addNamedEntries(const QString& folder, int depth, QList<NamedEntry>& entries);

} // namespace roror::LinuxAppScan
