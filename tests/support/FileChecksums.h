#pragma once

#include <QMap>
#include <QString>

namespace roror::test {

// Every item below `root` (links not followed): a file by its SHA-256, a link by its target, a
// folder as such. A picture of the user's files to compare before and after a run.
QMap<QString, QString> fileChecksums(const QString& root);

} // namespace roror::test
