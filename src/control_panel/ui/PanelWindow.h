#pragma once

#include "control_panel/PanelFrame.h"

#include <QDialog>
#include <QList>

#include <optional>

class QLabel;
class QRadioButton;
class QTreeWidget;
class QVBoxLayout;

// The frame every control panel command window shares: the installation
// name, the status label (`L_Status`), the CU tree (`Arbol_CU`, one node
// "NN <block>" per block of the installation), the choice `R1` "Selected
// block" / `R2` "All", and the result list (`Lista_REP`, one row per CU
// tried with the success or failure icon).
class TF_CP_Window : public QDialog {
    Q_OBJECT
public:
    TF_CP_Window(const QString &objectName, const QString &title, bool withChoice, QWidget *parent = nullptr);

    // Fills the CU tree and resets the window's controls.
    void open(const QString &installation, const QList<PanelTarget> &cus);

protected:
    virtual void resetControls() {}
    QVBoxLayout *body() const { return m_body; }
    QString installation() const { return m_installation; }
    // The selected node; shows "Select a block." when none is selected.
    std::optional<PanelTarget> selectedCu() const;
    // R1: the selected node; R2: every node.
    QList<PanelTarget> chosenCus() const;
    QList<PanelTarget> allCus() const { return m_cus; }
    // The code dialog (TF_Pass3); no value when cancelled.
    std::optional<QString> askCode();
    // Runs the work through the common frame and adds the result rows.
    QList<PanelResult> runWork(const QList<PanelTarget> &targets, const PanelFrame::Work &work);
    void clearResults();

private:
    QString m_installation;
    QList<PanelTarget> m_cus;
    QLabel *m_installLabel;
    QLabel *m_status;
    QTreeWidget *m_tree;
    QRadioButton *m_r1 = nullptr;
    QRadioButton *m_r2 = nullptr;
    QTreeWidget *m_results;
    QVBoxLayout *m_body;
};
