#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace roror {

// What a preview detail line shows for one step: a probe, a folder's size or item count, a fixed
// sentence, the machine's memory; on Linux also whether systemd-resolved runs (the row's sentence
// then, else that the step does not apply), that the step does not apply at all, or the Mac's line
// where it says nothing only a Mac has.
enum class DetailKind { spotlight, size, count, fixed, memory, resolver, notHere, asOnMac };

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
