#pragma once

#include "control_panel/PanelFrame.h"

#include <QDialog>
#include <QList>

#include <optional>

class BusyAnimation;
class QLabel;
class QRadioButton;
class QTreeWidget;
class QVBoxLayout;
struct ProgramState;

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
    // The program's state: work folder and the connection-open flag. A
    // window without one keeps a flag of its own.
    void setProgramState(ProgramState *state) { m_state = state; }
    void setWorkFolder(const QString &folder) { m_workFolder = folder; }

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
    // A result row for work done outside the frame (on a held connection).
    void addResult(const PanelTarget &target, bool ok, const QString &reason = QString());
    void setStatus(const QString &text);
    void setStatusRest();
    ProgramState *programState() const { return m_state; }
    bool *connectionOpenFlag();
    QString workFolder() const;
    QTreeWidget *cuTree() const { return m_tree; }
    QTreeWidget *resultList() const { return m_results; }
    QRadioButton *choiceSelected() const { return m_r1; }
    QRadioButton *choiceAll() const { return m_r2; }
    bool allChosen() const;
    QList<int> cuNumbers() const;

private:
    ProgramState *m_state = nullptr;
    bool m_ownConnectionFlag = false;
    QString m_workFolder;
    QString m_installation;
    QList<PanelTarget> m_cus;
    QLabel *m_installLabel;
    QLabel *m_status;
    BusyAnimation *m_animation = nullptr;
    QTreeWidget *m_tree;
    QRadioButton *m_r1 = nullptr;
    QRadioButton *m_r2 = nullptr;
    QTreeWidget *m_results;
    QVBoxLayout *m_body;
};
