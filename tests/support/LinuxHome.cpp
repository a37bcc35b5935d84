/*
 * Writes caches, browser profiles, developer tool stores, session logs, a Trash and a document
 * through the TestEnv. It also places a crash-report folder outside the home, which
 * APPORT_REPORT_DIR points at while the object lives. snapshot() lists every non-folder item in
 * the home and outside with its size or link target, so two snapshots show what a run removed.
 * duBytes measures the disk use of the regular files below a path, leaving out pruned parts.
 */
#include "tests/support/LinuxHome.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <unistd.h>

namespace roror::test {

namespace {

QByteArray bytes(int size, char fill)
{
    return QByteArray(size, fill);
}

} // namespace

LinuxHome::LinuxHome(TestEnv& env)
    : m_env(env)
    , m_crash(env.outside() + QStringLiteral("/var-crash"))
{
    // Whether the variable was set is kept apart from its value, so the destructor can unset it
    // instead of leaving it empty.
    m_hadReportDir = qEnvironmentVariableIsSet("APPORT_REPORT_DIR");
    m_savedReportDir = qgetenv("APPORT_REPORT_DIR");
    qputenv("APPORT_REPORT_DIR", QFile::encodeName(m_crash));

    // Caches of desktop apps, and what a user keeps there
    env.writeFile(".cache/thumbnails/large/0a1b.png", bytes(30000, 't'));
    env.writeFile(".cache/thumbnails/normal/0a1b.png", bytes(9000, 't'));
    env.writeFile(".cache/fontconfig/abc-le64.cache-8", bytes(12000, 'f'));
    env.writeFile(".cache/mesa_shader_cache/index", bytes(5000, 'm'));
    env.writeFile(".cache/huggingface/hub/models--org--model/blobs/weights", bytes(90000, 'w'));
    env.writeFile(".cache/torch/hub/checkpoints/resnet.pth", bytes(40000, 'w'));
    env.writeFile(".cache/pypoetry/virtualenvs/app-py3.11/lib/site.py", bytes(8000, 'v'));
    env.writeFile(".cache/pypoetry/cache/repositories/pypi/x.json", bytes(3000, 'p'));
    env.writeFile(".cache/JetBrains/PyCharm2024.1/LocalHistory/changes.storageData", bytes(7000, 'j'));
    env.writeFile(".cache/ms-playwright/chromium-1105/chrome-linux/chrome", bytes(60000, 'b'));
    // Browsers: Chrome with two profiles, Firefox, Chromium running
    env.writeFile(".cache/google-chrome/Default/Cache/Cache_Data/f_000001", bytes(20000, 'c'));
    // A profile folder whose name contains a blank.
    env.writeFile(".cache/google-chrome/Profile 1/Cache/Cache_Data/f_000002", bytes(15000, 'c'));
    env.writeFile(".config/google-chrome/Default/Service Worker/CacheStorage/ab12/index", bytes(11000, 's'));
    env.writeFile(".config/google-chrome/Default/Code Cache/js/1f2e", bytes(6000, 'k'));
    env.writeFile(".config/google-chrome/Profile 1/Code Cache/wasm/9a8b", bytes(13000, 'k'));
    env.writeFile(".config/google-chrome/Default/Bookmarks", bytes(2000, 'B'));
    env.writeFile(".config/google-chrome/Local State", bytes(1000, 'L'));
    env.writeFile(".config/google-chrome/Crash Reports/pending/3c4d.dmp", bytes(17000, 'd'));
    env.writeFile(".cache/mozilla/firefox/x1y2.default-release/cache2/entries/AB12", bytes(25000, 'F'));
    env.writeFile(".mozilla/firefox/x1y2.default-release/places.sqlite", bytes(4000, 'P'));
    env.writeFile(".mozilla/firefox/Crash Reports/submitted/bp-1234.txt", bytes(500, 'r'));
    env.writeFile(".cache/chromium/Default/Cache/Cache_Data/f_000003", bytes(18000, 'C'));
    env.writeFile(".config/chromium/Default/Code Cache/js/aa", bytes(4000, 'C'));
    // Flatpak apps: Brave and a maps app; their data stays
    env.writeFile(".var/app/com.brave.Browser/cache/BraveSoftware/Brave-Browser/Default/Cache/x", bytes(14000, 'b'));
    env.writeFile(".var/app/com.brave.Browser/config/BraveSoftware/Brave-Browser/Default/Code Cache/js/y",
                  bytes(3000, 'b'));
    env.writeFile(".var/app/com.brave.Browser/config/BraveSoftware/Brave-Browser/Default/Preferences", bytes(900, 'b'));
    env.writeFile(".var/app/org.gnome.Maps/cache/tiles/14/1.png", bytes(26000, 'M'));
    env.writeFile(".var/app/org.gnome.Maps/data/maps-places.json", bytes(700, 'M'));
    // Developer tools
    env.writeFile(".cache/pip/http-v2/a/b/c/d/e/0123", bytes(21000, 'p'));
    env.writeFile(".cache/yarn/v6/npm-left-pad-1.3.0/package.json", bytes(2500, 'y'));
    env.writeFile(".yarn/berry/cache/left-pad-npm-1.3.0-x.zip", bytes(8500, 'y'));
    env.writeFile(".cache/go-build/0a/0a1b2c-d", bytes(33000, 'g'));
    env.writeFile(".local/share/pnpm/store/v3/files/00/abc", bytes(5500, 'n'));
    // ~/.cargo lives elsewhere: a link out of the home
    env.writeFile(env.outside() + "/cargo/registry/cache/index.crates.io-6f17/serde-1.0.0.crate", bytes(7500, 'r'));
    // Target first, link second: ~/.cargo becomes a link to <outside>/cargo. Its crate file lies
    // outside the home, and a walk that does not follow links never reaches it from the home.
    QFile::link(env.outside() + "/cargo", env.home() + "/.cargo");
    env.writeFile(".gradle/caches/modules-2/files-2.1/x.jar", bytes(9500, 'j'));
    env.writeFile(".npm/_cacache/index-v5/00/aa", bytes(4500, 'n'));
    // Session logs, and the history kept in ~/.local/state
    env.writeFile(".xsession-errors", bytes(3500, 'x'));
    env.writeFile(".xsession-errors.old", bytes(2500, 'x'));
    env.writeFile(".local/share/xorg/Xorg.0.log", bytes(4500, 'X'));
    env.writeFile(".local/share/xorg/Xorg.0.log.old", bytes(1500, 'X'));
    env.writeFile(".local/state/wireplumber/default-nodes", bytes(300, 'w'));
    env.writeFile(".local/state/less/history", bytes(300, 'h'));
    env.writeFile(".local/share/recently-used.xbel", bytes(600, 'r'));
    // Crash reports: the user's own in apport's shared folder
    env.writeFile(m_crash + "/_usr_bin_gedit." + QByteArray::number(::getuid()) + ".crash", bytes(19000, 'c'));
    // Only root can give a file to another owner, so this second report exists only when the test
    // runs as root. If chown fails, the file is removed, so no report owned by root is left
    // behind.
    if (::geteuid() == 0) {
        const QString other = env.writeFile(m_crash + "/_usr_sbin_cupsd.0.crash", bytes(5000, 'c'));
        if (::chown(QFile::encodeName(other).constData(), 65534, 65534) != 0)
            QFile::remove(other);
    }
    // The Trash
    env.writeFile(".local/share/Trash/files/old-notes.txt", bytes(2200, 'o'));
    env.writeFile(".local/share/Trash/info/old-notes.txt.trashinfo",
                  "[Trash Info]\nPath=/tmp/old-notes.txt\nDeletionDate=2026-01-01T10:00:00\n");
    // Documents stay
    env.writeFile("Documents/report.odt", bytes(5000, 'd'));
}

// snapshot() removes this prefix from each path but keeps the leading slash: with root "/r", the
// item "/r/a/b" is listed as "/a/b".
QString LinuxHome::root() const
{
    return QFileInfo(m_env.outside()).path();
}

LinuxHome::~LinuxHome()
{
    if (m_hadReportDir)
        qputenv("APPORT_REPORT_DIR", m_savedReportDir);
    else
        qunsetenv("APPORT_REPORT_DIR");
}

// A fixed set of process names; "chromium" matches the cache folders written above.
QSet<QString> LinuxHome::running()
{
    return {QStringLiteral("chromium"), QStringLiteral("bash")};
}

// Folders are left out, and links are listed with their targets but not walked into. Each line is
// the path, a tab, then the size or "-> target". Sorting makes the result independent of listing
// order. A folder that was removed while empty leaves no trace.
QStringList LinuxHome::snapshot() const
{
    QStringList files;
    const QString root = this->root();
    for (const QString& top : {m_env.home(), m_env.outside()}) {
        QDirIterator it(top, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QFileInfo info(path);
            if (info.isDir() && !info.isSymLink())
                continue;
            files.append(
                path.mid(root.size()) + QStringLiteral("\t")
                + (info.isSymLink() ? QStringLiteral("-> ") + info.symLinkTarget() : QString::number(info.size())));
        }
    }
    files.sort();
    return files;
}

quint64 duBytes(const QString& path, const QStringList& leftOut)
{
    QStringList findArguments{path};
    for (const QString& out : leftOut)
        findArguments << QStringLiteral("-path") << out << QStringLiteral("-prune") << QStringLiteral("-o");
    findArguments << QStringLiteral("-type") << QStringLiteral("f") << QStringLiteral("-print0");
    QProcess find;
    find.start(QStringLiteral("/usr/bin/find"), findArguments);
    find.waitForFinished(-1);
    const QByteArray list = find.readAllStandardOutput();
    if (list.isEmpty())
        return 0;
    QProcess du;
    du.start(QStringLiteral("/usr/bin/du"),
             {QStringLiteral("-c"), QStringLiteral("-B1"), QStringLiteral("--files0-from=-")});
    // The whole list is written before the write channel closes, so du sees the end of input and
    // prints its total.
    du.write(list);
    du.closeWriteChannel();
    du.waitForFinished(-1);
    const QList<QByteArray> lines = du.readAllStandardOutput().trimmed().split('\n');
    // du -c ends with a total line, whose byte count comes before the tab.
    return lines.last().split('\t').first().toULongLong();
}

} // namespace roror::test
