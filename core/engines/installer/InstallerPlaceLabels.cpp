/*
 * Turns each Label into its name in Chinese or English, chosen by AppLocalization::text for a
 * given language or the current one, and lets sourceInLanguage recognize a name stored in either
 * language and restate it in another.
 */
#include "core/engines/installer/InstallerPlaces.h"

#include <array>
#include <utility>

namespace roror::InstallerPlaces {

namespace {

// In the order of Label.
constexpr std::array<std::pair<const char*, const char*>, 8> kLabels{{
    {"下载", "Downloads"},
    {"桌面", "Desktop"},
    {"文稿", "Documents"},
    {"公共", "Public"},
    {"资源库", "Library"},
    {"共享", "Shared"},
    {"邮件", "Mail"},
    {"系统更新", "System Updates"},
}};

} // namespace

QString labelText(Label label, AppResolvedLanguage language)
{
    // The table follows Label's order; `at` throws on a value past its eight rows.
    const auto& pair = kLabels.at(static_cast<size_t>(label));
    return AppLocalization::text(QString::fromUtf8(pair.first), QString::fromUtf8(pair.second), language);
}

QString labelText(Label label)
{
    return labelText(label, AppLocalization::currentLanguage());
}

QString sourceInLanguage(const QString& source, AppResolvedLanguage language)
{
    // A name equal to neither language's text of any label comes back unchanged.
    for (size_t i = 0; i < kLabels.size(); ++i) {
        const auto label = static_cast<Label>(i);
        if (source == labelText(label, AppResolvedLanguage::chinese)
            || source == labelText(label, AppResolvedLanguage::english))
            return labelText(label, language);
    }
    return source;
}

} // namespace roror::InstallerPlaces
