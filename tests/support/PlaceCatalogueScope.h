#pragma once

#include "base/PlaceCatalogue.h"

namespace roror::test {

// Puts the engines on one platform's places for the life of the object, then back.
class PlaceCatalogueScope {
public:
    explicit PlaceCatalogueScope(PlaceCatalogue catalogue)
        : m_previous(placeCatalogue())
    {
        setPlaceCatalogue(catalogue);
    }
    ~PlaceCatalogueScope() { setPlaceCatalogue(m_previous); }
    PlaceCatalogueScope(const PlaceCatalogueScope&) = delete;
    PlaceCatalogueScope& operator=(const PlaceCatalogueScope&) = delete;

private:
    PlaceCatalogue m_previous;
};

} // namespace roror::test
