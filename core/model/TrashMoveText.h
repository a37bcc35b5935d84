#pragma once

#include "platform/TrashMove.h"

#include <QString>

namespace roror::TrashMove {

// Why a move did not happen, as the window says it in the current language.
QString failureText(const Failure& failure);

// moveToTrash (platform/TrashMove.h) with why it did not move in `error`, in the window's language.
bool moveToTrash(const QString& path, const QString& judgedFolder, const QString& home, QString* error,
                 const QString& mountTable = QString::fromLatin1(defaultMountTable));

} // namespace roror::TrashMove
