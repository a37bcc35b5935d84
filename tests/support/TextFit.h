#pragma once

#include <QQuickItem>
#include <QStringList>

namespace roror::test {

// Every shown Text below `root` that is cut (elided) although its natural width fits the width it
// was given, each as "objectName (or text): natural width N in width W". Empty when none.
QStringList textsCutWithRoom(QQuickItem* root);

// The lines a Text item shows, as it lays its text out (its font, width, wrap mode and line limit),
// each with the invisible break marks (zero-width space, word joiner) taken out.
QStringList shownLines(QQuickItem* text);

} // namespace roror::test
