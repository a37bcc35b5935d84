#pragma once

#include "core/model/AppLocalization.h"

#include <QString>

// The Source column of an app: where it was found ("Flatpak (user)") and, when it leaves files
// behind, how many ("Flatpak (user) · 3 leftovers"). A report keeps the text of its scan's
// language; the list shows it in the language of the moment.
namespace roror::UninstallSource {

enum class Label { systemApps, userApps, flatpak, appImage, homeFolder };

QString text(Label label, qsizetype leftovers, AppResolvedLanguage language);
// The same in the current language.
QString text(Label label, qsizetype leftovers);

// A source this module wrote, in either language, said in `language`; any other text as it is.
QString inLanguage(const QString& source, AppResolvedLanguage language);

} // namespace roror::UninstallSource
