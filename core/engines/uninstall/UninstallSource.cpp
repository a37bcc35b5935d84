/*
 * Turns a source label and a leftover count into the text of the Source column in either language,
 * and reads such text back to say it in another language. Both directions go through kLabels,
 * indexed by the Label value, so only texts this module produced are recognised; anything else
 * passes through unchanged.
 */
#include "core/engines/uninstall/UninstallSource.h"

#include <QRegularExpression>

#include <array>
#include <utility>

namespace roror::UninstallSource {

namespace {

using Pair = std::pair<const char*, const char*>;

// In the order of Label.
constexpr std::array<Pair, 5> kLabels{{
    {"App", "App"},
    {"用户应用", "User Apps"},
    {"Flatpak（用户）", "Flatpak (user)"},
    {"AppImage", "AppImage"},
    {"主文件夹", "Home folder"},
}};

QString labelText(Label label, AppResolvedLanguage language)
{
    // at() throws for a Label value past the table's five rows, and the row order must follow the
    // enum.
    const Pair& pair = kLabels.at(static_cast<size_t>(label));
    return AppLocalization::text(QString::fromUtf8(pair.first), QString::fromUtf8(pair.second), language);
}

} // namespace

QString text(Label label, qsizetype leftovers, AppResolvedLanguage language)
{
    const QString shown = labelText(label, language);
    // A count of zero or below shows the label alone, with no dot or count.
    if (leftovers <= 0)
        return shown;
    const QString dot = QStringLiteral(" · ");
    return AppLocalization::text(
        shown + dot + QString::number(leftovers) + QStringLiteral(" 项残留"),
        shown + dot + AppLocalization::englishCount(leftovers, QStringLiteral("leftover"), QStringLiteral("leftovers")),
        language);
}

QString text(Label label, qsizetype leftovers)
{
    return text(label, leftovers, AppLocalization::currentLanguage());
}

QString inLanguage(const QString& source, AppResolvedLanguage language)
{
    // Group 1 takes the label lazily, and the optional tail takes the count before either
    // language's leftover word. For example, "App · 3 leftovers" gives "App" and "3", and "1
    // leftover" also matches.
    static const QRegularExpression form(QStringLiteral("^(.+?)(?: · ([0-9]+)(?: 项残留| leftovers?))?$"));
    const QRegularExpressionMatch match = form.match(source);
    if (!match.hasMatch())
        return source;
    // Each label is tried in both languages, so a Chinese source can be said in English and the
    // other way round.
    for (size_t i = 0; i < kLabels.size(); ++i) {
        const auto label = static_cast<Label>(i);
        const QString written = match.captured(1);
        if (written != labelText(label, AppResolvedLanguage::chinese)
            && written != labelText(label, AppResolvedLanguage::english))
            continue;
        // With no tail the count is 0, which gives the label alone again.
        const qsizetype leftovers = match.captured(2).isEmpty() ? 0 : match.captured(2).toLongLong();
        return text(label, leftovers, language);
    }
    return source;
}

} // namespace roror::UninstallSource
