#pragma once

#include "core/engines/optimize/LocalOptimizeExecutor.h"
#include "core/engines/optimize/OptimizePreviewCatalog.h"

#include <QList>
#include <QString>
#include <functional>
#include <utility>

// The Optimize steps on a Linux desktop: the Mac's steps in the words of this system, without the
// Dock's, the places each preview line measures, and the steps that really run here.
namespace roror::OptimizeLinuxSteps {

// The Mac's steps in order, the Dock step left out, with Linux texts where the Mac's name what
// Linux does not have.
const QList<OptimizePreviewCatalog::Item>& items();

// The line of a step that has nothing to do on Linux.
std::pair<QString, QString> notHereTexts();

// Whether systemd-resolved runs (its Varlink socket is there), the resolver whose cache a user may flush.
bool systemdResolvedRuns();

struct Setup {
    QString cacheHome; // $XDG_CACHE_HOME, the thumbnail cache's parent
    QString resolvectl = QStringLiteral("/usr/bin/resolvectl");
    std::function<bool()> resolverRuns; // empty: systemdResolvedRuns
};

// The steps done on Linux: the DNS cache flushed through resolvectl where systemd-resolved runs (two
// steps, as on a Mac), the thumbnail cache reset by the freedesktop rules.
LocalOptimizeExecutor::WorkTable work(const Setup& setup);

} // namespace roror::OptimizeLinuxSteps
