#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <sys/stat.h>

namespace roror::LocalMounts {

// Whether looking up `path` (absolute) enters only file systems that answer by themselves, so a
// thread that must keep time may touch it: no network share or FUSE mount at the path or above.
// False for a relative path and wherever the mount table cannot be read. The table is read at
// most every two seconds.
bool pathIsOnLocalMounts(const QString& path);

// The lstat record of what `path` (absolute) leads to, looked up one step at a time so that no step
// is looked at before `mayEnter` allows it: a link's target is read and followed the same way (at
// most 40 links), never by the kernel, which would wait on whatever the link names. Absent as soon
// as a step may not be entered or cannot be looked at, or one to go through is no folder. `onDisk`
// gives where a step lies on disk (the step itself when empty).
std::optional<struct stat> statStepByStep(const QString& path, const std::function<bool(const QString&)>& mayEnter,
                                          const std::function<QString(const QString&)>& onDisk = {});

// Whether `path` (absolute) names an item that exists now, found without waiting on a share: every
// step statStepByStep takes passes pathIsOnLocalMounts. False as soon as a step would enter a share
// or FUSE mount, even where the item is there.
bool existsOnLocalMounts(const QString& path);
// The same for a path given as its bytes on disk (absolute), for names that are not UTF-8.
bool existsOnLocalMounts(const QByteArray& path);

// Whether following `path` (absolute) step by step as statStepByStep does, its links too, would
// enter a network share, FUSE mount or automount that `root` does not itself lie on: true as soon
// as a step would (that step is not looked at), whether or not the item exists. A share holding
// `root` is the user's choice and counts as local. False where the mount table cannot be read.
bool leadsOntoShare(const QString& path, const QString& root);

// The mount points strictly below `folder` (absolute) whose file systems may keep a caller waiting:
// network shares, FUSE, automounts and every type not known to be local. They are found in the
// mount table alone, never looked up, and spelled under `folder` as given. To find them the links
// of `folder` itself are followed as shareOf follows them, never into a share: past a share's mount
// point `folder` is taken as written. Nothing when the table cannot be read.
QStringList sharesBelow(const QString& folder);

// The share work on `path` (absolute) may wait on, named by its mount: the store mounted ("dev"
// and its device number, one name for every path one store is bound at) of the first share
// (network, FUSE, any type not known to be local) that following `path` step by step, its links
// too, would enter; that step is not looked at. Empty when every step lies on local file systems
// (a step that is missing ends the way there). `path` itself for a relative path or when the
// mount table cannot be read. The one answer to which share a path lies on.
QString shareOf(const QString& path);

// What shareOf answers for `path`, where the mount table alone tells it, nothing looked at on disk:
// where a step of the path as written is a share's mount point (every step up to it then is a plain
// folder). Absent where only following the path's links can tell, and past a "..".
std::optional<QString> shareOfByTable(const QString& path);

// shareOf by its former name, for callers not moved yet.
inline QString shareHolding(const QString& path)
{
    return shareOf(path);
}

// The name shareOf gives the share mounted at `mountPoint` as the mount table lists it: its store.
QString shareName(const QString& device, const QString& deviceNumber, const QString& fstype);

// Starts a look at `share` (as shareOf names it, or a mount point) (stat and statfs of where it is
// mounted) in our mount-look helper program, so that no thread of this program waits on it; `answered` is called once,
// from any thread, with whether the look came back, or never while the share does not answer.
void lookAtShare(const QString& share, std::function<void(bool answered)> answered);

// The text of the mount table (mountinfo format) in place of the kernel's; an empty function
// restores the kernel's. Either way the next question reads the table afresh.
void setMountTableReader(std::function<std::optional<QByteArray>()> reader);

} // namespace roror::LocalMounts
