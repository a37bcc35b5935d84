#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace roror::LocalMounts {

// Whether looking up `path` (absolute) enters only file systems that answer by themselves, so a
// thread that must keep time may touch it: no network share or FUSE mount at the path or above.
// False for a relative path and wherever the mount table cannot be read. The table is read at
// most every two seconds.
bool pathIsOnLocalMounts(const QString& path);

// The mount points strictly below `folder` (absolute) whose file systems may keep a caller waiting:
// network shares, FUSE, automounts and every type not known to be local. They are found in the
// mount table alone, never looked up, and spelled under `folder` as given (the links of `folder`
// itself resolved to find them). Nothing when the table cannot be read.
QStringList sharesBelow(const QString& folder);

// The text of the mount table (mountinfo format) in place of the kernel's; an empty function
// restores the kernel's. Either way the next question reads the table afresh.
void setMountTableReader(std::function<std::optional<QByteArray>()> reader);

} // namespace roror::LocalMounts
