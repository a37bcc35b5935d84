/*
 * Builds the page lines that carry a count or a date, in Chinese or English, and exposes them to
 * QML through the KitText singleton together with text helpers from ShownText and TextBreaks. Each
 * QML method turns its `chinese` flag into a language and, where a date is involved, reads the
 * current time itself. A binding that passes the interface language therefore re-evaluates when
 * that language changes.
 */
#include "app/kit/KitText.h"

#include "app/kit/RelativeDateText.h"
#include "app/kit/TextBreaks.h"
#include "core/model/ShownText.h"

#include <QDir>

#include <QQmlEngine>

namespace roror {

namespace PageLines {

std::optional<QString> lastRunLine(LastRun kind, double storedDate, qint64 count, const QDateTime& now,
                                   AppResolvedLanguage lineLanguage, AppResolvedLanguage phraseLanguage)
{
    // No relative phrase means no line at all: the nullopt passes straight up, and the QML
    // wrappers turn it into an empty string.
    const std::optional<QString> stored = RelativeDateText::storedPhrase(storedDate, now, phraseLanguage);
    if (!stored)
        return std::nullopt;
    const QString& phrase = *stored;
    const QString n = QString::number(count);
    // The Chinese form puts the count in a fixed frame with no plural; only the leading words and
    // the verb differ by kind.
    if (lineLanguage == AppResolvedLanguage::chinese) {
        if (kind == LastRun::clean)
            return QStringLiteral("上次清理 ") + phrase + QStringLiteral(" · 处理 ") + n + QStringLiteral(" 项");
        return QStringLiteral("上次优化 ") + phrase + QStringLiteral(" · 执行 ") + n + QStringLiteral(" 项");
    }
    const QString verb = kind == LastRun::clean ? QStringLiteral("Last cleaned ") : QStringLiteral("Last optimized ");
    // The English noun is chosen by englishNoun from the count, given both the singular and the
    // plural form.
    return verb + phrase + QStringLiteral(" · ") + n + QLatin1Char(' ')
        + AppLocalization::englishNoun(count, QStringLiteral("item"), QStringLiteral("items"));
}

QString selectedCount(qint64 count, AppResolvedLanguage language)
{
    if (language == AppResolvedLanguage::chinese)
        return QStringLiteral("已选中 ") + QString::number(count) + QStringLiteral(" 个");
    return QString::number(count) + QStringLiteral(" selected");
}

} // namespace PageLines

namespace {

AppResolvedLanguage languageOf(bool chinese)
{
    return chinese ? AppResolvedLanguage::chinese : AppResolvedLanguage::english;
}

} // namespace

KitText::KitText(QObject* parent)
    : QObject(parent)
{
}

KitText* KitText::create(QQmlEngine*, QJSEngine*)
{
    auto* text = new KitText;
    // Each call makes a new instance that the engine owns and deletes; the object holds no state,
    // so separate instances behave alike.
    QQmlEngine::setObjectOwnership(text, QQmlEngine::JavaScriptOwnership);
    return text;
}

QString KitText::lastCleanText(double storedDate, qint64 count, bool chinese) const
{
    // The line's words follow `chinese`, but the relative phrase follows
    // RelativeDateText::phraseLanguage(), so one line can mix the two languages.
    return PageLines::lastRunLine(PageLines::LastRun::clean, storedDate, count, QDateTime::currentDateTime(),
                                  languageOf(chinese), RelativeDateText::phraseLanguage())
        .value_or(QString());
}

QString KitText::lastOptimizeText(double storedDate, qint64 count, bool chinese) const
{
    return PageLines::lastRunLine(PageLines::LastRun::optimize, storedDate, count, QDateTime::currentDateTime(),
                                  languageOf(chinese), RelativeDateText::phraseLanguage())
        .value_or(QString());
}

QString KitText::selectedCountText(qint64 count, bool chinese) const
{
    return PageLines::selectedCount(count, languageOf(chinese));
}

QString KitText::shown(const QString& text) const
{
    return ShownText::visible(text);
}

QString KitText::shownPath(const QString& path) const
{
    // The home directory is read at each call, and the path is rewritten against it by ShownText.
    return ShownText::wholeHomePath(path, QDir::homePath());
}

QString KitText::wrapped(const QString& text) const
{
    return TextBreaks::keepLastCjkPair(text);
}

QString KitText::fitMiddle(const QString& text, const QFont& font, qreal width, int lines) const
{
    return TextBreaks::fitMiddle(text, font, width, lines);
}

} // namespace roror
