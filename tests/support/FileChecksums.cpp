/*
 * Records each item below `root`, keyed by path, as a link with its target, a folder, or a file
 * with the hex SHA-256 of its content. Maps taken before and after a run then differ wherever
 * something changed.
 */
#include "tests/support/FileChecksums.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace roror::test {

QMap<QString, QString> fileChecksums(const QString& root)
{
    QMap<QString, QString> items;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString item = it.next();
        const QFileInfo info = it.fileInfo();
        // Checked before isDir, so a link to a folder is recorded as a link.
        if (info.isSymLink()) {
            items.insert(item, QStringLiteral("link ") + info.symLinkTarget());
        } else if (info.isDir()) {
            items.insert(item, QStringLiteral("folder"));
        } else {
            QFile file(item);
            QCryptographicHash hash(QCryptographicHash::Sha256);
            items.insert(item,
                         file.open(QIODevice::ReadOnly) && hash.addData(&file)
                             ? QStringLiteral("file ") + QString::fromLatin1(hash.result().toHex())
                             : QStringLiteral("unreadable"));
        }
    }
    return items;
}

} // namespace roror::test
