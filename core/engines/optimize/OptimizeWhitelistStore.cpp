#include "core/engines/optimize/OptimizeWhitelistStore.h"

#include "core/engines/clean/CleanFileError.h"
#include "core/engines/clean/CleanListText.h"
#include "core/engines/optimize/OptimizePreviewCatalog.h"
#include "core/model/AppLocalization.h"
#include "core/model/SystemReason.h"
#include "base/AtomicFile.h"
#include "base/StandardPath.h"

#include <QDir>
#include <QFileInfo>

namespace roror {

OptimizeWhitelistStoreError::OptimizeWhitelistStoreError(const QString& description)
    : std::runtime_error(description.toStdString())
    , m_description(description)
{
}

namespace OptimizeWhitelistStore {

namespace {

const QString header = QStringLiteral("# Roror Optimization Whitelist - These optimization steps will be skipped");

// The current location, the only one written, then the two legacy ones, in the order they are read.
const QStringList& locations()
{
    static const QStringList list
        = {QStringLiteral(".config/roror/whitelist_optimize"), QStringLiteral(".config/zida/whitelist_optimize"),
           QStringLiteral(".config/zida/whitelist_checks")};
    return list;
}

QString optimizeConfigURL(const QString& home)
{
    return joinPath(home, locations().first());
}

QStringList deduplicated(const QStringList& keys)
{
    QStringList result;
    QSet<QString> seen;
    for (const QString& key : keys) {
        if (seen.contains(key))
            continue;
        seen.insert(key);
        result.append(key);
    }
    return result;
}

// Blank lines carry nothing, so they are dropped here.
QStringList splitLines(const QString& text)
{
    QStringList pieces = CleanListText::splitAtLineBreaks(text);
    pieces.removeAll(QString());
    return pieces;
}

QSet<QString> catalogueIds()
{
    QSet<QString> ids;
    for (const OptimizeWhitelistOption& option : options())
        ids.insert(option.id);
    return ids;
}

[[noreturn]] void fail(const QString& zh, const QString& en)
{
    throw OptimizeWhitelistStoreError(AppLocalization::coreText(zh, en));
}

// The keys as the file lists them: the protected steps in catalogue order, then the other keys.
QStringList linesOf(const OptimizeWhitelistState& state)
{
    QStringList lines;
    for (const OptimizeWhitelistOption& option : options()) {
        if (state.selectedKeys.contains(option.id))
            lines.append(option.id);
    }
    QStringList custom;
    for (const QString& key : state.customKeys) {
        if (!state.selectedKeys.contains(key))
            custom.append(key);
    }
    return lines + deduplicated(custom);
}

} // namespace

QList<OptimizeWhitelistOption> options()
{
    QList<OptimizeWhitelistOption> result;
    for (const auto& item : OptimizePreviewCatalog::items())
        result.append(OptimizeWhitelistOption{item.id});
    return result;
}

QSet<QString> defaultSelectedKeys()
{
    return {};
}

OptimizeWhitelistState load(const QString& home)
{
    OptimizeWhitelistState state;
    state.selectedKeys = defaultSelectedKeys();
    std::optional<CleanListText::ListFile> file;
    try {
        file = CleanListText::readListFile(home, locations());
    } catch (const CleanFileError& error) {
        throw OptimizeWhitelistStoreError(error.description());
    }
    if (!file)
        return state;

    const QSet<QString> ids = catalogueIds();
    QStringList custom;
    for (const QString& piece : splitLines(file->text)) {
        const QString key = piece.trimmed();
        if (key.isEmpty() || key.startsWith(QLatin1Char('#')))
            continue;
        if (ids.contains(key))
            state.selectedKeys.insert(key);
        else
            custom.append(key);
    }
    state.customKeys = deduplicated(custom);
    return state;
}

void save(const OptimizeWhitelistState& state, const QString& home, const std::optional<OptimizeWhitelistState>& loaded)
{
    const QString path = optimizeConfigURL(home);
    const QString folder = QFileInfo(path).path();
    if (!QDir().mkpath(folder))
        fail(QStringLiteral("无法创建文件夹“%1”。").arg(folder),
             QStringLiteral("The folder “%1” could not be created.").arg(folder));

    const auto notWritten = [&path](const QString& error) {
        fail(QStringLiteral("无法写入优化白名单“%1”：%2").arg(path, error),
             QStringLiteral("The optimization whitelist “%1” could not be written: %2").arg(path, error));
    };
    AtomicFile file(path);
    if (!file.open())
        notWritten(SystemReason::shown(file.errorString()));
    QStringList keys = linesOf(state);
    if (loaded) {
        // Read under the lock the write holds, so nothing saved in between is lost.
        const OptimizeWhitelistState now = load(home);
        if (now != *loaded)
            keys = CleanListText::mergeLines(linesOf(*loaded), keys, linesOf(now));
    }
    const QString text = (QStringList{header, QString()} + keys).join(QLatin1Char('\n')).trimmed() + QLatin1Char('\n');
    if (!file.write(text.toUtf8()) || !file.commit())
        notWritten(SystemReason::shown(file.errorString()));
}

} // namespace OptimizeWhitelistStore

} // namespace roror
