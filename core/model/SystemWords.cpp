/*
 * Maps texts written for a Mac to the words of a Linux desktop. The first pair of functions looks
 * up a whole text in linuxRows and returns its Linux form. chineseText instead replaces the Mac's
 * Chinese words wherever they occur inside a text. Each pair has a second overload that only adds
 * the catalogue in force from placeCatalogue().
 */
#include "core/model/SystemWords.h"

namespace roror::SystemWords {

const QList<Row>& linuxRows()
{
    // Built once on first use. Each row pairs one exact Mac text with its Linux text, and the
    // Chinese and English forms are separate rows. An empty Linux text marks an item that Linux
    // lacks.
    static const QList<Row> rows{
        {QStringLiteral("Mac 清理与优化"), QStringLiteral("Linux 清理与优化")},
        {QStringLiteral("Mac Cleanup & Optimization"), QStringLiteral("Linux Cleanup & Optimization")},
        {QStringLiteral("这台 Mac"), QStringLiteral("这台电脑")},
        {QStringLiteral("This Mac"), QStringLiteral("This computer")},
        {QStringLiteral("在 Finder 中显示"), QStringLiteral("在文件管理器中显示")},
        {QStringLiteral("Show in Finder"), QStringLiteral("Show in file manager")},
        {QStringLiteral("在访达中显示"), QStringLiteral("在文件管理器中显示")},
        {QStringLiteral("Reveal in Finder"), QStringLiteral("Reveal in file manager")},
        {QStringLiteral("Preview will not change your Mac. Confirm scope first."),
         QStringLiteral("Preview will not change your computer. Confirm scope first.")},
        {QStringLiteral("Preview only lists files and does not change your Mac."),
         QStringLiteral("Preview only lists files and does not change your computer.")},
        {QStringLiteral("Preview only shows what would be handled and does not change your Mac right away."),
         QStringLiteral("Preview only shows what would be handled and does not change your computer right away.")},
        {QStringLiteral("Preview optimization items without changing your Mac."),
         QStringLiteral("Preview optimization items without changing your computer.")},
        {QStringLiteral("QuickLook 缩略图刷新"), QStringLiteral("缩略图刷新")},
        {QStringLiteral("QuickLook Thumbnails"), QStringLiteral("Thumbnails")},
        // A Linux desktop starts programs from autostart entries and keeps their settings, not login items
        // and preferences.
        {QStringLiteral("查找应用本体和偏好设置、启动项、日志、缓存等残留文件。"),
         QStringLiteral("查找应用本体和配置、自启动项、日志、缓存等残留文件。")},
        {QStringLiteral("Find apps along with leftover preferences, login items, logs, and caches."),
         QStringLiteral("Find apps along with leftover settings, autostart entries, logs, and caches.")},
        // The steps Optimize runs on Linux, as its page names them.
        {QStringLiteral("确认后刷新系统服务、重建缓存并整理诊断数据。"),
         QStringLiteral("确认后清理失效的缩略图；运行 systemd-resolved 时也清空 DNS 缓存。")},
        {QStringLiteral("After confirmation, refresh services, rebuild caches, and organize diagnostics."),
         QStringLiteral(
             "After confirmation, clean out stale thumbnails, and flush the DNS cache where systemd-resolved "
             "runs.")},
        // Linux has no Dock: the tag naming its step is not shown.
        {QStringLiteral("Dock 刷新"), QString()},
        {QStringLiteral("Dock Refresh"), QString()},
    };
    return rows;
}

QString text(const QString& macText, PlaceCatalogue catalogue)
{
    // On a Mac, or any other catalogue that is not linuxDesktop, the table is never read.
    if (catalogue == PlaceCatalogue::linuxDesktop) {
        // This is a linear scan for an exact match; the first matching row wins. A text that
        // differs by a single character, such as a missing full stop, is left as it was.
        for (const Row& row : linuxRows()) {
            if (row.mac == macText)
                return row.linux;
        }
    }
    return macText;
}

QString text(const QString& macText)
{
    return text(macText, placeCatalogue());
}

// Built once on first use. The rows are applied in this order by chineseText.
const QList<Row>& chineseWordRows()
{
    static const QList<Row> rows{
        {QStringLiteral("废纸篓"), QStringLiteral("回收站")},
        {QStringLiteral("文稿"), QStringLiteral("文档")},
    };
    return rows;
}

QString chineseText(const QString& text, PlaceCatalogue catalogue)
{
    // Only a Linux desktop changes words; for any other catalogue the text comes back as it was.
    if (catalogue != PlaceCatalogue::linuxDesktop)
        return text;
    QString said = text;
    // Replaces every occurrence inside the text, not only whole texts. For example, "移到废纸篓"
    // becomes "移到回收站". A later row also works on the result of an earlier one.
    for (const Row& row : chineseWordRows()) {
        // When the word is absent, the text is left untouched and replace() is skipped.
        if (said.contains(row.mac))
            said.replace(row.mac, row.linux);
    }
    return said;
}

QString chineseText(const QString& text)
{
    return chineseText(text, placeCatalogue());
}

} // namespace roror::SystemWords
