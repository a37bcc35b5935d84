/*
 * Turns a failed move to the Trash into a message for the user. It picks a Chinese or English
 * sentence for each Failure kind, adds any path shown with control characters made visible, and
 * puts the system reason into words through SystemReason. The QString overload of moveToTrash runs
 * the overload that fills a Failure and turns only a failure into this text.
 */
#include "core/model/TrashMoveText.h"

#include "core/model/AppLocalization.h"
#include "core/model/ShownText.h"
#include "core/model/SystemReason.h"

#include <QFile>

namespace roror::TrashMove {

namespace {

// Both literals are UTF-8 bytes, so they are decoded with fromUtf8 before
// AppLocalization::coreText picks the one for the current language.
QString text(const char* zh, const char* en)
{
    return AppLocalization::coreText(QString::fromUtf8(zh), QString::fromUtf8(en));
}

QString shownPath(const QByteArray& path)
{
    // The path comes as raw file-system bytes. QFile::decodeName turns it into a QString, and
    // ShownText::visible then makes any control or direction characters in the name appear as
    // codes.
    return ShownText::visible(QFile::decodeName(path));
}

} // namespace

QString failureText(const Failure& failure)
{
    using Kind = Failure::Kind;
    // Each returning case ends with its own text. cannotMove breaks out instead, so it reaches the
    // general "Could not move to Trash" text with the errno reason after the switch.
    switch (failure.kind) {
    case Kind::inexactName:
        return text("此名称无法被安全处理。", "This name cannot be handled safely.");
    case Kind::outsideScope:
        return text("这个路径不在允许范围内，无法移到废纸篓。",
                    "This path is outside the allowed scope and cannot be moved to Trash.");
    case Kind::folderChanged:
        return text("这个项目所在的文件夹在检查之后发生了变化，没有移动。",
                    "The folder holding this item changed after it was checked, so the item was not moved.");
    case Kind::notARealTrash:
        return text("废纸篓文件夹不是你自己的真实文件夹（可能是一个链接），没有移动任何项目。",
                    "The Trash folder is not a real folder of yours (it may be a link), so nothing was moved.");
    case Kind::noTrash:
        return text("找不到可用的废纸篓。", "No Trash is available.");
    case Kind::otherFileSystem:
        return text("这个项目与废纸篓不在同一个文件系统上（或者它本身是一个挂载点），无法移到废纸篓。",
                    "This item is on another file system than the Trash (or is a mount point itself), so it cannot be "
                    "moved to Trash.");
    case Kind::holdsMountPoint:
        // The mount point's path is set between the quotes, so the message is built from three
        // parts in both languages.
        return text("这个文件夹里有挂载点（“", "This folder holds a mount point (“") + shownPath(failure.path)
            + text("”），无法移到废纸篓。", "”), so it cannot be moved to Trash.");
    case Kind::mountsUnknown:
        return text("无法读取挂载表，不能确认这个文件夹里没有挂载点，没有移动。",
                    "The mount table could not be read, so this folder, which might hold a mount point, was not "
                    "moved.");
    case Kind::mountArrivedAndStuck:
        return text("移动时这个文件夹里出现了挂载点，而且无法把它放回原处；它现在在废纸篓中：",
                    "A mount point appeared in this folder while it was moved, and the folder could not be put back; "
                    "it is now in the Trash: ")
            + shownPath(failure.path);
    case Kind::programClosing:
        return text("程序正在退出，这个项目没有移动。", "The program is closing, so this item was not moved.");
    case Kind::cannotRecord:
        return text("无法在废纸篓中记录这个项目：", "The item could not be recorded in the Trash: ")
            + SystemReason::text(failure.error);
    case Kind::cannotKeepNote:
        return text("无法记下这次移动（程序中途退出时需要它），没有移动：",
                    "The move could not be noted down (which a program ending midway needs), so nothing was moved: ")
            + (failure.message.isEmpty() ? SystemReason::text(failure.error) : failure.message);
    case Kind::cannotMove:
        break;
    case Kind::tooManyNames:
        return text("废纸篓中同名的项目太多，这个项目没有移动。",
                    "The Trash holds too many items of this name, so this item was not moved.");
    case Kind::systemMessage:
        // The message is shown as it was except for a closing reason SystemReason recognises,
        // which is given in the current language.
        return SystemReason::shown(failure.message);
    }
    // This is reached by cannotMove and by any kind value that no case returns for.
    return text("无法移到废纸篓：", "Could not move to Trash: ") + SystemReason::text(failure.error);
}

bool moveToTrash(const QString& path, const QString& judgedFolder, const QString& home, QString* error,
                 const QString& mountTable)
{
    Failure failure;
    // Success returns true and leaves *error untouched.
    if (moveToTrash(path, judgedFolder, home, &failure, mountTable))
        return true;
    // A null `error` is allowed: the caller then learns only that the move failed.
    if (error)
        *error = failureText(failure);
    return false;
}

} // namespace roror::TrashMove
