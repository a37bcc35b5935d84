#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace roror::WindowBackgroundStore {

// The user's application-data folder + "Roror/WindowBackground", created with its parents.
// On failure returns nothing and puts the file system's message in `error`.
std::optional<QString> storageDirectory(QString* error = nullptr);

// Removes every entry of `folder` whose name begins with "wallpaper" (hidden ones too), except
// `keep` when given. Links are removed as links; folders are removed without following links.
// Stops at the first failure and reports it.
bool removeInstalledImages(const QString& folder, QString* error = nullptr, const QString& keep = QString());

// The picture extensions offered for a background: the usual photo and image formats, less those
// this Qt has no reader for (HEIC without its plugin), in lower case.
QStringList offeredExtensions();

// Copies `source` (a regular file that decodes as a picture) into the storage folder as
// "wallpaper-<UUID>.<ext>"; the copy appears only once all of it reached the disk. Returns the
// path of the copy. A file that does not decode is refused before anything is written, so the
// window never ends up with a background it cannot show.
std::optional<QString> copyImage(const QString& source, QString* error = nullptr);

// copyImage(), then removes the other installed images, so a failed copy keeps the current image.
std::optional<QString> installImage(const QString& source, QString* error = nullptr);

} // namespace roror::WindowBackgroundStore
