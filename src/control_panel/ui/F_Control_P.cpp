/*
 * Builds the control panel dialog: a two-column command list whose rows come from kRowTexts, and a
 * side column with the title, help text and installation name. setInstallation() loads the CU list
 * from the installation file. A double click goes through openRow(), prepareRow() and window():
 * window() creates the row's command window on first use and hands it the program state and work
 * folder, and prepareRow() opens it on the current installation and CU list.
 * attachToInstallationWindow() registers a command that builds a panel on the stack, feeds it the
 * installation window's state and runs it modally.
 */
#include "control_panel/ui/F_Control_P.h"

#include "control_panel/ui/F_CP_CodesMessage.h"
#include "control_panel/ui/F_CP_Decoder.h"
#include "control_panel/ui/F_CP_Incidences.h"
#include "control_panel/ui/F_CP_Receive.h"
#include "control_panel/ui/F_CP_Update.h"
#include "control_panel/ui/PanelWindows.h"
#include "editors/ui/F_Princ.h"
#include "frame/Lang.h"
#include "platform/Dialogs.h"
#include "store/InstallationFile.h"
#include "store/StoreError.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString T(const char *key, const char *fallback) { return Lang::text(QLatin1String(key), QLatin1String(fallback)); }

struct Row {
    const char *actionKey;
    const char *action;
    const char *commentKey;
    const char *comment;
};

// The order here is the row order in Lista and must match the case numbers in window(). For
// example, row 6, "Update Central Units", is the one that builds TF_CP_UPDATE_CU.
const Row kRowTexts[TF_Control_P::kRows] = {
    {"F_Control_P_R0", "Codes", "F_Control_P_C0", "read, write, programming, incidences and number of digits"},
    {"F_Control_P_R1", "Message", "F_Control_P_C1", "Two lines message to be appear on the displays"},
    {"F_Control_P_R2", "Audio / Timing", "F_Control_P_C2", "Change timing"},
    {"F_Control_P_R3", "Date and Time", "F_Control_P_C3", "CU date and time"},
    {"F_Control_P_R4", "Incidences selection", "F_Control_P_C4", "Incidences listed in the registering incidences"},
    {"F_Control_P_R5", "Decoder bus", "F_Control_P_C5", "4 values to verify properly run"},
    {"F_Control_P_R6", "Update Central Units", "F_Control_P_C6", "Send data to cu"},
    {"F_Control_P_R7", "Resets", "F_Control_P_C7", "Codes, Messages and Restart CU"},
    {"F_Control_P_R8", "Versions", "F_Control_P_C8", "Central units version"},
    {"F_Control_P_R9", "Statistics", "F_Control_P_C9", "Use of central units"},
    {"F_Control_P_R10", "Daylight saving time", "F_Control_P_C10", "Data values to automaticly changing"},
    {"F_Control_P_R11", "Get user list from CU", "F_Control_P_C11", "Extract the user list from CU"},
    {"F_Control_P_R12", "User memory", "F_Control_P_C12", "Free user memory, holes and occupied"},
};

} // namespace

TF_Control_P::TF_Control_P(QWidget *parent) : QDialog(parent), m_windows(kRows, nullptr)
{
    setObjectName(QStringLiteral("F_Control_P"));
    setWindowTitle(T("F_Princ_caption", "Veltrona"));
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("Lista"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({T("F_Control_P_Action", "Action"), T("F_Control_P_Coment", "Coment")});
    // Items are added in table order, so indexOfTopLevelItem() on a double-clicked item gives the
    // same index that window() switches on.
    for (const Row &r : kRowTexts)
        new QTreeWidgetItem(m_list, {Lang::text(QLatin1String(r.actionKey), QLatin1String(r.action)),
                                     Lang::text(QLatin1String(r.commentKey), QLatin1String(r.comment))});
    m_list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item) { openRow(m_list->indexOfTopLevelItem(item)); });

    auto *side = new QVBoxLayout;
    auto *title = new QLabel(T("F_Control_P_Title", "Control panel"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto *text = new QLabel(T("F_Control_P_Text", "Maintenance commands on the central units of the open installation, "
                                                  "outside the normal send of the configuration. Double click a row to "
                                                  "open its window; each window lists the central units of the installation."),
                            this);
    text->setWordWrap(true);
    text->setMaximumWidth(220);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("L_Install"));
    side->addWidget(title);
    side->addWidget(text);
    side->addWidget(m_name);
    side->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(side);
    layout->addWidget(m_list, 1);
    resize(720, 380);
}

bool TF_Control_P::setInstallation(const QString &workFolder, const QString &installation)
{
    m_workFolder = workFolder;
    m_installation = installation;
    m_name->setText(installation);
    // The list is cleared before reading. A file that cannot be read therefore leaves an empty CU
    // list, while the name label already shows the new installation.
    m_cus.clear();
    try {
        for (const BlockRecord &b : InstallationFile(workFolder, installation).readBlocks())
            m_cus.append(PanelTarget{b.code(), b.name()});
    } catch (const StoreError &e) {
        Dialogs::instance().warning(e.text());
        return false;
    }
    return true;
}

TF_CP_Window *TF_Control_P::window(int row)
{
    if (row < 0 || row >= kRows)
        return nullptr;
    // Windows are cached per row and parented to the panel, so they keep their state between opens
    // and are destroyed with it.
    if (!m_windows[row]) {
        switch (row) {
        case 0: m_windows[row] = new TF_CP_CODES(this); break;
        case 1: m_windows[row] = new TF_CP_MESS(this); break;
        case 4: m_windows[row] = new TF_CP_INC_SEL(this); break;
        case 5: m_windows[row] = new TF_CP_Decod_Bus(this); break;
        case 6: m_windows[row] = new TF_CP_UPDATE_CU(this); break;
        case 11: m_windows[row] = new TF_CP_Extract_USR(this); break;
        case 12: m_windows[row] = new TF_CP_User_Mem(this); break;
        case 2: m_windows[row] = new TF_CP_AUDIO_T(this); break;
        case 3: m_windows[row] = new TF_CP_DT(this); break;
        case 7: m_windows[row] = new TF_CP_RESET(this); break;
        case 8: m_windows[row] = new TF_CP_Ver(this); break;
        case 9: m_windows[row] = new TF_CP_STAD(m_workFolder, this); break;
        case 10: m_windows[row] = new TF_CP_CAMBIO_H(this); break;
        default: return nullptr;
        }
    }
    // The statistics window gets the panel's current folder on every call, not only the one it was
    // given at construction.
    if (auto *stad = qobject_cast<TF_CP_STAD *>(m_windows[row]))
        stad->setWorkFolder(m_workFolder);
    m_windows[row]->setProgramState(m_state);
    // The qualified call sets the base window's own folder, which TF_CP_Window::workFolder()
    // prefers over the one in the program state.
    m_windows[row]->TF_CP_Window::setWorkFolder(m_workFolder);
    return m_windows[row];
}

TF_CP_Window *TF_Control_P::prepareRow(int row)
{
    TF_CP_Window *w = window(row);
    if (w)
        w->open(m_installation, m_cus);
    return w;
}

TF_CP_Window *TF_Control_P::openRow(int row)
{
    TF_CP_Window *w = prepareRow(row);
    // Every row from 0 to 12 has a case in window(), so this message only shows for an index
    // outside that range.
    if (!w) {
        Dialogs::instance().information(T("F_Control_P_NotYet", "not available yet"));
        return nullptr;
    }
    // Row 9 is statistics, made non-modal in its constructor, so it is shown and the panel stays
    // usable. The other windows run their own modal loop.
    if (row == 9)
        w->show();
    else
        w->exec();
    return w;
}

void TF_Control_P::attachToInstallationWindow()
{
    TF_Principal::registerCommand(QStringLiteral("CONTROL_PANEL"), [](TF_Principal &window) {
        // The panel lives only for this call. Its cached command windows are its children and go
        // with it when the command returns.
        TF_Control_P panel(window.window());
        panel.setProgramState(&window.state());
        // An unreadable installation file has already shown its warning, so the panel is not
        // opened.
        if (!panel.setInstallation(window.workFolder(), window.installationName()))
            return;
        panel.exec();
    });
}
