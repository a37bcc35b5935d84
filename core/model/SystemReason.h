#pragma once

#include "core/model/AppLocalization.h"

#include <QString>

// The system's reason for a failure (an errno value), as the window says it: the common ones in
// both languages, any other in the system's own words.
namespace roror::SystemReason {

QString text(int error, AppResolvedLanguage language);
// The same in the current language.
QString text(int error);

// A message that may end in a reason the system or Qt wrote in English ("…: Permission denied",
// QFile::errorString()), or in one of the settings file's own ("larger than the 64 MiB a settings
// file may hold"): that reason said in `language`. Anything else stays as it is.
QString shown(const QString& message, AppResolvedLanguage language);
// The same in the current language.
QString shown(const QString& message);

} // namespace roror::SystemReason
