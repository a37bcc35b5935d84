#include "platform/linux/DesktopEntryFile.h"

#include <gtest/gtest.h>

using namespace roror;

namespace {

// An Exec line as a file holds it: its string escapes first, then its quoting.
QStringList argumentsOfLine(const char* line)
{
    const QHash<QString, QString> main
        = DesktopEntryFile::mainGroup(QStringLiteral("[Desktop Entry]\nExec=") + QString::fromUtf8(line));
    return DesktopEntryFile::execArguments(main.value(QStringLiteral("Exec")));
}

} // namespace

TEST(DesktopEntryFile, ExecIsSplitAsTheFormatQuotes)
{
    const struct {
        const char* line;
        QStringList arguments;
    } cases[] = {
        {R"("/home/a b/App.AppImage" --flag %U)", {"/home/a b/App.AppImage", "--flag", "%U"}},
        {R"("say \"hi\""  x)", {"say \"hi\"", "x"}},
        {R"(env A=1 /opt/x/run %f %%)", {"env", "A=1", "/opt/x/run", "%f", "%%"}},
        {R"(run "" "`\$HOME`")", {"run", "", "`$HOME`"}},
        {R"("unterminated arg)", {"unterminated arg"}},
        // A backslash escapes the next character outside quotes too.
        {R"(/opt/My\ App/run)", {"/opt/My App/run"}},
        // "\s" is a string escape, put in before the quoting: outside quotes it is a plain space
        // between two arguments, inside them a space of the argument.
        {R"(/opt/My\sApp/run)", {"/opt/My", "App/run"}},
        {R"("/opt/My\sApp/run")", {"/opt/My App/run"}},
        // A literal backslash inside quotes takes four, as the format says; a backslash before
        // anything but '"', '`', '$' and '\' stays.
        {R"("a\\\\b" "C:\x")", {"a\\b", "C:\\x"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(argumentsOfLine(c.line), c.arguments) << c.line;
}

TEST(DesktopEntryFile, KeysAreReadByGroupWithTheirEscapesPutIn)
{
    const QString text = QStringLiteral("# comment=not a key\n"
                                        "Loose=before any group\n"
                                        "[Desktop Entry]\n"
                                        "Type = Application\n"
                                        "Name=My\\sEditor\\\\x\\q\n"
                                        "Name[de]=Mein Editor\n"
                                        "=no key\n"
                                        "no equals sign\n"
                                        "Exec=/opt/editor %U\r\n"
                                        "Name=the first one holds\n"
                                        "[Desktop Action new]\n"
                                        "Exec=/opt/editor --new\n");
    const QList<DesktopEntryFile::Key> keys = DesktopEntryFile::keys(text);
    const QList<DesktopEntryFile::Key> expected = {
        {QString(), "Loose", "before any group"},
        {"Desktop Entry", "Type", "Application"},
        {"Desktop Entry", "Name", "My Editor\\x\\q"},
        {"Desktop Entry", "Name[de]", "Mein Editor"},
        {"Desktop Entry", "Exec", "/opt/editor %U"},
        {"Desktop Entry", "Name", "the first one holds"},
        {"Desktop Action new", "Exec", "/opt/editor --new"},
    };
    EXPECT_EQ(keys, expected);

    const QHash<QString, QString> main = DesktopEntryFile::mainGroup(text);
    EXPECT_EQ(main.value(QStringLiteral("Name")), QStringLiteral("My Editor\\x\\q"));
    EXPECT_EQ(main.value(QStringLiteral("Exec")), QStringLiteral("/opt/editor %U"));
    EXPECT_FALSE(main.contains(QStringLiteral("Loose")));
}
