#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace roror::LocalMounts {

// Whether looking up `path` (absolute) enters only file systems that answer by themselves, so a
// thread that must keep time may touch it: no network share or FUSE mount at the path or above.
// False for a relative path and wherever the mount table cannot be read. The table is read at
// most every two seconds.
bool pathIsOnLocalMounts(const QString& path);

// The text of the mount table (mountinfo format) in place of the kernel's; an empty function
// restores the kernel's. Either way the next question reads the table afresh.
void setMountTableReader(std::function<std::optional<QByteArray>()> reader);

} // namespace roror::LocalMounts
