/*
 * Maps a size, a weight, a design name and the language to QFont values for QML, and loads font
 * engines ahead of use. QML gets one instance through create(), owned by the script engine.
 * usesEnglish stores nothing: it reads the shared setting on each call, and the setting's
 * preference-change signal is forwarded as usesEnglishChanged so bindings naming it are evaluated
 * again. makeFont orders families by language and sets a whole-pixel size directly or a fractional
 * one through points.
 */
#include "app/kit/AppTypography.h"

#include "core/model/LocalizationSettings.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QScreen>
#include <QTextLayout>
#include <cmath>

namespace roror {

namespace {

const QString cjkSans = QStringLiteral("Noto Sans CJK SC");
const QString cjkSerif = QStringLiteral("Noto Serif CJK SC");

void setSize(QFont& font, qreal size)
{
    // A zero or negative size becomes 1 pixel.
    if (size <= 0)
        size = 1;
    // Within 0.01 of a whole number the size counts as whole: 17.004 becomes 17 px. A size of 13.5
    // at 96 dpi becomes 10.125 pt.
    if (std::abs(size - std::round(size)) < 0.01) {
        font.setPixelSize(int(std::round(size)));
        return;
    }
    // Pixel sizes are whole numbers; a fractional one goes through points at the screen's DPI.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, 96 dpi is assumed.
    const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    font.setPointSizeF(size * 72.0 / dpi);
}

} // namespace

AppTypography::AppTypography(QObject* parent)
    : QObject(parent)
{
    // This forwarding is the only notification usesEnglish gets, since the property has no stored
    // value to change.
    connect(&LocalizationSettings::shared(), &LocalizationSettings::preferenceChanged, this,
            &AppTypography::usesEnglishChanged);
}

AppTypography* AppTypography::create(QQmlEngine*, QJSEngine*)
{
    auto* typography = new AppTypography;
    // Script ownership lets the QML engine delete the singleton it asked for.
    QQmlEngine::setObjectOwnership(typography, QQmlEngine::JavaScriptOwnership);
    return typography;
}

bool AppTypography::usesEnglishNow()
{
    return LocalizationSettings::shared().resolvedLanguage() == AppResolvedLanguage::english;
}

AppTypography::Design AppTypography::designFromName(const QString& name)
{
    if (name == QLatin1String("serif"))
        return Design::serif;
    if (name == QLatin1String("rounded"))
        return Design::rounded;
    if (name == QLatin1String("monospaced"))
        return Design::monospaced;
    return Design::standard;
}

QStringList AppTypography::families(Design design, bool english)
{
    // English puts the Latin family first, otherwise the CJK one; monospaced is the same in both.
    // Rounded outside English falls back to the standard sans, not to the rounded family.
    switch (design) {
    case Design::monospaced:
        return {QStringLiteral("JetBrains Mono"), cjkSans};
    case Design::serif:
        return english ? QStringList{QStringLiteral("Noto Serif"), cjkSerif}
                       : QStringList{cjkSerif, QStringLiteral("Noto Serif")};
    case Design::rounded:
        return english ? QStringList{QStringLiteral("Quicksand"), cjkSans}
                       : QStringList{cjkSans, QStringLiteral("Inter")};
    case Design::standard:
        break;
    }
    return english ? QStringList{QStringLiteral("Inter"), cjkSans} : QStringList{cjkSans, QStringLiteral("Inter")};
}

QFont AppTypography::makeFont(qreal size, int weight, Design design, bool english)
{
    QFont font;
    font.setFamilies(families(design, english));
    // The weight is clamped to QFont's range: 1000 becomes 900 and 50 becomes 100.
    font.setWeight(QFont::Weight(std::clamp(weight, 100, 900)));
    // The style hint picks a generic fallback when none of the families is installed.
    font.setStyleHint(design == Design::monospaced  ? QFont::Monospace
                          : design == Design::serif ? QFont::Serif
                                                    : QFont::SansSerif);
    setSize(font, size);
    return font;
}

QFont AppTypography::makeSymbolFont(qreal size, int weight)
{
    QFont font;
    font.setFamilies({QStringLiteral("Material Icons")});
    font.setWeight(QFont::Weight(std::clamp(weight, 100, 900)));
    // The icon font draws its glyphs in 20 of 24 units of the em; a symbol sits a little larger
    // than the letters of the same size.
    setSize(font, std::round(size * 1.2));
    return font;
}

QFont AppTypography::font(qreal size, int weight, const QString& design, bool english) const
{
    return makeFont(size, weight, designFromName(design), english);
}

QFont AppTypography::symbolFont(qreal size, int weight) const
{
    return makeSymbolFont(size, weight);
}

int AppTypography::prepareFonts(const QVariantList& fonts) const
{
    // Letters, figures and, in Chinese, a CJK character: the engines and fallbacks rows use.
    const QString sample = usesEnglishNow() ? QStringLiteral("Ag 09") : QStringLiteral("Ag 09 \u5929");
    int prepared = 0;
    for (const QVariant& value : fonts) {
        // Values that are not fonts are skipped and not counted in the result.
        if (value.metaType() != QMetaType::fromType<QFont>())
            continue;
        const QFont font = value.value<QFont>();
        // A text item asks for the line height and shapes its line: the same two lookups.
        QFontMetricsF(font).height();
        QTextLayout layout(sample, font);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (line.isValid())
            line.setLineWidth(1.0e6);
        layout.endLayout();
        ++prepared;
    }
    return prepared;
}

} // namespace roror
