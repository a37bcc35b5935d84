#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace roror {

// What a preview detail line shows for one step: a probe, a folder's size or item count, a fixed
// sentence, the machine's memory; on Linux also the row's sentence for a step listed only where
// systemd-resolved runs.
enum class DetailKind { spotlight, size, count, fixed, memory, resolver };

// The folder a row's paths are below.
enum class DetailBase { home, config, data, cache };

struct DetailRow {
    QString id;
    DetailKind kind;
    QStringList paths; // relative to `base`
    QString filter;    // extension, empty for none
    QString zh;        // title, or the whole sentence of a fixed line
    QString en;
    DetailBase base = DetailBase::home;
};

// Each platform's rows, in catalogue order (OptimizeDetailSnapshot.cpp, OptimizeLinuxSteps.cpp).
const QList<DetailRow>& macDetailRows();
const QList<DetailRow>& linuxDetailRows();

} // namespace roror
