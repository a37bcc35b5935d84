// What runs, read from the kernel's process table or from /bin/ps.
#include "core/engines/clean/LocalCleanPreview.h"

#include "base/StandardPath.h"
#include "platform/ProcessNames.h"
#include "platform/ToolRunner.h"

#include <QStringDecoder>

namespace roror::LocalCleanPreview {

QSet<QString> runningProcessNames()
{
    // Where the kernel shows its process table, the names are read there: starting the tool would
    // cost more than the whole read, on the path from the user essentials to the finished preview.
    if (const auto programs = ProcessNames::programs())
        return QSet<QString>(programs->begin(), programs->end());
    const auto output = runCommand(QStringLiteral("/bin/ps"), {QStringLiteral("-axo"), QStringLiteral("comm=")});
    if (!output)
        return {};
    return processNames(*output);
}

QSet<QString> processNames(const QString& psOutput)
{
    return processNames(psOutput.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
}

QSet<QString> processNames(const QStringList& commands)
{
    QSet<QString> names;
    for (const QString& command : commands) {
        if (command.isEmpty())
            continue;
        const QString name = lastPathComponent(command);
        names.insert(name.isEmpty() ? command : name);
    }
    return names;
}

std::optional<QString> runCommand(const QString& program, const QStringList& arguments)
{
    const ToolRunResult result = runTool(program, arguments);
    if (!result.succeeded())
        return std::nullopt;
    QStringDecoder decoder(QStringConverter::Utf8);
    QString text = decoder.decode(result.standardOutput);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace roror::LocalCleanPreview
