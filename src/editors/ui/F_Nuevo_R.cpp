/*
 * Builds the relay-group editor: a grid over the block's "_Rele" table and a form of five fields
 * bound to its columns, with relay-group rules attached last. The grid and the bound widgets work
 * on the same table, so the fields show the grid's current row. Each translated caption serves
 * both as a grid column header and as the label of the matching form row.
 */
#include "editors/ui/F_Nuevo_R.h"

#include "editors/RelayRules.h"
#include "editors/ui/DeviceViews.h"
#include "frame/Lang.h"
#include "store/ui/TableModel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

TF_Nuevo_R::TF_Nuevo_R(ProgramState &state, const QString &installation, const QString &block, QWidget *parent)
    : EditorWindow(state, installation, block, {QStringLiteral("F_Nuevo_R"), QStringLiteral("_Rele"), QString()}, parent)
{
    setWindowTitle(Lang::text(QStringLiteral("F_Nuevo_R_caption"), QStringLiteral("Insert/Edit/Delete Relay Groups")));
    resize(640, 440);
    const QString group = Lang::text(QStringLiteral("F_Nuevo_R_Group"), QStringLiteral("Group"));
    const QString description = Lang::text(QStringLiteral("F_Nuevo_R_Description"), QStringLiteral("Description"));
    const QString initial = Lang::text(QStringLiteral("F_Nuevo_R_State"), QStringLiteral("Initial State"));
    const QString time = Lang::text(QStringLiteral("F_Nuevo_R_Time"), QStringLiteral("Time"));
    const QString enabled = Lang::text(QStringLiteral("F_Nuevo_R_Enabled"), QStringLiteral("Enabled"));

    m_model = new TableModel(table(), this);
    // Column names and header texts pair up by position, so both lists must keep the same length
    // and order.
    m_model->setColumns({QStringLiteral("GRUPO"), QStringLiteral("DESCRIPCION"), QStringLiteral("ESTADO"),
                         QStringLiteral("TIEMPO"), QStringLiteral("VALIDO")},
                        {group, description, initial, time, enabled});
    m_grid = recordGrid(m_model, form());

    auto *number = new QLineEdit(form());
    number->setObjectName(QStringLiteral("E_GRUPO"));
    // The group number is shown but cannot be typed into.
    number->setReadOnly(true);
    auto *text = new QLineEdit(form());
    text->setObjectName(QStringLiteral("E_DESCRIPCION"));
    auto *stateList = new QComboBox(form());
    stateList->setObjectName(QStringLiteral("CB_ESTADO"));
    // The initial state is picked from these two items only. It has no item data, so it is bound
    // with bind rather than bindLookup.
    stateList->addItems({QStringLiteral("On"), QStringLiteral("Off")});
    auto *timeEdit = new QLineEdit(form());
    timeEdit->setObjectName(QStringLiteral("E_TIEMPO"));
    // Only whole numbers from 0 to RelayGroupRules::kMaxTime can be typed, so a negative time or a
    // larger value never reaches the field.
    timeEdit->setValidator(new QIntValidator(0, RelayGroupRules::kMaxTime, timeEdit));
    auto *validList = new QComboBox(form());
    validList->setObjectName(QStringLiteral("CB_VALIDO"));
    validList->addItem(QStringLiteral("True"), true);
    validList->addItem(QStringLiteral("False"), false);

    auto *fields = new QFormLayout;
    fields->addRow(group, number);
    fields->addRow(description, text);
    fields->addRow(initial, stateList);
    fields->addRow(time, timeEdit);
    fields->addRow(enabled, validList);
    auto *v = new QVBoxLayout(form());
    v->setContentsMargins(0, 0, 0, 0);
    // The stretch factor gives the grid all spare height; the fields keep their natural size.
    v->addWidget(m_grid, 1);
    v->addLayout(fields);

    bind(number, QStringLiteral("GRUPO"));
    bind(text, QStringLiteral("DESCRIPCION"));
    bind(stateList, QStringLiteral("ESTADO"));
    bind(timeEdit, QStringLiteral("TIEMPO"));
    bindLookup(validList, QStringLiteral("VALIDO"));
    // The rules are created from this editor's context() once every widget is bound.
    setRules(std::make_unique<RelayGroupRules>(context()));
}
