#pragma once

#include <QDBusConnection>
#include <QString>
#include <functional>

class QObject;

namespace roror::FileManager {

// Shows the item selected in the desktop's file manager (org.freedesktop.FileManager1 on the
// session bus, or `bus`); where none answers, or the item's name cannot be told from another's
// (localFileUrl), opens the folder that holds it. `done` gets, on `context`'s thread and not before
// this returns, whether either of them was done.
void reveal(const QString& path, QObject* context, std::function<void(bool shown)> done,
            QDBusConnection bus = QDBusConnection::sessionBus());

// Opens the item with the desktop's default handler; false when nothing could be started for it, or
// its name cannot be told from another's.
bool open(const QString& path);

} // namespace roror::FileManager
