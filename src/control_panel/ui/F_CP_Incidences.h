#pragma once

#include "control_panel/PanelHeldConnection.h"
#include "control_panel/PanelIncidenceSelection.h"
#include "control_panel/ui/PanelWindow.h"

#include <functional>
#include <memory>

class QLabel;
class QListWidget;
class QPushButton;

// The list of the 24 incidence types with check boxes (`Lista`, column
// "Incidence"): item i is ticked when type i + 1 is reported.
namespace IncidenceSelectionList {
QListWidget *create(QWidget *parent);
void fill(QListWidget *list, const PanelIncidenceSelection::Types &reported);
PanelIncidenceSelection::Types ticked(const QListWidget *list);
} // namespace IncidenceSelectionList

// "Incidences selection": which incidence types the units report. With
// "Selected block" Connect reads the unit's enables over a held connection;
// with "All" no unit is read and every type starts ticked. Send writes the
// enables to the held unit or, logged in with the typed code, to every unit.
class TF_CP_INC_SEL : public TF_CP_Window {
    Q_OBJECT
public:
    explicit TF_CP_INC_SEL(QWidget *parent = nullptr);
    void connectClick();
    void disconnectClick();
    void sendClick();
    QListWidget *list() const { return m_list; }

public slots:
    void reject() override;

protected:
    void resetControls() override;

private:
    void setConnected(bool on);

    QListWidget *m_list;
    QPushButton *m_connect;
    QPushButton *m_disconnect;
    QPushButton *m_send;
    std::unique_ptr<PanelHeldConnection> m_held;
    QString m_typedCode;
    bool m_connected = false;
};

// The incidence window's "Selected Inc": the incidence selection of the CU
// chosen in its tree. Opening connects (reusing an open connection to that
// unit) and reads the enables; "Update CU" writes them and shows a success
// or failure picture; closing logs out unless the connection was reused.
class TF_INCID_SEL : public QDialog {
    Q_OBJECT
public:
    TF_INCID_SEL(ProgramState *state, QWidget *parent = nullptr);
    ~TF_INCID_SEL() override;
    // False (with the reason shown) when the unit cannot be reached.
    bool openOn(const QString &installation, const QList<PanelTarget> &cus, int cu);
    void updateClick();
    QListWidget *list() const { return m_list; }
    // The picture after the last update: 1 success, 0 failure, -1 none yet.
    int lastOutcome() const { return m_outcome; }

    // What the incidence window's "Selected Inc" runs for a CU: this window
    // on the open installation, modally.
    static std::function<void(int cu)> handler(ProgramState &state, QWidget *parent);

public slots:
    void reject() override;

private:
    ProgramState *m_state;
    bool m_ownFlag = false;
    QLabel *m_block;
    QLabel *m_picture;
    QListWidget *m_list;
    std::unique_ptr<PanelHeldConnection> m_held;
    int m_outcome = -1;
};
