#pragma once

// The leftovers of the apps the Linux scan found; internal to core/engines/uninstall.

#include "core/engines/uninstall/LinuxAppPlaces.h"
#include "core/engines/uninstall/LinuxFoundApp.h"
#include "core/model/AppLocalization.h"

#include <QList>

namespace roror::LinuxAppScan {

// Hands each app the leftovers it alone claims: its items in the XDG folders, a Flatpak's data in
// ~/.var/app, its autostart entries, its own desktop entries and its icons in the user's hicolor
// theme. An item two apps claim is left out.
void claimLeftovers(QList<App>& apps, const Places& places, AppResolvedLanguage language);

} // namespace roror::LinuxAppScan
