#include "platform/UserDirs.h"
#include "tests/support/TestEnv.h"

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
