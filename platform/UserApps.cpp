/*
 * Removes a Flatpak app installed for the user and refreshes the desktop menu cache of an
 * applications folder. Each runs an outside tool found on PATH, with a time limit and an output
 * limit passed to runTool. uninstallUserFlatpak checks the id first and turns a failed run into
 * one message; refreshDesktopMenu only logs a failure.
 */
#include "platform/UserApps.h"

#include "base/Log.h"
#include "platform/ToolRunner.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace roror::UserApps {

namespace {

// Five minutes for the uninstall and one minute for the menu refresh, both with a 1 MiB output
// limit given to runTool.
constexpr int kFlatpakTimeLimitMs = 5 * 60 * 1000;
constexpr int kMenuTimeLimitMs = 60 * 1000;
constexpr qint64 kLargestOutput = 1024 * 1024;

// What the tool said, on one line and short enough to show.
QString toolMessage(const ToolRunResult& run)
{
    // Standard error is preferred; standard output is used only when standard error is empty after
    // whitespace is collapsed.
    QString message = QString::fromUtf8(run.standardError).simplified();
    if (message.isEmpty())
        message = QString::fromUtf8(run.standardOutput).simplified();
    constexpr qsizetype kLongest = 300;
    // A 500-character message becomes its first 300 characters plus "…".
    if (message.size() > kLongest)
        message = message.left(kLongest) + QStringLiteral("…");
    return message;
}

} // namespace

bool uninstallUserFlatpak(const QString& id, QString* error)
{
    // A Flatpak id is a reverse domain name; anything else (an option, say) is never handed over.
    static const QRegularExpression idPattern(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_-]*(\\.[A-Za-z0-9_-]+){2,}$"));
    // "org.example.App" passes; "--all" fails, and so does "org.app", because at least two dotted
    // parts must follow the first.
    if (!idPattern.match(id).hasMatch()) {
        *error = QStringLiteral("not a Flatpak id: ") + id;
        return false;
    }
    const QString tool = findToolOnPath(QStringLiteral("flatpak"));
    if (tool.isEmpty()) {
        *error = QStringLiteral("the flatpak tool is not installed");
        return false;
    }
    ToolRunOptions options;
    options.timeoutMs = kFlatpakTimeLimitMs;
    options.maxOutputBytes = kLargestOutput;
    const ToolRunResult run = runTool(
        tool, {QStringLiteral("uninstall"), QStringLiteral("--user"), QStringLiteral("--noninteractive"), id}, options);
    if (run.succeeded())
        return true;
    // Checked in order: not started, timed out, ended abnormally, then the exit status. The tool's
    // own message is added when it has one.
    QString reason;
    if (!run.started)
        reason = QStringLiteral("could not start ") + tool;
    else if (run.timedOut)
        reason = tool + QStringLiteral(" did not finish in time");
    else if (!run.exitedNormally)
        reason = tool + QStringLiteral(" ended abnormally");
    else
        reason = tool + QStringLiteral(" failed (exit status ") + QString::number(run.exitCode) + QLatin1Char(')');
    if (const QString message = toolMessage(run); !message.isEmpty())
        reason += QStringLiteral(": ") + message;
    *error = reason;
    return false;
}

void refreshDesktopMenu(const QString& applicationsFolder)
{
    const QFileInfo folder(applicationsFolder);
    // A missing folder, or one that is a link, is skipped without a message.
    if (!folder.isDir() || folder.isSymLink())
        return;
    const QString tool = findToolOnPath(QStringLiteral("update-desktop-database"));
    if (tool.isEmpty())
        return;
    ToolRunOptions options;
    options.timeoutMs = kMenuTimeLimitMs;
    options.maxOutputBytes = kLargestOutput;
    const ToolRunResult run = runTool(tool, {applicationsFolder}, options);
    // The caller is not told of a failure; it is only logged.
    if (!run.succeeded())
        qCInfo(roror::log::uninstall) << "the desktop menu was not refreshed:" << toolMessage(run);
}

} // namespace roror::UserApps
