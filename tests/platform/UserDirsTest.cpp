#include "platform/UserDirs.h"
#include "tests/core/engines/QtPrinters.h"
#include "tests/support/Shares.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace roror;
using roror::test::TestEnv;

namespace {

// Sets one variable for a test and puts the old value back after it.
class Variable {
public:
    explicit Variable(const char* name)
        : m_name(name)
        , m_old(qgetenv(name))
        , m_was(qEnvironmentVariableIsSet(name))
    {
    }
    ~Variable() { m_was ? qputenv(m_name, m_old) : qunsetenv(m_name); }
    void set(const QString& value) const { qputenv(m_name, value.toUtf8()); }
    void unset() const { qunsetenv(m_name); }

private:
    const char* m_name;
    QByteArray m_old;
    bool m_was;
};

} // namespace

TEST(UserDirs, BaseDirectoriesAreTheVariablesAbsolutePathsStandardized)
{
    TestEnv env;
    const QString home = env.home();
    const struct {
        const char* variable;
        QString (*folder)(const QString&);
        const char* fallback;
    } cases[] = {
        {"XDG_CONFIG_HOME", UserDirs::configHome, "/.config"},
        {"XDG_DATA_HOME", UserDirs::dataHome, "/.local/share"},
        {"XDG_STATE_HOME", UserDirs::stateHome, "/.local/state"},
        {"XDG_CACHE_HOME", UserDirs::cacheHome, "/.cache"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable);
        const Variable variable(c.variable);
        variable.unset();
        EXPECT_EQ(c.folder(home), home + QLatin1String(c.fallback));
        variable.set(QStringLiteral("relative/place")); // not allowed by the rules: ignored
        EXPECT_EQ(c.folder(home), home + QLatin1String(c.fallback));
        variable.set(env.outside() + QStringLiteral("/base/../elsewhere/"));
        EXPECT_EQ(c.folder(home), env.outside() + QStringLiteral("/elsewhere"));
    }
}

// A user folder is used only where it leads neither to the home nor above it: the file may name the
// home's parent or "/" outright, in a spelling the rules do not allow, or through a link on the way.
TEST(UserDirs, AFolderThatIsTheHomeOrAboveItIsNotUsed)
{
    TestEnv env;
    const QString home = env.home();
    const QString root = QDir::cleanPath(home + QStringLiteral("/../.."));
    const QString outside = env.makeDir(env.outside() + QStringLiteral("/Downloads"));
    const QString real = env.makeDir(QStringLiteral("Real"));
    const QList<std::pair<QString, QString>> links = {
        {QStringLiteral("ToRoot"), QStringLiteral("/")},
        {QStringLiteral("ToParent"), QStringLiteral("..")},
        {QStringLiteral("ToTop"), root},
        {QStringLiteral("ToHome"), home},
        {QStringLiteral("Chain"), home + QStringLiteral("/ToParent")},
        {QStringLiteral("Up"), QStringLiteral("../..")},
        {QStringLiteral("ToReal"), QStringLiteral("Real")},
        {QStringLiteral("ToOutside"), outside},
    };
    for (const auto& [name, target] : links)
        ASSERT_TRUE(QFile::link(target, home + QLatin1Char('/') + name)) << name.toStdString();

    const struct {
        QByteArray value;
        QString expected; // empty: not used
    } cases[] = {
        {"$HOME/Téléchargements", home + QStringLiteral("/Téléchargements")},
        {"$HOME/Missing/Below", home + QStringLiteral("/Missing/Below")},
        {"$HOME/ToReal", home + QStringLiteral("/ToReal")},
        {"$HOME/ToOutside", home + QStringLiteral("/ToOutside")},
        {outside.toUtf8(), outside},
        {"$HOME", {}},
        {"$HOME/", {}},
        {"$HOME/.", {}},
        {"$HOME/..", {}},
        {"$HOME/../..", {}},
        {"$HOME/Real/../..", {}},
        {"$HOME/Real/../Real", {}},
        {home.toUtf8(), {}},
        {home.toUtf8() + "//", {}},
        {QDir::cleanPath(home + QStringLiteral("/..")).toUtf8(), {}},
        {root.toUtf8(), {}},
        {"/", {}},
        {"//", {}},
        {"$HOME/ToRoot", {}},
        {"$HOME/ToParent", {}},
        {"$HOME/ToTop", {}},
        {"$HOME/ToHome", {}},
        {"$HOME/Chain", {}},
        {"$HOME/Up", {}},
        {"$HOME/ToParent/tester", {}},
        {"Downloads", {}},
        {"~/Downloads", {}},
        {"", {}},
    };
    for (const char* key : {"DOWNLOAD", "DESKTOP", "DOCUMENTS", "MUSIC", "PICTURES", "PUBLICSHARE"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(key) + " " + c.value.toStdString());
            env.writeFile(QStringLiteral(".config/user-dirs.dirs"),
                          "XDG_" + QByteArray(key) + "_DIR=\"" + c.value + "\"\n");
            EXPECT_EQ(UserDirs::userDir(home, QString::fromLatin1(key), QStringLiteral("Fallback")), c.expected);
        }
    }
    // A folder the file does not name is the default below the home.
    env.writeFile(QStringLiteral(".config/user-dirs.dirs"), "XDG_DESKTOP_DIR=\"/\"\n");
    EXPECT_EQ(UserDirs::userDir(home, QStringLiteral("DOWNLOAD"), QStringLiteral("Downloads")),
              home + QStringLiteral("/Downloads"));
}

// Where the way to a folder enters a share the home does not lie on, where it leads cannot be told
// without waiting on the share's server: the folder is not used. A home on a share is the user's
// choice, and its own folders are used.
TEST(UserDirs, AFolderReachedThroughAnotherShareIsNotUsed)
{
    TestEnv env;
    const QString home = env.home();
    const QString nas = env.makeDir(env.outside() + QStringLiteral("/nas"));
    env.makeDir(nas + QStringLiteral("/Downloads"));
    env.makeDir(QStringLiteral("Downloads"));
    ASSERT_TRUE(QFile::link(nas, home + QStringLiteral("/ToNas")));
    const auto downloads = [&](const QByteArray& value) {
        env.writeFile(QStringLiteral(".config/user-dirs.dirs"), "XDG_DOWNLOAD_DIR=\"" + value + "\"\n");
        return UserDirs::userDir(home, QStringLiteral("DOWNLOAD"), QStringLiteral("Downloads"));
    };
    {
        const roror::test::FakeMountTable table({{nas, QStringLiteral("nfs4")}});
        EXPECT_EQ(downloads("$HOME/ToNas/Downloads"), QString());
        EXPECT_EQ(downloads(nas.toUtf8() + "/Downloads"), QString());
        EXPECT_EQ(downloads("$HOME/Downloads"), home + QStringLiteral("/Downloads"));
    }
    const roror::test::FakeMountTable table({{QDir::cleanPath(home + QStringLiteral("/..")), QStringLiteral("nfs4")}});
    EXPECT_EQ(downloads("$HOME/Downloads"), home + QStringLiteral("/Downloads"));
    EXPECT_EQ(downloads("$HOME/.."), QString());
    EXPECT_EQ(downloads(nas.toUtf8() + "/Downloads"), nas + QStringLiteral("/Downloads"));
}
