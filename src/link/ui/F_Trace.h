#pragma once

#include "link/LinkTrace.h"

#include <QDialog>

class Link;
class QLabel;
class QPushButton;
class QTreeWidget;
struct ProgramState;

// The link trace window ("Link trace" of the BRX Net menu): every frame
// sent and accepted while the trace is on, shown as it happens with its
// time, direction, addresses, command and bytes. "Start" and "Stop" switch
// the trace on and off, "Clear" empties it, "Save" writes it to a file.
class TF_Trace : public QDialog {
    Q_OBJECT
public:
    TF_Trace(ProgramState &state, Link &link, QWidget *parent = nullptr);
    ~TF_Trace() override;

    void B_STARTClick();
    void B_STOPClick();
    void B_CLEARClick();
    // Asks for a file and writes the trace to it; false when not written.
    bool B_SAVEClick();

    int rowCount() const;

private:
    void add(const LinkTrace::Entry &entry);
    void updateButtons();

    ProgramState &m_state;
    Link &m_link;
    QTreeWidget *m_list;
    QPushButton *m_start;
    QPushButton *m_stop;
    QLabel *m_count;
};
