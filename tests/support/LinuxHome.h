#pragma once

#include "tests/support/TestEnv.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace roror::test {

// A Linux desktop home after a year of use, built in a TestEnv: caches of apps, browsers with two
// profiles (Chromium's running), Flatpak apps, developer tools' caches, model weights and a
// virtualenv kept in ~/.cache, session logs, crash reports (apport's folder outside the home,
// named by APPORT_REPORT_DIR while this lives), the Trash, and ~/.cargo a link out of the home.
class LinuxHome {
public:
    explicit LinuxHome(TestEnv& env);
    ~LinuxHome();
    LinuxHome(const LinuxHome&) = delete;
    LinuxHome& operator=(const LinuxHome&) = delete;

    QString home() const { return m_env.home(); }
    QString crashFolder() const { return m_crash; }
    // Processes said to run: Chromium.
    static QSet<QString> running();
    // The TestEnv's folder holding the home and the outside folder.
    QString root() const;
    // Every file and link below the home and the outside folder ("/home/tester/a\t120",
    // "/home/tester/l\t-> target"), sorted: a picture to compare before and after a step.
    QStringList snapshot() const;

private:
    TestEnv& m_env;
    QString m_crash;
    QByteArray m_savedReportDir;
    bool m_hadReportDir = false;
};

// The allocated bytes of the regular files below `path` (or of `path` itself), leaving out what
// lies below `leftOut`, as du reports them: `find -type f | du -c -B1 --files0-from=-`.
quint64 duBytes(const QString& path, const QStringList& leftOut = {});

} // namespace roror::test
