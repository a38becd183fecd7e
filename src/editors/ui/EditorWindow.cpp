#include "editors/ui/EditorWindow.h"

#include "common/ui/FormKit.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "store/TableFamilies.h"
#include "store/engine/EngineError.h"
#include "store/engine/Table.h"
#include "store/ui/TableNavigator.h"
#include "transfer/ui/SendWizard.h"

#include <QCloseEvent>
#include <QVBoxLayout>

EditorWindow::EditorWindow(ProgramState &state, const QString &installation, const QString &block,
                           const Setup &setup, QWidget *parent)
    : QDialog(parent), m_state(state), m_installation(installation), m_block(block), m_setup(setup)
{
    setObjectName(setup.form);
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

EditorWindow::~EditorWindow() = default;

QString EditorWindow::tableFileName() const { return m_table->fileName(); }

bool EditorWindow::openTable()
{
    try {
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
    const QString title = Lang::text(m_setup.form + QStringLiteral("_caption"), QString());
    if (!title.isEmpty())
        setWindowTitle(title);
}

void EditorWindow::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    m_navigator->setEnabled(!readOnly);
    m_form->setEnabled(!readOnly);
}

bool EditorWindow::settleRecord()
{
    if (!m_table->isOpen())
        return true;
    try {
        if (m_table->state() == Table::State::Browse && repostOnClose() && !m_table->isEmpty())
            m_table->edit();
        if (m_table->state() != Table::State::Browse)
            m_table->post();
    } catch (const Abort &) {
        return false; // the rule has told the operator why
    } catch (const EngineError &e) {
        FormKit::reportError(e);
        return false;
    }
    return true;
}

bool EditorWindow::finishEditing()
{
    if (m_finished || m_readOnly)
        return true;
    if (!settleRecord())
        return false;
    m_finished = true;
    try {
        closeRules();
    } catch (const std::exception &e) {
        FormKit::reportError(e);
    }
    if (m_promptShown && !m_setup.sendKind.isEmpty())
        SendWizard::afterEdit(m_state, m_installation, m_block, m_setup.sendKind, SendWizard::Show::Modeless,
                              parentWidget());
    return true;
}

void EditorWindow::closeEvent(QCloseEvent *event)
{
    if (!finishEditing()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void EditorWindow::done(int result)
{
    if (!finishEditing())
        return;
    QDialog::done(result);
}
