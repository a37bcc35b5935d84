#pragma once

#include <QString>
#include <optional>

namespace roror::WindowBackgroundStore {

// The user's application-data folder + "Roror/WindowBackground", created with its parents.
// On failure returns nothing and puts the file system's message in `error`.
std::optional<QString> storageDirectory(QString* error = nullptr);

// Removes every entry of `folder` whose name begins with "wallpaper" (hidden ones too), except
// `keep` when given. Links are removed as links; folders are removed without following links.
// Stops at the first failure and reports it.
bool removeInstalledImages(const QString& folder, QString* error = nullptr, const QString& keep = QString());

// Copies `source` (a regular file) into the storage folder as "wallpaper-<UUID>.<ext>"; the copy
// appears only once all of it reached the disk. Returns the path of the copy.
std::optional<QString> copyImage(const QString& source, QString* error = nullptr);

// copyImage(), then removes the other installed images, so a failed copy keeps the current image.
std::optional<QString> installImage(const QString& source, QString* error = nullptr);

} // namespace roror::WindowBackgroundStore
