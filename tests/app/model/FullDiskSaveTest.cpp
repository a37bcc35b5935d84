/*
 * Checks that a save into a home with no room left reports an error and leaves the earlier file
 * exactly as it was, for every store that writes through a temporary and for the model and sheets
 * above them. `stores()` pairs a `prepare` step, run while there is still room, with a `save` run
 * after the home has been filled. `saveEveryStoreInto` mounts a small tmpfs as the home and
 * records each prepared file's bytes. It then runs out of either bytes or inodes, runs every save
 * in list order and compares the files by index. Each test must first enter private mounts, since
 * it mounts over the home.
 */
#include "app/model/WindowBackgroundStore.h"
#include "app/pages/clean/CleanProtectionEditor.h"
#include "app/pages/optimize/OptimizeSafeguards.h"
#include "app/pages/settings/SettingsPage.h"
#include "core/engines/clean/CleanFileError.h"
#include "core/engines/clean/CleanWhitelistStore.h"
#include "core/engines/optimize/OptimizeWhitelistStore.h"
#include "base/AtomicFile.h"
#include "tests/app/model/ModelTestSupport.h"
#include "tests/support/PrivateMounts.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>

using namespace roror;
using namespace roror::test;

namespace {

// Gives nullopt when the file cannot be opened, so a file that never existed stays distinct from
// an empty one when before and after are compared.
std::optional<QByteArray> contents(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// A picture of `width` by 40 whose encoding is not smaller than about 30 bytes a column, so a
// wide one does not fit in what a full disk has left.
QByteArray pictureBytes(int width)
{
    // The pixel values change with every column and row, so the PNG encoder finds little to
    // compress; the saves use 20 columns for the old picture and 60 for the new one.
    QImage image(width, 40, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * 13) % 256, (y * 29 + x) % 256));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Hidden and system entries are listed too, so a leftover temporary beside the installed picture
// would show; sorting by name lets two listings compare equal.
QStringList wallpapers(const QString& home)
{
    return QDir(home + QStringLiteral("/.local/share/Roror/WindowBackground"))
        .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Runs a store's save and hands back what the caller learns of a failure.
template <typename Save>
std::optional<QString> errorOf(Save save)
{
    // Only the two store error types become a description; any other exception leaves the call and
    // fails the test. Saves that already return an optional error do not go through here.
    try {
        return save();
    } catch (const CleanFileError& e) {
        return e.description();
    } catch (const OptimizeWhitelistStoreError& e) {
        return e.description();
    }
}

// One store that writes a file through a temporary: what it holds before, and a save over it.
struct Store {
    // Used in failure messages to tell which store broke.
    const char* name;
    // Writes the earlier contents while there is room; the file that must keep them.
    std::function<QString(const TestEnv&)> prepare;
    // Returns nullopt when the save claims success, else the error text the caller would see.
    std::function<std::optional<QString>(const TestEnv&)> save;
};

QString settingsFile(const TestEnv& env)
{
    return env.home() + QStringLiteral("/.config/roror/settings.ini");
}

const QList<Store>& stores()
{
    // Built once and read by index: `saveEveryStoreInto` pairs its `before` list with this order,
    // so entries must not be reordered between the two loops.
    static const QList<Store> list{
        {"protection list",
         [](const TestEnv& env) {
             CleanWhitelistStore::save(CleanWhitelistState{{QStringLiteral("~/Projects/keep")}}, env.home());
             return CleanWhitelistStore::configURL(env.home());
         },
         [](const TestEnv& env) {
             return errorOf([&]() -> std::optional<QString> {
                 CleanWhitelistStore::save(CleanWhitelistState{{QStringLiteral("~/a"), QStringLiteral("~/b")}},
                                           env.home());
                 return std::nullopt;
             });
         }},
        {"optimization safeguards",
         [](const TestEnv& env) {
             OptimizeWhitelistState state;
             state.customKeys = {QStringLiteral("custom_check")};
             OptimizeWhitelistStore::save(state, env.home());
             return env.home() + QStringLiteral("/.config/roror/whitelist_optimize");
         },
         [](const TestEnv& env) {
             return errorOf([&]() -> std::optional<QString> {
                 OptimizeWhitelistState state;
                 // The second save holds more than the first (one selected key and two custom ones
                 // against one custom key), so it needs room the full disk lacks.
                 state.selectedKeys = {OptimizeWhitelistStore::options().first().id};
                 state.customKeys = {QStringLiteral("custom_check"), QStringLiteral("another_check")};
                 OptimizeWhitelistStore::save(state, env.home());
                 return std::nullopt;
             });
         }},
        {"settings",
         [](const TestEnv& env) {
             SettingsStore::writeFile(settingsFile(env),
                                      {{QStringLiteral("roror.language.preference"), QStringLiteral("chinese")}});
             return settingsFile(env);
         },
         [](const TestEnv& env) {
             // Three keys replace the one written before, so the new file is larger than the old.
             return SettingsStore::writeFile(settingsFile(env),
                                             {{QStringLiteral("roror.language.preference"), QStringLiteral("english")},
                                              {QStringLiteral("showHealthAura"), false},
                                              {QStringLiteral("lastCleanDate"), 1700000000.5}});
         }},
        // The first write of the settings: QSettings itself writes the copy here.
        {"settings, first write",
         [](const TestEnv& env) { return env.home() + QStringLiteral("/.config/roror/first.ini"); },
         [](const TestEnv& env) {
             return SettingsStore::writeFile(env.home() + QStringLiteral("/.config/roror/first.ini"),
                                             {{QStringLiteral("showHealthAura"), false}});
         }},
        {"background image",
         [](const TestEnv& env) {
             const QString source = env.writeFile(env.outside() + QStringLiteral("/old.png"), pictureBytes(20));
             // An empty path here, from a failed install, fails the test at the check on the
             // prepared path.
             return WindowBackgroundStore::installImage(source).value_or(QString());
         },
         [](const TestEnv& env) -> std::optional<QString> {
             const QString source = env.writeFile(env.outside() + QStringLiteral("/new.png"), pictureBytes(60));
             QString error;
             // On failure the reason comes back through the pointer, and that text is returned.
             if (WindowBackgroundStore::installImage(source, &error))
                 return std::nullopt;
             return error;
         }},
        // The update's relaunch script goes through the same writer.
        {"staged script",
         [](const TestEnv& env) {
             const QString path = env.home() + QStringLiteral("/staging/roror-update.sh");
             QDir().mkpath(QFileInfo(path).path());
             // The earlier script is written with mode 0755 while room remains; the later save
             // must fail without replacing it.
             writeFileAtomically(path, "#!/bin/sh\nexit 0\n", 0755);
             return path;
         },
         [](const TestEnv& env) {
             return writeFileAtomically(env.home() + QStringLiteral("/staging/roror-update.sh"),
                                        "#!/bin/sh\nexec \"$1\"\n", 0755);
         }},
    };
    return list;
}

// Which of the filesystem's two limits the test runs out of.
enum class Shortage { bytes, inodes };

void saveEveryStoreInto(Shortage shortage)
{
    TestEnv env;
    // An empty string means the mount worked. 256k caps the bytes; 4m with 64 inodes leaves bytes
    // to spare but few entries, so writes fail for want of an inode instead.
    ASSERT_EQ(
        mountTmpfs(env.home(),
                   shortage == Shortage::bytes ? QStringLiteral("size=256k") : QStringLiteral("size=4m,nr_inodes=64")),
        QString());
    // The config folder is made while there is room, so a later failure cannot come from a missing
    // folder.
    QDir().mkpath(env.home() + QStringLiteral("/.config/roror"));
    QList<std::pair<QString, std::optional<QByteArray>>> before;
    for (const Store& store : stores()) {
        const QString path = store.prepare(env);
        ASSERT_FALSE(path.isEmpty()) << store.name;
        before.append({path, contents(path)});
    }
    const QStringList imagesBefore = wallpapers(env.home());
    // Only the picture installed by `prepare` may be there; the same listing must hold after the
    // failed install.
    ASSERT_EQ(imagesBefore.size(), 1);

    // Filling happens only after every prepared file is in place; for inodes the helper must
    // report a positive count.
    if (shortage == Shortage::bytes)
        fillBytes(env.home());
    else
        ASSERT_GT(fillInodes(env.home()), 0);

    // Each save must report a non-empty error, and the bytes (or the absence) recorded before must
    // be unchanged.
    for (qsizetype i = 0; i < stores().size(); ++i) {
        const Store& store = stores().at(i);
        const std::optional<QString> error = store.save(env);
        EXPECT_TRUE(error && !error->isEmpty()) << store.name << ": the save reported success";
        EXPECT_EQ(contents(before.at(i).first), before.at(i).second) << store.name << ": the old file changed";
    }
    // No half-written copy or temporary is left beside the files.
    EXPECT_EQ(wallpapers(env.home()), imagesBefore);
    // Exactly the three files prepared in this folder remain: no temporary from a failed write and
    // no `first.ini`.
    EXPECT_EQ(QDir(env.home() + QStringLiteral("/.config/roror")).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral("settings.ini"), QStringLiteral("whitelist"),
                           QStringLiteral("whitelist_optimize")}));
}

TEST(FullDiskSave, EveryStoreKeepsItsFileWhenTheDiskIsFull)
{
    // Needed before `mountTmpfs` in `saveEveryStoreInto`.
    ROROR_IN_PRIVATE_MOUNTS();
    saveEveryStoreInto(Shortage::bytes);
}

TEST(FullDiskSave, EveryStoreKeepsItsFileWhenNoInodeIsLeft)
{
    ROROR_IN_PRIVATE_MOUNTS();
    saveEveryStoreInto(Shortage::inodes);
}

TEST(FullDiskSave, TheModelSaysSoAndKeepsWhatItHad)
{
    ROROR_IN_PRIVATE_MOUNTS();
    // English so that the alert leads compared below match; the system's own "No space left on
    // device" text is checked inside them.
    useLanguage(AppLanguagePreference::english);
    TestEnv env;
    ASSERT_EQ(mountTmpfs(env.home(), QStringLiteral("size=256k")), QString());
    // Points the settings at the tmpfs home, so the setting writes below fail with the rest.
    SettingsStore::setFilePath(settingsFile(env));
    AppModelServices services = fakeServices(env);
    const AppModelServices real = AppModelServices::real();
    // Real load and save for both lists, so their failures come from the disk; every other service
    // stays fake.
    services.loadCleanWhitelist = real.loadCleanWhitelist;
    services.saveCleanWhitelist = real.saveCleanWhitelist;
    services.loadOptimizeWhitelist = real.loadOptimizeWhitelist;
    services.saveOptimizeWhitelist = real.saveOptimizeWhitelist;
    AppModel model(services);

    // Baseline saves made while there is room; their files are compared again at the end.
    model.setCleanWhitelistText(QStringLiteral("~/Projects/keep"));
    ASSERT_EQ(outcomeOf(model.saveCleanWhitelistEditor()), AppModel::EditorSave::saved);
    ASSERT_EQ(outcomeOf(model.saveOptimizeWhitelistEditor()), AppModel::EditorSave::saved);
    const QString oldImage = env.writeFile(env.outside() + QStringLiteral("/old.png"), pictureBytes(20));
    ASSERT_TRUE(finish(model.chooseWindowBackgroundImage(oldImage)));
    const QString installed = model.customWindowBackgroundPath();
    ASSERT_FALSE(installed.isEmpty());
    ASSERT_FALSE(model.alertMessage());
    const auto list = contents(CleanWhitelistStore::configURL(env.home()));
    const auto settings = contents(settingsFile(env));
    ASSERT_TRUE(list && settings);

    fillBytes(env.home());

    // Waits for the alert, since saves report back off the window thread, checks its lead and the
    // system's error text, then clears it so the next step's alert is its own.
    const auto expectAlert = [&](const char* step, const QString& lead) {
        // Saves run off the window thread; the model hears how they went.
        spinUntil([&] { return model.alertMessage().has_value(); });
        ASSERT_TRUE(model.alertMessage()) << step;
        EXPECT_TRUE(model.alertMessage()->startsWith(lead)) << model.alertMessage()->toStdString();
        EXPECT_TRUE(model.alertMessage()->contains(QStringLiteral("No space left on device")))
            << model.alertMessage()->toStdString();
        model.setAlertMessage(std::nullopt);
    };
    model.setCleanWhitelistText(QStringLiteral("~/Projects/keep\n~/Projects/more"));
    // The model reports the list as not written, in addition to the alert.
    EXPECT_EQ(outcomeOf(model.saveCleanWhitelistEditor()), AppModel::EditorSave::notWritten);
    expectAlert("protection list", QString());
    model.setOptimizeWhitelistSelection({OptimizeWhitelistStore::options().first().id});
    EXPECT_EQ(outcomeOf(model.saveOptimizeWhitelistEditor()), AppModel::EditorSave::notWritten);
    expectAlert("safeguards", QString());

    // The sheets keep what was typed or ticked, open under the alert, to be saved again.
    CleanProtectionEditor listSheet;
    listSheet.setModel(&model);
    model.setShowingCleanProtectionSheet(true);
    const QString typed = QStringLiteral("~/Projects/keep\n~/Projects/typed");
    listSheet.setText(typed);
    // The sheet's save starts and the sheet stays open; the typed text must survive the failure.
    EXPECT_TRUE(listSheet.file()->save());
    // While a save is under way a second one is refused.
    EXPECT_FALSE(listSheet.file()->canSave()) << "a second Save while the first is on its way";
    spinUntil([&] { return !listSheet.file()->saving(); });
    expectAlert("protection sheet", QString());
    EXPECT_TRUE(model.showingCleanProtectionSheet());
    EXPECT_EQ(listSheet.text(), typed);
    EXPECT_TRUE(listSheet.file()->canSave());
    OptimizeSafeguards safeguardsSheet;
    safeguardsSheet.setModel(&model);
    model.setShowingOptimizeProtectionSheet(true);
    const QSet<QString> ticked{OptimizeWhitelistStore::options().last().id};
    model.setOptimizeWhitelistSelection(ticked);
    EXPECT_TRUE(safeguardsSheet.file()->save());
    spinUntil([&] { return !safeguardsSheet.file()->saving(); });
    expectAlert("safeguards sheet", QString());
    EXPECT_TRUE(model.showingOptimizeProtectionSheet());
    EXPECT_EQ(model.optimizeWhitelistSelection(), ticked);

    // The failed write leaves the aura shown: the value is not taken without its file.
    model.setShowHealthAura(false);
    expectAlert("health aura", QStringLiteral("The setting could not be saved: "));
    EXPECT_TRUE(model.showHealthAura());
    const QString newImage = env.writeFile(env.outside() + QStringLiteral("/new.png"), pictureBytes(60));
    // The choice finishes but fails: the installed path and its bytes stay those of the old
    // picture.
    ASSERT_TRUE(finish(model.chooseWindowBackgroundImage(newImage)));
    expectAlert("background", QStringLiteral("Could not set the background image: "));
    EXPECT_EQ(model.customWindowBackgroundPath(), installed);
    EXPECT_EQ(contents(installed), contents(oldImage));
    // "Use Default" whose setting cannot be saved keeps the image the setting still names.
    ASSERT_TRUE(finish(model.clearWindowBackgroundImage()));
    expectAlert("default background", QStringLiteral("The setting could not be saved: "));
    EXPECT_EQ(model.customWindowBackgroundPath(), installed);
    EXPECT_EQ(contents(installed), contents(oldImage));
    EXPECT_TRUE(model.customWindowBackgroundURL());
    // Neither failed change moves the revision past the 1 it had before the disk filled.
    EXPECT_EQ(model.windowBackgroundRevision(), 1);

    // The language choice that did not reach the file is taken at once and given up once its write
    // failed; through the model it is not taken either, and says so like the other settings.
    QSignalSpy announced(&LocalizationSettings::shared(), &LocalizationSettings::preferenceChanged);
    // The preference is announced at once as chinese, then given back to english once its write
    // fails; both announcements are checked through the spy.
    LocalizationSettings::shared().setPreference(AppLanguagePreference::chinese);
    ASSERT_FALSE(announced.isEmpty());
    EXPECT_EQ(announced.first().first().value<AppLanguagePreference>(), AppLanguagePreference::chinese);
    ASSERT_TRUE(
        spinUntil([] { return LocalizationSettings::shared().preference() == AppLanguagePreference::english; }));
    EXPECT_EQ(announced.last().first().value<AppLanguagePreference>(), AppLanguagePreference::english);
    // The store's copy is back to what the file holds.
    EXPECT_NE(AppLocalization::storedPreference(), AppLanguagePreference::chinese);
    announced.clear();
    SettingsPage settingsPage;
    settingsPage.setModel(&model);
    // Through the page the choice fails like the other settings: the preference stays english, the
    // page reports index 2 rather than the 1 asked for, and exactly one announcement, of english,
    // is made.
    settingsPage.setLanguageIndex(1);
    expectAlert("language", QStringLiteral("The setting could not be saved: "));
    EXPECT_EQ(LocalizationSettings::shared().preference(), AppLanguagePreference::english);
    EXPECT_EQ(settingsPage.languageIndex(), 2);
    ASSERT_EQ(announced.size(), 1);
    EXPECT_EQ(announced.last().first().value<AppLanguagePreference>(), AppLanguagePreference::english);

    // After every failed save the list and settings files still hold the bytes from the baseline
    // saves.
    EXPECT_EQ(contents(CleanWhitelistStore::configURL(env.home())), list);
    EXPECT_EQ(contents(settingsFile(env)), settings);
}

} // namespace
