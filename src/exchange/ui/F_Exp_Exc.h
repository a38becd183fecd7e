#pragma once

#include "exchange/Reports.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// "Export to Excel": the installation's reports. The operator picks a
// report in the tree (`Arbol`) and a block (`CB_BLOCK`); the report fills
// the list (`Lista`), and "Export" (`B_XLS`) writes the list's rows to a
// spreadsheet file.
class TF_Exp_Exc : public QDialog {
    Q_OBJECT
public:
    explicit TF_Exp_Exc(QWidget *parent = nullptr);

    // The opening steps: the installation as the title, the block choice
    // and the list emptied, the tree filled for the operator's level and
    // expanded, the block names loaded.
    void prepare(const QString &workFolder, const QString &installation, const QStringList &blocks, int operatorLevel);

    // Reads the block names from the installation file and shows the
    // window maximised and modal.
    static void run(QWidget *parent, const QString &workFolder, const QString &installation, int operatorLevel);

    QString chosenReport() const { return m_report; }
    const Reports::Report &shown() const { return m_shown; }
    // Writes the shown list to a file chosen in the save dialog.
    void exportList();

private:
    void selectionChanged();
    void refill();

    QString m_workFolder;
    QString m_installation;
    QString m_report;
    Reports::Report m_shown;
    QLabel *m_title = nullptr;
    QComboBox *m_blocks = nullptr;
    QTreeWidget *m_tree = nullptr;
    QTreeWidget *m_list = nullptr;
    QPushButton *m_export = nullptr;
};
