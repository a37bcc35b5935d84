#pragma once

#include "core/engines/purge/GitIndex.h"
#include "platform/ToolRunner.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace roror {

// How long and how much git may run. All runs of one scan share `scanMs`, runs side by side
// counted once, so a few repositories that hold git cannot hold the scan for minutes.
struct GitRunLimits {
    int runMs = 10000;
    int scanMs = 30000;
    // One run's output: as much as the index reader takes in, and room for the separators.
    qint64 outputBytes = GitIndex::Limits().nameBytes + GitIndex::Limits().entries;
};

// What the git repositories around a scanned tree say about its folders, for one scan. Each
// repository's index is read at most once; git itself is asked only in batches, so the number of
// git runs grows with the repositories, not with the folders.
//
// A scanned repository is someone else's data: its files are read only when they are regular
// files, without blocking and up to a limit, and git runs with every command a configuration can
// name switched off, in a process of its own that a time limit ends. git is never asked about a
// repository holding a file that git would not have written there (a pipe, an index whose names
// add up to gigabytes); what its index can still tell counts. A repository whose tracked files
// neither its index nor git can tell is one whose folders are all unknown.
class GitRepositories {
public:
    // `gitProgram` is an absolute path; when nothing can be run there, only the index is read.
    explicit GitRepositories(QString gitProgram, const GitRunLimits& limits = {});

    bool gitUsable() const { return m_gitUsable; }

    // Top folder of the innermost work tree holding `folder` (the folder itself included), or "".
    // Any entry named ".git" makes a work tree; a link there to a repository folder on the same
    // file system is that repository.
    QString workTreeOf(const QString& folder);

    // Whether the repository at `workTree` tracks `relativePath` itself or anything below it;
    // nothing when neither its index nor git could tell (said once in the log, with the reason).
    std::optional<bool> tracks(const QString& workTree, const QString& relativePath);

    // Whether git may be asked about the repository at `workTree`: its files are what git writes
    // and its tracked files are known.
    bool mayAskGit(const QString& workTree);

    // The `relativePaths` (below `workTree`, which mayAskGit allowed) that git would ignore by the
    // repository's, the user's and the global rules; nothing when git cannot tell. A path below a
    // ".gitignore" that is not a regular file is not asked about. Safe to call from several
    // threads at once, once the walk has stopped meeting new repositories.
    std::optional<QSet<QString>> ignoredPaths(const QString& workTree, const QStringList& relativePaths) const;

    // Whether `data` names a SHA-256 repository (`extensions.objectFormat`) in git's config text.
    static bool configUsesSha256(const QByteArray& data);

    // One path as git prints it outside -z mode: C-quoted when it holds unusual bytes.
    static QByteArray unquotedPath(const QByteArray& line);

private:
    struct Repository {
        QString gitDir;                                 // the repository folder
        bool gitRefused = false;                        // one of its files is not what git writes there
        std::optional<std::vector<QByteArray>> tracked; // sorted; nothing when unknown
    };

    // Wall time during which git runs; runs side by side count once.
    class TimeBudget {
    public:
        explicit TimeBudget(qint64 ms);
        // The time a run starting now may take, 0 when the budget is spent; a run given time is
        // followed by finish().
        qint64 start();
        void finish();

    private:
        void advance();

        QMutex m_mutex;
        QElapsedTimer m_clock;
        qint64 m_budget;
        qint64 m_spent = 0;
        qint64 m_since = 0; // when m_spent was last brought up to date
        int m_running = 0;
    };

    const Repository& repository(const QString& workTree);
    Repository open(const QString& workTree) const;
    std::optional<std::vector<QByteArray>> listWithGit(const QString& workTree, const Repository& repository) const;
    // Nothing when the scan's time for git is spent; the run is then not made.
    std::optional<ToolRunResult> runGit(const QString& workTree, const Repository& repository,
                                        const QStringList& arguments) const;

    QString m_git;
    QStringList m_environment;
    GitRunLimits m_limits;
    mutable TimeBudget m_budget;
    bool m_gitUsable = false;
    QHash<QString, QString> m_workTrees;       // folder -> top, "" for none
    QHash<QString, Repository> m_repositories; // by top
};

} // namespace roror
