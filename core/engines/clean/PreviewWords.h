#pragma once

#include "core/engines/clean/LocalCleanPreview.h"
#include "core/model/AppLocalization.h"

#include <QString>
#include <utility>

namespace roror::LocalCleanPreview {

// The words a report is written with, in the language given: the texts of one report are in the
// language of its start, so the choice is read once, not once per text.

QString shareNote(AppResolvedLanguage language);

std::pair<QString, QString> itemsUnit();
std::pair<QString, QString> itemUnit();

QString noteText(quint64 bytes, qint64 items, AppResolvedLanguage language, bool complete = true);
QString noteText(const LocationSummary& summary, AppResolvedLanguage language);

QString userEssentialsSection(AppResolvedLanguage language);
QString browsersSection(AppResolvedLanguage language);
QString developerSection(AppResolvedLanguage language);
QString diagnosticsSection(AppResolvedLanguage language);
QString trashSection(AppResolvedLanguage language);

// What follows a running browser's name, in both languages (Chinese first).
std::pair<QString, QString> runningBrowserNote();

} // namespace roror::LocalCleanPreview
