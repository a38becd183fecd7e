/*
 * Edits the descriptions of a block's relays or sensors. The side given at construction selects
 * the form name, the table suffix, the key field and the captions. A grid over the key and
 * DESCRIPCION columns sits above two bound fields. The number field is read-only, and New and
 * Delete are hidden, so rows are only edited. Each move, search and automatic description first
 * posts a row left in edit or insert, then passes the table to DeviceDescriptions. The automatic
 * description runs while this window's table is closed, then reopens it on the number that was
 * current.
 */
#include "editors/ui/F_Rele_Desc.h"

#include "common/ui/FormKit.h"
#include "editors/DeviceDescriptions.h"
#include "editors/DeviceRules.h"
#include "editors/ui/DeviceViews.h"
#include "editors/ui/F_Device_Desc.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "store/TableFamilies.h"
#include "store/engine/EngineError.h"
#include "store/engine/Table.h"
#include "store/ui/TableModel.h"
#include "store/ui/TableNavigator.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TF_Rele_Desc::TF_Rele_Desc(ProgramState &state, const QString &installation, const QString &block,
                           UsageListing::Side side, QWidget *parent)
    : EditorWindow(state, installation, block,
                   {side == UsageListing::Side::Relays ? QStringLiteral("F_Rele_Desc") : QStringLiteral("F_Sens_Desc"),
                    DeviceDescriptions::tableSuffix(side), QString()},
                   parent),
      m_side(side)
{
    const bool relays = side == UsageListing::Side::Relays;
    setWindowTitle(relays ? Lang::text(QStringLiteral("F_Rele_Desc_caption"), QStringLiteral("Relay Description"))
                          : Lang::text(QStringLiteral("F_Sens_Desc_caption"), QStringLiteral("Sensor Description")));
    resize(520, 560);
    // Hiding these navigator actions keeps the row set fixed, one row per number.
    navigator()->action(TableNavigator::New)->setVisible(false);
    navigator()->action(TableNavigator::Delete)->setVisible(false);

    const QString key = DeviceDescriptions::keyField(side);
    const QString number = relays ? Lang::text(QStringLiteral("F_Rele_Desc_Relay"), QStringLiteral("Relay"))
                                  : Lang::text(QStringLiteral("F_Sens_Desc_Sensor"), QStringLiteral("Sensor"));
    const QString text = Lang::text(QStringLiteral("F_Rele_Desc_Description"), QStringLiteral("Decription"));
    // The model shows only the key field and DESCRIPCION, with the localized headings. recordGrid
    // puts the grid into the form.
    m_model = new TableModel(table(), this);
    m_model->setColumns({key, QStringLiteral("DESCRIPCION")}, {number, text});
    m_grid = recordGrid(m_model, form());

    auto *numberEdit = new QLineEdit(form());
    numberEdit->setObjectName(QStringLiteral("E_NUMBER"));
    numberEdit->setReadOnly(true);
    auto *textEdit = new QLineEdit(form());
    textEdit->setObjectName(QStringLiteral("E_DESCRIPCION"));
    auto *fields = new QFormLayout;
    fields->addRow(number, numberEdit);
    fields->addRow(text, textEdit);

    // Each button gets an object name, so it can be found by name, plus an optional tooltip.
    const auto button = [this](const char *name, const QString &caption, const QString &hint) {
        auto *b = new QPushButton(caption, form());
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        return b;
    };
    QPushButton *back = button("B_BACK", Lang::text(QStringLiteral("F_Rele_Desc_B_BACK"), QStringLiteral("&Back")),
                               Lang::text(QStringLiteral("F_Rele_Desc_B_BACK_hint"), QStringLiteral("PRIOR Relay with DESCRIPTION")));
    QPushButton *next = button("B_NEXT", Lang::text(QStringLiteral("F_Rele_Desc_B_NEXT"), QStringLiteral("&Next")),
                               Lang::text(QStringLiteral("F_Rele_Desc_B_NEXT_hint"), QStringLiteral("NEXT Relay with DESCRIPTION")));
    QPushButton *find = button("B_FIND", Lang::text(QStringLiteral("F_Rele_Desc_B_FIND"), QStringLiteral("&Find")), QString());
    QPushButton *autoDesc = button("B_AUTO", Lang::text(QStringLiteral("F_Rele_Desc_B_AUTO"), QStringLiteral("Auto desc")), QString());
    QPushButton *close = button("B_CLOSE", Lang::text(QStringLiteral("F_Rele_Desc_B_CLOSE"), QStringLiteral("&Close")), QString());
    m_find = new QLineEdit(form());
    m_find->setObjectName(QStringLiteral("E_FIND"));
    m_backwards = new QCheckBox(Lang::text(QStringLiteral("F_Rele_Desc_Backwards"), QStringLiteral("Backwards")), form());
    m_backwards->setObjectName(QStringLiteral("CB_BACKWARDS"));
    auto *row = new QHBoxLayout;
    row->addWidget(back);
    row->addWidget(next);
    row->addWidget(m_find, 1);
    row->addWidget(m_backwards);
    row->addWidget(find);
    row->addWidget(autoDesc);
    row->addWidget(close);

    auto *v = new QVBoxLayout(form());
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(m_grid, 1);
    v->addLayout(fields);
    v->addLayout(row);

    // The number is bound to the key field. Because its edit is read-only, only the description
    // can be typed.
    bind(numberEdit, key);
    bind(textEdit, QStringLiteral("DESCRIPCION"));
    setRules(std::make_unique<DeviceDescriptionRules>(context(), key));

    connect(back, &QPushButton::clicked, this, [this] { moveToDescribed(false); });
    connect(next, &QPushButton::clicked, this, [this] { moveToDescribed(true); });
    // The Find button and Return in the find field run the same search. It goes forward unless
    // Backwards is checked.
    connect(find, &QPushButton::clicked, this, [this] { findText(m_find->text(), !m_backwards->isChecked()); });
    connect(m_find, &QLineEdit::returnPressed, this, [this] { findText(m_find->text(), !m_backwards->isChecked()); });
    connect(autoDesc, &QPushButton::clicked, this, &TF_Rele_Desc::askAutoDescribe);
    // Close accepts the dialog.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void TF_Rele_Desc::moveToDescribed(bool forward)
{
    try {
        // A row left in edit or insert is posted before moving. If posting throws Abort, the move
        // is skipped silently; if it raises an engine error, the error is reported and the move is
        // skipped.
        if (table()->state() != Table::State::Browse)
            table()->post();
        DeviceDescriptions::moveToDescribed(*table(), forward);
    } catch (const Abort &) {
    } catch (const EngineError &e) {
        FormKit::reportError(e);
    }
}

bool TF_Rele_Desc::findText(const QString &text, bool forward)
{
    try {
        if (table()->state() != Table::State::Browse)
            table()->post();
        // Searches in the key field named for this side. The result is true only when
        // DeviceDescriptions::find returns true; Abort and reported errors give false.
        return DeviceDescriptions::find(*table(), DeviceDescriptions::keyField(m_side), text, forward);
    } catch (const Abort &) {
    } catch (const EngineError &e) {
        FormKit::reportError(e);
    }
    return false;
}

void TF_Rele_Desc::askAutoDescribe()
{
    // keep starts true as the default offered to the question and is passed by pointer so the
    // dialog can set it. The description runs only when ask returns true.
    bool keep = true;
    if (TF_Device_Desc::ask(this, &keep))
        autoDescribe(keep);
}

void TF_Rele_Desc::autoDescribe(bool keepExisting)
{
    Table *t = table();
    try {
        // A failed post returns before the table is closed, so the table stays open on the same
        // row.
        if (t->state() != Table::State::Browse)
            t->post();
    } catch (const Abort &) {
        return;
    } catch (const EngineError &e) {
        FormKit::reportError(e);
        return;
    }
    // The current number is saved before closing, so the table can be repositioned on it after
    // reopening.
    const QString current = t->text(DeviceDescriptions::keyField(m_side));
    t->close();
    {
        FormKit::WaitCursor wait;
        try {
            // Works from the work folder and the block's table prefix while this window's table is
            // closed.
            DeviceDescriptions::autoDescribe(state().workFolder, TableFamilies::blockPrefix(installation(), block()), m_side,
                                             keepExisting);
        } catch (const EngineError &e) {
            // An error is reported, but the table is still reopened below.
            FormKit::reportError(e);
        }
    }
    // If reopening fails, the table stays closed and no positioning is tried.
    if (openTable())
        positionOn({DeviceDescriptions::keyField(m_side)}, {current});
}
