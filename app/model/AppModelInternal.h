#pragma once

// Helpers shared by the files that implement AppModel; internal to app/model.

#include "app/model/AppModel.h"
#include "base/WhenEnded.h"
#include "base/WorkKinds.h"
#include "core/model/PageRuns.h"
#include "core/model/LocalizationSettings.h"
#include "core/model/ShownText.h"
#include "core/model/SystemReason.h"
#include "base/Log.h"

#include <QDir>
#include <QtConcurrent/QtConcurrentRun>
#include <utility>

namespace roror {

// The eighteen persisted properties, in declaration order; AppModelSettings.cpp holds their table of
// store key, default (whose type is the property's) and signal.
enum class AppModel::Persisted : int {
    lastInstallerScanDate,
    lastInstallerCleanedCount,
    lastInstallerCleanedBytes,
    lastPurgeScanDate,
    lastPurgeCleanedCount,
    lastPurgeCleanedBytes,
    lastAnalysisDate,
    lastAnalysisPathStored,
    lastAnalysisTotalSize,
    lastAnalysisTotalFiles,
    lastOptimizeDate,
    lastOptimizeCount,
    lastUninstallDate,
    lastUninstallCount,
    lastCleanDate,
    lastCleanCount,
    showHealthAura,
    customWindowBackgroundPath,
};

namespace appmodel {

// The language a text being written in both languages is written in (see inBoth), on this thread.
inline thread_local std::optional<AppResolvedLanguage> writtenLanguage;

// The model's texts follow the window's language choice, as the views' do; a text is chosen
// when it is written, unless it is being written in both languages.
inline QString text(const QString& zh, const QString& en)
{
    if (writtenLanguage)
        return AppLocalization::text(zh, en, *writtenLanguage);
    return LocalizationSettings::shared().text(zh, en);
}

// The language text() writes in now.
inline AppResolvedLanguage textLanguage()
{
    return writtenLanguage.value_or(LocalizationSettings::shared().resolvedLanguage());
}

inline QString text(const char* zh, const char* en)
{
    return text(QString::fromUtf8(zh), QString::fromUtf8(en));
}

inline BilingualText both(const char* zh, const char* en)
{
    return {QString::fromUtf8(zh), QString::fromUtf8(en)};
}

// A text that `write` builds with text() (numbers, names, lists), written once in each language.
template <typename F>
BilingualText inBoth(F&& write)
{
    struct Restore {
        std::optional<AppResolvedLanguage> saved = writtenLanguage;
        ~Restore() { writtenLanguage = saved; }
    } restore;
    BilingualText result;
    writtenLanguage = AppResolvedLanguage::chinese;
    result.zh = write();
    writtenLanguage = AppResolvedLanguage::english;
    result.en = write();
    return result;
}

// What a run says while it works, until its branch says more.
inline BilingualText workingText()
{
    return both("正在处理，请稍等。", "Working, please wait.");
}

inline QString number(qint64 value)
{
    return QString::number(value);
}

// "1 item", "2 items": the English counts the runs report.
inline QString itemCount(qint64 count)
{
    return AppLocalization::englishCount(count, QStringLiteral("item"), QStringLiteral("items"));
}
inline QString appItemCount(qint64 count)
{
    return AppLocalization::englishCount(count, QStringLiteral("app item"), QStringLiteral("app items"));
}
inline QString installerFileCount(qint64 count)
{
    return AppLocalization::englishCount(count, QStringLiteral("installer file"), QStringLiteral("installer files"));
}

// An item a run could not handle, and why.
struct LeftItem {
    QString path;
    QString reason;
};

// Names the items a run left with their reasons after `lead` ("Not removed:"), the first few only,
// then how many more; empty when none.
inline QString leftItemsText(const QList<LeftItem>& items, const QString& lead)
{
    if (items.isEmpty())
        return {};
    constexpr qsizetype shown = 3;
    const QString form = text("“%1”（%2）", "“%1” (%2)");
    QStringList named;
    for (qsizetype i = 0; i < std::min(shown, items.size()); ++i)
        named.append(form.arg(ShownText::wholeHomePath(items.at(i).path, QDir::homePath()),
                              SystemReason::shown(items.at(i).reason, textLanguage())));
    QString result = lead + text("", " ") + named.join(text("；", "; "));
    if (items.size() > shown)
        result += text(QStringLiteral("；另有 ") + number(items.size() - shown) + QStringLiteral(" 项"),
                       QStringLiteral("; and ") + number(items.size() - shown) + QStringLiteral(" more"));
    return result + text("。", ".");
}

// The outcome of work that ran elsewhere: a value, or the text of what went wrong.
template <typename T>
struct Outcome {
    std::optional<T> value;
    QString error;
};

// Starts `start` and hands its outcome to `continuation`, always later and on the model's thread.
// A throw from the call itself, an exceptional future and a cancelled one all end as an outcome
// without value.
// Work the continuation asks for tells the same run's waits as the work before it.
template <typename T, typename F>
void whenDone(const std::shared_ptr<ThreadRelay>& relay, const std::function<QFuture<T>()>& start, F continuation)
{
    const std::shared_ptr<WorkWaits> waits = WorkWaits::current();
    QFuture<T> future;
    try {
        future = start();
    } catch (...) {
        const QString error = describeError(std::current_exception());
        relay->post([continuation, error, waits]() mutable {
            const WorkWaits::Asking asking(waits);
            continuation(Outcome<T>{std::nullopt, error});
        });
        return;
    }
    relay->whenEnded(future, [continuation, waits](QFuture<T> finished) mutable {
        const WorkWaits::Asking asking(waits);
        Outcome<T> outcome;
        try {
            // Throws what the work threw; a cancelled future ends without value and without error.
            finished.waitForFinished();
            if (!finished.isCanceled() && finished.resultCount() > 0)
                outcome.value = finished.result();
        } catch (...) {
            outcome.error = describeError(std::current_exception());
        }
        continuation(std::move(outcome));
    });
}

// Runs `work` on a thread of the page runs, held by the share `home` lies on (never on the global
// pool, which a share that stopped answering would fill), and hands its outcome to `continuation`
// on the model's thread.
template <typename T, typename F>
void runAsPageRun(const std::shared_ptr<ThreadRelay>& relay, const QString& home, std::function<T()> work,
                  F continuation, const QString& reaches = QString())
{
    whenDone<T>(
        relay, [home, work = std::move(work), reaches] { return startPageRun<T>(home, work, scanStallLimit, reaches); },
        std::move(continuation));
}

// The same for a read, given up once it stood still for `limit` (see startPageRead), charged to the
// share of `reads` (what it reads, the home when empty).
template <typename T, typename F>
void readAsPageRun(const std::shared_ptr<ThreadRelay>& relay, const QString& home, std::function<T()> work,
                   std::chrono::milliseconds limit, F continuation, const QString& reads = QString())
{
    whenDone<T>(
        relay, [home, work = std::move(work), limit, reads] { return startPageRead<T>(home, work, limit, reads); },
        std::move(continuation));
}

// Runs `work` on a pool thread and hands its outcome to `continuation` on the model's thread; only
// for work that never waits on a share.
template <typename T, typename F>
void runOnPool(const std::shared_ptr<ThreadRelay>& relay, std::function<T()> work, F continuation)
{
    whenDone<T>(
        relay, [work = std::move(work)] { return QtConcurrent::run(QThreadPool::globalInstance(), work); },
        std::move(continuation));
}

} // namespace appmodel

} // namespace roror
