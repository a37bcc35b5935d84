/*
 * Tests AppModel's protection-list editor and safeguards editor against the real list stores in a
 * fake home, with every other service faked. The cases cover loading defaults, how typed text is
 * split and stored while the editor keeps what was typed, and refusing lines that can never match.
 * They also cover refusing to write over an unreadable file, telling a disk failure apart from a
 * refused text, and merging when two models edit the same file. outcomeOf waits for a save and
 * yields its EditorSave result, and finish waits for a load.
 */
#include "core/engines/clean/CleanWhitelistStore.h"
#include "core/engines/optimize/OptimizeWhitelistStore.h"
#include "tests/app/model/ModelTestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace roror;
using namespace roror::test;

namespace {

// The editors against the real list stores in a fake home.
class ModelEditors : public ::testing::Test {
protected:
    void SetUp() override
    {
        useLanguage(AppLanguagePreference::english);
        // Only the four list load and save callbacks come from the real services. Everything else
        // stays fake from env.
        const AppModelServices real = AppModelServices::real();
        services.loadCleanWhitelist = real.loadCleanWhitelist;
        services.saveCleanWhitelist = real.saveCleanWhitelist;
        services.loadOptimizeWhitelist = real.loadOptimizeWhitelist;
        services.saveOptimizeWhitelist = real.saveOptimizeWhitelist;
    }

    // These are the files the tests read back to check what the real stores wrote under the fake
    // home.
    QString cleanFile() const { return env.home() + QStringLiteral("/.config/roror/whitelist"); }
    QString optimizeFile() const { return env.home() + QStringLiteral("/.config/roror/whitelist_optimize"); }
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened reads as "<missing>", which differs from any real content,
        // including an empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    TestEnv env;
    AppModelServices services = fakeServices(env);
};

TEST_F(ModelEditors, LoadingWithoutAFileShowsTheDefaultsOnePerLine)
{
    AppModel model(services);
    ASSERT_TRUE(finish(model.loadCleanWhitelistEditor()));
    EXPECT_EQ(model.cleanWhitelistText(), CleanWhitelistStore::defaultPatterns().join(QLatin1Char('\n')));
    // Defaults are joined with no trailing line feed, so the editor does not show an empty last
    // line.
    EXPECT_FALSE(model.cleanWhitelistText().endsWith(QLatin1Char('\n')));
    EXPECT_FALSE(model.alertMessage());
}

TEST_F(ModelEditors, SavingSplitsTrimsAndKeepsTheEditorTextAsTyped)
{
    for (const auto language : {AppLanguagePreference::english, AppLanguagePreference::chinese}) {
        useLanguage(language);
        AppModel model(services);
        // The typed text mixes surrounding spaces, CRLF, blank lines, a U+2028 line separator, a
        // duplicate and a comment. The reload below shows U+2028 counts as a line break and the
        // spaces are trimmed.
        const QString typed
            = QStringLiteral("  ~/Projects/keep \r\n\r\n~/Library/Caches/x\u2028~/Projects/keep\n   \n# note");
        model.setCleanWhitelistText(typed);
        outcomeOf(model.saveCleanWhitelistEditor());
        EXPECT_FALSE(model.alertMessage());
        // Saving never rewrites the editor. The text stays exactly as typed until the next load.
        EXPECT_EQ(model.cleanWhitelistText(), typed);
        if (language == AppLanguagePreference::english) {
            EXPECT_EQ(model.statusTitle(), QStringLiteral("Protection List Updated"));
            EXPECT_EQ(model.statusDetail(),
                      QStringLiteral("Smart Clean will skip items covered by the new protection list."));
        } else {
            EXPECT_EQ(model.statusTitle(), QStringLiteral("保护名单已更新"));
            EXPECT_EQ(model.statusDetail(), QStringLiteral("智能清理会按新的保护名单跳过对应内容。"));
        }
        // The store de-duplicates and drops the comment line when it reads the list back.
        ASSERT_TRUE(finish(model.loadCleanWhitelistEditor()));
        EXPECT_EQ(model.cleanWhitelistText(), QStringLiteral("~/Projects/keep\n~/Library/Caches/x"));
    }

    // Carriage-return line ends save the same file as plain line feeds.
    AppModel model(services);
    // A trailing CRLF plus a blank end must write the same bytes as the plain two-line text saved
    // next.
    model.setCleanWhitelistText(QStringLiteral("~/a\r\n~/b\r\n"));
    outcomeOf(model.saveCleanWhitelistEditor());
    const QByteArray crlf = read(cleanFile());
    model.setCleanWhitelistText(QStringLiteral("~/a\n~/b"));
    outcomeOf(model.saveCleanWhitelistEditor());
    EXPECT_EQ(read(cleanFile()), crlf);
}

TEST_F(ModelEditors, BlankEditorTextSavesNoPatternSoTheDefaultsComeBack)
{
    AppModel model(services);
    // Whitespace-only lines are dropped, leaving no pattern. The reload then shows the store's
    // defaults.
    model.setCleanWhitelistText(QStringLiteral("\n   \n\t\n"));
    outcomeOf(model.saveCleanWhitelistEditor());
    EXPECT_EQ(model.statusTitle(), QStringLiteral("Protection List Updated"));
    ASSERT_TRUE(finish(model.loadCleanWhitelistEditor()));
    EXPECT_EQ(model.cleanWhitelistText(), CleanWhitelistStore::defaultPatterns().join(QLatin1Char('\n')));
}

TEST_F(ModelEditors, ALineThatCanNeverMatchIsNamedAndNothingIsSaved)
{
    // A known file is written first, so the test can prove a refused save leaves it byte for byte.
    env.writeFile(cleanFile(), "~/before\n");
    const QByteArray before = read(cleanFile());
    const struct {
        QByteArray line;
        const char* named;
    } table[] = {
        {"Library/Caches/keep", "Library/Caches/keep"},
        {"  ./keep  ", "./keep"},
        {"~someone/keep", "~someone/keep"},
        // No name holds a NUL; a stored line with one would stop every clean.
        {QByteArray("~/.cache/ke\0ep", 14), "~/.cache/ke<U+0000>ep"},
        {"~/.cache/a\tb", "~/.cache/a<U+0009>b"},
    };
    for (const auto language : {AppLanguagePreference::english, AppLanguagePreference::chinese}) {
        useLanguage(language);
        for (const auto& c : table) {
            AppModel model(services);
            // The bad line sits between valid lines, a comment and the keyword, so the refusal can
            // only come from that line.
            model.setCleanWhitelistText(QStringLiteral("~/fine\n# a note\nFINDER_METADATA\n")
                                        + QString::fromUtf8(c.line) + QStringLiteral("\n/also/fine"));
            outcomeOf(model.saveCleanWhitelistEditor());
            ASSERT_TRUE(model.alertMessage()) << c.line.constData();
            EXPECT_TRUE(model.alertMessage()->endsWith(QString::fromUtf8(c.named)))
                << model.alertMessage()->toStdString();
            EXPECT_TRUE(model.alertMessage()->contains(language == AppLanguagePreference::english
                                                           ? QStringLiteral("was not saved")
                                                           : QStringLiteral("没有保存")))
                << model.alertMessage()->toStdString();
            // A refused save leaves the banner at the model's initial title.
            EXPECT_EQ(model.statusTitle(), QStringLiteral("准备就绪"));
            EXPECT_EQ(read(cleanFile()), before) << c.line.constData();
        }
    }
    // Comments, the Finder keyword and full paths save as before.
    useLanguage(AppLanguagePreference::english);
    AppModel model(services);
    model.setCleanWhitelistText(QStringLiteral("# note\nFINDER_METADATA\n$HOME/x\n*/keep\n/abs"));
    outcomeOf(model.saveCleanWhitelistEditor());
    EXPECT_FALSE(model.alertMessage());
    EXPECT_EQ(model.statusTitle(), QStringLiteral("Protection List Updated"));
}

// A save refused for what was typed says it is refused and keeps every typed line, so one line is
// mended and saved; a save the disk refused says so apart.
TEST_F(ModelEditors, ARefusedSaveKeepsTheTypedTextForTheFixThatThenSaves)
{
    env.writeFile(cleanFile(), "~/before\n");
    const QByteArray before = read(cleanFile());
    AppModel model(services);
    const QString typed = QStringLiteral("~/one\n~/two\nLibrary/Caches/three\n~/four");
    model.setCleanWhitelistText(typed);
    // refused means the text was at fault. The editor keeps every typed line and the file is
    // unchanged.
    EXPECT_EQ(outcomeOf(model.saveCleanWhitelistEditor()), AppModel::EditorSave::refused);
    EXPECT_TRUE(model.alertMessage());
    EXPECT_EQ(model.cleanWhitelistText(), typed);
    EXPECT_EQ(read(cleanFile()), before);

    model.setAlertMessage(std::nullopt);
    // Only the one bad line is prefixed with ~/, and the rest of the typed text is saved as it
    // was.
    model.setCleanWhitelistText(QString(typed).replace(QStringLiteral("Library/"), QStringLiteral("~/Library/")));
    EXPECT_EQ(outcomeOf(model.saveCleanWhitelistEditor()), AppModel::EditorSave::saved);
    EXPECT_FALSE(model.alertMessage());
    ASSERT_TRUE(finish(model.loadCleanWhitelistEditor()));
    EXPECT_EQ(model.cleanWhitelistText(), QStringLiteral("~/one\n~/two\n~/Library/Caches/three\n~/four"));

    // A folder where the file goes: the write fails, which is not the text's fault.
    QFile::remove(cleanFile());
    // A directory made at the file's own path makes the write fail. notWritten marks a disk
    // failure, separate from refused.
    QDir().mkpath(cleanFile());
    EXPECT_EQ(outcomeOf(model.saveCleanWhitelistEditor()), AppModel::EditorSave::notWritten);
    EXPECT_TRUE(model.alertMessage());
}

TEST_F(ModelEditors, AnUnreadableListIsNeverSavedOverFromTheEditor)
{
    // The second line's bytes do not read as text, so the real store cannot load this file.
    const QByteArray broken("~/keep\n\xff\xfe not text\n");
    env.writeFile(cleanFile(), broken);
    AppModel model(services);
    model.setCleanWhitelistText(QStringLiteral("before"));
    ASSERT_TRUE(finish(model.loadCleanWhitelistEditor()));
    ASSERT_TRUE(model.alertMessage());
    EXPECT_FALSE(model.alertMessage()->isEmpty());
    // A failed load keeps the editor's earlier text rather than clearing it.
    EXPECT_EQ(model.cleanWhitelistText(), QStringLiteral("before"));

    model.setAlertMessage(std::nullopt);
    // Even empty text is refused, because the file itself could not be read.
    model.setCleanWhitelistText(QString());
    outcomeOf(model.saveCleanWhitelistEditor());
    EXPECT_EQ(model.alertMessage(), QStringLiteral("The protection list could not be read, so it was not saved over."));
    EXPECT_EQ(read(cleanFile()), broken);
    EXPECT_EQ(model.statusTitle(), QStringLiteral("准备就绪"));

    // Once the file reads again, the editor saves as usual.
    env.writeFile(cleanFile(), "~/fixed\n");
    ASSERT_TRUE(finish(model.loadCleanWhitelistEditor()));
    outcomeOf(model.saveCleanWhitelistEditor());
    EXPECT_EQ(model.statusTitle(), QStringLiteral("Protection List Updated"));
}

TEST_F(ModelEditors, AFailedSaveAlertsAndLeavesTheBanner)
{
    // A plain file where the config directory should be makes both editors' writes fail.
    env.writeFile(QStringLiteral(".config/roror"), "a file where the folder should be");
    AppModel model(services);
    model.setCleanWhitelistText(QStringLiteral("~/a"));
    outcomeOf(model.saveCleanWhitelistEditor());
    ASSERT_TRUE(model.alertMessage());
    EXPECT_EQ(model.statusTitle(), QStringLiteral("准备就绪"));

    model.setAlertMessage(std::nullopt);
    // The safeguards save fails on the same path and leaves the banner as well.
    outcomeOf(model.saveOptimizeWhitelistEditor());
    ASSERT_TRUE(model.alertMessage());
    EXPECT_EQ(model.statusTitle(), QStringLiteral("准备就绪"));
}

TEST_F(ModelEditors, SafeguardsRoundTripWithTheirCustomKeys)
{
    // The first option id is a known step. my_custom_key is not an option id, so it loads into
    // customKeys instead of the selection.
    const QString step = OptimizeWhitelistStore::options().first().id;
    env.writeFile(optimizeFile(),
                  (QStringLiteral("# safeguards\n") + step + QStringLiteral("\nmy_custom_key\n")).toUtf8());
    AppModel model(services);
    ASSERT_TRUE(finish(model.loadOptimizeWhitelistEditor()));
    EXPECT_EQ(model.optimizeWhitelistSelection(), QSet<QString>{step});
    EXPECT_EQ(model.optimizeWhitelistCustomKeys(), QStringList{QStringLiteral("my_custom_key")});

    // Clearing the selection must not drop the custom key, as the fresh model below shows.
    model.setOptimizeWhitelistSelection({});
    outcomeOf(model.saveOptimizeWhitelistEditor());
    EXPECT_EQ(model.statusTitle(), QStringLiteral("Safeguards Updated"));
    EXPECT_EQ(model.statusDetail(), QStringLiteral("Optimization will skip the selected steps."));
    AppModel again(services);
    ASSERT_TRUE(finish(again.loadOptimizeWhitelistEditor()));
    EXPECT_TRUE(again.optimizeWhitelistSelection().isEmpty());
    EXPECT_EQ(again.optimizeWhitelistCustomKeys(), QStringList{QStringLiteral("my_custom_key")});

    // The same save repeated in Chinese writes the Chinese banner.
    useLanguage(AppLanguagePreference::chinese);
    outcomeOf(again.saveOptimizeWhitelistEditor());
    EXPECT_EQ(again.statusTitle(), QStringLiteral("保护项已更新"));
    EXPECT_EQ(again.statusDetail(), QStringLiteral("优化执行时会跳过已勾选的步骤。"));
}

TEST_F(ModelEditors, UnreadableSafeguardsKeepTheFieldsAndRefuseTheSave)
{
    const QByteArray broken("\xff\xfe\xfd");
    env.writeFile(optimizeFile(), broken);
    AppModel model(services);
    // A selection made before the failed load must survive it. Custom keys stay empty because
    // nothing was read.
    model.setOptimizeWhitelistSelection({QStringLiteral("kept")});
    ASSERT_TRUE(finish(model.loadOptimizeWhitelistEditor()));
    ASSERT_TRUE(model.alertMessage());
    EXPECT_EQ(model.optimizeWhitelistSelection(), QSet<QString>{QStringLiteral("kept")});
    EXPECT_TRUE(model.optimizeWhitelistCustomKeys().isEmpty());

    outcomeOf(model.saveOptimizeWhitelistEditor());
    EXPECT_EQ(model.alertMessage(), QStringLiteral("The safeguards could not be read, so they were not saved over."));
    EXPECT_EQ(read(optimizeFile()), broken);
}

// Two windows (two models on one home) open a sheet on the same file; the second saves first.
struct TwoWindowCase {
    // The label that SCOPED_TRACE shows when a case fails.
    const char* name;
    QStringList first;  // what the first window's sheet holds when it saves, last
    QStringList second; // what the second window's sheet holds when it saves, first
    QStringList file;   // what the file holds after both
};

TEST_F(ModelEditors, TwoWindowsSavingTheProtectionListKeepWhatTheOtherSaved)
{
    const QStringList base{QStringLiteral("~/base1"), QStringLiteral("~/base2")};
    const QString one = QStringLiteral("~/one");
    const QString two = QStringLiteral("~/two");
    // The saves merge like a three-way change against what each sheet loaded. In "both add a
    // line", the second saves base plus two, then the first adds only one, giving base, two, one.
    // In the case where the other removed ~/base1, the first's unchanged copy of ~/base1 does not
    // bring it back.
    const QList<TwoWindowCase> cases{
        {"both add a line", base + QStringList{one}, base + QStringList{two}, base + QStringList{two, one}},
        {"the other removed a line this one kept, this one adds", base + QStringList{one},
         QStringList{QStringLiteral("~/base2")}, QStringList{QStringLiteral("~/base2"), one}},
        {"this one removes a line, the other adds", QStringList{QStringLiteral("~/base1")}, base + QStringList{two},
         QStringList{QStringLiteral("~/base1"), two}},
        {"both remove the same line", QStringList{QStringLiteral("~/base1")}, QStringList{QStringLiteral("~/base1")},
         QStringList{QStringLiteral("~/base1")}},
        {"the other's sheet saved unchanged", base + QStringList{one}, base, base + QStringList{one}},
        {"the other emptied the list, this one adds", base + QStringList{one}, QStringList{}, QStringList{one}},
    };
    for (const TwoWindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case resets the file to base, so both sheets load the same starting list.
        CleanWhitelistStore::save(CleanWhitelistState{base}, env.home());
        AppModel first(services);
        AppModel second(services);
        ASSERT_TRUE(finish(first.loadCleanWhitelistEditor()));
        ASSERT_TRUE(finish(second.loadCleanWhitelistEditor()));

        // The second window saves first, and its change becomes the file the first window's save
        // merges into.
        second.setCleanWhitelistText(c.second.join(QLatin1Char('\n')));
        ASSERT_EQ(outcomeOf(second.saveCleanWhitelistEditor()), AppModel::EditorSave::saved);
        first.setCleanWhitelistText(c.first.join(QLatin1Char('\n')));
        ASSERT_EQ(outcomeOf(first.saveCleanWhitelistEditor()), AppModel::EditorSave::saved);
        EXPECT_FALSE(first.alertMessage());
        EXPECT_EQ(CleanWhitelistStore::load(env.home()).patterns, c.file);

        // The first window's sheet, still open, saves again after the second saved once more.
        second.setCleanWhitelistText((c.second + QStringList{QStringLiteral("~/later")}).join(QLatin1Char('\n')));
        ASSERT_EQ(outcomeOf(second.saveCleanWhitelistEditor()), AppModel::EditorSave::saved);
        first.setCleanWhitelistText((c.first + QStringList{QStringLiteral("~/last")}).join(QLatin1Char('\n')));
        ASSERT_EQ(outcomeOf(first.saveCleanWhitelistEditor()), AppModel::EditorSave::saved);
        EXPECT_EQ(CleanWhitelistStore::load(env.home()).patterns,
                  (c.file + QStringList{QStringLiteral("~/later"), QStringLiteral("~/last")}));
    }
}

TEST_F(ModelEditors, TwoWindowsSavingTheSafeguardsKeepWhatTheOtherSaved)
{
    QStringList steps;
    for (const OptimizeWhitelistOption& option : OptimizeWhitelistStore::options())
        steps.append(option.id);
    // Three distinct option ids are needed for the cases.
    ASSERT_GE(steps.size(), 3);
    const QString custom = QStringLiteral("my_custom_key");
    const struct {
        const char* name;
        QSet<QString> first;
        QSet<QString> second;
        QSet<QString> file;
    } cases[] = {
        {"both check a step", {steps[0], steps[2]}, {steps[0], steps[1]}, {steps[0], steps[1], steps[2]}},
        {"the other unchecked a step this one kept, this one checks one", {steps[0], steps[1]}, {}, {steps[1]}},
        {"this one unchecks a step, the other checks one", {}, {steps[0], steps[2]}, {steps[2]}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with steps[0] checked plus the custom key. Both sheets load that state
        // before either saves.
        env.writeFile(optimizeFile(), (steps[0] + QLatin1Char('\n') + custom + QLatin1Char('\n')).toUtf8());
        AppModel first(services);
        AppModel second(services);
        ASSERT_TRUE(finish(first.loadOptimizeWhitelistEditor()));
        ASSERT_TRUE(finish(second.loadOptimizeWhitelistEditor()));

        second.setOptimizeWhitelistSelection(c.second);
        ASSERT_EQ(outcomeOf(second.saveOptimizeWhitelistEditor()), AppModel::EditorSave::saved);
        first.setOptimizeWhitelistSelection(c.first);
        ASSERT_EQ(outcomeOf(first.saveOptimizeWhitelistEditor()), AppModel::EditorSave::saved);
        EXPECT_FALSE(first.alertMessage());
        const OptimizeWhitelistState saved = OptimizeWhitelistStore::load(env.home());
        EXPECT_EQ(saved.selectedKeys, c.file);
        // The custom key survives both saves, even though no sheet edits it.
        EXPECT_EQ(saved.customKeys, QStringList{custom});
    }
}

TEST_F(ModelEditors, AListThatTurnedUnreadableSinceTheSheetOpenedIsNotSavedOver)
{
    env.writeFile(cleanFile(), "~/kept\n");
    env.writeFile(optimizeFile(), "my_custom_key\n");
    AppModel model(services);
    ASSERT_TRUE(finish(model.loadCleanWhitelistEditor()));
    ASSERT_TRUE(finish(model.loadOptimizeWhitelistEditor()));
    // The file turns unreadable after both sheets loaded, so the save must check the file again at
    // save time.
    const QByteArray broken("~/kept\n\xff\xfe\n");
    env.writeFile(cleanFile(), broken);
    env.writeFile(optimizeFile(), broken);

    model.setCleanWhitelistText(QStringLiteral("~/kept\n~/new"));
    // The refusal is notWritten, and its alert names the file's shown path. The editor keeps the
    // typed text.
    EXPECT_EQ(outcomeOf(model.saveCleanWhitelistEditor()), AppModel::EditorSave::notWritten);
    ASSERT_TRUE(model.alertMessage());
    EXPECT_TRUE(model.alertMessage()->contains(test::shownPath(cleanFile()))) << model.alertMessage()->toStdString();
    EXPECT_EQ(read(cleanFile()), broken);
    EXPECT_EQ(model.cleanWhitelistText(), QStringLiteral("~/kept\n~/new"));

    model.setAlertMessage(std::nullopt);
    model.setOptimizeWhitelistSelection({OptimizeWhitelistStore::options().first().id});
    // The safeguards editor behaves the same way with its own file.
    EXPECT_EQ(outcomeOf(model.saveOptimizeWhitelistEditor()), AppModel::EditorSave::notWritten);
    ASSERT_TRUE(model.alertMessage());
    EXPECT_TRUE(model.alertMessage()->contains(test::shownPath(optimizeFile()))) << model.alertMessage()->toStdString();
    EXPECT_EQ(read(optimizeFile()), broken);
}

} // namespace
