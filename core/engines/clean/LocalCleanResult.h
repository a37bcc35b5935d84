#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace roror {

// What a real clean did. Entries and items turned away by a guard are counted nowhere.
struct LocalCleanResult {
    qint64 removedCount = 0;
    qint64 failedCount = 0;
    qint64 removedBytes = 0; // allocated size of everything actually removed
    // Set when the run was stopped before removing anything (the protection list could not be read);
    // the text is meant for the user.
    std::optional<QString> errorDescription;
    // Why the first entry skipped was refused (a link, its own or one on its way, leads outside the
    // allowed roots or to no place the clean empties), for the user; the run went on with the others.
    std::optional<QString> refusal;
    // Every item counted as failed, in the order met: its path and why it stays (the system's own
    // words where the system refused).
    struct Failure {
        QString path;
        QString reason;
        bool operator==(const Failure&) const = default;
    };
    QList<Failure> failures;
    // Every entry refused that way, counted nowhere: its path and why.
    QList<Failure> skipped;

    bool operator==(const LocalCleanResult&) const = default;
};

} // namespace roror
