#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <memory>

#include "editors/EditorRules.h"
// QPointer<Table> below needs the whole class in every file that includes this.
#include "store/engine/Table.h"

class FieldBinding;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QCloseEvent;
class QShowEvent;
class QVBoxLayout;
class TableNavigator;
struct ProgramState;

// What every editor of a block table is: a table cursor on one block table,
// the navigator over it, a form of bound fields, and a close that settles
// the record, runs the editor's close rules and offers to update the
// central unit for the editor's send kind. An editor builds its form (into
// form()) with the bind...() calls, gives its rule class to setRules() and
// adds what only a window does in closeRules().
class EditorWindow : public QDialog {
    Q_OBJECT
public:
    struct Setup {
        QString form;        // object name and prefix of its texts ("F_Accesos")
        QString tableSuffix; // the block table ("_Access")
        QString sendKind;    // the update prompt's send kind ("ACC"); empty for none
        bool modalWizard = false; // the send wizard after the update prompt is shown modally
        bool startWizard = false; // OK in the update prompt starts the send at once (no "Confirm")
    };

    EditorWindow(ProgramState &state, const QString &installation, const QString &block, const Setup &setup,
                 QWidget *parent = nullptr);
    ~EditorWindow() override;

    QString installation() const { return m_installation; }
    QString block() const { return m_block; }
    const Setup &setup() const { return m_setup; }
    ProgramState &state() { return m_state; }
    // Work folder + N_B + the table suffix.
    QString tableFileName() const;
    // The work and system folders, the installation and the block.
    EditorContext context() const;

    // The editor's rules: attached to table() (defaults, checks, device
    // usage), told of each field the operator leaves, and run on close.
    void setRules(std::unique_ptr<EditorRules> rules);
    EditorRules *rules() const { return m_rules.get(); }

    // Bindings of the form's controls to fields of table(); leaving a field
    // runs the rules' fieldLeft() and shows every field again.
    FieldBinding *bind(QLineEdit *edit, const QString &field);
    FieldBinding *bind(QCheckBox *box, const QString &field);
    FieldBinding *bind(QComboBox *combo, const QString &field);
    FieldBinding *bind(QSpinBox *spin, const QString &field);
    FieldBinding *bindLookup(QComboBox *combo, const QString &field);
    FieldBinding *bindTime(QLineEdit *edit, const QString &field);
    FieldBinding *bindDate(QLineEdit *edit, const QString &field);
    // Shows the current record in every bound control again.
    void showFields();

    Table *table() const { return m_table; }
    TableNavigator *navigator() const { return m_navigator; }
    // The widget the editor builds its form in (below the navigator).
    QWidget *form() const { return m_form; }

    // Opens the block table on its first record; false with the engine's
    // text shown when it cannot be opened.
    bool openTable();
    // Moves to the record whose fields equal the values; stays on the first
    // record when there is none (or no values are given).
    bool positionOn(const QStringList &fields, const QVariantList &values);

    // Captions of the form's objects from the language file, by object name
    // (`<form>_<objectName>_caption`); the window title is `<form>_caption`.
    void applyTexts();

    // Read-only: nothing can be changed, and closing skips every closing step.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    // The update prompt is not shown on close (an editor opened hidden only
    // for its close rules).
    void setUpdatePromptShown(bool shown) { m_promptShown = shown; }

    // The closing steps without closing: the pending edit is posted (also the
    // current record again while repostOnClose() is on), the close rules run
    // and the update prompt is shown. False when a save was refused: the
    // record stays in edit and the window stays open.
    bool finishEditing();

protected:
    // Run after the record is settled and the rules' own close rules, before
    // the update prompt.
    virtual void closeRules() {}
    // A field was left (after the rules normalised it).
    virtual void fieldLeft(const QString &field) { Q_UNUSED(field); }
    // Whether closing posts the current record again when nothing is pending
    // (so its save rules and device usage run once more).
    virtual bool repostOnClose() const { return true; }
    // Posts what the operator left pending in the window's other tables,
    // after the record of table() is settled; false (the refusal shown)
    // keeps the window open with the typed values in place.
    virtual bool settleOtherTables() { return true; }

    void closeEvent(QCloseEvent *event) override;
    // Return in a field must not press a button (close the editor, toggle a
    // day): no button of an editor is a default button.
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    bool settleRecord();
    FieldBinding *adopt(FieldBinding *binding);
    void onFieldLeft(const QString &field);

    ProgramState &m_state;
    QString m_installation;
    QString m_block;
    Setup m_setup;
    QPointer<Table> m_table;
    TableNavigator *m_navigator = nullptr;
    QWidget *m_form = nullptr;
    std::unique_ptr<EditorRules> m_rules;
    QList<FieldBinding *> m_bindings;
    bool m_readOnly = false;
    bool m_promptShown = true;
    bool m_finished = false;
};
