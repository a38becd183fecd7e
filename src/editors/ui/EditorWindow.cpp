/*
 * Implements the common block-table editor dialog. The constructor opens a cursor on the block
 * table and lays the navigator above the form. Every bind...() call ties a control to that same
 * table and routes its field-left signal to onFieldLeft, which runs the rules, shows every field
 * again and calls the subclass hook. Both closeEvent and done go through finishEditing. It posts
 * the current record and the other tables, runs the close rules once, then shows the update prompt
 * or the send wizard. A refused save keeps the dialog open with the record still in edit.
 */
#include "editors/ui/EditorWindow.h"

#include "common/ui/FormKit.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "platform/Dialogs.h"
#include "store/TableFamilies.h"
#include "store/engine/EngineError.h"
#include "store/engine/Table.h"
#include "store/ui/FieldBinding.h"
#include "store/ui/TableNavigator.h"
#include "transfer/UpdatePrompt.h"
#include "transfer/ui/SendWizard.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

EditorWindow::EditorWindow(ProgramState &state, const QString &installation, const QString &block,
                           const Setup &setup, QWidget *parent)
    : QDialog(parent), m_state(state), m_installation(installation), m_block(block), m_setup(setup)
{
    setObjectName(setup.form);
    // The file name is the installation and block prefix, then the setup's suffix, then .db. The
    // table is parented to the dialog, which deletes it.
    m_table = new Table(state.workFolder, TableFamilies::blockPrefix(installation, block) + setup.tableSuffix + QStringLiteral(".db"),
                        this);
    m_navigator = new TableNavigator(m_table, this);
    m_navigator->setObjectName(QStringLiteral("Navigator"));
    m_form = new QWidget(this);
    m_form->setObjectName(QStringLiteral("Form"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_navigator);
    layout->addWidget(m_form, 1);
}

EditorWindow::~EditorWindow()
{
    // The QPointer test skips the detach when the table no longer exists.
    if (m_rules && m_table)
        m_rules->detach(*m_table);
}

EditorContext EditorWindow::context() const
{
    EditorContext c;
    c.workFolder = m_state.workFolder;
    c.systemFolder = m_state.systemFolder;
    c.installation = m_installation;
    c.block = m_block;
    c.interactive = true;
    return c;
}

void EditorWindow::setRules(std::unique_ptr<EditorRules> rules)
{
    // The rules being replaced are detached before the new ones attach to the same table.
    if (m_rules)
        m_rules->detach(*m_table);
    m_rules = std::move(rules);
    if (m_rules) {
        m_rules->attach(*m_table);
        // The defaults the rules give a new record are shown at once.
        m_table->onNewRecord = [this, fill = std::move(m_table->onNewRecord)](Table &t) {
            fill(t);
            showFields();
        };
        // A save the rules hold back so that the operator sees what they
        // changed (a zero-filled device) shows the record as it now stands.
        m_table->beforePost = [this, check = std::move(m_table->beforePost)](Table &t) {
            // The Abort is rethrown after the redisplay, so the post still fails and settleRecord
            // keeps the window open.
            try {
                check(t);
            } catch (const Abort &) {
                showFields();
                throw;
            }
        };
    }
    // Without rules, the navigator gets an empty repeated-key text.
    m_navigator->setRepeatedKeyText(m_rules ? m_rules->repeatedKeyText() : QString());
}

FieldBinding *EditorWindow::adopt(FieldBinding *binding)
{
    // A binding made after setReadOnly() still takes the current read-only state.
    binding->setReadOnly(m_readOnly);
    connect(binding, &FieldBinding::left, this, &EditorWindow::onFieldLeft);
    m_bindings << binding;
    return binding;
}

FieldBinding *EditorWindow::bind(QLineEdit *edit, const QString &field)
{
    return adopt(new FieldBinding(m_table, field, edit, this));
}
FieldBinding *EditorWindow::bind(QCheckBox *box, const QString &field)
{
    return adopt(new FieldBinding(m_table, field, box, this));
}
FieldBinding *EditorWindow::bind(QComboBox *combo, const QString &field)
{
    return adopt(new FieldBinding(m_table, field, combo, this));
}
FieldBinding *EditorWindow::bind(QSpinBox *spin, const QString &field)
{
    return adopt(new FieldBinding(m_table, field, spin, this));
}
FieldBinding *EditorWindow::bindLookup(QComboBox *combo, const QString &field)
{
    return adopt(FieldBinding::lookup(m_table, field, combo, this));
}
FieldBinding *EditorWindow::bindTime(QLineEdit *edit, const QString &field)
{
    return adopt(FieldBinding::time(m_table, field, edit, this));
}
FieldBinding *EditorWindow::bindDate(QLineEdit *edit, const QString &field)
{
    return adopt(FieldBinding::date(m_table, field, edit, this));
}

void EditorWindow::showFields()
{
    for (FieldBinding *binding : std::as_const(m_bindings))
        binding->show();
}

void EditorWindow::onFieldLeft(const QString &field)
{
    // Rules run only while a record is in edit or insert. An Abort is swallowed because the rule
    // has already shown its reason, and other engine errors are reported. In every case the fields
    // are shown again and the subclass hook runs.
    if (m_rules && m_table->isOpen() && m_table->state() != Table::State::Browse) {
        try {
            m_rules->fieldLeft(*m_table, field);
        } catch (const Abort &) {
        } catch (const EngineError &e) {
            FormKit::reportError(e);
        }
    }
    showFields();
    fieldLeft(field);
}

QString EditorWindow::tableFileName() const { return m_table->fileName(); }

bool EditorWindow::openTable()
{
    try {
        // An engine error while opening or while moving to the first record is shown and turned
        // into false.
        m_table->open();
        m_table->first();
    } catch (const EngineError &e) {
        FormKit::reportError(e);
        return false;
    }
    return true;
}

bool EditorWindow::positionOn(const QStringList &fields, const QVariantList &values)
{
    // A closed table, an empty field list, or lists of unequal length give false without moving
    // the cursor.
    if (!m_table->isOpen() || fields.isEmpty() || fields.size() != values.size())
        return false;
    try {
        return m_table->locate(fields, values);
    } catch (const EngineError &e) {
        FormKit::reportError(e);
        return false;
    }
}

void EditorWindow::applyTexts()
{
    FormKit::applyTexts(this, m_setup.form);
    // An empty default means a form with no caption text keeps its current title.
    const QString title = Lang::text(m_setup.form + QStringLiteral("_caption"), QString());
    if (!title.isEmpty())
        setWindowTitle(title);
}

void EditorWindow::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    // The whole navigator is disabled, so there is no moving, inserting or deleting either.
    m_navigator->setEnabled(!readOnly);
    for (FieldBinding *binding : std::as_const(m_bindings))
        binding->setReadOnly(readOnly);
}

bool EditorWindow::settleRecord()
{
    if (!m_table->isOpen())
        return true;
    try {
        // While repostOnClose() holds, a non-empty table in Browse is put into edit so that post()
        // runs the save rules again. An empty table has no record to edit and is skipped.
        if (m_table->state() == Table::State::Browse && repostOnClose() && !m_table->isEmpty())
            m_table->edit();
        if (m_table->state() != Table::State::Browse)
            m_table->post();
    } catch (const Abort &) {
        return false; // the rule has told the operator why
    } catch (const EngineError &e) {
        // A key violation is shown with the rules' own repeated-key text when they give one;
        // otherwise the engine's error is reported.
        const QString own = m_rules ? m_rules->repeatedKeyText() : QString();
        if (e.code() == EngineError::KeyViolation && !own.isEmpty())
            Dialogs::instance().warning(own);
        else
            FormKit::reportError(e);
        return false;
    }
    return true;
}

bool EditorWindow::finishEditing()
{
    // A window already finished, or a read-only one, closes without any of the steps.
    if (m_finished || m_readOnly)
        return true;
    if (!settleRecord() || !settleOtherTables())
        return false;
    // m_finished is set before the close rules run. An exception from them is reported, but the
    // next close does not repeat the steps.
    m_finished = true;
    try {
        if (m_rules)
            m_rules->closeRules();
        closeRules();
    } catch (const std::exception &e) {
        FormKit::reportError(e);
    }
    // The prompt needs both the shown flag and a send kind. Without startWizard, afterEdit is
    // called with the modal choice; with it, UpdatePrompt::ask must be answered yes before the
    // send starts.
    if (m_promptShown && !m_setup.sendKind.isEmpty()) {
        if (!m_setup.startWizard)
            SendWizard::afterEdit(m_state, m_installation, m_block, m_setup.sendKind,
                                  m_setup.modalWizard ? SendWizard::Show::Modal : SendWizard::Show::Modeless,
                                  parentWidget());
        else if (UpdatePrompt::ask(m_state))
            SendWizard::start(m_state, m_installation, m_block, m_setup.sendKind, parentWidget());
    }
    return true;
}

void EditorWindow::showEvent(QShowEvent *event)
{
    // This is done on every show, so buttons created after construction are covered as well.
    for (QPushButton *button : findChildren<QPushButton *>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    QDialog::showEvent(event);
}

void EditorWindow::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the dialog open after a refused save.
    if (!finishEditing()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void EditorWindow::done(int result)
{
    // done() is also reached through accept() and reject(); returning early keeps the dialog open.
    if (!finishEditing())
        return;
    QDialog::done(result);
}
