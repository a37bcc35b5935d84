/*
 * Loads and saves the two protection lists behind the clean and optimize editors. Each load reads
 * its file on a page-run thread charged to the share holding the protection folder, under a stall
 * limit. It returns a future that finishes once the answer reaches the model's thread, and a load
 * number lets only the latest load's answer change the editor. A save is refused while its load is
 * pending or after that load failed, so a file never read is never written over. Otherwise the
 * editor's content is checked and written through saveProtectionFile, which records the written
 * state on success.
 */
#include "app/model/AppModel.h"

#include "app/model/AppModelInternal.h"
#include "core/engines/clean/CleanListText.h"
#include "core/engines/clean/CleanWhitelistMatcher.h"
#include "core/engines/clean/CleanWhitelistStore.h"
#include "base/WorkKinds.h"

#include <QFileInfo>
#include <QPromise>

namespace roror {

using namespace appmodel;

namespace {

// A protection file is small: a read that stands still this long waits on a share that stopped answering.
std::chrono::milliseconds& protectionReadLimit()
{
    // Static, so setProtectionReadLimit changes the limit for every later read; it starts at
    // scanStallLimit.
    static std::chrono::milliseconds limit = scanStallLimit;
    return limit;
}

// Where the protection files live (~/.config/roror): their reads wait on the share it leads to.
QString protectionFolder(const QString& home)
{
    // The folder of the clean list's file, used as the share both loads and saves are charged to.
    return QFileInfo(CleanWhitelistStore::configURL(home)).path();
}

// Why a load brought nothing; a read given up without a word still says the file was not read.
QString loadFailure(const QString& error)
{
    // An empty error still gives a message, so the load error is never an empty string that reads
    // as nothing wrong.
    return error.isEmpty() ? text("没有读取到文件。", "The file was not read.") : error;
}

} // namespace

void AppModel::setProtectionReadLimit(std::chrono::milliseconds limit)
{
    protectionReadLimit() = limit;
}

QFuture<void> AppModel::loadCleanWhitelistEditor()
{
    // Each load takes a new number. Say loads 1 and 2 are started and 1 answers late: its answer
    // only finishes its own promise and leaves the editor, the pending flag and the error to load
    // 2.
    const quint64 load = ++m_cleanWhitelistLoad.latest;
    // Stays true until the latest load answers; saveCleanWhitelistEditor refuses to save until
    // then.
    m_cleanWhitelistLoad.pending = true;
    m_cleanWhitelistLoadError.reset();
    // Emitted now so a view drops the previous load's error while this one reads.
    emit cleanWhitelistLoadErrorChanged();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // Read once, so the file read and the share it is charged to name the same home.
    const QString home = this->home();
    readAsPageRun<CleanWhitelistState>(
        m_relay, home, [read = m_services.loadCleanWhitelist, home] { return read(home); }, protectionReadLimit(),
        [this, load, promise](Outcome<CleanWhitelistState> outcome) {
            if (load == m_cleanWhitelistLoad.latest) {
                m_cleanWhitelistLoad.pending = false;
                if (outcome.value) {
                    // Kept as the state the next save passes along with the new one.
                    m_cleanWhitelistLoaded = *outcome.value;
                    setCleanWhitelistText(outcome.value->patterns.join(QLatin1Char('\n')));
                } else {
                    m_cleanWhitelistLoadError = loadFailure(outcome.error);
                    showAlert(log::clean(), *m_cleanWhitelistLoadError);
                }
                emit cleanWhitelistLoadErrorChanged();
            }
            // Finished whatever the load number, so every caller's future ends, even one whose
            // answer was dropped.
            promise->finish();
        },
        protectionFolder(home));
    return promise->future();
}

QFuture<AppModel::EditorSave> AppModel::saveProtectionFile(const QLoggingCategory& category, std::function<void()> save,
                                                           std::function<void()> saved)
{
    // whenDone returns nothing, so this promise is what gives the caller a future carrying the
    // save's result.
    auto promise = std::make_shared<QPromise<EditorSave>>();
    promise->start();
    QFuture<EditorSave> future = promise->future();
    runAsPageRun<bool>(
        m_relay, home(),
        [save = std::move(save)] {
            save();
            return true;
        },
        [this, &category, promise, saved = std::move(saved)](Outcome<bool> outcome) {
            if (outcome.value) {
                // saved runs only after a successful write, on the model's thread.
                saved();
                promise->addResult(EditorSave::saved);
            } else {
                showAlert(category, outcome.error);
                promise->addResult(EditorSave::notWritten);
            }
            promise->finish();
        },
        protectionFolder(home()));
    return future;
}

QFuture<AppModel::EditorSave> AppModel::saveCleanWhitelistEditor()
{
    // What the editor holds until the file arrives was never read from it.
    if (m_cleanWhitelistLoad.pending) {
        showAlert(log::clean(),
                  text("保护名单还在读取，读取完成前不能保存。",
                       "The protection list is still being read, so it cannot be saved yet."));
        return QtFuture::makeReadyFuture(EditorSave::refused);
    }
    if (m_cleanWhitelistLoadError) {
        showAlert(log::clean(),
                  text("保护名单没有读取成功，为避免覆盖原来的文件，这次没有保存。",
                       "The protection list could not be read, so it was not saved over."));
        return QtFuture::makeReadyFuture(EditorSave::refused);
    }
    // The text is split at every line terminator (LF, VT, FF, CR, NEL, LS, PS), each piece trimmed
    // and blank ones dropped. So "a\r\n\r\n b " gives two patterns, "a" and "b".
    QStringList patterns;
    QString piece;
    const auto endPiece = [&] {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            patterns.append(trimmed);
        piece.clear();
    };
    for (const QChar c : m_cleanWhitelistText) {
        const char16_t u = c.unicode();
        if ((u >= 0x000A && u <= 0x000D) || u == 0x0085 || u == 0x2028 || u == 0x2029)
            endPiece();
        else
            piece.append(c);
    }
    endPiece();
    // A line that names no fixed place would be stored and then silently protect nothing.
    for (const QString& pattern : patterns) {
        // The first bad line refuses the whole save; nothing is written.
        if (CleanListText::holdsControlCharacter(pattern)) {
            showAlert(log::clean(),
                      text("这一行含有控制字符，不会保护任何内容，保护名单没有保存：",
                           "This line holds a control character and would protect nothing, so the protection "
                           "list was not saved: ")
                          + CleanListText::visibleLine(pattern));
            return QtFuture::makeReadyFuture(EditorSave::refused);
        }
        // Checked against the current home, since a line may begin with ~.
        if (!CleanWhitelistMatcher::canEverMatch(pattern, home())) {
            showAlert(log::clean(),
                      text("这一行不是以 / 或 ~ 开头的完整路径，不会保护任何内容，保护名单没有保存：",
                           "This line is not a full path starting with / or ~ and would protect nothing, "
                           "so the protection list was not saved: ")
                          + pattern);
            return QtFuture::makeReadyFuture(EditorSave::refused);
        }
    }
    const CleanWhitelistState state{patterns};
    return saveProtectionFile(
        log::clean(),
        [save = m_services.saveCleanWhitelist, state, loaded = m_cleanWhitelistLoaded, home = home()] {
            save(state, home, loaded);
        },
        [this, state] {
            // Lines of the file this list lacks are someone else's from now on, and are kept.
            m_cleanWhitelistLoaded = state;
            setStatusTitle(text("保护名单已更新", "Protection List Updated"));
            setStatusDetail(text("智能清理会按新的保护名单跳过对应内容。",
                                 "Smart Clean will skip items covered by the new protection list."));
            // The clean preview is asked for again, as the new list changes what it skips.
            measureCleanPreviewAgain();
        });
}

QFuture<void> AppModel::loadOptimizeWhitelistEditor()
{
    // The same scheme as the clean load, with its own number, flag and error, so the two editors'
    // loads never drop each other's answers.
    const quint64 load = ++m_optimizeWhitelistLoad.latest;
    m_optimizeWhitelistLoad.pending = true;
    m_optimizeWhitelistLoadError.reset();
    emit optimizeWhitelistLoadErrorChanged();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    const QString home = this->home();
    readAsPageRun<OptimizeWhitelistState>(
        m_relay, home, [read = m_services.loadOptimizeWhitelist, home] { return read(home); }, protectionReadLimit(),
        [this, load, promise](Outcome<OptimizeWhitelistState> outcome) {
            if (load == m_optimizeWhitelistLoad.latest) {
                m_optimizeWhitelistLoad.pending = false;
                if (outcome.value) {
                    m_optimizeWhitelistLoaded = *outcome.value;
                    setOptimizeWhitelistSelection(outcome.value->selectedKeys);
                    setOptimizeWhitelistCustomKeys(outcome.value->customKeys);
                } else {
                    m_optimizeWhitelistLoadError = loadFailure(outcome.error);
                    showAlert(log::optimize(), *m_optimizeWhitelistLoadError);
                }
                emit optimizeWhitelistLoadErrorChanged();
            }
            promise->finish();
        },
        protectionFolder(home));
    return promise->future();
}

QFuture<AppModel::EditorSave> AppModel::saveOptimizeWhitelistEditor()
{
    // Refused for the same reasons as the clean list: a file not yet read, or one that failed to
    // read, is never written over.
    if (m_optimizeWhitelistLoad.pending) {
        showAlert(log::optimize(),
                  text("保护项还在读取，读取完成前不能保存。",
                       "The safeguards are still being read, so they cannot be saved yet."));
        return QtFuture::makeReadyFuture(EditorSave::refused);
    }
    if (m_optimizeWhitelistLoadError) {
        showAlert(log::optimize(),
                  text("保护项没有读取成功，为避免覆盖原来的文件，这次没有保存。",
                       "The safeguards could not be read, so they were not saved over."));
        return QtFuture::makeReadyFuture(EditorSave::refused);
    }
    // Unlike the clean list, the selection and custom keys go out as they stand, with no per-line
    // check.
    const OptimizeWhitelistState state{m_optimizeWhitelistSelection, m_optimizeWhitelistCustomKeys};
    return saveProtectionFile(
        log::optimize(),
        [save = m_services.saveOptimizeWhitelist, state, loaded = m_optimizeWhitelistLoaded, home = home()] {
            save(state, home, loaded);
        },
        [this, state] {
            // Becomes the loaded state the next save passes along.
            m_optimizeWhitelistLoaded = state;
            setStatusTitle(text("保护项已更新", "Safeguards Updated"));
            setStatusDetail(text("优化执行时会跳过已勾选的步骤。", "Optimization will skip the selected steps."));
        });
}

} // namespace roror
