/*
 * Tests icon lookup for app bundles. AppIcon reads CFBundleIconFile from Contents/Info.plist,
 * resolves it under Contents/Resources, decodes it and scales it, and falls back to a generic
 * icon. AppIconCache keeps one decoded image per bundle path and size. AppIconProvider answers
 * asynchronous image requests, and its reads are counted by iconReadings(). The helpers build fake
 * bundles in a TestEnv with a minimal plist and a solid red icon, and isGeneric compares an image
 * with the generic icon of the same size.
 */
#include "app/pages/uninstall/AppIcon.h"
#include "app/pages/uninstall/AppIconCache.h"
#include "app/pages/uninstall/AppIconProvider.h"
#include "base/WorkKinds.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/Shares.h"
#include "tests/support/TestEnv.h"

#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QQuickImageResponse>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

using namespace roror;
using roror::test::TestEnv;

namespace {

// A null iconFile leaves the CFBundleIconFile key out entirely. An empty but non-null string would
// still write the key, with empty text.
QByteArray infoPlist(const QString& iconFile)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                     "<key>CFBundleIdentifier</key><string>com.example.app</string>";
    if (!iconFile.isNull())
        xml += "<key>CFBundleIconFile</key><string>" + iconFile.toUtf8() + "</string>";
    return xml + "</dict></plist>\n";
}

// A bundle whose icon is a red square of `side` pixels in the given format.
QString bundleWithIcon(const TestEnv& env, const QString& name, const QString& iconFile, const QString& storedAs,
                       const char* format, int side = 64)
{
    // Creates Applications/<name>.app with the plist naming iconFile and the image saved as
    // storedAs. The two differ when the plist leaves out the extension. A failed write is
    // reported, but the caller goes on.
    const QString bundle = env.makeDir(QStringLiteral("Applications/") + name + QStringLiteral(".app"));
    env.writeFile(bundle + QStringLiteral("/Contents/Info.plist"), infoPlist(iconFile));
    env.makeDir(bundle + QStringLiteral("/Contents/Resources"));
    QImage icon(side, side, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    QImageWriter writer(bundle + QStringLiteral("/Contents/Resources/") + storedAs, format);
    EXPECT_TRUE(writer.write(icon)) << writer.errorString().toStdString();
    return bundle;
}

// The generic icon is made at the image's own size, so the comparison is pixel for pixel.
bool isGeneric(const QImage& image)
{
    return image == AppIcon::genericIcon(image.size());
}

} // namespace

TEST(AppIcon, BundleIconFileIsFoundDecodedAndScaled)
{
    TestEnv env;
    const struct {
        const char* iconFile;
        const char* storedAs;
        const char* format;
    } cases[] = {
        {"AppIcon", "AppIcon.icns", "icns"}, // the usual form: no extension in Info.plist
        {"AppIcon.icns", "AppIcon.icns", "icns"},
        {"Logo.png", "Logo.png", "png"},
    };
    // Each case writes a bundle named after its format, and then checks both the resolved path and
    // the decoded result.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.storedAs);
        const QString bundle = bundleWithIcon(env, QString::fromLatin1(c.format), QString::fromLatin1(c.iconFile),
                                              QString::fromLatin1(c.storedAs), c.format);
        // In the first case the plist says "AppIcon", yet the expected path ends in AppIcon.icns,
        // so the .icns extension is added when the plist gives none.
        ASSERT_EQ(AppIcon::iconFile(bundle), bundle + QStringLiteral("/Contents/Resources/") + c.storedAs);
        // The 64x64 red square is scaled down to 48x48, and its centre pixel (24, 24) must still
        // be red.
        const QImage image = AppIcon::load(bundle, QSize(48, 48));
        ASSERT_EQ(image.size(), QSize(48, 48));
        EXPECT_EQ(QColor(image.pixel(24, 24)), QColor(Qt::red));
    }
}

// Covers five ways to lack a usable icon: no plist, no icon key, a key naming a missing file, a
// relative path that climbs out of the bundle, and a file that is not an image. Each must load as
// a 24x24 generic icon.
TEST(AppIcon, WithoutAUsableIconTheGenericOneIsShown)
{
    TestEnv env;
    const QString outsideIcon = env.outside() + QStringLiteral("/secret.png");
    // The image outside the bundle really exists, so the escaping case shows that such a path is
    // refused, not merely missing.
    QImage(8, 8, QImage::Format_ARGB32).save(outsideIcon);

    const QString noPlist = env.makeDir(QStringLiteral("Applications/Bare.app"));
    const QString noKey = env.makeDir(QStringLiteral("Applications/NoKey.app"));
    env.writeFile(noKey + QStringLiteral("/Contents/Info.plist"), infoPlist(QString()));
    const QString missing = env.makeDir(QStringLiteral("Applications/Missing.app"));
    env.writeFile(missing + QStringLiteral("/Contents/Info.plist"), infoPlist(QStringLiteral("Gone")));
    const QString escaping = env.makeDir(QStringLiteral("Applications/Escaping.app"));
    env.writeFile(escaping + QStringLiteral("/Contents/Info.plist"),
                  infoPlist(QStringLiteral("../../../../outside/secret.png")));
    const QString broken = env.makeDir(QStringLiteral("Applications/Broken.app"));
    env.writeFile(broken + QStringLiteral("/Contents/Info.plist"), infoPlist(QStringLiteral("Icon.icns")));
    env.writeFile(broken + QStringLiteral("/Contents/Resources/Icon.icns"), "not an image");

    for (const QString& bundle : {noPlist, noKey, missing, escaping, broken}) {
        SCOPED_TRACE(bundle.toStdString());
        const QImage image = AppIcon::load(bundle, QSize(24, 24));
        ASSERT_EQ(image.size(), QSize(24, 24));
        EXPECT_TRUE(isGeneric(image));
    }
    // For the escaping bundle, iconFile yields no path at all, rather than a path that then fails
    // to decode.
    EXPECT_FALSE(AppIcon::iconFile(escaping));
}

TEST(AppIcon, WideIconKeepsItsShapeInsideTheSquare)
{
    TestEnv env;
    const QString bundle = env.makeDir(QStringLiteral("Applications/Wide.app"));
    env.writeFile(bundle + QStringLiteral("/Contents/Info.plist"), infoPlist(QStringLiteral("Wide.png")));
    env.makeDir(bundle + QStringLiteral("/Contents/Resources"));
    QImage wide(200, 100, QImage::Format_ARGB32);
    wide.fill(Qt::blue);
    wide.save(bundle + QStringLiteral("/Contents/Resources/Wide.png"));
    // Scaling 200x100 into a 48x48 box keeps the aspect ratio: the long side becomes 48 and the
    // short side halves with it to 24.
    EXPECT_EQ(AppIcon::load(bundle, QSize(48, 48)).size(), QSize(48, 24));
}

TEST(AppIconCache, DecodesEachPathAndSizeOnce)
{
    TestEnv env;
    const QString bundle
        = bundleWithIcon(env, QStringLiteral("Cached"), QStringLiteral("Icon.png"), QStringLiteral("Icon.png"), "png");
    // The first image() call decodes and stores only the 24x24 entry. After the file is deleted,
    // 24x24 still comes from the cache, while 48x48 was never stored and falls back to the generic
    // icon.
    AppIconCache cache;
    EXPECT_FALSE(cache.contains(bundle, QSize(24, 24)));
    const QImage first = cache.image(bundle, QSize(24, 24));
    EXPECT_TRUE(cache.contains(bundle, QSize(24, 24)));
    EXPECT_FALSE(cache.contains(bundle, QSize(48, 48)));
    // Gone from disk, still shown: the second request never reads the file again.
    ASSERT_TRUE(QFile::remove(bundle + QStringLiteral("/Contents/Resources/Icon.png")));
    EXPECT_EQ(cache.image(bundle, QSize(24, 24)), first);
    EXPECT_TRUE(isGeneric(cache.image(bundle, QSize(48, 48))));
}

// Icon reads held by a dead share never stop later icons: with more of them stuck than there are
// icon threads, an icon of a local bundle still comes. Images let go while their reads wait (a page
// left) are not touched by those reads once the share goes.
TEST(AppIconProvider, IconsStuckOnADeadShareLeaveLaterIconsGoing)
{
    ROROR_WITH_DEAD_SHARES();
    TestEnv env;
    // The share sits at env.outside()/nas, and the test stops if the share reports a problem while
    // being set up.
    auto share = std::make_unique<roror::test::DeadShare>(env.outside() + QStringLiteral("/nas"));
    ASSERT_TRUE(share->problem().isEmpty()) << share->problem().toStdString();
    const QString local
        = bundleWithIcon(env, QStringLiteral("Local"), QStringLiteral("Logo.png"), QStringLiteral("Logo.png"), "png");

    AppIconProvider provider;
    QList<QQuickImageResponse*> stuck;
    // Each request id is the bundle path, percent-encoded.
    for (int i = 0; i < 6; ++i)
        stuck.append(provider.requestImageResponse(
            QString::fromUtf8(QUrl::toPercentEncoding(share->folder() + QStringLiteral("/App%1.app").arg(i))),
            QSize(32, 32)));
    // This response is not kept; the test watches the shared cache instead.
    provider.requestImageResponse(QString::fromUtf8(QUrl::toPercentEncoding(local)), QSize(32, 32));
    // Its image is kept once decoded (it may come before anything could listen for it).
    EXPECT_TRUE(roror::test::eventually([&] { return AppIconCache::shared().contains(local, QSize(32, 32)); }))
        << "a local icon never came";

    // The stuck responses are deleted while their reads still wait. Only then is the share
    // removed, which lets those reads return with nothing left to deliver to.
    qDeleteAll(stuck);
    share.reset();
    // Every icon read, stuck or not, must have returned so that the running count falls to zero.
    EXPECT_TRUE(roror::test::eventually([] { return roror::iconReadings().runningCount() == 0; }))
        << "reads on a share that went never returned";
}
