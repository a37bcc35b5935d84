/*
 * Loads a small QML item whose properties read texts through Tr's text and systemText calls, then
 * checks the four resulting strings for each pairing of platform catalogue and interface language.
 * Each case sets its catalogue for one pass of the loop, loads the view in English and only then
 * switches language, so the texts checked are the ones updated live.
 */
#include "tests/support/PlaceCatalogueScope.h"
#include "tests/support/ViewFixture.h"

#include <gtest/gtest.h>

namespace roror::test {
namespace {

class PlatformWordsView : public ViewTest { };

// The views' one pick (Tr) says a text in the words of the platform's catalogue, in both languages
// and live across a switch; a Mac keeps its own.
TEST_F(PlatformWordsView, TheViewsSayTheTrashAndTheFileManagerAsThePlatformDoes)
{
    const QByteArray qml
        = "import QtQuick\nimport Roror.Kit\nItem {\n"
          "  property string trash: Tr.text(\"移到废纸篓？\", \"Move to Trash?\")\n"
          "  property string documents: Tr.text(\"文稿\", \"Documents\")\n"
          "  property string reveal: Tr.systemText(\"在访达中显示\", \"Reveal in Finder\")\n"
          "  property string brand: Tr.systemText(\"Mac 清理与优化\", \"Mac Cleanup & Optimization\")\n"
          "}\n";
    // The expected texts follow the order in which the properties are read below: trash,
    // documents, reveal, brand.
    const struct {
        PlaceCatalogue catalogue;
        AppLanguagePreference language;
        QStringList texts;
    } cases[] = {
        {PlaceCatalogue::linuxDesktop,
         AppLanguagePreference::chinese,
         {QStringLiteral("移到回收站？"), QStringLiteral("文档"), QStringLiteral("在文件管理器中显示"),
          QStringLiteral("Linux 清理与优化")}},
        {PlaceCatalogue::linuxDesktop,
         AppLanguagePreference::english,
         {QStringLiteral("Move to Trash?"), QStringLiteral("Documents"), QStringLiteral("Reveal in file manager"),
          QStringLiteral("Linux Cleanup & Optimization")}},
        {PlaceCatalogue::macOS,
         AppLanguagePreference::chinese,
         {QStringLiteral("移到废纸篓？"), QStringLiteral("文稿"), QStringLiteral("在访达中显示"),
          QStringLiteral("Mac 清理与优化")}},
    };
    for (const auto& c : cases) {
        const PlaceCatalogueScope catalogue(c.catalogue);
        view().setLanguage(AppLanguagePreference::english);
        QQuickItem* root = view().loadText(qml);
        ASSERT_NE(root, nullptr) << view().warnings().join('\n').toStdString();
        // Switching after the load is what tests the live update; loading straight in c.language
        // would pass even if the texts never followed a switch.
        view().setLanguage(c.language);
        const QStringList texts{root->property("trash").toString(), root->property("documents").toString(),
                                root->property("reveal").toString(), root->property("brand").toString()};
        EXPECT_EQ(texts, c.texts);
    }
}

} // namespace
} // namespace roror::test
