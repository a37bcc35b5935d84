/*
 * Gives each test a fresh home. The constructor points HOME, the XDG folders, TMPDIR, the settings
 * file and the preferred languages into a temporary or fixed root. The destructor restores each
 * environment variable as it was before its first change, puts back the settings path, resets the
 * languages to en-US and removes a fixed root. Files and folders are resolved against the fake
 * home, and settles waits by pumping this thread's events.
 */
#include "tests/support/TestEnv.h"

#include "core/model/ShownText.h"
#include "platform/PreferredLanguages.h"
#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <cstdlib>

namespace roror::test {

TestEnv::TestEnv(const QStringList& preferredLanguages, const QString& fixedRoot)
    : m_fixedRoot(fixedRoot)
{
    if (!m_fixedRoot.isEmpty()) {
        // Emptied first, so leftovers of an earlier run cannot reach this test.
        QDir(m_fixedRoot).removeRecursively();
        QDir().mkpath(m_fixedRoot);
    }
    // The canonical path resolves links, so these paths compare equal to those the program
    // computes from real folders.
    const QString root = QDir(m_fixedRoot.isEmpty() ? m_dir.path() : m_fixedRoot).canonicalPath();
    m_home = root + QStringLiteral("/home/tester");
    m_outside = root + QStringLiteral("/outside");
    m_settings = root + QStringLiteral("/settings.ini");
    QDir().mkpath(m_home);
    QDir().mkpath(m_outside);
    setEnv("HOME", m_home);
    setEnv("XDG_CONFIG_HOME", m_home + QStringLiteral("/.config"));
    setEnv("XDG_DATA_HOME", m_home + QStringLiteral("/.local/share"));
    setEnv("XDG_CACHE_HOME", m_home + QStringLiteral("/.cache"));
    setEnv("XDG_RUNTIME_DIR", root + QStringLiteral("/run"));
    setEnv("TMPDIR", root + QStringLiteral("/tmp"));
    // The folders named by XDG_RUNTIME_DIR and TMPDIR are created so that they exist.
    QDir().mkpath(root + QStringLiteral("/run"));
    QDir().mkpath(root + QStringLiteral("/tmp"));
    // Saved so the destructor can restore the path that was in force before.
    m_previousSettings = SettingsStore::filePath();
    SettingsStore::setFilePath(m_settings);
    setPreferredLanguages(preferredLanguages);
}

TestEnv::~TestEnv()
{
    SettingsStore::setFilePath(m_previousSettings);
    // Resets to en-US, as TestMain sets it.
    PreferredLanguages::setSource([] { return QStringList{QStringLiteral("en-US")}; });
    for (const auto& [name, value] : m_saved) {
        // A variable that had no value before the test is unset, not set to empty.
        if (value)
            ::setenv(name.constData(), value->constData(), 1);
        else
            ::unsetenv(name.constData());
    }
    if (!m_fixedRoot.isEmpty())
        QDir(m_fixedRoot).removeRecursively();
}

void TestEnv::setEnv(const char* name, const QString& value)
{
    // Only the first change of a name is recorded. Otherwise a second setEnv would store the
    // test's own value as the one to restore.
    if (!m_saved.count(name)) {
        const char* old = std::getenv(name);
        m_saved[name] = old ? std::optional<QByteArray>(QByteArray(old)) : std::nullopt;
    }
    ::setenv(name, QFile::encodeName(value).constData(), 1);
}

void TestEnv::setLanguagePreference(const QString& raw) const
{
    auto settings = SettingsStore::open();
    settings->setValue(QStringLiteral("roror.language.preference"), raw);
    // Written to the file before loadCopy reads it back.
    settings->sync();
    SettingsStore::loadCopy();
}

void TestEnv::setPreferredLanguages(const QStringList& languages) const
{
    PreferredLanguages::setSource([languages] { return languages; });
}

static QString resolve(const QString& home, const QString& path)
{
    // Example: "a/b.txt" becomes home + "/a/b.txt", while "/x" stays "/x".
    return path.startsWith(QLatin1Char('/')) ? path : home + QLatin1Char('/') + path;
}

QString TestEnv::writeFile(const QString& relativeOrAbsolute, const QByteArray& content) const
{
    const QString path = resolve(m_home, relativeOrAbsolute);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
    return path;
}

QString TestEnv::makeDir(const QString& relativeOrAbsolute) const
{
    const QString path = resolve(m_home, relativeOrAbsolute);
    QDir().mkpath(path);
    return path;
}

QString fixturePath(const QString& relative)
{
    return QStringLiteral(ROROR_FIXTURES_DIR) + QLatin1Char('/') + relative;
}

bool settles(const std::function<bool()>& done, int budgetMs)
{
    const QDeadlineTimer deadline(budgetMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Each round runs events for up to 10 ms, so queued signals get delivered. False only once
        // the deadline passes with `done` still false.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

QString shownPath(const QString& path)
{
    // QDir::homePath follows HOME, which is the fake home while a TestEnv lives.
    return ShownText::wholeHomePath(path, QDir::homePath());
}

} // namespace roror::test
