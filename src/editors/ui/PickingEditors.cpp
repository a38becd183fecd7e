/*
 * Builds editors over tables with a fixed set of rows, each keyed by a number, which also serve as
 * modal pickers. PickingEditor hides New and Delete, installs rules for the key field and builds
 * columns, a note and line edits from its Look. A label shows the key of the current row and is
 * refreshed on every currentChanged of the table. start opens the grid, may position it on a given
 * key and shows or hides Select and Cancel; runPicking then runs the window modally and returns
 * what was picked. Update posts a pending edit and opens the send wizard for the form's send kind.
 */
#include "editors/ui/PickingEditors.h"

#include "editors/PanelRules.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "platform/Dialogs.h"
#include "store/engine/EngineError.h"
#include "store/engine/Table.h"
#include "store/ui/TableModel.h"
#include "store/ui/TableNavigator.h"
#include "transfer/ui/SendWizard.h"

#include <QAction>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

namespace {

QString T(const char *key) { return Lang::text(QLatin1String(key)); }

} // namespace

PickingEditor::PickingEditor(ProgramState &state, const QString &installation, const QString &block, const Setup &setup,
                             const Look &look, QWidget *parent)
    : GridEditor(state, installation, block, setup, parent), m_look(look)
{
    setRules(std::make_unique<FixedRowsRules>(context(), look.keyField));
    // Rows are neither added nor deleted.
    navigator()->action(TableNavigator::New)->setVisible(false);
    navigator()->action(TableNavigator::Delete)->setVisible(false);
    // The key column comes first and the text fields follow, so entry 0 of the caption lists
    // belongs to the key.
    QStringList columns{look.keyField};
    columns += look.textFields;
    setColumns(columns, look.captionKeys, look.captionDefaults);
    QStringList note;
    // Note keys are the note key followed by an index; with three lines, phones read
    // F_Phone_Note0, F_Phone_Note1 and F_Phone_Note2.
    for (int i = 0; i < look.noteLines; ++i)
        note << Lang::text(look.noteKey + QString::number(i));
    addNote(QStringLiteral("L_NOTE"), note.join(QLatin1Char('\n')));
    // Each field uses caption i + 1 because entry 0 is the key's caption; for phones, PHONE1 takes
    // F_Phone_Col1 with the default "Phone1".
    for (int i = 0; i < look.textFields.size(); ++i)
        addLine(QStringLiteral("E_") + look.textFields[i],
                Lang::text(look.captionKeys.value(i + 1), look.captionDefaults.value(i + 1)), look.textFields[i]);
    m_selected = new QLabel(form());
    m_selected->setObjectName(QStringLiteral("L_SELECTED"));
    fields()->addRow(m_selected);
    auto *select = addButton(QStringLiteral("B_SELECT"), T("F_Pick_Select"));
    auto *cancel = addButton(QStringLiteral("B_CANCEL"), T("F_Pick_Cancel"));
    auto *update = addButton(QStringLiteral("B_UPDATE"), T("F_Pick_Update"));
    m_selectButton = select;
    m_cancelButton = cancel;
    // Select stores the key of the current row before accept, which is an empty string when there
    // is no row. Cancel clears the stored pick before reject.
    connect(select, &QPushButton::clicked, this, [this] {
        m_picked = currentNumber();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        m_picked.reset();
        reject();
    });
    connect(update, &QPushButton::clicked, this, &PickingEditor::updateCentralUnit);
    connect(table(), &Table::currentChanged, this, &PickingEditor::showSelected);
}

bool PickingEditor::start(bool picking, const QString &current)
{
    // In plain editing, Select and Cancel are hidden and only Update stays.
    m_selectButton->setVisible(picking);
    m_cancelButton->setVisible(picking);
    if (!openGrid())
        return false;
    // An empty key leaves the grid on the row openGrid chose.
    if (!current.isEmpty())
        positionOn({m_look.keyField}, {current});
    // Called directly so the label is filled even if no currentChanged arrives after opening and
    // positioning.
    showSelected();
    return true;
}

QString PickingEditor::currentNumber() const
{
    // With no open table or past the last row the result is empty, and the label then shows only
    // the caption and a space.
    if (!table()->isOpen() || table()->eof())
        return QString();
    return table()->text(m_look.keyField);
}

void PickingEditor::showSelected()
{
    // "Selected phones group :" (F_Pick_Selected_F_Phone), "Selected message:" (F_Pick_Selected_F_Mes).
    const QString key = QStringLiteral("F_Pick_Selected_") + setup().form;
    m_selected->setText(Lang::text(key) + QLatin1Char(' ') + currentNumber());
}

std::optional<QString> PickingEditor::runPicking(PickingEditor &window, const QString &current)
{
    // When the table cannot be opened, nothing is shown and there is no pick.
    if (!window.start(true, current))
        return std::nullopt;
    // The result of exec is not used; the stored pick alone decides what is returned.
    window.exec();
    return window.picked();
}

void PickingEditor::updateCentralUnit()
{
    // A pending edit is posted first so the wizard works from the saved row. An Abort returns
    // quietly, and any other engine error is shown as a warning; in both cases the wizard does not
    // open.
    if (table()->state() != Table::State::Browse) {
        try {
            table()->post();
        } catch (const Abort &) {
            return;
        } catch (const EngineError &e) {
            Dialogs::instance().warning(e.text());
            return;
        }
    }
    // The wizard is modeless and parented to this window.
    SendWizard::open(state(), installation(), block(), setup().sendKind, SendWizard::Show::Modeless, this);
}

// --- phones and messages --------------------------------------------------------

TF_Phone::TF_Phone(ProgramState &state, const QString &installation, const QString &block, QWidget *parent)
    : PickingEditor(state, installation, block,
                    Setup{QStringLiteral("F_Phone"), QStringLiteral("_Phones"), QStringLiteral("STAN_PHO")},
                    Look{QStringLiteral("NUMERO"),
                         {QStringLiteral("PHONE1"), QStringLiteral("PHONE2"), QStringLiteral("PHONE3")},
                         {QStringLiteral("F_Phone_Col0"), QStringLiteral("F_Phone_Col1"), QStringLiteral("F_Phone_Col2"),
                          QStringLiteral("F_Phone_Col3")},
                         {QStringLiteral("Group"), QStringLiteral("Phone1"), QStringLiteral("Phone2"), QStringLiteral("Phone3")},
                         QStringLiteral("F_Phone_Note"),
                         3},
                    parent)
{
    // The key is NUMERO with three phone fields, four captions and defaults, and a three-line
    // note.
    setWindowTitle(T("F_Phone_caption"));
}

std::optional<QString> TF_Phone::pick(ProgramState &state, const QString &installation, const QString &block,
                                      const QString &current, QWidget *parent)
{
    // The window lives on the stack for the modal run and is destroyed when pick returns.
    TF_Phone window(state, installation, block, parent);
    return runPicking(window, current);
}

TF_Mes::TF_Mes(ProgramState &state, const QString &installation, const QString &block, QWidget *parent)
    : PickingEditor(state, installation, block,
                    Setup{QStringLiteral("F_Mes"), QStringLiteral("_Msgs"), QStringLiteral("STAN_MES")},
                    Look{QStringLiteral("NR"),
                         {QStringLiteral("MESSAGE")},
                         {QStringLiteral("F_Mes_Col0"), QStringLiteral("F_Mes_Col1")},
                         {QStringLiteral("Number"), QStringLiteral("Message to guard unit")},
                         QStringLiteral("F_Mes_Note"),
                         3},
                    parent)
{
    // The key is NR with a single message field, two captions and defaults, and a three-line note.
    setWindowTitle(T("F_Mes_caption"));
}

std::optional<QString> TF_Mes::pick(ProgramState &state, const QString &installation, const QString &block,
                                    const QString &current, QWidget *parent)
{
    // As with phones, the window lives only for the modal run inside pick.
    TF_Mes window(state, installation, block, parent);
    return runPicking(window, current);
}
