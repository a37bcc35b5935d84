#pragma once

#include "core/engines/clean/CleanPreviewReport.h"
#include "core/model/AppLocalization.h"

namespace roror::CleanPreviewTexts {

// `report` as the page shows it in `language`: a preview keeps its figures, but its section names,
// labels, notes and summary are written in the language of the moment it was made, so those the
// engine wrote are read back in the other language when the window's language changed since.
// Paths, names and texts the engine did not write (a system's reason) stay as they are.
CleanPreviewReport inLanguage(const CleanPreviewReport& report, AppResolvedLanguage language);

} // namespace roror::CleanPreviewTexts
