/*
 * Binds the protection-list sheet to the model: the text property reads and writes the model's
 * whitelist text, and m_file is given the model's members for load errors, loading, saving and
 * closing the sheet. setModel swaps the one text connection and passes the model on to m_file.
 */
#include "app/pages/clean/CleanProtectionEditor.h"

#include "app/model/AppModel.h"
#include "core/engines/clean/CleanWhitelistStore.h"

namespace roror {

// m_file gets the model members it works through and the refusal message in both languages, shown
// when a failed read blocks saving.
CleanProtectionEditor::CleanProtectionEditor(QObject* parent)
    : QObject(parent)
    , m_file({&AppModel::cleanWhitelistLoadError, &AppModel::cleanWhitelistLoading,
              &AppModel::cleanWhitelistLoadErrorChanged, &AppModel::saveCleanWhitelistEditor,
              &AppModel::setShowingCleanProtectionSheet,
              QStringLiteral("保护名单没有读取成功，为避免覆盖原来的文件，现在不能保存。"),
              QStringLiteral(
                  "The protection list could not be read, so it cannot be saved without overwriting the file.")})
{
}

void CleanProtectionEditor::setModel(AppModel* model)
{
    if (model == m_model)
        return;
    // Dropping the old connection first keeps a previous model's text changes from reaching this
    // editor.
    disconnect(m_textConnection);
    m_model = model;
    if (m_model)
        m_textConnection
            = connect(m_model, &AppModel::cleanWhitelistTextChanged, this, &CleanProtectionEditor::textChanged);
    m_file.setModel(model);
    // The text now comes from another model, or is empty with none, so it is announced even if
    // unchanged.
    emit textChanged();
    emit modelChanged();
}

QString CleanProtectionEditor::text() const
{
    return m_model ? m_model->cleanWhitelistText() : QString();
}

void CleanProtectionEditor::setText(const QString& text)
{
    // The editor writes back every keystroke; an unchanged text is not a change.
    if (m_model && text != m_model->cleanWhitelistText())
        m_model->setCleanWhitelistText(text);
}

void CleanProtectionEditor::restoreDefaults()
{
    if (m_model)
        m_model->setCleanWhitelistText(CleanWhitelistStore::defaultPatterns().join(QLatin1Char('\n')));
}

} // namespace roror
