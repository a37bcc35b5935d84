#pragma once

#include "base/PlaceCatalogue.h"

#include <QList>
#include <QString>

// The texts written for a Mac ("This Mac", "Finder", "your Mac", the program's tagline) read in the
// words of the system the program runs on. Each text is one language's; the table lists both.
namespace roror::SystemWords {

struct Row {
    QString mac;
    QString linux;
};

// Every text that reads otherwise on a Linux desktop, Chinese and English alike; an empty Linux text
// names what Linux does not have, and is not shown there.
const QList<Row>& linuxRows();

// `macText` as the catalogue's platform says it: unchanged for a Mac and for any text the table
// does not list.
QString text(const QString& macText, PlaceCatalogue catalogue);
// The same for the catalogue in force.
QString text(const QString& macText);

// A Chinese text in the words of the catalogue's platform: a Linux desktop calls the Trash 回收站
// and Documents 文档 where a Mac says 废纸篓 and 文稿. Every Chinese text the program shows is
// picked through AppLocalization::text or Tr.text, which say it this way.
QString chineseText(const QString& text, PlaceCatalogue catalogue);
QString chineseText(const QString& text);
// The Mac's words and the Linux desktop's, in that order.
const QList<Row>& chineseWordRows();

} // namespace roror::SystemWords
