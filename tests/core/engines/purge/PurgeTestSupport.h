#pragma once

#include "core/engines/purge/PurgePreviewReport.h"
#include "tests/support/ProjectFixtures.h"
#include "tests/support/TestEnv.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QStringList>

namespace roror::test {

inline const QString systemGit = QStringLiteral("/usr/bin/git");

// The folders a report lists, relative to `root`, sorted.
inline QStringList foundBelow(const PurgePreviewReport& report, const QString& root)
{
    QStringList found;
    for (const auto& e : report.entries())
        found.append(e.path.mid(root.size() + 1));
    found.sort();
    return found;
}

// Collects what the purge category logs at info level while it lives.
class PurgeLog {
public:
    PurgeLog()
    {
        s_lines.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("roror.purge.info=true"));
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
            if (QLatin1String(context.category) == QLatin1String("roror.purge")) {
                QMutexLocker lock(&s_mutex);
                s_lines.append(text);
            }
        });
    }
    ~PurgeLog()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }
    // Whether a line names `path` or a folder holding it (paths are logged quoted).
    bool mentions(const QString& path) const
    {
        QMutexLocker lock(&s_mutex);
        for (QString folder = path; folder.size() > 1; folder = QFileInfo(folder).path()) {
            for (const QString& line : s_lines) {
                if (line.contains(QLatin1Char('"') + folder + QLatin1Char('"')))
                    return true;
            }
        }
        return false;
    }

    // Whether a line holds `text`.
    bool says(const QString& text) const
    {
        QMutexLocker lock(&s_mutex);
        for (const QString& line : s_lines) {
            if (line.contains(text))
                return true;
        }
        return false;
    }

private:
    QtMessageHandler m_previous = nullptr;
    static inline QMutex s_mutex;
    static inline QStringList s_lines;
};

// A Go module that tracks its vendor folder and ignores dist beside package.json; node_modules
// carries its stamp (package.json).
inline QString writeModule(const TestEnv& env, const QString& relative)
{
    const QString repo = env.makeDir(relative);
    env.writeFile(repo + "/go.mod", "module example.invalid/svc\n");
    env.writeFile(repo + "/vendor/modules.txt", "# github.com/pkg/errors v0.9.1\n");
    env.writeFile(repo + "/vendor/github.com/pkg/errors/errors.go");
    env.writeFile(repo + "/package.json", "{}");
    env.writeFile(repo + "/.gitignore", "/dist/\n/node_modules/\n");
    fixtureGit(repo, {"init", "-q"});
    fixtureGit(repo, {"add", "-A"});
    env.writeFile(repo + "/node_modules/x/index.js");
    env.writeFile(repo + "/dist/svc.js");
    return repo;
}

} // namespace roror::test
