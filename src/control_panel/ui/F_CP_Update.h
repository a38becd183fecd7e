#pragma once

#include "control_panel/ui/PanelWindow.h"

#include <functional>

class QCheckBox;
class QListWidget;

// "Update central units" (`TF_CP_UPDATE_CU`): the installation's units with
// check boxes and the choices "Configuration" and "List users"; "Connect"
// opens the send wizard for each ticked unit in turn, modally, so that the
// operator confirms each one.
class TF_CP_UPDATE_CU : public TF_CP_Window {
    Q_OBJECT
public:
    // Opens the wizard for one block and send kind; the program's is the
    // send wizard on the program state.
    using WizardOpener = std::function<void(const QString &installation, const QString &block, const QString &kindKey)>;

    explicit TF_CP_UPDATE_CU(QWidget *parent = nullptr);
    void setWizardOpener(WizardOpener opener) { m_opener = std::move(opener); }
    void connectClick();
    QListWidget *units() const { return m_units; }

    // CONF_USR with both ticked, CONFIGUR or USR with one, empty with none.
    static QString kindKey(bool configuration, bool users);

protected:
    void resetControls() override;

private:
    QListWidget *m_units;
    QCheckBox *m_configuration;
    QCheckBox *m_users;
    WizardOpener m_opener;
};
