// Smart Clean, Optimize and Settings in the window, in every state worth looking at.
#include "tests/gallery/PageGallerySupport.h"
#include "app/pages/common/FolderBrowser.h"

#include "core/engines/clean/CleanFileError.h"
#include "core/engines/clean/CleanWhitelistStore.h"
#include "core/engines/clean/LocalCleanExecutor.h"
#include "core/engines/clean/LocalCleanPreview.h"
#include "core/engines/optimize/OptimizeWhitelistStore.h"
#include "tests/gallery/GalleryHome.h"
#include "tests/support/Shares.h"
#include "core/model/AppActionFactory.h"
#include "core/model/AppLocalization.h"
#include "core/model/LocalizationSettings.h"
#include "core/model/SystemReason.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QPromise>
#include <QSemaphore>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <QQuickItem>
#include <memory>

namespace roror::gallery {
namespace {

// The Trash, the caches and the settings are found through the XDG variables: they point into
// another home for the walks over it, then back.
class HomeXdg {
public:
    // Points the three XDG variables into `home` for as long as the object lives. For each
    // variable the current value is saved first, then replaced with home plus its usual relative
    // folder: for a home of /x/tester, XDG_CACHE_HOME becomes /x/tester/.cache.
    explicit HomeXdg(const QString& home)
    {
        // The Trash, the caches and the settings each have their own variable, so the same
        // save-and-replace step runs once per pair.
        for (const auto& [name, relative] :
             {std::pair{"XDG_DATA_HOME", ".local/share"}, std::pair{"XDG_CACHE_HOME", ".cache"},
              std::pair{"XDG_CONFIG_HOME", ".config"}}) {
            // Saved before the overwrite below, so that the destructor can put back what was
            // there.
            m_saved.append({name, qgetenv(name)});
            // QFile::encodeName turns the path into the local 8-bit form that the environment
            // holds.
            qputenv(name, QFile::encodeName(home + QLatin1Char('/') + QLatin1String(relative)));
        }
    }
    // Restores every saved value, so that states run after this one see the program's own
    // environment again.
    ~HomeXdg()
    {
        for (const auto& [name, value] : m_saved)
            qputenv(name, value);
    }
    // Copying is forbidden, so that the saved values are restored by one object only, and only
    // once.
    HomeXdg(const HomeXdg&) = delete;
    HomeXdg& operator=(const HomeXdg&) = delete;

private:
    // Pairs of variable name and earlier value. The names are string literals, so the pointers
    // stay valid for the whole program.
    QList<std::pair<const char*, QByteArray>> m_saved;
};

// Shows Smart Clean and runs the preview request. It then waits through settleRuns until the model
// stops running, so the picture shows the finished report. The clean(false, false) request used
// further down needs confirmPendingAction; this one runs without it.
void showCleanPreview(test::ViewFixture& view)
{
    showWindow(view, AppFeature::clean);
    view.model().request(AppActionFactory::clean(true, false));
    settleRuns(view);
}

// The preview service answers with what the engine finds in `home`.
void previewOf(AppModelServices& s, const QString& home)
{
    const HomeXdg xdg(home);
    // The snapshot is taken here, during setup, while the variables point into `home`. The
    // window's own request later only gets this stored report.
    const CleanPreviewReport report = LocalCleanPreview::snapshot(home);
    // The report is captured by value. Each call returns an already finished future with the same
    // report, so a preview never touches the disk.
    s.cleanPreview = [report] { return QtFuture::makeReadyFuture(report); };
}

// Registration happens when this namespace-scope constant is initialized, so each state joins the
// gallery without being called from anywhere. The empty last part leaves the services as they are.
const bool cleanFirst = add(
    {QStringLiteral("clean-first-visit"), [](test::ViewFixture& view) { showWindow(view, AppFeature::clean); }, {}});

// A preview that never finishes keeps the page busy. settle(40) is used here instead of
// settleRuns, because settleRuns would wait out its ten seconds for a run that never ends.
const bool cleanBusy = add({QStringLiteral("clean-busy"),
                            [](test::ViewFixture& view) {
                                showWindow(view, AppFeature::clean);
                                view.model().request(AppActionFactory::clean(true, false));
                                view.settle(40);
                                finishTransitions(view);
                            },
                            [](AppModelServices& s, const test::TestEnv&) {
                                // Each preview gets a fresh promise that is never finished, kept
                                // alive by neverFinishing.
                                s.cleanPreview = [] { return neverFinishing<CleanPreviewReport>(); };
                            }});

// The default services and home give the ordinary report.
const bool cleanReport = add({QStringLiteral("clean-report"), showCleanPreview, {}});

// previewOf receives the path that makeDir returns, so the snapshot walks a folder with no files
// in it.
const bool cleanEmpty
    = add({QStringLiteral("clean-empty-report"), showCleanPreview, [](AppModelServices& s, const test::TestEnv& env) {
               // A home with nothing to clean.
               previewOf(s, env.makeDir(env.outside() + QStringLiteral("/empty/tester")));
           }});

const bool cleanLinkedLibrary = add(
    {QStringLiteral("clean-report-library-elsewhere"), showCleanPreview,
     [](AppModelServices& s, const test::TestEnv& env) {
         // A home whose Library (on Linux its cache folder) is a link to another disk.
         const QString home = env.makeDir(env.outside() + QStringLiteral("/linked/tester"));
         // Keeps only the first segment of the caches folder. For a caches folder given as A/B,
         // `linked` is A, the folder that becomes the link.
         const QString linked = cachesFolder().section(QLatin1Char('/'), 0, 0);
         // The cache file is written on the other disk under the full caches path, so from the
         // home it is reachable only through the link.
         env.writeFile(env.outside() + QStringLiteral("/disk/") + cachesFolder() + QStringLiteral("/app/cache.bin"),
                       QByteArray(40000, 'c'));
         // A log file beside it, under the disk's Library folder.
         env.writeFile(env.outside() + QStringLiteral("/disk/Library/Logs/app.log"), QByteArray(9000, 'l'));
         // A cache that sits directly in the home and not behind the link, so the report has both
         // kinds.
         env.writeFile(home + QStringLiteral("/.npm/_cacache/index"), QByteArray(120000, 'n'));
         // Makes home/<first segment> a link to the same segment on the other disk. It must exist
         // before previewOf runs, because the snapshot is taken right away.
         QFile::link(env.outside() + QStringLiteral("/disk/") + linked, home + QLatin1Char('/') + linked);
         previewOf(s, home);
     }});

const bool cleanShares = add(
    {QStringLiteral("clean-report-skipped-share"), showCleanPreview, [](AppModelServices& s, const test::TestEnv& env) {
         // A share mounted inside the caches, as the mount table tells (a plain folder here).
         const QString home = env.makeDir(env.outside() + QStringLiteral("/shares/tester"));
         // An ordinary cache under the caches folder, next to the folder that the mount table
         // calls a share.
         env.writeFile(home + QLatin1Char('/') + cachesFolder() + QStringLiteral("/app/cache.bin"),
                       QByteArray(40000, 'c'));
         // The file inside the share's folder. It stays on disk, so the report can only leave it
         // out because of the mount table.
         env.writeFile(home + QLatin1Char('/') + cachesFolder() + QStringLiteral("/nas/movie.mkv"),
                       QByteArray(90000, 'm'));
         env.writeFile(home + QStringLiteral("/.npm/_cacache/index"), QByteArray(120000, 'n'));
         // The fake table is a local object. It lasts only until this lambda returns, which covers
         // the snapshot made inside previewOf.
         const test::FakeMountTable table(
             {{home + QLatin1Char('/') + cachesFolder() + QStringLiteral("/nas"), QStringLiteral("fuse.sshfs")}});
         previewOf(s, home);
     }});

// Previews, then asks for the clean and confirms it. settle(5) lets the confirmed request be taken
// up before settleRuns waits for it to finish.
const bool cleanCleaned = add({QStringLiteral("clean-after-clean"),
                               [](test::ViewFixture& view) {
                                   showWindow(view, AppFeature::clean);
                                   view.model().request(AppActionFactory::clean(true, false));
                                   settleRuns(view);
                                   view.model().request(AppActionFactory::clean(false, false));
                                   view.model().confirmPendingAction();
                                   view.settle(5);
                                   settleRuns(view);
                               },
                               [](AppModelServices& s, const test::TestEnv&) {
                                   // The model's clock reads three days behind the real one (3 ×
                                   // 86400 = 259200 seconds), so whatever the page works out from
                                   // the current time is pictured with that gap.
                                   s.now = [] { return QDateTime::currentDateTime().addSecs(-3 * 86400); };
                               }});

// A clean that left a file the system refused to delete (immutable in a cache): the engines' own
// preview and result, made before the window shows them so that the file can be released again.
void itemsLeft(AppModelServices& s, const test::TestEnv& env)
{
    // A separate home, so that locking a file here cannot disturb the other states.
    const QString home = env.makeDir(env.outside() + QStringLiteral("/left/tester"));
    env.writeFile(home + QLatin1Char('/') + cachesFolder() + QStringLiteral("/app/cache.bin"), QByteArray(40000, 'c'));
    // `kept` is the path returned by writeFile, so the lock, the unlock and the hand-made result
    // all name the same file.
    const QString kept = env.writeFile(home + QLatin1Char('/') + cachesFolder() + QStringLiteral("/app/locked.db"),
                                       QByteArray(9000, 'l'));
    // True only when chattr exits with code 0. QProcess::execute gives a negative value when the
    // program cannot start or crashes, and that counts as failure too.
    const auto chattr = [](const char* flag, const QString& path) {
        return QProcess::execute(QStringLiteral("/usr/bin/chattr"), {QString::fromLatin1(flag), path}) == 0;
    };
    // Sets the immutable flag. Without the privilege, or on a file system that lacks the flag,
    // this returns false and the hand-made result below is used.
    const bool locked = chattr("+i", kept);
    // Held in an optional so that the variables can be restored part-way through this function,
    // through reset, rather than at its end.
    std::optional<HomeXdg> xdg(home);
    // The preview before, the clean and the preview after all run with the variables pointing into
    // this home, so the engine walks it as it would a real one.
    const CleanPreviewReport before = LocalCleanPreview::snapshot(home);
    LocalCleanResult result = LocalCleanExecutor::clean(before, {home});
    const CleanPreviewReport after = LocalCleanPreview::snapshot(home);
    // Restores the environment before the flag is taken off, so the steps after this one run with
    // the program's own variables.
    xdg.reset();
    // The flag is taken off again so that the fixture can delete the file later.
    if (locked)
        chattr("-i", kept);
    else // a file system without the flag: the result the engine gives where it has it
        result = {1, 1, 40960, std::nullopt, std::nullopt, {{kept, QString::fromLocal8Bit(std::strerror(EPERM))}}};
    // Shared, because the service is a copyable function. Each copy of the lambda works on the one
    // list, so a report taken from it stays taken.
    const auto previews = std::make_shared<QList<CleanPreviewReport>>(QList<CleanPreviewReport>{before, after});
    s.cleanPreview = [previews] {
        // The first call returns `before` and removes it. Every later call returns `after`.
        // Starting with [before, after], call 1 sees size 2 and returns before, leaving [after];
        // call 2 sees size 1 and returns after, and the list keeps it.
        return QtFuture::makeReadyFuture(previews->size() > 1 ? previews->takeFirst() : previews->first());
    };
    // The executor ignores the report and roots it is given and returns the result prepared above.
    s.cleanExecutor = [result](const CleanPreviewReport&, const QStringList&) { return result; };
}

// Preview, clean and confirm, the same sequence as the clean-after-clean state, with the services
// from itemsLeft.
void cleanLeavingItems(test::ViewFixture& view, bool dismissAlert)
{
    showWindow(view, AppFeature::clean);
    view.model().request(AppActionFactory::clean(true, false));
    settleRuns(view);
    view.model().request(AppActionFactory::clean(false, false));
    view.model().confirmPendingAction();
    view.settle(5);
    settleRuns(view);
    // With `dismissAlert` false the alert stays up. The clean-items-left-alert state pictures it
    // that way.
    if (dismissAlert)
        view.model().setAlertMessage(std::nullopt);
    view.settle();
    // Transitions are finished last, so the rows stand in their final places.
    finishTransitions(view);
}

// Every clean-items-left state uses itemsLeft, so they all show the same file that could not be
// deleted.
const bool cleanLeft = add(
    {QStringLiteral("clean-items-left"), [](test::ViewFixture& view) { cleanLeavingItems(view, true); }, itemsLeft});

// A preview taken again after that clean: what it left is still named above the new preview.
const bool cleanLeftRepreviewed = add({QStringLiteral("clean-items-left-repreviewed"),
                                       [](test::ViewFixture& view) {
                                           cleanLeavingItems(view, true);
                                           // This second preview is the second call to the
                                           // service, so it gets the `after` report made once the
                                           // clean had run.
                                           view.model().request(AppActionFactory::clean(true, false));
                                           settleRuns(view);
                                           finishTransitions(view);
                                       },
                                       itemsLeft});

// Runs `work` with the other language chosen than the one pictured.
void inTheOtherLanguage(const std::function<void()>& work)
{
    // Works on the shared settings object, so the switch reaches every text the window shows.
    LocalizationSettings& settings = LocalizationSettings::shared();
    // Only Chinese is mapped to English. Any other preference, Chinese included as the target,
    // becomes Chinese for the duration of `work`.
    const AppLanguagePreference shown = settings.preference();
    settings.setPreference(shown == AppLanguagePreference::chinese ? AppLanguagePreference::english
                                                                   : AppLanguagePreference::chinese);
    work();
    // Puts back the preference read before, so that the picture is taken in the language chosen at
    // the start.
    settings.setPreference(shown);
}

// The same made in the other language, the window then switched to this one: every text follows.
const bool cleanLeftSwitched
    = add({QStringLiteral("clean-items-left-language-switched"),
           [](test::ViewFixture& view) {
               // Both the setup services (below) and the clean run in the other language. Once
               // this returns, the preference is back, and every text has to follow the switch.
               inTheOtherLanguage([&view] { cleanLeavingItems(view, true); });
               view.settle();
               finishTransitions(view);
           },
           [](AppModelServices& s, const test::TestEnv& env) { inTheOtherLanguage([&] { itemsLeft(s, env); }); }});
// Leaves the alert over the page, since cleanLeavingItems is told not to dismiss it.
const bool cleanLeftAlert = add({QStringLiteral("clean-items-left-alert"),
                                 [](test::ViewFixture& view) { cleanLeavingItems(view, false); }, itemsLeft});

const bool cleanSheet = add({QStringLiteral("clean-protection-sheet"),
                             [](test::ViewFixture& view) {
                                 showWindow(view, AppFeature::clean);
                                 // Opens the protection sheet through its own request rather than
                                 // through a button.
                                 view.model().request(AppActionFactory::cleanWhitelist());
                                 view.settle(40);
                                 finishTransitions(view);
                             },
                             {}});

// Loads the protection file from a broken home, so the sheet shows its load error.
const bool cleanSheetError = add({QStringLiteral("clean-protection-sheet-error"),
                                  [](test::ViewFixture& view) {
                                      showWindow(view, AppFeature::clean);
                                      view.model().request(AppActionFactory::cleanWhitelist());
                                      // Clears the model's alert message right after the request,
                                      // so that the sheet is pictured on its own.
                                      view.model().setAlertMessage(std::nullopt);
                                      view.settle(40);
                                      finishTransitions(view);
                                  },
                                  [](AppModelServices& s, const test::TestEnv& env) {
                                      // brokenHome comes from the gallery's support code. The
                                      // loader captures its path by value and calls the real store
                                      // with it, whatever home it is asked for.
                                      const QString broken = brokenHome(env);
                                      s.loadCleanWhitelist
                                          = [broken](const QString&) { return CleanWhitelistStore::load(broken); };
                                  }});

// A protection file still being read (its home on a share slow to answer): the sheet says so and
// nothing in it can change or be saved. The read is let go once pictured.
QSemaphore& heldRead()
{
    // A function-local static that starts with no permits, so each acquire blocks until some
    // release gives one. It lives for the whole program and is shared by the loading states.
    static QSemaphore held;
    return held;
}

// Run after the picture. It releases one permit so that the blocked read can return and the state
// can end.
void letHeldReadGo(test::ViewFixture&)
{
    heldRead().release();
}

const bool cleanSheetLoading = add({QStringLiteral("clean-protection-sheet-loading"),
                                    [](test::ViewFixture& view) {
                                        showWindow(view, AppFeature::clean);
                                        view.model().request(AppActionFactory::cleanWhitelist());
                                        view.settle(40);
                                        finishTransitions(view);
                                    },
                                    [](AppModelServices& s, const test::TestEnv&) {
                                        // The read blocks on the semaphore. It stays pending, with
                                        // the sheet in its loading state, until letHeldReadGo
                                        // releases it.
                                        s.loadCleanWhitelist = [](const QString&) {
                                            heldRead().acquire();
                                            // Once released, the read answers with an empty
                                            // protection state.
                                            return CleanWhitelistState{};
                                        };
                                    },
                                    false, false, letHeldReadGo});

// A save refused for a typed line: the message over the sheet, which keeps the text as typed.
const bool cleanSheetRefused
    = add({QStringLiteral("clean-protection-sheet-refused"),
           [](test::ViewFixture& view) {
               showWindow(view, AppFeature::clean);
               view.model().request(AppActionFactory::cleanWhitelist());
               view.settle(40);
               // Appends to whatever the sheet already holds, so the lines typed before stay as
               // they were.
               view.model().setCleanWhitelistText(view.model().cleanWhitelistText()
                                                  + QStringLiteral("\n~/Projects/keep\nDocuments/notes\n~/Music"));
               view.settle();
               // The save is started the way a user does it, by clicking the button with that
               // objectName.
               view.click(view.find(QStringLiteral("cleanProtectionSave")));
               view.settle(40);
               finishTransitions(view);
           },
           {},
           false,
           true});

// A save the disk did not take: the message over the sheet, which stays open with the text as typed.
const bool cleanSheetNotWritten
    = add({QStringLiteral("clean-protection-sheet-not-written"),
           [](test::ViewFixture& view) {
               // Same text as the refused state except for the Documents/notes line, so this save
               // gets past the checks and reaches the save service.
               showWindow(view, AppFeature::clean);
               view.model().request(AppActionFactory::cleanWhitelist());
               view.settle(40);
               view.model().setCleanWhitelistText(view.model().cleanWhitelistText()
                                                  + QStringLiteral("\n~/Projects/keep\n~/Music"));
               view.settle();
               view.click(view.find(QStringLiteral("cleanProtectionSave")));
               // settleRuns waits until the model is no longer running, so the thrown error has
               // been taken in before the picture.
               settleRuns(view);
               view.settle(40);
               finishTransitions(view);
           },
           [](AppModelServices& s, const test::TestEnv&) {
               s.saveCleanWhitelist
                   = [](const CleanWhitelistState&, const QString& home, const std::optional<CleanWhitelistState>&) {
                         // The error names the real configuration path of the given home, as the
                         // store would.
                         const QString path = CleanWhitelistStore::configURL(home);
                         // The reason as the store gives it: in the window's language.
                         throw CleanFileError(CleanFileError::Kind::notWritten, path, SystemReason::text(ENOSPC));
                     };
           },
           false, true});

const bool optimizeFirst = add({QStringLiteral("optimize-first-visit"),
                                [](test::ViewFixture& view) { showWindow(view, AppFeature::optimize); },
                                {}});

// Like clean-busy: a preview that never finishes. A short settle is used, since settleRuns would
// wait its full ten seconds.
const bool optimizeBusy = add({QStringLiteral("optimize-busy"),
                               [](test::ViewFixture& view) {
                                   showWindow(view, AppFeature::optimize);
                                   view.model().request(AppActionFactory::optimize(true, false));
                                   view.settle(40);
                                   finishTransitions(view);
                               },
                               [](AppModelServices& s, const test::TestEnv&) {
                                   s.optimizePreview = [] { return neverFinishing<OptimizePreviewReport>(); };
                               }});

const bool optimizeReport = add({QStringLiteral("optimize-report"),
                                 [](test::ViewFixture& view) {
                                     showWindow(view, AppFeature::optimize);
                                     view.model().request(AppActionFactory::optimize(true, false));
                                     settleRuns(view);
                                 },
                                 {}});

const bool optimizeEmpty = add({QStringLiteral("optimize-empty-report"),
                                [](test::ViewFixture& view) {
                                    showWindow(view, AppFeature::optimize);
                                    view.model().request(AppActionFactory::optimize(true, false));
                                    settleRuns(view);
                                },
                                [](AppModelServices& s, const test::TestEnv&) {
                                    // A default report with nothing in it, so the page shows its
                                    // empty result.
                                    s.optimizePreview
                                        = [] { return QtFuture::makeReadyFuture(OptimizePreviewReport{}); };
                                }});

const bool optimizeSheet = add({QStringLiteral("optimize-safeguards-sheet"),
                                [](test::ViewFixture& view) {
                                    showWindow(view, AppFeature::optimize);
                                    view.model().request(AppActionFactory::optimizeWhitelist());
                                    view.settle(40);
                                    finishTransitions(view);
                                },
                                {}});

// Reads of the optimization safeguards begun and ended in the state below.
std::atomic<int>& safeguardReads()
{
    // Counts calls to the loader that have begun. It is static, so it keeps its value from one
    // state to the next and is reset at the start of the state that uses it.
    static std::atomic<int> begun{0};
    return begun;
}
std::atomic<int>& safeguardReadsEnded()
{
    // Counts calls that have returned past the held semaphore.
    static std::atomic<int> ended{0};
    return ended;
}

// Runs the window's events until `count` reaches `reads` (ten seconds at most).
void awaitReads(test::ViewFixture& view, const std::atomic<int>& count, int reads)
{
    // Waits at most 10000 ms. If `reads` is never reached, it returns anyway and the state goes on
    // in whatever state the model has reached.
    QElapsedTimer waited;
    waited.start();
    // Takes a snapshot of the count on each pass. The loader changes it on another thread, which
    // is why both counters are atomic.
    while (count.load() < reads && waited.elapsed() < 10000) {
        view.settle(1);
        QThread::msleep(2);
    }
}

const bool optimizeSheetLoading = add({QStringLiteral("optimize-safeguards-sheet-loading"),
                                       [](test::ViewFixture& view) {
                                           // Reset, because the counters keep values left over
                                           // from an earlier run of this state in the same
                                           // program.
                                           safeguardReads() = 0;
                                           safeguardReadsEnded() = 0;
                                           showWindow(view, AppFeature::optimize);
                                           // The start's own read is let go and taken in; the one the
                                           // sheet then asks for is held.
                                           heldRead().release();
                                           // Waiting for ended == 1 makes sure the start's read
                                           // used the permit, so none is left for the sheet's
                                           // read.
                                           awaitReads(view, safeguardReadsEnded(), 1);
                                           view.settle(40);
                                           view.model().request(AppActionFactory::optimizeWhitelist());
                                           // The sheet's read counts as begun (2), then blocks
                                           // with no permit left. The picture shows it loading
                                           // until letHeldReadGo releases it.
                                           awaitReads(view, safeguardReads(), 2);
                                           view.settle(40);
                                           finishTransitions(view);
                                       },
                                       [](AppModelServices& s, const test::TestEnv&) {
                                           // Each call counts itself as begun, blocks on the
                                           // semaphore, then counts itself as ended. Those two
                                           // counts are what the waits above look at.
                                           s.loadOptimizeWhitelist = [](const QString&) {
                                               ++safeguardReads();
                                               heldRead().acquire();
                                               ++safeguardReadsEnded();
                                               return OptimizeWhitelistState{};
                                           };
                                       },
                                       false, false, letHeldReadGo});

const bool optimizeSheetError
    = add({QStringLiteral("optimize-safeguards-sheet-error"),
           [](test::ViewFixture& view) {
               showWindow(view, AppFeature::optimize);
               view.model().request(AppActionFactory::optimizeWhitelist());
               view.settle(40);
               finishTransitions(view);
           },
           [](AppModelServices& s, const test::TestEnv& env) {
               // The real optimize store is made to read from the broken home, so the sheet shows
               // the store's own error.
               const QString broken = brokenHome(env);
               s.loadOptimizeWhitelist = [broken](const QString&) { return OptimizeWhitelistStore::load(broken); };
           }});

void scrollSettings(test::ViewFixture& view, qreal fraction)
{
    // Grabbing first lays the page out, so contentHeight is current before it is read.
    view.grab();
    QQuickItem* scroller = view.find(QStringLiteral("nativePageScroller"));
    if (!scroller)
        return;
    // The furthest the page can scroll, never below 0 for a page shorter than its view. With a
    // contentHeight of 1800 and a height of 600 this is 1200, and a fraction of 0.5 puts contentY
    // at 600.
    const qreal most = std::max<qreal>(0, scroller->property("contentHeight").toReal() - scroller->height());
    scroller->setProperty("contentY", most * fraction);
    // Grabbing again renders the page at its new scroll position.
    view.grab();
}

// Settings at the top, with no scrolling.
const bool settingsTop = add(
    {QStringLiteral("settings-top"), [](test::ViewFixture& view) { showWindow(view, AppFeature::maintenance); }, {}});

const bool settingsMiddle = add({QStringLiteral("settings-scrolled-middle"),
                                 [](test::ViewFixture& view) {
                                     showWindow(view, AppFeature::maintenance);
                                     scrollSettings(view, 0.5);
                                 },
                                 {}});

const bool settingsBottom = add({QStringLiteral("settings-scrolled-bottom"),
                                 [](test::ViewFixture& view) {
                                     showWindow(view, AppFeature::maintenance);
                                     scrollSettings(view, 1);
                                 },
                                 {}});

// The background section while the Pictures folder is looked for.
const bool settingsPicturesLooking = add({QStringLiteral("settings-looking-for-pictures"),
                                          [](test::ViewFixture& view) {
                                              // Holds the looks before the page appears, so that
                                              // the search for the Pictures folder is still
                                              // pending when the picture is taken. releaseLooks
                                              // lets it go once the picture is done.
                                              holdLooks();
                                              showWindow(view, AppFeature::maintenance);
                                              // 0.35 is the scroll position that every background
                                              // state in this file uses.
                                              scrollSettings(view, 0.35);
                                          },
                                          {},
                                          false,
                                          false,
                                          releaseLooks});

const bool settingsBackground = add({QStringLiteral("settings-with-background"),
                                     [](test::ViewFixture& view) {
                                         const QString source
                                             = view.env().outside() + QStringLiteral("/Lake at dusk.jpg");
                                         // A 320×180 gradient. Red runs from 40 to 146 (40 +
                                         // 319/3), green from 80 to 169 (80 + 179/2) and blue from
                                         // 160 down to 101 (160 − 179/3), so every channel stays
                                         // within 0–255.
                                         QImage image(320, 180, QImage::Format_RGB32);
                                         for (int y = 0; y < image.height(); ++y) {
                                             for (int x = 0; x < image.width(); ++x)
                                                 image.setPixel(x, y, qRgb(40 + x / 3, 80 + y / 2, 160 - y / 3));
                                         }
                                         image.save(source, "JPG");
                                         // The background is chosen before the page shows, so the
                                         // page opens with the picture already in place.
                                         test::finish(view.model().chooseWindowBackgroundImage(source));
                                         showWindow(view, AppFeature::maintenance);
                                         scrollSettings(view, 0.35);
                                     },
                                     {},
                                     false,
                                     true});

// The background picture chooser (the window's own, as on a desktop without a dialog) over a
// folder of pictures named the way cameras and phones name them: each readable one is offered
// whatever its case. `select` picks one row, the way a click does.
void showImageChooser(test::ViewFixture& view, const QString& select)
{
    // A camera-style folder holding a Screenshots subfolder and files with mixed-case extensions.
    // Every file has the same 2048 bytes, so only the names tell them apart.
    const QString folder = view.env().outside() + QStringLiteral("/DCIM");
    view.env().makeDir(folder + QStringLiteral("/Screenshots"));
    for (const char* name :
         {"IMG_1234.JPG", "Sunset.PNG", "beach.jpg", "Scan 2.TIFF", "phone.HEIC", "notes.txt", "clip.MOV"})
        view.env().writeFile(folder + QLatin1Char('/') + QLatin1String(name), QByteArray(2048, 'p'));
    showWindow(view, AppFeature::maintenance);
    QObject* settings = shownPage(view);
    // The chooser is looked up as a child of the shown page. If it is missing, the state is
    // pictured without it.
    QObject* chooser = settings ? settings->findChild<QObject*>(QStringLiteral("settingsImageChooser")) : nullptr;
    if (!chooser)
        return;
    // The start folder is given as a file URL, pointing the chooser at the folder written above.
    chooser->setProperty("startFolder", QUrl::fromLocalFile(folder));
    // Opens the chooser by calling its method by name.
    QMetaObject::invokeMethod(chooser, "choose");
    view.settle(20);
    // The folder is listed off the window thread.
    auto* browser = chooser->property("browser").value<FolderBrowser*>();
    // Allows five times the browser's answerLimit, read as milliseconds, before going on without
    // the listing.
    const QDeadlineTimer deadline(FolderBrowser::answerLimit * 5);
    // Keeps the window's events running while the browser is still listing. A null browser skips
    // the wait.
    while (browser && browser->listing() && !deadline.hasExpired())
        view.settle();
    finishTransitions(view);
    // With no name to select, the chooser is pictured with no row picked.
    if (select.isEmpty())
        return;
    for (QQuickItem* row : view.findAll(QStringLiteral("folderChooserRow"))) {
        QQuickItem* name = row->findChild<QQuickItem*>(QStringLiteral("folderChooserRowName"));
        // Rows are matched on the text of their name child. If several rows match, each one sets
        // the index in turn and the last match wins.
        if (name && name->property("text").toString() == select) {
            // The row's own browser object is used here, not the one read above. Setting its
            // selectedIndex to the row's index is what a click does.
            if (auto* browser = row->property("browser").value<QObject*>())
                browser->setProperty("selectedIndex", row->property("index"));
        }
    }
    view.settle(4);
}

// The chooser belongs to the window, not the page: the next state must not find it open.
void closeImageChooser(test::ViewFixture& view)
{
    // Rejecting through the chooser's own method closes it, so the next state does not find it
    // still open.
    if (QObject* settings = shownPage(view)) {
        if (QObject* chooser = settings->findChild<QObject*>(QStringLiteral("settingsImageChooser")))
            QMetaObject::invokeMethod(chooser, "reject");
    }
    finishTransitions(view);
}

// The after-picture hook closes the chooser.
const bool settingsImageChooser = add({QStringLiteral("settings-image-chooser"),
                                       [](test::ViewFixture& view) { showImageChooser(view, QString()); },
                                       {},
                                       false,
                                       true,
                                       closeImageChooser});

// Sunset.PNG is the row picked in this state.
const bool settingsImageChooserCurrent
    = add({QStringLiteral("settings-image-chooser-current-row"),
           [](test::ViewFixture& view) { showImageChooser(view, QStringLiteral("Sunset.PNG")); },
           {},
           false,
           true,
           closeImageChooser});

// A picture that does not decode chosen over a working one: the alert says so, the row and the
// background keep the working picture.
const bool settingsBackgroundUnreadable
    = add({QStringLiteral("settings-background-unreadable"),
           [](test::ViewFixture& view) {
               const QString working = view.env().outside() + QStringLiteral("/Lake at dusk.jpg");
               // A plain one-colour picture that decodes, chosen first as the working background.
               QImage image(320, 180, QImage::Format_RGB32);
               image.fill(QColor(60, 110, 170));
               image.save(working, "JPG");
               test::finish(view.model().chooseWindowBackgroundImage(working));
               const QString broken
                   = view.env().writeFile(view.env().outside() + QStringLiteral("/IMG_0042.HEIC"), "ftypheic");
               showWindow(view, AppFeature::maintenance);
               scrollSettings(view, 0.35);
               // The broken picture is chosen after the page is shown and scrolled, so the alert
               // it raises appears over the background section.
               test::finish(view.model().chooseWindowBackgroundImage(broken));
               view.settle(20);
               finishTransitions(view);
           },
           {},
           false,
           true});

const bool settingsUpdate
    = add({QStringLiteral("settings-update-offered"),
           [](test::ViewFixture& view) {
               // The page reads the feed address from the environment.
               qputenv("ROROR_UPDATE_FEED_URL", "https://example.invalid/feed.json");
               // The check runs before the page shows, so the page opens with the update already
               // offered.
               view.model().checkForUpdates(true);
               view.settle(20);
               showWindow(view, AppFeature::maintenance);
               scrollSettings(view, 1);
           },
           [](AppModelServices& s, const test::TestEnv&) {
               // Both the feed address and the answer are fixed, so the check never goes out to
               // the network.
               s.updateFeedURL
                   = [] { return std::optional<QUrl>(QUrl(QStringLiteral("https://example.invalid/feed.json"))); };
               // Every fetch returns a finished future that offers version 2.0.0.
               s.fetchLatestUpdate = [](const QUrl&) {
                   RororUpdateInfo info;
                   info.version = QStringLiteral("2.0.0");
                   info.downloadURL = QUrl(QStringLiteral("https://example.invalid/Roror-2.0.0.tar.gz"));
                   return QtFuture::makeReadyFuture(info);
               };
           }});

// The update sheet over the Settings page in one installer state.
void updateSheet(test::ViewFixture& view, const UpdateInstallerState& state)
{
    // Clears the variable set by settings-update-offered, which would otherwise carry over, since
    // the environment belongs to the whole program.
    qunsetenv("ROROR_UPDATE_FEED_URL");
    showWindow(view, AppFeature::maintenance);
    // The installer state is set before the sheet opens, so the sheet is drawn in that state from
    // its first frame.
    view.model().setUpdateInstallerState(state);
    view.model().setShowingUpdateSheet(true);
    view.settle(40);
    finishTransitions(view);
}

// The sheet while it downloads, with a progress value partway through.
const bool updateDownloading
    = add({QStringLiteral("update-sheet-downloading"),
           [](test::ViewFixture& view) { updateSheet(view, UpdateInstallerState::downloading(0.456)); },
           {}});
// The sheet when the update is ready to install.
const bool updateReady
    = add({QStringLiteral("update-sheet-ready"),
           [](test::ViewFixture& view) { updateSheet(view, UpdateInstallerState::readyToInstall()); },
           {}});
// The sheet while the update installs.
const bool updateInstalling
    = add({QStringLiteral("update-sheet-installing"),
           [](test::ViewFixture& view) { updateSheet(view, UpdateInstallerState::installing()); },
           {}});
// The failure text is the description the error type itself produces, as the installer would show
// it.
const bool updateFailed
    = add({QStringLiteral("update-sheet-failed"),
           [](test::ViewFixture& view) {
               updateSheet(view,
                           UpdateInstallerState::failed(
                               UpdateInstallerError::downloadFailed(QStringLiteral("HTTP 404")).errorDescription()));
           },
           {}});
// The longest failure of a transfer: it stopped arriving.
const bool updateStalled
    = add({QStringLiteral("update-sheet-stalled"),
           [](test::ViewFixture& view) {
               // The message is given in both languages through coreText, so the failure follows
               // the language the window has chosen.
               updateSheet(view,
                           UpdateInstallerState::failed(
                               UpdateInstallerError::downloadFailed(
                                   AppLocalization::coreText(
                                       QStringLiteral("下载停滞：服务器不再发送更新"),
                                       QStringLiteral("the download stalled: the server stopped sending the update")))
                                   .errorDescription()));
           },
           {}});
// The sheet in its idle installer state.
const bool updateIdle = add({QStringLiteral("update-sheet-idle"),
                             [](test::ViewFixture& view) { updateSheet(view, UpdateInstallerState::idle()); },
                             {}});

} // namespace
} // namespace roror::gallery
