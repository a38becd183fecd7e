#pragma once

#include "incidences/IncidenceLogView.h"

#include <QAbstractTableModel>
#include <QMainWindow>


class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableView;
struct ProgramState;

// The grid of the incidence viewer over an IncidenceLogView: Order,
// DateTime, Event, Info, Desc, Warning.
class IncidenceLogModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit IncidenceLogModel(IncidenceLogView &view, QObject *parent = nullptr);
    // After the view changed (opened, ordered, filtered).
    void reset();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    IncidenceLogView &m_view;
    QStringList m_titles;
};

// "Incidences management": the incidence viewer. Opens a log table of the
// "Rec" folder (or the current one, from the incidence window's "Adv"),
// orders it by one of its indexes, filters it on one field, finds a text
// from the current row down or up, exports the rows shown to a spreadsheet
// and shows the guard's note of the current row.
class TF_Incidences_MORE00 : public QMainWindow {
    Q_OBJECT
public:
    TF_Incidences_MORE00(ProgramState &state, QWidget *parent = nullptr);
    ~TF_Incidences_MORE00() override;

    // Opens the window on `table` (a path; empty: no table).
    void openOn(const QString &table);
    // Opens a log table; false (told through Dialogs) when it cannot be read.
    bool openTable(const QString &path);

    void B_OPENClick();
    void B_CLOSEClick();
    void setOrder(int index);      // 0 Order, 1 DateTime, 2 Event, 3 Info, 4 Description
    void B_APPLYClick();
    // Find: from the current row, down or up; true when a row was found.
    bool findNext(const QString &text, bool down = true);
    void B_FINDClick();
    void B_EXPORTClick();

    IncidenceLogView &view() { return m_view; }
    QTableView *grid() const { return m_grid; }
    QPlainTextEdit *memo() const { return m_memo; }
    QLabel *fileLabel() const { return m_file; }
    QComboBox *orderBox() const { return m_order; }
    QComboBox *fieldBox() const { return m_field; }
    QLineEdit *valueEdit() const { return m_value; }
    int currentRow() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showCurrent();
    // The rows read again from the view, the first one current.
    void showFromTop();
    void reportError(const QString &text);

    ProgramState &m_state;
    IncidenceLogView m_view;
    IncidenceLogModel *m_model;
    QTableView *m_grid;
    QPlainTextEdit *m_memo;
    QLabel *m_file;
    QComboBox *m_order;
    QComboBox *m_field;
    QLineEdit *m_value;
    QAction *m_export = nullptr;
    QString m_lastFind;
};
