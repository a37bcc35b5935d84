#include "core/model/SystemReason.h"

#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <utility>

namespace roror::SystemReason {

namespace {

struct Reason {
    int error;
    const char* zh;
};

// The reasons a clean, a move to the Trash or a save meets; each other stays in the system's words.
constexpr Reason kReasons[] = {
    {EACCES, "权限不足"},           {EPERM, "不允许执行此操作"},    {EROFS, "文件系统是只读的"},
    {ENOSPC, "磁盘空间不足"},       {EDQUOT, "超出了磁盘配额"},     {EBUSY, "设备或资源正忙"},
    {ETXTBSY, "文件正在被使用"},    {ENOENT, "文件或文件夹不存在"}, {ENOTEMPTY, "文件夹不是空的"},
    {EEXIST, "文件已存在"},         {EXDEV, "不能跨文件系统移动"},  {EIO, "输入/输出错误"},
    {ENAMETOOLONG, "文件名太长"},   {ELOOP, "符号链接层数过多"},    {ENOTDIR, "不是文件夹"},
    {EISDIR, "是一个文件夹"},       {ETIMEDOUT, "连接超时"},        {ENOTCONN, "共享已断开连接"},
    {ESTALE, "文件句柄已失效"},     {EINVAL, "参数无效"},           {EMFILE, "打开的文件过多"},
    {ENFILE, "系统打开的文件过多"}, {ENOMEM, "内存不足"},           {EFBIG, "文件太大"},
    {EAGAIN, "资源暂时不可用"},     {EINTR, "操作被中断"},          {ENODEV, "没有这个设备"},
    {ENXIO, "没有这个设备或地址"},  {EMLINK, "链接过多"},           {EOVERFLOW, "数值太大"},
    {ECONNREFUSED, "连接被拒绝"},   {EHOSTUNREACH, "无法访问主机"},
};

QString systemWords(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

const char* chineseOf(int error)
{
    for (const Reason& reason : kReasons) {
        if (reason.error == error)
            return reason.zh;
    }
    return nullptr;
}

// The settings file's own English reasons and their Chinese; %1 stands for a number.
const std::pair<const char*, const char*> kOwnReasons[] = {
    {"with these settings it would be larger than the %1 MiB a settings file may hold",
     "使用这些设置后会超过设置文件可有的 %1 MiB"},
    {"larger than the %1 MiB a settings file may hold", "超过了设置文件可有的 %1 MiB"},
    {"not a regular file", "不是普通文件"},
    {"no copy to read it from: ", "无法建立读取用的副本："},
};

// A message that ends in `from` after nothing, ": " or "：" ends in `to` instead.
bool replaceEnd(QString& message, const QString& from, const QString& to)
{
    if (message != from && !message.endsWith(QStringLiteral(": ") + from)
        && !message.endsWith(QStringLiteral("：") + from))
        return false;
    message.replace(message.size() - from.size(), from.size(), to);
    return true;
}

} // namespace

QString text(int error, AppResolvedLanguage language)
{
    const char* zh = chineseOf(error);
    if (language == AppResolvedLanguage::chinese && zh)
        return QString::fromUtf8(zh);
    return systemWords(error);
}

QString text(int error)
{
    return text(error, AppLocalization::currentLanguage());
}

QString shown(const QString& message, AppResolvedLanguage language)
{
    if (language != AppResolvedLanguage::chinese) {
        // A reason said in Chinese when the work ran goes back to the system's words.
        QString said = message;
        for (const Reason& reason : kReasons) {
            if (replaceEnd(said, QString::fromUtf8(reason.zh), systemWords(reason.error)))
                break;
        }
        return said;
    }
    QString said = message;
    for (const auto& [en, zh] : kOwnReasons) {
        const QString english = QString::fromUtf8(en);
        const qsizetype mark = english.indexOf(QLatin1String("%1"));
        if (mark < 0) {
            // A reason stands at the start of the message or after "<path>: ".
            const qsizetype at = said.indexOf(english);
            if (at == 0 || (at > 1 && said.mid(at - 2, 2) == QLatin1String(": ")))
                said.replace(at, english.size(), QString::fromUtf8(zh));
            continue;
        }
        const QRegularExpression form(QRegularExpression::escape(english.left(mark)) + QStringLiteral("([0-9]+)")
                                      + QRegularExpression::escape(english.mid(mark + 2)) + QLatin1Char('$'));
        const QRegularExpressionMatch match = form.match(said);
        if (match.hasMatch())
            said.replace(match.capturedStart(), match.capturedLength(), QString::fromUtf8(zh).arg(match.captured(1)));
    }
    // The system's reason closes the message.
    for (const Reason& reason : kReasons) {
        if (replaceEnd(said, systemWords(reason.error), QString::fromUtf8(reason.zh)))
            break;
    }
    return said;
}

QString shown(const QString& message)
{
    return shown(message, AppLocalization::currentLanguage());
}

} // namespace roror::SystemReason
