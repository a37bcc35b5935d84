#include "core/engines/optimize/LocalOptimizeExecutor.h"
#include "core/engines/optimize/LocalOptimizePreview.h"
#include "core/engines/optimize/OptimizeDetailSnapshot.h"
#include "core/engines/optimize/OptimizeLinuxSteps.h"
#include "core/engines/optimize/OptimizePreviewCatalog.h"
#include "core/engines/optimize/ThumbnailCache.h"
#include "core/model/SizeText.h"
#include "tests/core/engines/QtPrinters.h"
#include "tests/support/FileChecksums.h"
#include "tests/support/PlaceCatalogueScope.h"
#include "tests/support/Shares.h"
#include "tests/support/TestEnv.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <gtest/gtest.h>

using namespace roror;
using roror::test::fileChecksums;
using roror::test::PlaceCatalogueScope;
using roror::test::TestEnv;

namespace {

QByteArray chunk(const QByteArray& type, const QByteArray& data)
{
    QByteArray out;
    const quint32 length = quint32(data.size());
    for (int shift : {24, 16, 8, 0})
        out.append(char((length >> shift) & 0xFF));
    return out + type + data + QByteArray(4, '\0'); // the checksum is not what decides
}

// A thumbnail as the freedesktop rules write it: the signature, a header, the text chunks naming
// the source, then the image data.
QByteArray thumbnail(const std::optional<QString>& uri, bool international = false)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png += chunk("IHDR", QByteArray(13, '\1'));
    if (uri && international)
        png += chunk("iTXt", QByteArray("Thumb::URI") + QByteArray(5, '\0') + uri->toUtf8());
    else if (uri)
        png += chunk("tEXt", QByteArray("Thumb::URI") + '\0' + uri->toLatin1());
    png += chunk("tEXt", QByteArray("Thumb::MTime") + '\0' + "1700000000");
    png += chunk("IDAT", QByteArray(64, 'x'));
    return png + chunk("IEND", {});
}

QString uriOf(const QString& path)
{
    return QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded());
}

QStringList ids(const QList<OptimizePreviewReport::Entry>& entries)
{
    QStringList result;
    for (const auto& entry : entries)
        result.append(entry.id);
    return result;
}

class LinuxOptimize : public ::testing::Test {
protected:
    // A resolvectl that notes each run's arguments and exits with `exitCode`.
    QString fakeResolvectl(int exitCode = 0)
    {
        const QString tool = env.writeFile(env.outside() + QStringLiteral("/bin/resolvectl"),
                                           "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + marker.toUtf8() + "'\nexit "
                                               + QByteArray::number(exitCode) + "\n");
        QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return tool;
    }

    QStringList resolvectlRuns() const
    {
        QFile file(marker);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    OptimizeLinuxSteps::Setup setup(const QString& resolvectl, bool resolverRuns) const
    {
        OptimizeLinuxSteps::Setup result;
        result.cacheHome = env.home() + QStringLiteral("/.cache");
        result.resolvectl = resolvectl;
        result.resolverRuns = [resolverRuns] { return resolverRuns; };
        return result;
    }

    // The preview of this home, with systemd-resolved running or not.
    OptimizePreviewReport preview(bool resolverRuns) const
    {
        OptimizeDetailSnapshot details;
        details.home = env.home();
        details.resolverRuns = [resolverRuns] { return resolverRuns; };
        return LocalOptimizePreview::snapshot(details);
    }

    PlaceCatalogueScope linux{PlaceCatalogue::linuxDesktop};
    TestEnv env;
    QString marker = env.outside() + QStringLiteral("/resolvectl-runs.txt");
    QString thumbnails = env.home() + QStringLiteral("/.cache/thumbnails");
};

} // namespace

TEST_F(LinuxOptimize, TheRunResetsTheThumbnailCacheAndFlushesTheResolverKeepingGoodThumbnails)
{
    const QString photo = env.writeFile(QStringLiteral("Pictures/My Trip/海边.jpg"), "jpeg");
    const QString outsideThumb = env.writeFile(env.outside() + QStringLiteral("/elsewhere.png"),
                                               thumbnail(uriOf(env.home() + QStringLiteral("/gone.jpg"))));
    struct Case {
        QString relative;
        QByteArray content;
        bool kept;
    };
    const QList<Case> cases = {
        {QStringLiteral("normal/good.png"), thumbnail(uriOf(photo)), true},
        {QStringLiteral("large/good.png"), thumbnail(uriOf(photo), true), true},
        {QStringLiteral("normal/gone.png"), thumbnail(uriOf(env.home() + QStringLiteral("/Pictures/deleted.jpg"))),
         false},
        {QStringLiteral("x-large/gone.png"), thumbnail(uriOf(photo + QStringLiteral(".orig")), true), false},
        // A folder that is not there may be a disk that is not mounted.
        {QStringLiteral("x-large/folder-gone.png"),
         thumbnail(uriOf(env.home() + QStringLiteral("/Old/folder/a.png")), true), true},
        {QStringLiteral("normal/remote.png"), thumbnail(QStringLiteral("smb://server/share/a.jpg")), true},
        {QStringLiteral("normal/untitled.png"), thumbnail(std::nullopt), true},
        {QStringLiteral("normal/notes.txt"), "not a thumbnail", true},
        {QStringLiteral("fail/gnome-thumbnail-factory/1.png"), thumbnail(uriOf(photo)), false},
        {QStringLiteral("fail/gnome-thumbnail-factory/2.png"), thumbnail(std::nullopt), false},
    };
    for (const Case& c : cases)
        env.writeFile(thumbnails + QLatin1Char('/') + c.relative, c.content);
    ASSERT_TRUE(QFile::link(outsideThumb, thumbnails + QStringLiteral("/normal/linked.png")));

    const LocalOptimizeResult result
        = LocalOptimizeExecutor::run(preview(true), {}, {}, OptimizeLinuxSteps::work(setup(fakeResolvectl(), true)));

    // Every step listed runs: none is skipped for want of something to do.
    EXPECT_EQ(ids(result.completed), (QStringList{"network_optimization", "cache_refresh"}));
    EXPECT_TRUE(result.failed.isEmpty());
    EXPECT_TRUE(result.skipped.isEmpty());
    EXPECT_EQ(resolvectlRuns(), QStringList{"--no-ask-password flush-caches"});
    for (const Case& c : cases)
        EXPECT_EQ(QFileInfo::exists(thumbnails + QLatin1Char('/') + c.relative), c.kept) << c.relative.toStdString();
    // A link is neither followed nor removed; the folders stay.
    EXPECT_TRUE(QFileInfo(thumbnails + QStringLiteral("/normal/linked.png")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outsideThumb));
    EXPECT_TRUE(QFileInfo(thumbnails + QStringLiteral("/fail/gnome-thumbnail-factory")).isDir());
    EXPECT_TRUE(QFileInfo::exists(photo));
}

TEST_F(LinuxOptimize, TheDnsStepIsListedOnlyWithTheResolverAndFailsWhenItRefuses)
{
    struct Case {
        bool resolverRuns;
        bool toolThere;
        int exitCode;
        QStringList completed;
        QStringList failed;
        QStringList skipped;
        int runs;
    };
    const QStringList dns{"network_optimization"};
    const QList<Case> cases = {
        {false, true, 0, {"cache_refresh"}, {}, {}, 0},
        {true, false, 0, {"cache_refresh"}, {}, dns, 0},
        {true, true, 1, {"cache_refresh"}, dns, {}, 1},
    };
    for (const Case& c : cases) {
        QFile::remove(marker);
        const QString tool
            = c.toolThere ? fakeResolvectl(c.exitCode) : env.outside() + QStringLiteral("/none/resolvectl");
        const LocalOptimizeResult result = LocalOptimizeExecutor::run(
            preview(c.resolverRuns), {}, {}, OptimizeLinuxSteps::work(setup(tool, c.resolverRuns)));
        EXPECT_EQ(ids(result.completed), c.completed);
        EXPECT_EQ(ids(result.failed), c.failed);
        EXPECT_EQ(ids(result.skipped), c.skipped);
        EXPECT_EQ(resolvectlRuns().size(), c.runs);
    }
    // A protected step starts nothing.
    QFile::remove(marker);
    const LocalOptimizeResult result
        = LocalOptimizeExecutor::run(preview(true), {QStringLiteral("network_optimization")}, {},
                                     OptimizeLinuxSteps::work(setup(fakeResolvectl(), true)));
    EXPECT_EQ(ids(result.completed), QStringList{"cache_refresh"});
    EXPECT_TRUE(resolvectlRuns().isEmpty());
}

TEST_F(LinuxOptimize, ALinkedThumbnailFolderIsAFailureAndNothingBehindItGoes)
{
    const QString elsewhere = env.writeFile(env.outside() + QStringLiteral("/cache/fail/app/1.png"), "x");
    env.makeDir(QStringLiteral(".cache"));
    ASSERT_TRUE(QFile::link(env.outside() + QStringLiteral("/cache"), thumbnails));
    const ThumbnailCache::ResetResult result = ThumbnailCache::reset(env.home() + QStringLiteral("/.cache"));
    EXPECT_EQ(result.removed, 0);
    EXPECT_EQ(result.failures.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(elsewhere));
    // No thumbnail folder at all is a reset with nothing to do.
    QFile::remove(thumbnails);
    EXPECT_TRUE(ThumbnailCache::reset(env.home() + QStringLiteral("/.cache")).failures.isEmpty());
}

// On Linux the preview lists only the steps that do something here, under Linux names, each said
// as what it does; the Mac's steps (Spotlight, LaunchServices, Bluetooth, periodic scripts, ...) are
// absent, and a Mac keeps its own 23.
TEST_F(LinuxOptimize, ThePreviewListsOnlyTheStepsThatRunHereUnderLinuxNames)
{
    env.writeFile(thumbnails + QStringLiteral("/normal/a.png"), QByteArray(5000, 'x'));
    const qint64 thumbnailBytes = OptimizeDetailSnapshot::directorySize(thumbnails, std::nullopt);
    EXPECT_GE(thumbnailBytes, 5000);
    for (const bool resolver : {true, false}) {
        SCOPED_TRACE(resolver ? "systemd-resolved runs" : "no systemd-resolved");
        const OptimizePreviewReport report = preview(resolver);
        EXPECT_EQ(ids(report.entries),
                  resolver ? (QStringList{"network_optimization", "cache_refresh"}) : QStringList{"cache_refresh"});
        const OptimizePreviewReport::Entry& thumbs = report.entries.last();
        EXPECT_EQ(thumbs.english->name, QStringLiteral("Thumbnail Cache Cleanup"));
        EXPECT_EQ(thumbs.chinese->name, QStringLiteral("缩略图缓存清理"));
        EXPECT_EQ(thumbs.english->detail, QStringLiteral("Thumbnail cache: ") + SizeText::bytes(thumbnailBytes));
        if (resolver) {
            EXPECT_EQ(report.entries.first().english->name, QStringLiteral("DNS Cache Flush"));
            EXPECT_EQ(report.entries.first().chinese->name, QStringLiteral("DNS 缓存清空"));
        }
    }

    // Every step listed has work here; no text names what a Linux desktop lacks or says a step
    // "will" do what it does not.
    const auto work = OptimizeLinuxSteps::work(setup(fakeResolvectl(), true));
    const auto& items = OptimizePreviewCatalog::items();
    EXPECT_EQ(items.size(), 2);
    for (const auto& item : items) {
        EXPECT_TRUE(work.contains(item.id)) << item.id.toStdString();
        for (const QString& text : {item.zhName, item.enName, item.zhDescription, item.enDescription}) {
            for (const char* mac : {"Finder", "QuickLook", "Spotlight", "LaunchServices", "Dock", "macOS", "Mac",
                                    "Bluetooth", "蓝牙", "Will ", "does not apply", "不适用"})
                EXPECT_FALSE(text.contains(QString::fromUtf8(mac))) << text.toStdString();
        }
    }
    EXPECT_EQ(OptimizePreviewCatalog::macItems().size(), 23);
    const PlaceCatalogueScope mac(PlaceCatalogue::macOS);
    EXPECT_EQ(OptimizePreviewCatalog::items().size(), 23);
    EXPECT_EQ(OptimizePreviewCatalog::items().first().enName, QStringLiteral("DNS and Spotlight Check"));
}

// A file is gone only where its folder is there and answers on a local file system that is
// mounted: thumbnails of files on an unplugged stick, a disk or share not mounted, a share that is
// mounted (never looked at) or a remote place stay; those of files deleted from a folder that is
// there go. The user's files are as they were.
TEST_F(LinuxOptimize, ThumbnailsOfFilesOnPlacesNotMountedOrOnSharesStay)
{
    const QString system = env.outside(); // stands for "/"
    const QString card = env.makeDir(system + QStringLiteral("/media/tester/CARD"));
    const QString gvfs = env.makeDir(system + QStringLiteral("/run/user/1000/gvfs"));
    const QString nfs = env.makeDir(system + QStringLiteral("/net/nas/photos"));
    const QString sshfs = env.makeDir(system + QStringLiteral("/mnt/sshfs"));
    const roror::test::FakeMountTable table({{card, QStringLiteral("vfat")},
                                             {gvfs, QStringLiteral("fuse.gvfsd-fuse")},
                                             {system + QStringLiteral("/net/nas"), QStringLiteral("nfs4")},
                                             {sshfs, QStringLiteral("fuse.sshfs")}});
    env.writeFile(card + QStringLiteral("/DCIM/kept.jpg"), "jpeg");
    const QString smbFolder = env.makeDir(gvfs + QStringLiteral("/smb-share:server=nas,share=photos"));
    env.writeFile(smbFolder + QStringLiteral("/other.jpg"), "jpeg");
    env.writeFile(nfs + QStringLiteral("/other.jpg"), "jpeg");
    env.writeFile(sshfs + QStringLiteral("/other.jpg"), "jpeg");
    const QString emptyMountPoint = env.makeDir(system + QStringLiteral("/mnt/usb"));
    env.makeDir(system + QStringLiteral("/media/tester/OTHER")); // another stick's folder, empty
    const QString pictures = env.makeDir(QStringLiteral("Pictures"));
    const QString photo = env.writeFile(QStringLiteral("Pictures/kept.jpg"), "jpeg");
    ASSERT_TRUE(QFile::link(nfs, pictures + QStringLiteral("/nas")));
    ASSERT_TRUE(QFile::link(system + QStringLiteral("/nowhere"), pictures + QStringLiteral("/dangling.jpg")));

    const struct {
        const char* name;
        QString uri;
        bool kept;
    } cases[] = {
        {"deleted from a local folder that is there", uriOf(pictures + QStringLiteral("/deleted.jpg")), false},
        {"deleted from a mounted stick", uriOf(card + QStringLiteral("/DCIM/deleted.jpg")), false},
        {"a file that is there", uriOf(photo), true},
        {"a name that is a link", uriOf(pictures + QStringLiteral("/dangling.jpg")), true},
        {"an unplugged stick", uriOf(system + QStringLiteral("/media/tester/STICK/DCIM/a.jpg")), true},
        {"an unplugged stick's own folder", uriOf(system + QStringLiteral("/media/tester/STICK/a.jpg")), true},
        {"an unplugged disk below /run/media", uriOf(system + QStringLiteral("/run/media/tester/DISK/a.jpg")), true},
        {"an empty mount point", uriOf(emptyMountPoint + QStringLiteral("/a.jpg")), true},
        {"another stick's empty folder", uriOf(system + QStringLiteral("/media/tester/OTHER/a.jpg")), true},
        {"a network path not mounted", uriOf(system + QStringLiteral("/mnt/nfs/photos/a.jpg")), true},
        {"a folder of the home that is gone", uriOf(pictures + QStringLiteral("/Trip/a.jpg")), true},
        {"a gvfs path not mounted", uriOf(system + QStringLiteral("/run/user/1001/gvfs/sftp:host=h/a.jpg")), true},
        {"a gvfs share", uriOf(smbFolder + QStringLiteral("/deleted.jpg")), true},
        {"an NFS share", uriOf(nfs + QStringLiteral("/deleted.jpg")), true},
        {"an SSHFS share", uriOf(sshfs + QStringLiteral("/deleted.jpg")), true},
        {"a link into a share", uriOf(pictures + QStringLiteral("/nas/deleted.jpg")), true},
        {"a path with ..", QStringLiteral("file://") + pictures + QStringLiteral("/../Pictures/deleted.jpg"), true},
        {"smb", QStringLiteral("smb://nas/photos/a.jpg"), true},
        {"sftp", QStringLiteral("sftp://tester@host/home/tester/a.jpg"), true},
        {"trash", QStringLiteral("trash:///a.jpg"), true},
        {"mtp", QStringLiteral("mtp://Phone/DCIM/a.jpg"), true},
    };
    QStringList thumbs;
    for (const auto& c : cases)
        thumbs.append(env.writeFile(thumbnails + QStringLiteral("/normal/") + QString::fromUtf8(c.name) + ".png",
                                    thumbnail(c.uri)));
    const auto userFiles = [&] {
        QMap<QString, QString> files = fileChecksums(env.home());
        files.insert(fileChecksums(system));
        files.removeIf([&](QMap<QString, QString>::iterator item) { return item.key().startsWith(thumbnails); });
        return files;
    };
    const QMap<QString, QString> before = userFiles();

    const ThumbnailCache::ResetResult result = ThumbnailCache::reset(env.home() + QStringLiteral("/.cache"));
    EXPECT_TRUE(result.failures.isEmpty()) << result.failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(result.removed, 2);
    for (qsizetype i = 0; i < thumbs.size(); ++i)
        EXPECT_EQ(QFileInfo::exists(thumbs[i]), cases[i].kept) << cases[i].name;
    EXPECT_EQ(userFiles(), before);
}
