#pragma once

#include <chrono>

namespace roror::QuitPolicy {

// What Quit waits for, and how long, once the window and the model are gone (neither waits for
// anything on its way out):
// - settings handed to the store's writer (the last run's summary, say) get `settingsWrites` to reach
//   the file; what did not is logged, its thread left behind;
// - jobs on the global pool, which never wait on a share, get `poolJobs`: walks see the stop at their
//   next item, a clean finishes the item under way;
// - Trash moves between their info file and their rename get `trashMoves`; the info files of those
//   still under way are then removed (given `trashInfoRemoval`), so no record stands without its item;
// - the threads of the kinds of work that may wait (WorkKinds.h) are never waited for: what still
//   runs there (stuck work, and the threads held for the whole run) is logged, kind by kind, and
//   abandoned with the process.
// Then the process ends without running the destructors of what may still be in use.
inline constexpr std::chrono::milliseconds settingsWrites{3000};
inline constexpr std::chrono::milliseconds poolJobs{250};
inline constexpr std::chrono::milliseconds trashMoves{500};
inline constexpr std::chrono::milliseconds trashInfoRemoval{250};

// Asks every run to stop at its next item; called as the window closes.
void beginQuit();
// Waits as above, logs what is abandoned and ends the process with `status`.
[[noreturn]] void endProgram(int status);

} // namespace roror::QuitPolicy
