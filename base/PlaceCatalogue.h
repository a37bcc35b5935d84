#pragma once

namespace roror {

// Which platform's places decide what the engines look at and offer for removal: where a Mac keeps
// caches, logs, apps, installers and their leftovers, or where a Linux desktop keeps the same things.
// The core library starts on the Mac's catalogue, the one its engine tests name; the program picks
// the catalogue of the platform it was built for once, at start, before any engine runs.
enum class PlaceCatalogue { macOS, linuxDesktop };

PlaceCatalogue placeCatalogue();
void setPlaceCatalogue(PlaceCatalogue catalogue);
// The catalogue of the platform this program was built for.
PlaceCatalogue builtPlaceCatalogue();

} // namespace roror
