#include "platform/SettingsStore.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMutex>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace roror::test {
namespace {

TEST(SettingsStoreWrites, BackgroundWritesLandInTheirOrderBeforeTheNextHandleReads)
{
    TestEnv env;
    QMutex mutex;
    QStringList landed;
    const auto note = [&](const char* what) {
        return [&mutex, &landed, what](const std::optional<QString>& error) {
            QMutexLocker lock(&mutex);
            landed.append(QString::fromLatin1(what) + (error ? QStringLiteral(" failed") : QString()));
        };
    };
    SettingsStore::writeInBackground({{QStringLiteral("count"), 1}, {QStringLiteral("path"), QStringLiteral("/a")}},
                                     note("first"));
    SettingsStore::writeInBackground({{QStringLiteral("count"), 2}}, note("second"));
    const auto store = SettingsStore::open();
    EXPECT_EQ(store->value(QStringLiteral("count")).toInt(), 2);
    EXPECT_EQ(store->value(QStringLiteral("path")).toString(), QStringLiteral("/a"));
    QMutexLocker lock(&mutex);
    EXPECT_EQ(landed, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
}

TEST(SettingsStoreWrites, AWriteGoesToTheFileOfItsMomentEvenWhenTheStoreMovesRightAfter)
{
    TestEnv env;
    const QString before = SettingsStore::filePath();
    SettingsStore::writeInBackground({{QStringLiteral("showHealthAura"), false}});
    {
        TestEnv other;
        EXPECT_NE(SettingsStore::filePath(), before);
        EXPECT_FALSE(SettingsStore::open()->contains(QStringLiteral("showHealthAura")));
    }
    QSettings file(before, QSettings::IniFormat);
    ASSERT_TRUE(file.contains(QStringLiteral("showHealthAura")));
    EXPECT_FALSE(file.value(QStringLiteral("showHealthAura")).toBool());
}

// Values the ini format has to quote, escape or split, and keys it has to escape or nest.
const QList<std::pair<QString, QVariant>> awkwardValues{
    {QStringLiteral("equals"), QStringLiteral("a=b")},
    {QStringLiteral("semicolon"), QStringLiteral("a;b")},
    {QStringLiteral("hash"), QStringLiteral("#not a comment")},
    {QStringLiteral("quotes"), QStringLiteral("say \"hi\" and 'bye'")},
    {QStringLiteral("backslash"), QStringLiteral("C:\\dir\\")},
    {QStringLiteral("chinese"), QStringLiteral("清理完成 ✓")},
    {QStringLiteral("中文/键"), QStringLiteral("值")},
    {QStringLiteral("empty"), QString()},
    {QStringLiteral("padded"), QStringLiteral("  both ends  ")},
    {QStringLiteral("list"), QStringList{QStringLiteral("one"), QStringLiteral("two, three")}},
    {QStringLiteral("emptyList"), QStringList{}},
    {QStringLiteral("int"), 42},
    {QStringLiteral("negative"), -7},
    {QStringLiteral("double"), 2.5},
    {QStringLiteral("yes"), true},
    {QStringLiteral("no"), false},
    {QStringLiteral("group/key"), QStringLiteral("replaced")},
    {QStringLiteral("group/nested/deeper"), QStringLiteral("deep")},
    {QStringLiteral("key with spaces"), QStringLiteral("value with spaces")},
    {QStringLiteral("General/inGeneral"), 1},
};

// A second save over the first, changing some of what it wrote.
const QList<std::pair<QString, QVariant>> changedValues{
    {QStringLiteral("int"), 43},
    {QStringLiteral("list"), QStringList{QStringLiteral("solo")}},
    {QStringLiteral("group/nested/deeper"), QStringLiteral("a=b;#c")},
};

// How the settings file is set up before the saves; paths are below the layout's root.
struct FileLayout {
    const char* name;
    const char* path;               // what the save is given
    const char* target;             // the file the path names
    std::optional<QByteArray> link; // the link at `path` (a leading '@' stands for the root)
    bool targetExists;
    std::optional<mode_t> mode;
};

const QList<FileLayout> fileLayouts{
    {"a plain file", "settings.ini", "settings.ini", std::nullopt, true, std::nullopt},
    {"no file yet", "settings.ini", "settings.ini", std::nullopt, false, std::nullopt},
    {"an absolute link", "settings.ini", "real/settings.ini", QByteArray("@/real/settings.ini"), true, std::nullopt},
    {"a relative link", "settings.ini", "real/settings.ini", QByteArray("real/settings.ini"), true, std::nullopt},
    {"a relative link up", "conf/settings.ini", "real/settings.ini", QByteArray("../real/settings.ini"), true,
     std::nullopt},
    {"a private file", "settings.ini", "settings.ini", std::nullopt, true, mode_t(0600)},
    {"a link to a private file", "settings.ini", "real/settings.ini", QByteArray("real/settings.ini"), true,
     mode_t(0600)},
};

QByteArray linkText(const FileLayout& layout, const QString& root)
{
    QByteArray text = *layout.link;
    if (text.startsWith('@'))
        text.replace(0, 1, QFile::encodeName(root));
    return text;
}

void buildLayout(const FileLayout& layout, const QString& root)
{
    const QString path = root + QLatin1Char('/') + QLatin1String(layout.path);
    const QString target = root + QLatin1Char('/') + QLatin1String(layout.target);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(target).path()));
    if (layout.link) {
        ASSERT_EQ(::symlink(linkText(layout, root).constData(), QFile::encodeName(path).constData()), 0);
    }
    if (!layout.targetExists)
        return;
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[General]\nold=kept\nquoted=\"a;b\"\n\n[group]\nkey=before\n");
    file.close();
    if (layout.mode) {
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), *layout.mode), 0);
    }
}

struct SavedState {
    QByteArray bytes;
    QMap<QString, QVariant> values;
    mode_t mode = 0;
    std::optional<QByteArray> link; // what `path` holds when it is a link
};

SavedState savedState(const FileLayout& layout, const QString& root)
{
    SavedState state;
    const QString target = root + QLatin1Char('/') + QLatin1String(layout.target);
    QFile file(target);
    if (file.open(QIODevice::ReadOnly))
        state.bytes = file.readAll();
    if (struct stat st{}; ::stat(QFile::encodeName(target).constData(), &st) == 0)
        state.mode = st.st_mode & 07777;
    const QByteArray path = QFile::encodeName(root + QLatin1Char('/') + QLatin1String(layout.path));
    if (struct stat st{}; ::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
        QByteArray text(4096, '\0');
        const ssize_t length = ::readlink(path.constData(), text.data(), text.size());
        state.link = text.left(length < 0 ? 0 : length);
    }
    // Read back from a copy at a name QSettings has not seen, so that none of what it keeps of
    // the files it read before answers instead of the bytes.
    QTemporaryDir readDir;
    const QString copy = readDir.filePath(QStringLiteral("copy.ini"));
    QFile out(copy);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(state.bytes);
        out.close();
    }
    const QSettings read(copy, QSettings::IniFormat);
    for (const QString& key : read.allKeys())
        state.values.insert(key, read.value(key));
    return state;
}

struct UmaskFor {
    explicit UmaskFor(mode_t mask)
        : before(::umask(mask))
    {
    }
    ~UmaskFor() { ::umask(before); }
    UmaskFor(const UmaskFor&) = delete;
    UmaskFor& operator=(const UmaskFor&) = delete;
    mode_t before;
};

TEST(SettingsStoreWrites, AWriteLeavesTheFileAsQSettingsWouldOnTheLayoutsItHandles)
{
    // A new file's mode comes from the umask; a fixed one makes it tell the same on every machine.
    const UmaskFor fixedMask(022);
    for (const FileLayout& layout : fileLayouts) {
        SCOPED_TRACE(layout.name);
        QTemporaryDir oursDir;
        QTemporaryDir qtDir;
        const QString ours = oursDir.path();
        const QString qt = qtDir.path();
        buildLayout(layout, ours);
        buildLayout(layout, qt);
        int round = 0;
        for (const auto* values : {&awkwardValues, &changedValues}) {
            SCOPED_TRACE(++round == 1 ? "first save" : "second save");
            const std::optional<QString> error
                = SettingsStore::writeFile(ours + QLatin1Char('/') + QLatin1String(layout.path), *values);
            ASSERT_FALSE(error) << error->toStdString();
            {
                QSettings settings(qt + QLatin1Char('/') + QLatin1String(layout.path), QSettings::IniFormat);
                for (const auto& [key, value] : *values)
                    settings.setValue(key, value);
                settings.sync();
                ASSERT_EQ(settings.status(), QSettings::NoError);
            }

            const SavedState byUs = savedState(layout, ours);
            const SavedState byQt = savedState(layout, qt);
            EXPECT_EQ(byUs.bytes.toStdString(), byQt.bytes.toStdString());
            EXPECT_EQ(byUs.values, byQt.values);
            EXPECT_EQ(byUs.values.size(), awkwardValues.size() + (layout.targetExists ? 2 : 0));
            EXPECT_EQ(byUs.link.has_value(), byQt.link.has_value());
            if (layout.link) {
                EXPECT_EQ(byUs.link, linkText(layout, ours));
                EXPECT_EQ(byQt.link, linkText(layout, qt));
            }
            EXPECT_EQ(byUs.mode, byQt.mode) << std::oct << byUs.mode << " against " << byQt.mode;
            if (layout.mode) {
                EXPECT_EQ(byUs.mode, *layout.mode) << std::oct << byUs.mode;
            }
        }
    }
}

} // namespace
} // namespace roror::test
