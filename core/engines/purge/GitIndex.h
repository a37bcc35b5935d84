#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <optional>

namespace roror::GitIndex {

// Largest index file read; a bigger one is left to git itself.
inline constexpr qint64 maxIndexBytes = 256 * 1024 * 1024;

// What the names of one index may add up to. A version-4 index stores each name as a change to the
// one before, so a few megabytes of file can stand for gigabytes of names.
struct Limits {
    qint64 nameBytes = 64 * 1024 * 1024;
    qint64 entries = 2'000'000;
};

enum class Refusal { notUnderstood, tooLarge };

// The paths a git index file (versions 2 to 4) records, in file order, as the raw bytes git stores.
// `hashSize` is 20 for SHA-1 repositories and 32 for SHA-256 ones. Nothing when the data is not a
// whole index this reader understands, when it names only part of the paths (a split index), or
// when its names go past `limits`; `refusal`, when given, tells which.
std::optional<QList<QByteArray>> readPaths(QByteArrayView data, int hashSize = 20, Refusal* refusal = nullptr,
                                           const Limits& limits = {});

} // namespace roror::GitIndex
