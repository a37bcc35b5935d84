// A file the system refuses to delete (immutable, chattr +i) inside a cache: the preview lists it,
// the clean removes the rest, and names the file with the system's reason in its result and log.

#include "core/engines/clean/LocalCleanExecutor.h"
#include "core/engines/clean/LocalCleanPreview.h"
#include "tests/support/TestEnv.h"

#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

using namespace roror;
using namespace roror::test;

namespace {

// Runs chattr with +i or -i and returns true only when the tool exits with status zero;
// QProcess::execute returns a negative value when the program cannot start or crashes, so those
// cases also yield false.
bool setImmutable(const QString& path, bool on)
{
    return QProcess::execute(QStringLiteral("/usr/bin/chattr"),
                             {on ? QStringLiteral("+i") : QStringLiteral("-i"), path})
        == 0;
}

// Set only while the clean runs, so warnings logged at other times are dropped.
QStringList* warnings = nullptr;

// Collects only warning-level messages in the roror.clean category, so output from other sources
// cannot change the count checked later.
void keepWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (warnings && type == QtWarningMsg && QLatin1String(context.category) == QLatin1String("roror.clean"))
        warnings->append(message);
}

} // namespace

TEST(UndeletableClean, AFileTheSystemKeepsIsNamedWithItsReason)
{
    TestEnv env;
    const QString kept = env.writeFile(QStringLiteral("Library/Caches/app/kept"), QByteArray(4096, 'k'));
    const QString other = env.writeFile(QStringLiteral("Library/Caches/app/other"), QByteArray(4096, 'o'));
    const QString loose = env.writeFile(QStringLiteral("Library/Caches/loose"), QByteArray(4096, 'l'));
    // Skip when the immutable flag cannot be set, for instance without the needed privilege or on
    // a file system that lacks it, because every later check depends on the file being
    // undeletable.
    if (!setImmutable(kept, true))
        GTEST_SKIP() << "chattr +i does not work on this file system";
    // Declared after env, so it is destroyed first and clears the flag before TestEnv is torn
    // down, even when an expectation fails.
    struct Release {
        QString path;
        ~Release() { setImmutable(path, false); }
    } release{kept};

    const QString home = env.home();
    const CleanPreviewReport preview = LocalCleanPreview::snapshot(home, [] { return QSet<QString>(); });
    QStringList cleanable;
    for (const CleanPreviewReport::Entry& entry : preview.entries) {
        if (entry.status == CleanPreviewEntryStatus::cleanable)
            cleanable.append(entry.path);
    }
    // Only the cache root counts as cleanable; its children are not listed separately.
    EXPECT_EQ(cleanable, QStringList{home + QStringLiteral("/Library/Caches")});

    QStringList logged;
    warnings = &logged;
    // The handler is installed just around the clean and restored right after, with the pointer
    // cleared, so later log output goes back to its usual handler.
    const QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
    const LocalCleanResult result = LocalCleanExecutor::clean(preview, {home});
    qInstallMessageHandler(previous);
    warnings = nullptr;

    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_FALSE(QFileInfo::exists(other));
    EXPECT_FALSE(QFileInfo::exists(loose));
    // other and loose are removed; app cannot be, because kept is still inside it.
    EXPECT_EQ(result.removedCount, 2); // the folder holding the kept file stays
    EXPECT_EQ(result.failedCount, 1);
    // EPERM is the error the system gives for an immutable file, decoded from the local encoding
    // as the result is expected to hold it.
    const QString reason = QString::fromLocal8Bit(std::strerror(EPERM));
    EXPECT_EQ(result.failures, (QList<LocalCleanResult::Failure>{{kept, reason}}));
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.first().contains(kept) && logged.first().contains(reason)) << logged.first().toStdString();
}
