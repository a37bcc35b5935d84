#pragma once

#include "core/engines/optimize/OptimizeWhitelistOption.h"
#include "core/engines/optimize/OptimizeWhitelistState.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>
#include <stdexcept>

namespace roror {

// A safeguard file that exists but cannot be read, or cannot be written; description() is the
// text shown to the user.
class OptimizeWhitelistStoreError : public std::runtime_error {
public:
    explicit OptimizeWhitelistStoreError(const QString& description);
    QString description() const { return m_description; }

private:
    QString m_description;
};

// The optimization safeguard file: ~/.config/roror/whitelist_optimize, written atomically; the
// legacy ~/.config/zida/whitelist_optimize and ~/.config/zida/whitelist_checks are read when it is
// missing and are never written.
namespace OptimizeWhitelistStore {

// One option per catalogue step, in catalogue order.
QList<OptimizeWhitelistOption> options();

// No step is protected by default.
QSet<QString> defaultSelectedKeys();

// Read as the Smart Clean protection list is (CleanListText::readListFile): a legacy file counts only
// where the ones before it are really absent. Throws OptimizeWhitelistStoreError, naming the file,
// when the way to it is blocked or it is not a regular UTF-8 text file of at most 1 MiB.
OptimizeWhitelistState load(const QString& home);

// Throws OptimizeWhitelistStoreError when the folder cannot be created or the file not written;
// an earlier file then stays as it was. With `loaded`, the safeguards the editor started from, the
// file is read again under the save's lock and what another window or process saved since is kept
// (CleanListText::mergeLines over the file's lines); a file that cannot be read then also throws.
void save(const OptimizeWhitelistState& state, const QString& home,
          const std::optional<OptimizeWhitelistState>& loaded = std::nullopt);

} // namespace OptimizeWhitelistStore

} // namespace roror
