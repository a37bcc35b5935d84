#include "app/shell/QuitPolicy.h"

#include "base/Log.h"
#include "base/ProgramStop.h"
#include "base/WorkKinds.h"
#include "platform/SettingsStore.h"
#include "platform/TrashMove.h"

#include <QThreadPool>
#include <cstdio>
#include <cstdlib>

namespace roror::QuitPolicy {

void beginQuit()
{
    requestProgramStop();
}

void endProgram(int status)
{
    SettingsStore::finishWrites(static_cast<int>(settingsWrites.count()));
    // The application object's own end would wait for every pool thread: it is never reached.
    QThreadPool::globalInstance()->waitForDone(static_cast<int>(poolJobs.count()));
    if (const int abandoned = TrashMove::settleBeforeExit(trashMoves, trashInfoRemoval); abandoned > 0)
        qCWarning(log::model).noquote() << "left behind at quit:" << abandoned
                                        << "Trash move(s) under way, their info removed";
    // Kind by kind: the threads held for the whole run (the settings writer, say) are named too, so
    // that every thread left to the process's end shows here.
    for (const WorkKind* kind : workKinds()) {
        const int running = kind->runningCount();
        const int stuck = kind->stuckCount();
        if (stuck > 0)
            qCWarning(log::model).noquote() << "left behind at quit:" << running << "thread(s) of" << kind->name()
                                            << "at work," << stuck << "of them stuck";
        else if (running > 0)
            qCInfo(log::model).noquote() << "left behind at quit:" << running << "thread(s) of" << kind->name()
                                         << "at work";
    }
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace roror::QuitPolicy
