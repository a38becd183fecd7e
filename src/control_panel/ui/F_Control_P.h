#pragma once

#include "control_panel/PanelFrame.h"

#include <QDialog>
#include <QList>

class QLabel;
class QTreeWidget;
class TF_CP_Window;
struct ProgramState;

// The control panel: the maintenance commands on the central units of the
// open installation, one row per command (`Lista`, columns "Action" and
// "Coment"); a double click opens the row's window with the installation's
// CU tree.
class TF_Control_P : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRows = 13;

    explicit TF_Control_P(QWidget *parent = nullptr);

    // Fills `Lista_CU` from the blocks of the installation file; false with
    // a message when it cannot be read.
    bool setInstallation(const QString &workFolder, const QString &installation);
    QList<PanelTarget> cus() const { return m_cus; }
    // The program's state the windows share (the connection-open flag).
    void setProgramState(ProgramState *state) { m_state = state; }
    // What a double click on a row does: the row's window prepared (CU tree
    // filled, controls reset) and shown; nullptr for a row whose window the
    // program does not have yet. prepareRow() does the same without showing.
    TF_CP_Window *openRow(int row);
    TF_CP_Window *prepareRow(int row);

    // Registers CONTROL_PANEL with the installation window.
    static void attachToInstallationWindow();

private:
    TF_CP_Window *window(int row);

    ProgramState *m_state = nullptr;
    QString m_workFolder;
    QString m_installation;
    QList<PanelTarget> m_cus;
    QTreeWidget *m_list;
    QLabel *m_name;
    QList<TF_CP_Window *> m_windows; // one per row, created on first use
};
