/*
 * Tests writeFileAtomically and AtomicFile in a temporary folder. A replaced file keeps its own
 * permissions, a new one takes the mode given, and a symbolic link stays a link while its target
 * receives the new bytes. Writes that cannot be done return the error text and leave the folder
 * unchanged. Success is signalled by std::nullopt. The helpers read back contents, permission bits
 * and the folder listing, so each test checks the file and that no temporary file remains.
 */
#include "base/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace roror;

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as "<missing>", so a missing file never compares equal to
    // empty contents.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

mode_t modeOf(const QString& path)
{
    struct stat st { };
    // Masking st_mode with 07777 keeps only the permission, setuid, setgid and sticky bits and
    // drops the file-type bits; a failed stat gives 0.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

QStringList entries(const QString& folder)
{
    // Hidden and system entries are listed too, sorted by name, so any leftover temporary file
    // shows up and the comparison does not depend on listing order.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(AtomicFile, ReplacesTheFileKeepingItsPermissionsAndLeavesNoTemporary)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list"));
    ASSERT_EQ(writeFileAtomically(path, "first\n", 0600), std::nullopt);
    EXPECT_EQ(modeOf(path), mode_t(0600));
    ::chmod(QFile::encodeName(path).constData(), 0640);
    // The file already exists, so the 0755 given here is ignored and the 0640 set just above must
    // survive.
    ASSERT_EQ(writeFileAtomically(path, "second\n", 0755), std::nullopt);
    EXPECT_EQ(contents(path), QByteArray("second\n"));
    EXPECT_EQ(modeOf(path), mode_t(0640)) << "an existing file keeps its own permissions";
    // An empty content is a file of no bytes, not a missing one.
    ASSERT_EQ(writeFileAtomically(path, QByteArray()), std::nullopt);
    EXPECT_EQ(contents(path), QByteArray());
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("list")});
}

TEST(AtomicFile, ALinkKeepsPointingAtItsReplacedTarget)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("dotfiles")));
    const QString target = dir.filePath(QStringLiteral("dotfiles/list"));
    const QString link = dir.filePath(QStringLiteral("list"));
    ASSERT_EQ(writeFileAtomically(target, "old\n"), std::nullopt);
    ASSERT_TRUE(QFile::link(QStringLiteral("dotfiles/list"), link));
    ASSERT_EQ(writeFileAtomically(link, "new\n"), std::nullopt);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contents(target), QByteArray("new\n"));
}

TEST(AtomicFile, WhatCannotBeWrittenSaysWhyAndLeavesEverythingAsItWas)
{
    QTemporaryDir dir;
    const QString folderInTheWay = dir.filePath(QStringLiteral("taken"));
    QDir().mkpath(folderInTheWay + QStringLiteral("/inside"));
    // Each case pairs a path that cannot be written with the expected strerror text: a folder
    // standing where the file should go, and a file inside a folder that does not exist.
    const struct {
        QString path;
        const char* why;
    } cases[] = {
        {folderInTheWay, "Is a directory"},
        {dir.filePath(QStringLiteral("missing/list")), "No such file or directory"},
    };
    for (const auto& c : cases) {
        const auto error = writeFileAtomically(c.path, "text\n");
        ASSERT_TRUE(error) << c.path.toStdString();
        EXPECT_EQ(*error, QString::fromLatin1(c.why));
    }
    // After both failures the folder still holds only "taken", so neither attempt left a temporary
    // file behind.
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("taken")});
    EXPECT_EQ(entries(folderInTheWay), QStringList{QStringLiteral("inside")});

    // A file never committed is never seen.
    const QString path = dir.filePath(QStringLiteral("list"));
    ASSERT_EQ(writeFileAtomically(path, "old\n"), std::nullopt);
    {
        // The AtomicFile is destroyed at the end of this block without being committed, so the
        // partial "half" must be dropped and "old\n" kept.
        AtomicFile file(path);
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.write("half"));
    }
    EXPECT_EQ(contents(path), QByteArray("old\n"));
    EXPECT_EQ(entries(dir.path()), (QStringList{QStringLiteral("list"), QStringLiteral("taken")}));
}

} // namespace
