#pragma once

#include <QString>

namespace roror::UserApps {

// Removes a Flatpak app installed for the user ("flatpak uninstall --user --noninteractive <id>",
// the tool found on PATH, run without a shell and within a time limit). False with the reason, the
// tool's own message where it gave one, in `error`.
bool uninstallUserFlatpak(const QString& id, QString* error);

// Tells the desktop's menu that the user's applications folder changed, where the tool for it is
// installed and the folder exists. Its failure is only logged: the menu catches up by itself.
void refreshDesktopMenu(const QString& applicationsFolder);

} // namespace roror::UserApps
