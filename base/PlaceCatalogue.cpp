/*
 * Keeps the chosen place catalogue in one atomic, which any thread may read and which starts on
 * the Mac's catalogue.
 */
#include "base/PlaceCatalogue.h"

#include <QtGlobal>
#include <atomic>

namespace roror {

namespace {
std::atomic<PlaceCatalogue> chosen{PlaceCatalogue::macOS};
}

PlaceCatalogue placeCatalogue()
{
    return chosen.load(std::memory_order_relaxed);
}

void setPlaceCatalogue(PlaceCatalogue catalogue)
{
    chosen.store(catalogue, std::memory_order_relaxed);
}

// Decided at compile time from the target platform, not from the catalogue that was set.
PlaceCatalogue builtPlaceCatalogue()
{
#ifdef Q_OS_MACOS
    return PlaceCatalogue::macOS;
#else
    return PlaceCatalogue::linuxDesktop;
#endif
}

} // namespace roror
