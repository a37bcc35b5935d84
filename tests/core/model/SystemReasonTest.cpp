#include "core/model/SystemReason.h"
#include "tests/core/engines/QtPrinters.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

using namespace roror;

namespace {

constexpr auto zh = AppResolvedLanguage::chinese;
constexpr auto en = AppResolvedLanguage::english;

QString system(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The reasons a clean, a Trash move or a save meets are said in Chinese in the Chinese window, and
// in the system's own words in the English one; a message ending in one says it either way.
TEST(SystemReason, TheCommonReasonsAreSaidInBothLanguages)
{
    const struct {
        int error;
        const char* chinese;
    } cases[] = {
        {EACCES, "权限不足"},          {EPERM, "不允许执行此操作"},   {EROFS, "文件系统是只读的"},
        {ENOSPC, "磁盘空间不足"},      {EBUSY, "设备或资源正忙"},     {ENOENT, "文件或文件夹不存在"},
        {ENOTEMPTY, "文件夹不是空的"}, {EXDEV, "不能跨文件系统移动"}, {EIO, "输入/输出错误"},
        {ENAMETOOLONG, "文件名太长"},  {ELOOP, "符号链接层数过多"},   {ENOTDIR, "不是文件夹"},
        {EISDIR, "是一个文件夹"},      {EDQUOT, "超出了磁盘配额"},    {ETIMEDOUT, "连接超时"},
        {ENOTCONN, "共享已断开连接"},  {ESTALE, "文件句柄已失效"},    {ETXTBSY, "文件正在被使用"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::strerror(c.error));
        const QString chinese = QString::fromUtf8(c.chinese);
        EXPECT_EQ(SystemReason::text(c.error, zh), chinese);
        EXPECT_EQ(SystemReason::text(c.error, en), system(c.error));
        // Written by the system or by Qt (QFile::errorString()), after a path or a Chinese lead.
        EXPECT_EQ(SystemReason::shown(system(c.error), zh), chinese);
        EXPECT_EQ(SystemReason::shown(QStringLiteral("/h/.config/roror.conf: ") + system(c.error), zh),
                  QStringLiteral("/h/.config/roror.conf: ") + chinese);
        EXPECT_EQ(SystemReason::shown(QStringLiteral("无法移到回收站：") + system(c.error), zh),
                  QStringLiteral("无法移到回收站：") + chinese);
        // Said in Chinese when the work ran, in English after a switch.
        EXPECT_EQ(SystemReason::shown(QStringLiteral("Could not move to Trash: ") + chinese, en),
                  QStringLiteral("Could not move to Trash: ") + system(c.error));
        EXPECT_EQ(SystemReason::shown(system(c.error), en), system(c.error));
    }
    // A reason without a Chinese text stays in the system's words.
    EXPECT_EQ(SystemReason::text(EPROTO, zh), system(EPROTO));
}

TEST(SystemReason, TheSettingsFilesOwnReasonsAreSaidInChinese)
{
    const struct {
        const char* english;
        const char* chinese;
    } cases[] = {
        {"The settings could not be read: larger than the 64 MiB a settings file may hold",
         "The settings could not be read: 超过了设置文件可有的 64 MiB"},
        {"/h/roror.conf: with these settings it would be larger than the 64 MiB a settings file may hold",
         "/h/roror.conf: 使用这些设置后会超过设置文件可有的 64 MiB"},
        {"/h/roror.conf: not a regular file", "/h/roror.conf: 不是普通文件"},
        {"not a regular file", "不是普通文件"},
        {"no copy to read it from: Permission denied", "无法建立读取用的副本：权限不足"},
        // Words inside a name are not a reason.
        {"/h/not a regular file.txt is gone", "/h/not a regular file.txt is gone"},
        {"/h/Permission denied/x", "/h/Permission denied/x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SystemReason::shown(QString::fromUtf8(c.english), zh), QString::fromUtf8(c.chinese));
        EXPECT_EQ(SystemReason::shown(QString::fromUtf8(c.english), en), QString::fromUtf8(c.english));
    }
}

} // namespace
