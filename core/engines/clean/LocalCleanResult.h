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
    // Why the first entry counted as failed was refused (a link on its way leads outside the allowed
    // roots), for the user; the run went on with the other entries.
    std::optional<QString> refusal;
    // Every item counted as failed, in the order met: its path and why it stays (the system's own
    // words where the system refused).
    struct Failure {
        QString path;
        QString reason;
        bool operator==(const Failure&) const = default;
    };
    QList<Failure> failures;

    bool operator==(const LocalCleanResult&) const = default;
};

} // namespace roror
