/*
 * Layout checks for view tests. textsCutWithRoom walks a Quick item tree and reports shown Text
 * items that are elided although their natural width fits. shownLines lays a Text out again with
 * QTextLayout to list the lines it shows.
 */
#include "tests/support/TextFit.h"

#include <QFont>
#include <QTextLayout>

namespace roror::test {
namespace {

bool seen(const QQuickItem* item)
{
    // Every ancestor must be visible with opacity above zero, and a zero-width item also counts as
    // unseen.
    for (const QQuickItem* at = item; at; at = at->parentItem()) {
        if (!at->isVisible() || at->opacity() <= 0)
            return false;
    }
    return item->width() > 0;
}

void walk(QQuickItem* item, QStringList& out)
{
    // A hidden item ends the walk for its whole subtree.
    if (!item->isVisible())
        return;
    // Text.ElideNone is 3; "truncated" tells whether the text shown was cut.
    constexpr int elideNone = 3;
    if (item->inherits("QQuickText") && item->property("elide").toInt() != elideNone
        && item->property("truncated").toBool() && seen(item)) {
        // Layouts give whole pixels: a text within half a pixel of its width was meant to fit.
        const qreal natural = item->implicitWidth();
        // Example: natural width 100.4 in width 100 is reported, while 100.6 is not.
        if (natural <= item->width() + 0.5) {
            // Falls back to the shown text when the item has no objectName.
            const QString name = item->objectName().isEmpty() ? item->property("text").toString() : item->objectName();
            out.append(QStringLiteral("%1: natural width %2 in width %3").arg(name).arg(natural).arg(item->width()));
        }
    }
    for (QQuickItem* child : item->childItems())
        walk(child, out);
}

} // namespace

QStringList textsCutWithRoom(QQuickItem* root)
{
    QStringList out;
    if (root)
        walk(root, out);
    return out;
}

QStringList shownLines(QQuickItem* text)
{
    const QString shown = text->property("text").toString();
    QTextLayout layout(shown, text->property("font").value<QFont>());
    QTextOption option;
    // Text.WrapMode has the values of QTextOption::WrapMode.
    option.setWrapMode(static_cast<QTextOption::WrapMode>(text->property("wrapMode").toInt()));
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    const int limit = text->property("maximumLineCount").toInt();
    QStringList lines;
    layout.beginLayout();
    // The loop stops once maximumLineCount lines are listed.
    for (QTextLine line = layout.createLine(); line.isValid() && lines.size() < limit; line = layout.createLine()) {
        // Each line gets the item's width, so wrapping breaks where the item would.
        line.setLineWidth(text->width());
        lines.append(shown.mid(line.textStart(), line.textLength()).remove(QChar(0x200B)).remove(QChar(0x2060)));
    }
    layout.endLayout();
    return lines;
}

} // namespace roror::test
