#pragma once

#include "core/engines/purge/PurgePreviewReport.h"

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

private:
    QtMessageHandler m_previous = nullptr;
    static inline QMutex s_mutex;
    static inline QStringList s_lines;
};

} // namespace roror::test
