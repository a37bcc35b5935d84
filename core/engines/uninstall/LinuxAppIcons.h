#pragma once

// The icon themes the Linux app scan looks into; internal to core/engines/uninstall.

#include <QHash>
#include <QString>
#include <QStringList>

namespace roror::LinuxAppScan {

// The file name extensions of an icon, lower case.
const QStringList& iconExtensions();

// The system's icon themes, looked into only for the names asked about: each theme's size and
// context folders are listed once, then a name is a few look-ups in each.
class IconThemes {
public:
    explicit IconThemes(const QStringList& roots);
    bool draws(const QString& name);

private:
    QStringList m_folders;
    QHash<QString, bool> m_drawn;
};

} // namespace roror::LinuxAppScan
