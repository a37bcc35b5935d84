#pragma once

#include "core/engines/optimize/LocalOptimizeExecutor.h"
#include "core/engines/optimize/OptimizePreviewCatalog.h"

#include <QList>
#include <QString>
#include <functional>

// The Optimize steps on a Linux desktop: only those that do something here, under the names of this
// system. The Mac's other steps (Spotlight, LaunchServices, the Dock, periodic scripts, ...) have no
// Linux counterpart and are not listed.
namespace roror::OptimizeLinuxSteps {

// The DNS cache flush and the thumbnail cache cleanup, in this order.
const QList<OptimizePreviewCatalog::Item>& items();

// The id of the step that flushes systemd-resolved's cache: listed only where the resolver runs.
const QString& resolverStepId();

// Whether systemd-resolved runs (its Varlink socket is there), the resolver whose cache a user may flush.
bool systemdResolvedRuns();

struct Setup {
    QString cacheHome; // $XDG_CACHE_HOME, the thumbnail cache's parent
    QString resolvectl = QStringLiteral("/usr/bin/resolvectl");
    std::function<bool()> resolverRuns; // empty: systemdResolvedRuns
};

// The steps done on Linux: the DNS cache flushed through resolvectl where systemd-resolved runs, the
// thumbnail cache cleaned by the freedesktop rules.
LocalOptimizeExecutor::WorkTable work(const Setup& setup);

} // namespace roror::OptimizeLinuxSteps
