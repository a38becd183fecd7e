#pragma once

#include "incidences/IncidenceMonitor.h"

#include <QHash>
#include <QMainWindow>
#include <QTimer>

#include <vector>

#include <functional>
#include <optional>

class IncidenceListModel;
class IncidenceMonitor;
class QAction;
class QLabel;
class QProgressBar;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;
struct ProgramState;

// "Incidences Registering": the incidence window. Left, the installation's
// central units: those that answered the last test under the installation
// (`Arbol`), the others under "OFFLine-" and the installation
// (`Arbol_OFFLine`); right, the list of incidences (`Lista`). PC-ON and
// PC-OFF register with the selected CU or, from the root, with every
// present one; the "Central" menu switches a CU's incidence output and
// downloads its stored incidences ("Central --> PC").
//
// The registering itself is the IncidenceMonitor's, which runs whether the
// window is shown or not: closing the window only hides it.
class TF_INCID : public QMainWindow {
    Q_OBJECT
public:
    // Asks the incidence password; no value when cancelled.
    using PasswordAsker = std::function<std::optional<QString>()>;
    // Shows the data of the user a row names (the user window).
    using UserOpener = std::function<void(const IncidenceRow &row)>;

    TF_INCID(ProgramState &state, IncidenceMonitor &monitor, QWidget *parent = nullptr);
    ~TF_INCID() override;

    void setPasswordAsker(PasswordAsker asker) { m_askPassword = std::move(asker); }
    void setUserOpener(UserOpener opener) { m_openUser = std::move(opener); }
    // "Selected Inc": the incidence selection of a CU; hidden without one.
    void setSelectedIncHandler(std::function<void(int cu)> handler);
    // "Messages" and "Define Warning Messages": the warning rules.
    void setRulesOpener(std::function<void()> opener) { m_openRules = std::move(opener); }
    // "Adv": the incidence viewer on a log table (empty: none).
    void setViewerOpener(std::function<void(const QString &table)> opener) { m_openViewer = std::move(opener); }

    // Rebuilds the trees for the installation (unless registering is on)
    // and shows the window.
    void openOn(const QString &workFolder, const QString &installation);

    // The commands.
    void B_PCONClick();
    void B_PCOFFClick();
    void ON1Click();
    void OFF1Click();
    void CentralPC1Click();
    void ClearClick();
    void AdvClick();
    void showUserOfRow(int row);

    // Puts the rows that came since the list was last drawn into it; the
    // last one becomes the selected row, in sight.
    void flushRows();
    static constexpr int kDrawEveryMs = 50;

    // The CU of the selected node; -1 for the root (every present CU).
    int selectedCu() const;
    QTreeWidget *tree() const { return m_tree; }
    QTreeWidget *offlineTree() const { return m_offline; }
    QTableView *list() const { return m_list; }
    IncidenceListModel *model() const { return m_model; }
    QAction *command(const QString &name) const;
    QLabel *statusLabel() const { return m_status; }
    QLabel *messageLabel() const { return m_message; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildCommands();
    void updateState();
    void updateSelection();
    bool askPassword();
    void addRow(const IncidenceRow &row);

    ProgramState &m_state;
    IncidenceMonitor &m_monitor;
    PasswordAsker m_askPassword;
    UserOpener m_openUser;
    std::function<void(int)> m_selectedInc;
    std::function<void()> m_openRules;
    std::function<void(const QString &)> m_openViewer;

    QTreeWidget *m_tree = nullptr;
    QTreeWidget *m_offline = nullptr;
    QTableView *m_list = nullptr;
    IncidenceListModel *m_model = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_connectedWith = nullptr;
    QLabel *m_message = nullptr;
    QProgressBar *m_animation = nullptr;
    QHash<QString, QAction *> m_actions;
    QString m_connectedNode;
    // Rows wait here for the next drawing of the list: a unit that floods
    // incidences has its rows drawn 20 times a second, not once each.
    std::vector<IncidenceRow> m_pendingRows;
    QTimer m_drawTimer;
};
