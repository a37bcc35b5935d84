#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

namespace roror {

struct DetailRow;

// The live detail lines of the Optimize preview, measured below one home folder in the places of
// the catalogue in force (OptimizeDetailRow.h). Nothing is changed.
struct OptimizeDetailSnapshot {
    // Runs a probe tool: its standard output, or nothing when it could not start, exited with a
    // status other than 0 or wrote text that is not UTF-8.
    using CommandRunner = std::function<std::optional<QString>(const QString& tool, const QStringList& arguments)>;

    // Counting and sizing walks stop after this many items (counts) or measured files (sizes).
    static constexpr int walkLimit = 10000;

    QString home;
    CommandRunner commandRunner; // empty: the platform's tool runner
    // Whether systemd-resolved runs (the Linux DNS rows); empty: asks the system.
    std::function<bool()> resolverRuns;

    // A line in Chinese and in English, from one measurement.
    using Texts = std::pair<QString, QString>;

    // Whether the step has something to do here: a step listed only where systemd-resolved runs
    // does not apply without it, and is left out of the preview.
    bool applies(const QString& id) const;
    // The line for a catalogue step; nothing for an id the table does not know or a step that does
    // not apply.
    std::optional<QString> detail(const QString& id) const;
    // The same in both languages.
    std::optional<Texts> detailTexts(const QString& id) const;

    QString spotlightStatusDetail() const;
    // `paths` are absolute; their sizes are added up in order.
    QString sizeDetail(const QString& titleZh, const QString& titleEn, const QStringList& paths,
                       const std::optional<QString>& extensionFilter) const;
    QString countDetail(const QString& titleZh, const QString& titleEn, const QString& path,
                        const std::optional<QString>& extensionFilter) const;
    static QString memoryDetail();
    Texts spotlightStatusTexts() const;
    Texts sizeTexts(const QString& titleZh, const QString& titleEn, const QStringList& paths,
                    const std::optional<QString>& extensionFilter) const;
    Texts countTexts(const QString& titleZh, const QString& titleEn, const QString& path,
                     const std::optional<QString>& extensionFilter) const;
    static Texts memoryTexts();

    // Items at any depth (folders too), hidden items and package contents left out; 0..walkLimit.
    static int itemCount(const QString& path, const std::optional<QString>& extensionFilter);
    // Allocated bytes of the regular files below `path` (or of `path` itself when it is a file).
    static qint64 directorySize(const QString& path, const std::optional<QString>& extensionFilter);
    // The machine's physical memory in bytes (0 when it cannot be read).
    static qint64 physicalMemory();

    std::optional<QString> runCommand(const QString& tool, const QStringList& arguments) const;

private:
    // The catalogue in force's row for `id`.
    static const DetailRow* row(const QString& id);
};

} // namespace roror
