/*
 * Tests WindowBackgroundStore and the AppModel background setting built on it, in a fresh TestEnv
 * home per test. The fixture knows the store folder, .local/share/Roror/WindowBackground, and
 * lists its entries by name. pictureBytes encodes a small filled image, so tests can write real
 * PNG, JPG or BMP files. Choosing installs a copy named wallpaper-<UUID>.<ext>, drops older
 * entries whose names start with wallpaper, saves the path and the chosen name, and raises
 * windowBackgroundRevision by one; clearing removes the copy and raises it too. Failures leave the
 * working copy, the settings file and the revision as they were.
 */
#include "app/model/WindowBackgroundStore.h"
#include "tests/app/model/ModelTestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>
#include <functional>
#include <thread>
#include <unistd.h>

using namespace roror;
using namespace roror::test;

namespace {

// The bytes of a small picture in `format`, its colour telling pictures apart.
QByteArray pictureBytes(const char* format, QRgb colour = qRgb(40, 90, 160))
{
    // 48 by 32 and a single colour, encoded into an in-memory buffer rather than a file.
    QImage image(48, 32, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Each test gets its own TestEnv and starts in English, since tests switch the shared language.
class WindowBackground : public ::testing::Test {
protected:
    void SetUp() override { useLanguage(AppLanguagePreference::english); }

    QString picture(const QString& path, const char* format = "PNG", QRgb colour = qRgb(40, 90, 160))
    {
        return env.writeFile(path, pictureBytes(format, colour));
    }

    // The folder the store is expected to use; no test here changes it.
    QString folder() const { return env.home() + QStringLiteral("/.local/share/Roror/WindowBackground"); }
    QStringList installed() const
    {
        // Hidden and System make dot files and links show up, and NoDotAndDotDot drops . and ...
        // The sort by name is case-sensitive, so '.wallpaper-hidden' comes before 'notes.txt',
        // which comes before 'wallpaper-…'.
        return QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                        QDir::Name);
    }
    static QByteArray read(const QString& path)
    {
        // A file that cannot be opened reads as empty bytes, so a missing file compares equal to
        // an empty one.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TestEnv env;
};

TEST_F(WindowBackground, StorageFolderIsUnderApplicationDataAndIsCreated)
{
    // The call must return the expected path and also leave the folder created on disk.
    const auto dir = WindowBackgroundStore::storageDirectory();
    ASSERT_TRUE(dir);
    EXPECT_EQ(*dir, folder());
    EXPECT_TRUE(QFileInfo(folder()).isDir());
}

TEST_F(WindowBackground, InstalledCopyIsNamedWithAnUpperCaseUuidAndTheLowerCaseExtension)
{
    // Sky.PNG becomes lower-case png. A file with no extension but JPG content gets jpg. A .jpeg
    // source keeps jpeg rather than becoming jpg.
    const struct {
        const char* source;
        const char* extension;
        const char* format;
    } cases[] = {
        {"Pictures/Sky.PNG", "png", "PNG"}, {"Pictures/plain", "jpg", "JPG"}, {"Pictures/photo.jpeg", "jpeg", "JPG"}};
    // Upper-case hex in groups of 8-4-4-4-12; capture 1 is everything after the dot.
    const QRegularExpression uuid(
        QStringLiteral("^wallpaper-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.(.+)$"));
    for (const auto& c : cases) {
        const QString source = picture(QString::fromUtf8(c.source), c.format);
        QString error;
        // On a thread of its own that ends, as the model runs it off the window thread: the image
        // plugin's thread storage goes with it instead of staying on the main one, where
        // LeakSanitizer cannot read it.
        decltype(WindowBackgroundStore::installImage(source, &error)) copy;
        std::thread([&] { copy = WindowBackgroundStore::installImage(source, &error); }).join();
        ASSERT_TRUE(copy) << c.source << qPrintable(error);
        const auto match = uuid.match(QFileInfo(*copy).fileName());
        ASSERT_TRUE(match.hasMatch()) << qPrintable(*copy);
        EXPECT_EQ(match.captured(1), QString::fromUtf8(c.extension));
        EXPECT_EQ(read(*copy), read(source)); // bytes kept as they are
        // After each case the folder holds only this copy, so installing also removed the copy
        // left by the previous case.
        EXPECT_EQ(installed(), QStringList{QFileInfo(*copy).fileName()}) << c.source;
    }
}

TEST_F(WindowBackground, ChoosingTwiceKeepsOnlyTheSecondAndCountsTwoRevisions)
{
    // Strays for the cleanup. wallpaper.old, wallpaper-dir and the link must go. .wallpaper-hidden
    // and notes.txt must stay, since they do not start with 'wallpaper'.
    env.makeDir(folder());
    env.writeFile(folder() + QStringLiteral("/wallpaper.old"), "stray");
    env.writeFile(folder() + QStringLiteral("/.wallpaper-hidden"), "not ours: the name starts with a dot");
    env.writeFile(folder() + QStringLiteral("/notes.txt"), "keep");
    env.makeDir(folder() + QStringLiteral("/wallpaper-dir/inner"));
    // A link named like an image is removed as a link; its target outside stays.
    const QString canary = env.writeFile(env.outside() + QStringLiteral("/canary.png"), "canary");
    ASSERT_EQ(::symlink(QFile::encodeName(canary).constData(),
                        QFile::encodeName(folder() + QStringLiteral("/wallpaper-link.png")).constData()),
              0);

    AppModel model(fakeServices(env));
    // Counts revision signals from the first choice on.
    QSignalSpy revision(&model, &AppModel::windowBackgroundRevisionChanged);
    const QString first = picture(QStringLiteral("a.png"));
    const QString second = picture(QStringLiteral("b.bmp"), "BMP");
    // Asked one after the other, without waiting: the second lands last.
    model.chooseWindowBackgroundImage(first);
    // Only the second future is awaited. The expectations below show that both choices completed,
    // counting two revisions, and that the second one won.
    ASSERT_TRUE(finish(model.chooseWindowBackgroundImage(second)));

    EXPECT_EQ(model.windowBackgroundRevision(), 2);
    EXPECT_EQ(revision.count(), 2);
    const QString stored = model.customWindowBackgroundPath();
    EXPECT_TRUE(stored.endsWith(QStringLiteral(".bmp")));
    EXPECT_EQ(read(stored), read(second));
    // Worked order: the dot entry, notes.txt, then the one installed .bmp copy. The old strays,
    // the directory, the link and the first copy are gone.
    EXPECT_EQ(
        installed(),
        (QStringList{QStringLiteral(".wallpaper-hidden"), QStringLiteral("notes.txt"), QFileInfo(stored).fileName()}));
    // The canary's bytes are intact, so the link was removed without following it.
    EXPECT_EQ(read(canary), QByteArray("canary"));
    ASSERT_TRUE(model.customWindowBackgroundURL());
    EXPECT_EQ(model.customWindowBackgroundURL()->toLocalFile(), stored);
    // The copy, not the chosen file, is what is shown.
    QFile::remove(second);
    EXPECT_TRUE(model.customWindowBackgroundURL());
}

// The window reads the picture again whenever the revision changes: a new path seen under the old
// revision would be read twice.
TEST_F(WindowBackground, ANewPictureIsAnnouncedTogetherWithItsRevision)
{
    // The first choice sets the revision to 1 before recording starts.
    AppModel model(fakeServices(env));
    ASSERT_TRUE(finish(model.chooseWindowBackgroundImage(picture(QStringLiteral("a.png")))));
    const QString before = model.customWindowBackgroundPath();
    QList<std::pair<QString, int>> seen;
    // Each of the two change signals snapshots the path the URL shows and the current revision.
    const auto record = [&] {
        const auto url = model.customWindowBackgroundURL();
        seen.append({url ? url->toLocalFile() : QString(), model.windowBackgroundRevision()});
    };
    QObject::connect(&model, &AppModel::customWindowBackgroundPathChanged, record);
    QObject::connect(&model, &AppModel::windowBackgroundRevisionChanged, record);

    const struct {
        const char* step;
        std::function<QFuture<void>()> change;
    } steps[] = {
        {"chosen", [&] { return model.chooseWindowBackgroundImage(picture(QStringLiteral("b.png"))); }},
        {"cleared", [&] { return model.clearWindowBackgroundImage(); }},
    };
    QString last = before;
    int revision = model.windowBackgroundRevision();
    for (const auto& step : steps) {
        seen.clear();
        ASSERT_TRUE(finish(step.change())) << step.step;
        const QString now = model.customWindowBackgroundPath();
        // Guards the check: a step that kept the path would make every snapshot look old.
        ASSERT_NE(now, last) << step.step;
        ASSERT_FALSE(seen.isEmpty()) << step.step;
        for (const auto& [path, rev] : seen) {
            // A snapshot showing the new path must already carry the new revision; any other
            // snapshot must still carry the old one.
            if (path == now)
                EXPECT_EQ(rev, revision + 1) << step.step << ": the new path under the old revision";
            else
                EXPECT_EQ(rev, revision) << step.step;
        }
        // The final snapshot is the new path with the new revision, so the window's last read is
        // the right one.
        EXPECT_EQ(seen.last(), std::make_pair(now, revision + 1)) << step.step;
        last = now;
        ++revision;
    }
}

TEST_F(WindowBackground, ChoosingTheInstalledImageAgainKeepsAWorkingImage)
{
    AppModel model(fakeServices(env));
    const QString first = picture(QStringLiteral("a.png"));
    ASSERT_TRUE(finish(model.chooseWindowBackgroundImage(first)));
    const QString installedPath = model.customWindowBackgroundPath();
    // The source is the installed copy itself, so the new copy must be made before the old
    // wallpaper entries are cleared.
    ASSERT_TRUE(finish(model.chooseWindowBackgroundImage(installedPath)));
    EXPECT_FALSE(model.alertMessage());
    // A new copy with a fresh name, holding the first picture's bytes, and the only entry left.
    EXPECT_NE(model.customWindowBackgroundPath(), installedPath);
    EXPECT_EQ(read(model.customWindowBackgroundPath()), read(first));
    EXPECT_EQ(installed().size(), 1);
}

TEST_F(WindowBackground, AFailedChoiceAlertsWithThePrefixAndKeepsTheCurrentImage)
{
    for (const auto language : {AppLanguagePreference::english, AppLanguagePreference::chinese}) {
        useLanguage(language);
        AppModel model(fakeServices(env));
        ASSERT_TRUE(finish(model.chooseWindowBackgroundImage(picture(QStringLiteral("a.png")))));
        const QString current = model.customWindowBackgroundPath();
        // A missing file fails; the alert starts with the language's prefix.
        ASSERT_TRUE(finish(model.chooseWindowBackgroundImage(env.home() + QStringLiteral("/missing.png"))));
        ASSERT_TRUE(model.alertMessage());
        EXPECT_TRUE(model.alertMessage()->startsWith(language == AppLanguagePreference::english
                                                         ? QStringLiteral("Could not set the background image: ")
                                                         : QStringLiteral("无法设置背景图片：")))
            << qPrintable(*model.alertMessage());
        // The earlier choice stays in force: same path, revision still 1, and its URL still
        // resolves.
        EXPECT_EQ(model.customWindowBackgroundPath(), current);
        EXPECT_EQ(model.windowBackgroundRevision(), 1);
        EXPECT_TRUE(model.customWindowBackgroundURL());
    }
}

TEST_F(WindowBackground, AStorageFolderThatCannotBeMadeIsReportedInTheUsersLanguage)
{
    // A regular file where the Roror folder belongs means the storage folder cannot be created.
    env.writeFile(env.home() + QStringLiteral("/.local/share/Roror"), "a file where the folder belongs");
    const QString source = picture(QStringLiteral("a.png"));
    const struct {
        AppLanguagePreference language;
        const char* message;
    } cases[] = {
        {AppLanguagePreference::english, "Could not set the background image: Could not create the folder "},
        {AppLanguagePreference::chinese, "无法设置背景图片：无法创建文件夹 "},
    };
    for (const auto& c : cases) {
        useLanguage(c.language);
        AppModel model(fakeServices(env));
        ASSERT_TRUE(finish(model.chooseWindowBackgroundImage(source)));
        ASSERT_TRUE(model.alertMessage());
        // The expected text is the prefix plus the folder message and a space; what follows the
        // space is not checked.
        EXPECT_TRUE(model.alertMessage()->startsWith(QString::fromUtf8(c.message)))
            << qPrintable(*model.alertMessage());
        // Nothing was ever chosen, so the path stays empty and the revision stays 0.
        EXPECT_EQ(model.customWindowBackgroundPath(), QString());
        EXPECT_EQ(model.windowBackgroundRevision(), 0);
    }
}

TEST_F(WindowBackground, ClearingForgetsRemovesAndCountsEvenWithNothingChosen)
{
    AppModel fresh(fakeServices(env));
    // Clearing with nothing chosen still creates the folder and raises the revision from 0 to 1.
    ASSERT_TRUE(finish(fresh.clearWindowBackgroundImage()));
    EXPECT_TRUE(QFileInfo(folder()).isDir());
    EXPECT_EQ(fresh.customWindowBackgroundPath(), QString());
    EXPECT_EQ(fresh.windowBackgroundRevision(), 1);

    AppModel model(fakeServices(env));
    ASSERT_TRUE(finish(model.chooseWindowBackgroundImage(picture(QStringLiteral("a.png")))));
    env.writeFile(folder() + QStringLiteral("/other.txt"), "stays");
    // Clearing removes only the installed copy: other.txt stays, the path empties and the revision
    // goes from 1 to 2.
    ASSERT_TRUE(finish(model.clearWindowBackgroundImage()));
    EXPECT_EQ(model.customWindowBackgroundPath(), QString());
    EXPECT_FALSE(model.customWindowBackgroundURL());
    EXPECT_EQ(model.windowBackgroundRevision(), 2);
    EXPECT_EQ(installed(), QStringList{QStringLiteral("other.txt")});
}

TEST_F(WindowBackground, SanitizeForgetsAMissingImageOnlyAndLeavesTheRevision)
{
    AppModel model(fakeServices(env));
    QSignalSpy path(&model, &AppModel::customWindowBackgroundPathChanged);
    // With an empty path the call does nothing, and no path signal is sent.
    model.sanitizeWindowBackgroundPathIfNeeded(); // empty path: nothing
    EXPECT_EQ(path.count(), 0);

    ASSERT_TRUE(finish(model.chooseWindowBackgroundImage(picture(QStringLiteral("a.png")))));
    model.sanitizeWindowBackgroundPathIfNeeded(); // file present: kept
    EXPECT_FALSE(model.customWindowBackgroundPath().isEmpty());

    QFile::remove(model.customWindowBackgroundPath());
    // The copy is gone, so the path is forgotten. That happens later, hence the polling, and the
    // revision stays at 1 from the choice.
    model.sanitizeWindowBackgroundPathIfNeeded();
    ASSERT_TRUE(spinUntil([&] { return model.customWindowBackgroundPath().isEmpty(); }));
    EXPECT_FALSE(model.customWindowBackgroundURL());
    EXPECT_EQ(model.windowBackgroundRevision(), 1);
}

// A file that does not decode never replaces a working background: the earlier copy, the other
// files of the folder and the settings file stay byte for byte, and the alert names the file.
TEST_F(WindowBackground, APictureThatDoesNotDecodeKeepsTheWorkingOneAndSaysSo)
{
    const QByteArray png = pictureBytes("PNG");
    // The literal holds NUL bytes, so its length of 24 is passed explicitly; without it the array
    // would stop at the first NUL.
    QByteArray heic("\0\0\0\x18"
                    "ftypheic\0\0\0\0mif1heic",
                    24);
    heic.append(QByteArray(4000, '\x5a'));
    // Four files that do not decode: a format with no reader, a truncated PNG, plain text named
    // .jpg, and an empty file.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"IMG_0001.HEIC", heic},                     // a format this Qt has no reader for
        {"cut short.png", png.left(png.size() / 2)}, // a picture whose end is missing
        {"notes.jpg", QByteArray("not a picture at all\n")},
        {"empty.png", QByteArray()},
    };
    const struct {
        AppLanguagePreference language;
        const char* lead;
        const char* says;
    } languages[] = {
        {AppLanguagePreference::english, "Could not set the background image: ", "%1 could not be read as an image."},
        {AppLanguagePreference::chinese, "无法设置背景图片：", "无法把 %1 读取为图片。"},
    };
    for (const auto& l : languages) {
        useLanguage(l.language);
        AppModel model(fakeServices(env));
        ASSERT_TRUE(finish(model.chooseWindowBackgroundImage(picture(QStringLiteral("working.png")))));
        const QString working = model.customWindowBackgroundPath();
        const QByteArray workingBytes = read(working);
        const QByteArray settingsBytes = read(env.settingsPath());
        const QStringList before = installed();
        ASSERT_FALSE(workingBytes.isEmpty());
        for (const auto& c : cases) {
            const QString name = QString::fromUtf8(c.name);
            const QString chosen = env.writeFile(env.outside() + QLatin1Char('/') + name, c.bytes);
            // A new spy per case, so the count covers only this choice.
            QSignalSpy revision(&model, &AppModel::windowBackgroundRevisionChanged);
            ASSERT_TRUE(finish(model.chooseWindowBackgroundImage(chosen))) << c.name;
            ASSERT_TRUE(model.alertMessage()) << c.name;
            EXPECT_EQ(*model.alertMessage(), QString::fromUtf8(l.lead) + QString::fromUtf8(l.says).arg(name));
            // Cleared so each case's alert is checked fresh.
            model.setAlertMessage(std::nullopt);
            EXPECT_EQ(model.customWindowBackgroundPath(), working) << c.name;
            // Byte for byte: the working copy, the settings file and the folder listing are
            // unchanged, and no revision signal was sent.
            EXPECT_EQ(read(working), workingBytes) << c.name;
            EXPECT_EQ(read(env.settingsPath()), settingsBytes) << c.name;
            EXPECT_EQ(installed(), before) << c.name;
            EXPECT_EQ(revision.count(), 0) << c.name;
            EXPECT_TRUE(model.customWindowBackgroundURL()) << c.name;
        }
    }
}

// The window thread never waits for the copy or the settings file to reach the disk: the call
// returns while the save is held, and the setting changes only once it is done.
TEST_F(WindowBackground, TheCopyAndTheSaveRunOffTheWindowThread)
{
    AppModelServices services = fakeServices(env);
    // The semaphore starts with no permits, so each save blocks until the test releases one.
    auto held = std::make_shared<QSemaphore>();
    auto savedOn = std::make_shared<QThread*>(nullptr);
    const auto save = services.saveSettings;
    // Wraps the real save: it records which thread called it, waits for a release, then delegates.
    services.saveSettings = [save, held, savedOn](const QList<std::pair<QString, QVariant>>& values) {
        *savedOn = QThread::currentThread();
        // Bounded, so a save on the window thread fails the test instead of holding it.
        held->tryAcquire(1, 10000);
        return save(values);
    };
    AppModel model(services);
    // First a choice, then a clear, each checked while its save is held.
    for (const bool choosing : {true, false}) {
        QFuture<void> change = choosing ? model.chooseWindowBackgroundImage(picture(QStringLiteral("a.png")))
                                        : model.clearWindowBackgroundImage();
        ASSERT_TRUE(spinUntil([&] { return *savedOn != nullptr; }));
        // The save ran off the test's own thread, and the change has not finished while the save
        // is held.
        EXPECT_NE(*savedOn, QThread::currentThread());
        EXPECT_FALSE(change.isFinished());
        // The revision does not move until the save completes: 0 then 1 for the choice, 1 then 2
        // for the clear.
        EXPECT_EQ(model.windowBackgroundRevision(), choosing ? 0 : 1);
        held->release();
        ASSERT_TRUE(finish(change));
        EXPECT_EQ(model.windowBackgroundRevision(), choosing ? 1 : 2);
        EXPECT_EQ(model.customWindowBackgroundURL().has_value(), choosing);
        *savedOn = nullptr;
    }
}

// The row names the picture the user chose; a store that only names the installed copy (written
// before the name was kept, or by a version that does not keep it) shows the copy's name.
TEST_F(WindowBackground, TheChosenPicturesNameIsKeptBesideItsCopy)
{
    AppModel model(fakeServices(env));
    EXPECT_EQ(model.customWindowBackgroundName(), QString());
    // Names with spaces, non-ASCII text, commas and quotes must come back unchanged, both from the
    // live model and from a fresh model reading the file.
    for (const char* name : {"Lake at dusk.jpg", "海边, 2024.png", "a,b \"c\".PNG"}) {
        const QString chosen = picture(env.outside() + QLatin1Char('/') + QString::fromUtf8(name));
        ASSERT_TRUE(finish(model.chooseWindowBackgroundImage(chosen)));
        EXPECT_EQ(model.customWindowBackgroundName(), QString::fromUtf8(name));
        // A fresh model reads it from the file.
        AppModel reopened(fakeServices(env));
        EXPECT_EQ(reopened.customWindowBackgroundName(), QString::fromUtf8(name));
    }
    const QString copy = model.customWindowBackgroundPath();

    // An older store: the path alone.
    {
        // Removes the stored name, then reloads the copy that reads use.
        auto store = SettingsStore::open();
        store->remove(QStringLiteral("customWindowBackgroundChosenName"));
        store->sync();
        SettingsStore::loadCopy();
    }
    // Without a stored name, the copy's own file name is shown.
    EXPECT_EQ(model.customWindowBackgroundName(), QFileInfo(copy).fileName());
    // The path changed by a version that does not keep the name: the old name is not shown.
    {
        auto store = SettingsStore::open();
        // A stored name paired with a different path than the current one is ignored, and the
        // copy's name is shown.
        store->setValue(QStringLiteral("customWindowBackgroundChosenName"),
                        QStringList{folder() + QStringLiteral("/wallpaper-OTHER.png"), QStringLiteral("Old.png")});
        store->sync();
        SettingsStore::loadCopy();
    }
    EXPECT_EQ(model.customWindowBackgroundName(), QFileInfo(copy).fileName());

    ASSERT_TRUE(finish(model.clearWindowBackgroundImage()));
    // Clearing also forgets the name.
    EXPECT_EQ(model.customWindowBackgroundName(), QString());
}
} // namespace

// The storage folder is a link to a folder outside the home. Install and storageDirectory must
// both refuse it, and the file in the target must keep its bytes.
TEST_F(WindowBackground, AStorageFolderThatIsALinkIsRefusedAndItsTargetKept)
{
    const QString elsewhere = env.outside() + QStringLiteral("/pictures");
    QDir().mkpath(elsewhere);
    const QString canary = env.writeFile(elsewhere + QStringLiteral("/wallpaper-mine.png"), "keep");
    QDir().mkpath(env.home() + QStringLiteral("/.local/share/Roror"));
    ASSERT_TRUE(QFile::link(elsewhere, folder()));
    const QString source = picture(QStringLiteral("new.png"));

    QString error;
    EXPECT_FALSE(WindowBackgroundStore::installImage(source, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(WindowBackgroundStore::storageDirectory());
    EXPECT_EQ(read(canary), QByteArray("keep"));
}
