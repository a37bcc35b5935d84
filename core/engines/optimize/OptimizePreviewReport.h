#pragma once

#include "core/model/AppLocalization.h"

#include <QList>
#include <QString>
#include <optional>

namespace roror {

// The Optimize dry run: one entry per catalogue step, in catalogue order.
struct OptimizePreviewReport {
    struct Entry {
        QString id;
        QString name; // in the language of the moment the entry was built
        QString description;
        bool safe = true;
        std::optional<QString> detail; // the live line measured on this machine

        // The texts above in one language.
        struct Texts {
            QString name;
            QString description;
            std::optional<QString> detail;

            bool operator==(const Texts&) const = default;
        };
        // The same texts in each language, where the entry was built with both: a language switch
        // shows them at once instead of when the preview is run again.
        std::optional<Texts> chinese;
        std::optional<Texts> english;

        // The texts to show in `language`: its own where the entry has them, else those above.
        Texts shown(AppResolvedLanguage language) const
        {
            const std::optional<Texts>& own = language == AppResolvedLanguage::chinese ? chinese : english;
            return own.value_or(Texts{name, description, detail});
        }

        bool operator==(const Entry&) const = default;
    };

    QList<Entry> entries;

    bool operator==(const OptimizePreviewReport&) const = default;
};

} // namespace roror
