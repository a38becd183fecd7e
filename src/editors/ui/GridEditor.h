#pragma once

#include "editors/ui/EditorWindow.h"

#include <functional>

class QFormLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TableModel;

// An editor that shows its block table as a grid: the rows in the table's
// order, the current record selected, and below the grid the fields of the
// current record to edit (the grid itself is read-only). The small editors
// of phones, messages, indoor panels, guard units, apartments and floor
// codes are this window with their own columns, fields and rules.
class GridEditor : public EditorWindow {
    Q_OBJECT
public:
    GridEditor(ProgramState &state, const QString &installation, const QString &block, const Setup &setup,
               QWidget *parent = nullptr);

    QTableView *grid() const { return m_grid; }
    TableModel *model() const { return m_model; }

    // Opens the table, fills the grid and selects the first row.
    bool openGrid();
    // The grid's columns: fields and their captions' language keys.
    void setColumns(const QStringList &fields, const QStringList &captionKeys, const QStringList &defaults);
    // A note above the grid (several lines joined by line breaks).
    QLabel *addNote(const QString &objectName, const QString &text);
    // A labelled line edit bound to `field`.
    QLineEdit *addLine(const QString &objectName, const QString &caption, const QString &field);
    // A button in the row below the fields.
    QPushButton *addButton(const QString &objectName, const QString &caption);
    QFormLayout *fields() const { return m_fields; }
    // Delete asks a Yes/No question made for the current row.
    void confirmDelete(std::function<QString()> question);

protected:
    // Closing saves what the operator left pending, and no other row.
    bool repostOnClose() const override { return false; }

private:
    QTableView *m_grid = nullptr;
    TableModel *m_model = nullptr;
    QFormLayout *m_fields = nullptr;
    QHBoxLayout *m_buttons = nullptr;
    QVBoxLayout *m_layout = nullptr;
};
