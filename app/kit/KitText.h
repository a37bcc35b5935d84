#pragma once

#include "core/model/AppLocalization.h"

#include <QDateTime>
#include <QFont>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace roror {

// Lines of the pages' headers and filter rows that carry a number or a date.
namespace PageLines {

enum class LastRun { clean, optimize };

// "Last cleaned 3 days ago · 42 items" / "上次清理 3天前 · 处理 42 项" (and the optimize forms), or
// none when the feature never ran (`storedDate`, seconds since 1970, not above 0). The relative
// phrase is in `phraseLanguage` (the system's), the rest in `lineLanguage` (the interface's).
std::optional<QString> lastRunLine(LastRun kind, double storedDate, qint64 count, const QDateTime& now,
                                   AppResolvedLanguage lineLanguage, AppResolvedLanguage phraseLanguage);

// "3 selected" / "已选中 3 个".
QString selectedCount(qint64 count, AppResolvedLanguage language);

} // namespace PageLines

// The lines above for QML. Each call names the interface language so that a binding
// re-evaluates when it changes: `KitText.lastCleanText(model.lastCleanDate, model.lastCleanCount, Loc.chinese)`.
class KitText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit KitText(QObject* parent = nullptr);
    static KitText* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    // Empty when the feature never ran.
    Q_INVOKABLE QString lastCleanText(double storedDate, qint64 count, bool chinese) const;
    Q_INVOKABLE QString lastOptimizeText(double storedDate, qint64 count, bool chinese) const;
    Q_INVOKABLE QString selectedCountText(qint64 count, bool chinese) const;
    // A name or path from outside on one line and in its own order (ShownText::visible).
    Q_INVOKABLE QString shown(const QString& text) const;
    // A path as a row shows it: shown(), a path in the home written from "~"; the row elides it.
    Q_INVOKABLE QString shownPath(const QString& path) const;
    // A message of an alert, made to wrap well (TextBreaks::keepLastCjkPair).
    Q_INVOKABLE QString wrapped(const QString& text) const;
    // `text` cut in the middle to take at most `lines` wrapped lines (TextBreaks::fitMiddle).
    Q_INVOKABLE QString fitMiddle(const QString& text, const QFont& font, qreal width, int lines) const;
};

} // namespace roror
