/*
 * Tests the Linux side of the optimise feature: LocalOptimizeExecutor running the steps from
 * OptimizeLinuxSteps::work, ThumbnailCache::reset, and the preview detail texts under the Linux
 * catalogue. The fixture writes a fake resolvectl shell script outside the home; each run appends
 * its arguments to a marker file and exits with a chosen code, so tests count flushes without
 * touching the real resolver. setup() builds the Setup that work() needs: the cache home, the tool
 * path and a resolver-running predicate. The PNG helpers build minimal freedesktop-style
 * thumbnails whose Thumb::URI chunk says which source file they depict. ThumbnailCache decides
 * what to remove by checking whether that source still exists.
 */
#include "core/engines/optimize/LocalOptimizeExecutor.h"
#include "core/engines/optimize/LocalOptimizePreview.h"
#include "core/engines/optimize/OptimizeLinuxSteps.h"
#include "core/engines/optimize/OptimizePreviewCatalog.h"
#include "core/engines/optimize/ThumbnailCache.h"
#include "core/model/SizeText.h"
#include "tests/core/engines/QtPrinters.h"
#include "tests/support/PlaceCatalogueScope.h"
#include "tests/support/TestEnv.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <gtest/gtest.h>

using namespace roror;
using roror::test::PlaceCatalogueScope;
using roror::test::TestEnv;

namespace {

// Builds one PNG chunk: a 4-byte big-endian length, the type, the data and a 4-byte checksum. For
// 13 bytes of data the shifts 24, 16, 8, 0 give the length bytes 00 00 00 0D.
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
    // Explicit length 8, so the signature's bytes are taken as given rather than up to a
    // terminator.
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // The header's 13 bytes are filler; only the chunk layout matters to the code reading the URI.
    png += chunk("IHDR", QByteArray(13, '\1'));
    // iTXt layout: keyword, NUL, compression flag, compression method, empty language tag and NUL,
    // empty translated keyword and NUL. That gives five zero bytes before the UTF-8 text. tEXt has
    // just one NUL, and its text is Latin-1.
    if (uri && international)
        png += chunk("iTXt", QByteArray("Thumb::URI") + QByteArray(5, '\0') + uri->toUtf8());
    else if (uri)
        png += chunk("tEXt", QByteArray("Thumb::URI") + '\0' + uri->toLatin1());
    // Every thumbnail carries a modification-time chunk, even those without a URI, so the URI
    // chunk is the only thing that varies between cases.
    png += chunk("tEXt", QByteArray("Thumb::MTime") + '\0' + "1700000000");
    png += chunk("IDAT", QByteArray(64, 'x'));
    return png + chunk("IEND", {});
}

// Percent-encodes the path, so the space and non-ASCII characters in "My Trip/海边.jpg" become
// ASCII. That lets the URI survive toLatin1 in a tEXt chunk.
QString uriOf(const QString& path)
{
    return QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded());
}

// Keeps only ids, so results are compared by step and order, not by entry texts.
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
        // The script appends "$*" as one line per run, so resolvectlRuns() gets one entry per
        // invocation.
        const QString tool = env.writeFile(env.outside() + QStringLiteral("/bin/resolvectl"),
                                           "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + marker.toUtf8() + "'\nexit "
                                               + QByteArray::number(exitCode) + "\n");
        // Owner execute permission is needed for the executor to start the script; without it
        // every DNS step would fail.
        QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return tool;
    }

    // A missing marker means the tool never ran, so an empty list is returned rather than an
    // error.
    QStringList resolvectlRuns() const
    {
        QFile file(marker);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The predicate captures a constant, so tests choose whether systemd-resolved counts as
    // running without probing the machine.
    OptimizeLinuxSteps::Setup setup(const QString& resolvectl, bool resolverRuns) const
    {
        OptimizeLinuxSteps::Setup result;
        result.cacheHome = env.home() + QStringLiteral("/.cache");
        result.resolvectl = resolvectl;
        result.resolverRuns = [resolverRuns] { return resolverRuns; };
        return result;
    }

    PlaceCatalogueScope linux{PlaceCatalogue::linuxDesktop};
    TestEnv env;
    // Kept outside the home so neither thumbnail reset nor any home scan can touch it.
    QString marker = env.outside() + QStringLiteral("/resolvectl-runs.txt");
    QString thumbnails = env.home() + QStringLiteral("/.cache/thumbnails");
};

} // namespace

// Good thumbnails stay, whichever text chunk holds their URI. Thumbnails whose local file source
// is missing go. A remote URI, a thumbnail with no URI and a non-PNG file stay. Everything under
// fail/ goes, even one whose source exists.
TEST_F(LinuxOptimize, TheRunResetsTheThumbnailCacheAndFlushesTheResolverKeepingGoodThumbnails)
{
    const QString photo = env.writeFile(QStringLiteral("Pictures/My Trip/海边.jpg"), "jpeg");
    // A valid thumbnail of a missing file, placed outside the cache and linked into it below; it
    // must survive the reset.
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
        {QStringLiteral("x-large/gone.png"), thumbnail(uriOf(env.home() + QStringLiteral("/Old/folder/a.png")), true),
         false},
        {QStringLiteral("normal/remote.png"), thumbnail(QStringLiteral("smb://server/share/a.jpg")), true},
        {QStringLiteral("normal/untitled.png"), thumbnail(std::nullopt), true},
        {QStringLiteral("normal/notes.txt"), "not a thumbnail", true},
        {QStringLiteral("fail/gnome-thumbnail-factory/1.png"), thumbnail(uriOf(photo)), false},
        {QStringLiteral("fail/gnome-thumbnail-factory/2.png"), thumbnail(std::nullopt), false},
    };
    for (const Case& c : cases)
        env.writeFile(thumbnails + QLatin1Char('/') + c.relative, c.content);
    ASSERT_TRUE(QFile::link(outsideThumb, thumbnails + QStringLiteral("/normal/linked.png")));

    // The second argument lists protected step ids (as the next test shows); both it and the third
    // are empty here.
    OptimizePreviewReport report = LocalOptimizePreview::snapshot();
    const LocalOptimizeResult result
        = LocalOptimizeExecutor::run(report, {}, {}, OptimizeLinuxSteps::work(setup(fakeResolvectl(), true)));

    EXPECT_EQ(ids(result.completed), (QStringList{"system_maintenance", "cache_refresh", "network_optimization"}));
    EXPECT_TRUE(result.failed.isEmpty());
    // The Linux catalogue has 22 steps, and 3 completed, so 22 − 3 = 19 are skipped. dock_refresh
    // is not among them because it is not in that catalogue at all.
    EXPECT_EQ(result.skipped.size(), 19);
    EXPECT_FALSE(ids(result.skipped).contains(QStringLiteral("dock_refresh")));
    // One flush per DNS step: system_maintenance and network_optimization each run the tool once.
    EXPECT_EQ(resolvectlRuns(), (QStringList{"--no-ask-password flush-caches", "--no-ask-password flush-caches"}));
    for (const Case& c : cases)
        EXPECT_EQ(QFileInfo::exists(thumbnails + QLatin1Char('/') + c.relative), c.kept) << c.relative.toStdString();
    // A link is neither followed nor removed; the folders stay.
    EXPECT_TRUE(QFileInfo(thumbnails + QStringLiteral("/normal/linked.png")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outsideThumb));
    EXPECT_TRUE(QFileInfo(thumbnails + QStringLiteral("/fail/gnome-thumbnail-factory")).isDir());
    EXPECT_TRUE(QFileInfo::exists(photo));
}

// cache_refresh completes in every case. The two DNS steps are skipped, neither completed nor
// failed, when the resolver is not running or the tool path does not exist. When the tool exits 1,
// both DNS steps fail after running it once each.
TEST_F(LinuxOptimize, DnsStepsAreSkippedWithoutTheResolverAndFailWhenItRefuses)
{
    struct Case {
        bool resolverRuns;
        bool toolThere;
        int exitCode;
        QStringList completed;
        QStringList failed;
        int runs;
    };
    const QStringList dns{"system_maintenance", "network_optimization"};
    const QList<Case> cases = {
        {false, true, 0, {"cache_refresh"}, {}, 0},
        {true, false, 0, {"cache_refresh"}, {}, 0},
        {true, true, 1, {"cache_refresh"}, dns, 2},
    };
    for (const Case& c : cases) {
        // Cleared per case so the run count belongs to that case alone.
        QFile::remove(marker);
        const QString tool
            = c.toolThere ? fakeResolvectl(c.exitCode) : env.outside() + QStringLiteral("/none/resolvectl");
        const LocalOptimizeResult result = LocalOptimizeExecutor::run(
            LocalOptimizePreview::snapshot(), {}, {}, OptimizeLinuxSteps::work(setup(tool, c.resolverRuns)));
        EXPECT_EQ(ids(result.completed), c.completed);
        EXPECT_EQ(ids(result.failed), c.failed);
        EXPECT_EQ(resolvectlRuns().size(), c.runs);
    }
    // A protected step starts nothing.
    QFile::remove(marker);
    // Naming both DNS steps as protected keeps the tool from running even though the resolver is
    // up.
    const LocalOptimizeResult result
        = LocalOptimizeExecutor::run(LocalOptimizePreview::snapshot(),
                                     {QStringLiteral("system_maintenance"), QStringLiteral("network_optimization")}, {},
                                     OptimizeLinuxSteps::work(setup(fakeResolvectl(), true)));
    EXPECT_EQ(ids(result.completed), QStringList{"cache_refresh"});
    EXPECT_TRUE(resolvectlRuns().isEmpty());
}

// When the thumbnails folder is itself a link to elsewhere, the reset removes nothing, reports one
// failure, and leaves the file behind the link in place.
TEST_F(LinuxOptimize, ALinkedThumbnailFolderIsAFailureAndNothingBehindItGoes)
{
    const QString elsewhere = env.writeFile(env.outside() + QStringLiteral("/cache/fail/app/1.png"), "x");
    // The parent must exist before QFile::link can create thumbnails as a link inside it.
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

TEST_F(LinuxOptimize, ThePreviewNamesLinuxPlacesOrSaysAStepDoesNotApply)
{
    // 5000 bytes of content, but directorySize measures allocated space, so the expectation below
    // is a lower bound rather than an exact match.
    env.writeFile(thumbnails + QStringLiteral("/normal/a.png"), QByteArray(5000, 'x'));
    env.writeFile(QStringLiteral(".local/share/fonts/a.ttf"));
    env.writeFile(QStringLiteral(".local/share/fonts/b.otf"));
    env.writeFile(QStringLiteral(".config/autostart/sync.desktop"));
    env.writeFile(QStringLiteral(".config/systemd/user/backup.service"));
    env.writeFile(QStringLiteral(".config/systemd/user/backup.timer"));
    env.writeFile(QStringLiteral(".mozilla/firefox/x.default/places.sqlite"), QByteArray(8192, 'x'));

    OptimizeDetailSnapshot details;
    details.home = env.home();
    for (const bool resolver : {true, false}) {
        details.resolverRuns = [resolver] { return resolver; };
        // detailTexts gives a Chinese/English pair; value() assumes every id checked here has one.
        const auto line = [&](const char* id) { return details.detailTexts(QString::fromUtf8(id)).value(); };
        const std::pair<QString, QString> notHere{QStringLiteral("此步骤不适用于 Linux。"),
                                                  QStringLiteral("This step does not apply on Linux.")};
        EXPECT_EQ(line("system_maintenance").second,
                  resolver ? QStringLiteral("DNS cache: systemd-resolved is running") : notHere.second);
        EXPECT_EQ(line("network_optimization").second,
                  resolver ? QStringLiteral("Will refresh DNS cache and check current proxy settings.")
                           : notHere.second);
        // Measured with the same function the preview uses, so the expected text matches whatever
        // the filesystem allocates.
        const qint64 thumbnailBytes = OptimizeDetailSnapshot::directorySize(thumbnails, std::nullopt);
        EXPECT_GE(thumbnailBytes, 5000);
        EXPECT_EQ(line("cache_refresh").second, QStringLiteral("Thumbnail cache: ") + SizeText::bytes(thumbnailBytes));
        EXPECT_EQ(line("font_cache_rebuild"),
                  (std::pair{QStringLiteral("用户字体：2 项"), QStringLiteral("User fonts: 2 items")}));
        // The one autostart desktop entry gives one login item.
        EXPECT_EQ(line("login_items_audit").second, QStringLiteral("Login items and launch configs: 1 item"));
        // The two systemd user unit files, a service and its timer, are expected to give one
        // launch agent.
        EXPECT_EQ(line("launch_agents_cleanup").second, QStringLiteral("User launch agents: 1 item"));
        EXPECT_TRUE(line("sqlite_vacuum").second.startsWith(QStringLiteral("Common app databases: ")));
        // These steps have no Linux meaning, so both languages get the "does not apply" pair
        // whether or not the resolver runs.
        for (const char* id :
             {"saved_state_cleanup", "fix_broken_configs", "launch_services_rebuild", "prevent_network_dsstore",
              "spotlight_index_optimize", "periodic_maintenance", "shared_file_list_repair", "quarantine_cleanup",
              "notification_cleanup", "coreduet_cleanup"})
            EXPECT_EQ(line(id), notHere) << id;
    }

    // The Dock step is absent on Linux; the steps naming Finder name the file manager.
    const auto& items = OptimizePreviewCatalog::items();
    // 22 under the Linux catalogue against 23 mac items: the difference is dock_refresh, checked
    // just below.
    EXPECT_EQ(items.size(), 22);
    for (const auto& item : items) {
        EXPECT_NE(item.id, QStringLiteral("dock_refresh"));
        for (const QString& text : {item.zhName, item.enName, item.zhDescription, item.enDescription}) {
            EXPECT_FALSE(text.contains(QStringLiteral("Finder"))) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("QuickLook"))) << text.toStdString();
        }
    }
    // The cache step's name is taken from the Linux catalogue in both languages, naming a file
    // manager instead of Finder.
    EXPECT_EQ(OptimizePreviewCatalog::entry(QStringLiteral("cache_refresh"), {}, {}, true).english->name,
              QStringLiteral("File Manager Cache Refresh"));
    EXPECT_EQ(OptimizePreviewCatalog::entry(QStringLiteral("cache_refresh"), {}, {}, true).chinese->name,
              QStringLiteral("文件管理器缓存刷新"));
    EXPECT_EQ(OptimizePreviewCatalog::macItems().size(), 23);
}
