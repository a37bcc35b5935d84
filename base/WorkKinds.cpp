/*
 * Makes each of the program's work kinds once, on its first use, as a WorkKind that is never
 * freed, with its own name, local thread limit, stuck-thread limit and shareLook() as the look
 * used on shares. Function-local statics are built once even when several threads ask at the same
 * time. Every kind takes the default share count, four times its thread limit and at least 8.
 */
#include "base/WorkKinds.h"

namespace roror {

// Each made once and never destroyed: its threads may outlive everything else.

WorkKind& folderScans()
{
    // With 8 local threads, 32 stuck threads (what -1 would also give, four times 8) and 32 shares
    // counted, past which shares that answered lately get up to 32 more.
    static WorkKind* const made = new WorkKind("folder scans", 8, 32, shareLook());
    return *made;
}

WorkKind& folderSizes()
{
    static WorkKind* const made = new WorkKind("folder sizes", 4, 16, shareLook());
    return *made;
}

WorkKind& toolRuns()
{
    static WorkKind* const made = new WorkKind("tool runs", 4, 16, shareLook());
    return *made;
}

WorkKind& scanWaits()
{
    static WorkKind* const made = new WorkKind("scan waits", 4, 16, shareLook());
    return *made;
}

WorkKind& pageRuns()
{
    static WorkKind* const made = new WorkKind("page runs", 4, 16, shareLook());
    return *made;
}

WorkKind& folderListings()
{
    static WorkKind* const made = new WorkKind("folder listings", 4, 16, shareLook());
    return *made;
}

WorkKind& trashMoves()
{
    // One local thread and 4 stuck threads; four times 1 is below 8, so 8 shares count.
    static WorkKind* const made = new WorkKind("trash moves", 1, 4, shareLook());
    return *made;
}

WorkKind& backgroundChanges()
{
    static WorkKind* const made = new WorkKind("background changes", 1, 4, shareLook());
    return *made;
}

WorkKind& desktopReadings()
{
    static WorkKind* const made = new WorkKind("desktop readings", 1, 4, shareLook());
    return *made;
}

WorkKind& backgroundReadings()
{
    static WorkKind* const made = new WorkKind("background readings", 1, 4, shareLook());
    return *made;
}

WorkKind& iconReadings()
{
    static WorkKind* const made = new WorkKind("icon readings", 4, 16, shareLook());
    return *made;
}

WorkKind& updateInstalls()
{
    static WorkKind* const made = new WorkKind("update installs", 1, 2, shareLook());
    return *made;
}

WorkKind& updateFiles()
{
    static WorkKind* const made = new WorkKind("update files", 1, 4, shareLook());
    return *made;
}

WorkKind& statusReadings()
{
    // 4 stuck threads is half what -1 would give for 2 threads (8), so fewer threads stuck on
    // shares leave the count before share work must answer a look first.
    static WorkKind* const made = new WorkKind("status readings", 2, 4, shareLook());
    return *made;
}

WorkKind& settingsFiles()
{
    static WorkKind* const made = new WorkKind("settings files", 2, 4, shareLook());
    return *made;
}

WorkKind& settingsThreads()
{
    static WorkKind* const made = new WorkKind("settings writer and follower", 2, 2, shareLook());
    return *made;
}

WorkKind& mountLooks()
{
    static WorkKind* const made = new WorkKind("mount looks", 16, 64, shareLook());
    return *made;
}

WorkKind& mountLookReaders()
{
    static WorkKind* const made = new WorkKind("mount-look helper readers", 2, 2, shareLook());
    return *made;
}

WorkKind& toolReaping()
{
    static WorkKind* const made = new WorkKind("tool reaping", 1, 1, shareLook());
    return *made;
}

WorkKind& trashRecordRemovals()
{
    static WorkKind* const made = new WorkKind("Trash record removals", 1, 1, shareLook());
    return *made;
}

const QList<WorkKind*>& workKinds()
{
    // Building this list calls every accessor, so the first call to workKinds() makes all twenty
    // kinds.
    static const QList<WorkKind*> all{
        &folderScans(),     &folderSizes(),    &toolRuns(),          &scanWaits(),       &pageRuns(),
        &folderListings(),  &trashMoves(),     &backgroundChanges(), &desktopReadings(), &backgroundReadings(),
        &iconReadings(),    &updateInstalls(), &updateFiles(),       &statusReadings(),  &settingsFiles(),
        &settingsThreads(), &mountLooks(),     &mountLookReaders(),  &toolReaping(),     &trashRecordRemovals(),
    };
    return all;
}

} // namespace roror
