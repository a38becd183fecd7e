/*
 * Lays out the grid editor's form as notes, then a read-only table view over a TableModel of the
 * block table, then a form of bound fields, then a row of buttons. The view allows only one
 * selected row, and two connections keep the model's current row and the view's selection in step.
 * Subclasses add columns, notes, lines and buttons while they are constructed, then call openGrid,
 * which opens the table, reloads the model and shows the fields.
 */
#include "editors/ui/GridEditor.h"

#include "frame/Lang.h"
#include "store/engine/Table.h"
#include "store/ui/TableModel.h"
#include "store/ui/TableNavigator.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

GridEditor::GridEditor(ProgramState &state, const QString &installation, const QString &block, const Setup &setup,
                       QWidget *parent)
    : EditorWindow(state, installation, block, setup, parent)
{
    m_layout = new QVBoxLayout(form());
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_grid = new QTableView(form());
    m_grid->setObjectName(QStringLiteral("Grid"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // The model is built on the table before the table is opened, which is why openGrid reloads it
    // afterwards.
    m_model = new TableModel(table(), this);
    m_grid->setModel(m_model);
    m_layout->addWidget(m_grid, 1);
    m_fields = new QFormLayout;
    m_layout->addLayout(m_fields);
    // The stretch comes first, so every button added later lines up on the right.
    m_buttons = new QHBoxLayout;
    m_buttons->addStretch(1);
    m_layout->addLayout(m_buttons);

    // The grid follows the table and the table follows the grid.
    connect(m_model, &TableModel::currentRowChanged, this, [this](int row) {
        // A negative row means the model has no current record, so the selection is cleared
        // instead.
        if (row >= 0)
            m_grid->selectRow(row);
        else
            m_grid->clearSelection();
    });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // The equality test stops the echo when the selection change came from the model's
                // own signal. The state test means clicking another row moves the table only while
                // browsing, so a record being edited or inserted is not left this way.
                if (current.isValid() && current.row() != m_model->currentRow()
                    && table()->state() == Table::State::Browse)
                    m_model->setCurrentRow(current.row());
            });
}

bool GridEditor::openGrid()
{
    if (!openTable())
        return false;
    m_model->reload();
    showFields();
    return true;
}

void GridEditor::setColumns(const QStringList &fields, const QStringList &captionKeys, const QStringList &defaults)
{
    QStringList titles;
    // The keys and defaults are read with value(), so a shorter list gives an empty key or default
    // instead of running off its end; the number of columns always follows fields.
    for (int i = 0; i < fields.size(); ++i)
        titles << Lang::text(captionKeys.value(i), defaults.value(i));
    m_model->setColumns(fields, titles);
}

QLabel *GridEditor::addNote(const QString &objectName, const QString &text)
{
    auto *note = new QLabel(text, form());
    note->setObjectName(objectName);
    note->setWordWrap(true);
    // Index 0 puts each note above the grid, and above any note added before it.
    m_layout->insertWidget(0, note);
    return note;
}

QLineEdit *GridEditor::addLine(const QString &objectName, const QString &caption, const QString &field)
{
    auto *edit = new QLineEdit(form());
    edit->setObjectName(objectName);
    auto *label = new QLabel(caption, form());
    label->setObjectName(objectName + QStringLiteral("_L"));
    m_fields->addRow(label, edit);
    bind(edit, field);
    return edit;
}

QPushButton *GridEditor::addButton(const QString &objectName, const QString &caption)
{
    auto *button = new QPushButton(caption, form());
    button->setObjectName(objectName);
    m_buttons->addWidget(button);
    return button;
}

void GridEditor::confirmDelete(std::function<QString()> question)
{
    const auto update = [this, question] {
        // The question is built only when the table is open and on a real row; otherwise an empty
        // question is passed. Running it again on every currentChanged keeps the text naming the
        // row that is current.
        const bool onRow = table()->isOpen() && !table()->eof() && !table()->isEmpty();
        navigator()->setConfirmDelete(true, onRow ? question() : QString());
    };
    connect(table(), &Table::currentChanged, this, update);
    update();
}
