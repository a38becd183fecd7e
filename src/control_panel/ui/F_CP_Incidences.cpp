/*
 * Implements the two incidence selection windows on top of a shared check-box list helper, where
 * fill ticks row i when type i + 1 is reported and ticked reads the ticks back in the same
 * numbering. TF_CP_INC_SEL works inside the control panel. In "Selected block" mode it connects to
 * the selected unit over a PanelHeldConnection and reads its enables; in "All" mode it asks for a
 * code and ticks every type. Send then writes to the held unit or runs a write on every unit.
 * TF_INCID_SEL is a modal dialog that handler opens on one unit: openOn connects and reads,
 * updateClick writes, and closing releases the held connection.
 */
#include "control_panel/ui/F_CP_Incidences.h"

#include "common/ui/FormKit.h"
#include "common/ui/Icons.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "link/CuCommands.h"
#include "link/LinkConfig.h"
#include "platform/Dialogs.h"
#include "store/InstallationFile.h"
#include "transfer/SendSession.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace PanelIncidenceSelection;

namespace {

// Looks up the translated text for key and falls back to the given English text.
QString T(const char *key, const char *fallback) { return Lang::text(QLatin1String(key), QLatin1String(fallback)); }

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Shown when connect reports that another central unit is already on the line.
void anotherUnit()
{
    Dialogs::instance().messageWindow(T("F_CP_ANOTHER_CU", "Another C.U. is connected"),
                                      T("F_CP_CLOSE_CONNECTION", "close connection"));
}

// Shows the link's last failure only when one was recorded, so a failed connect with no recorded
// failure shows nothing here.
void showConnectFailure()
{
    if (CuCommands *c = ProgramLink::commands(); c && c->lastFailure().kind != CuFailure::Kind::None)
        ProgramLink::showFailure(c->lastFailure());
}

} // namespace

namespace IncidenceSelectionList {

QListWidget *create(QWidget *parent)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(QStringLiteral("Lista"));
    list->setToolTip(T("F_CP_INC_SEL_Column", "Incidence"));
    return list;
}

// Rebuilds the list with kTypes rows. Row i takes its text from key INCIDENCE_DESC_ii; for example
// row 4 uses INCIDENCE_DESC_04, falls back to "Incidence 5", and is ticked when type 5 is in
// reported. Types outside 1..kTypes tick nothing.
void fill(QListWidget *list, const Types &reported)
{
    list->clear();
    for (int i = 0; i < kTypes; ++i) {
        const QString key = QStringLiteral("INCIDENCE_DESC_%1").arg(i, 2, 10, QLatin1Char('0'));
        auto *item = new QListWidgetItem(Lang::text(key, QStringLiteral("Incidence %1").arg(i + 1)), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(reported.contains(i + 1) ? Qt::Checked : Qt::Unchecked);
    }
}

// The inverse of fill: it returns the 1-based type of each checked row in row order, so a cleared
// list gives an empty set.
Types ticked(const QListWidget *list)
{
    Types types;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            types << i + 1;
    return types;
}

} // namespace IncidenceSelectionList

// --- the control panel's window
// ------------------------------------------------------------

TF_CP_INC_SEL::TF_CP_INC_SEL(QWidget *parent)
    : TF_CP_Window(QStringLiteral("F_CP_INC_SEL"), T("F_CP_INC_SEL_Caption", "Incidences selection"), true, parent)
{
    m_list = IncidenceSelectionList::create(this);
    m_connect = button(this, "B_CONECT", T("F_CP_B_CONECT", "Connect"));
    m_disconnect = button(this, "B_DISC", T("F_CP_B_DISC", "Disconnect"));
    m_send = button(this, "B_ENVIO", T("F_CP_B_ENVIO", "Send"));
    QPushButton *close = button(this, "B_CLOSE", T("F_CP_B_CLOSE", "Close"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_connect, m_disconnect, m_send, close})
        buttons->addWidget(b);
    body()->addWidget(new QLabel(T("F_CP_INC_SEL_Column", "Incidence"), this));
    body()->addWidget(m_list, 1);
    body()->addLayout(buttons);
    connect(m_connect, &QPushButton::clicked, this, &TF_CP_INC_SEL::connectClick);
    connect(m_disconnect, &QPushButton::clicked, this, &TF_CP_INC_SEL::disconnectClick);
    connect(m_send, &QPushButton::clicked, this, &TF_CP_INC_SEL::sendClick);
    // Close goes through reject, which disconnects before the window closes.
    connect(close, &QPushButton::clicked, this, &TF_CP_INC_SEL::reject);
    resize(760, 480);
}

// Empties the list and puts the buttons back in the disconnected state.
void TF_CP_INC_SEL::resetControls()
{
    m_list->clear();
    setConnected(false);
}

// While connected, Connect and the Selected/All choice are disabled so the mode cannot change
// mid-session, and Disconnect and Send are enabled. Disconnected is the reverse.
void TF_CP_INC_SEL::setConnected(bool on)
{
    m_connected = on;
    m_connect->setEnabled(!on);
    choiceSelected()->setEnabled(!on);
    choiceAll()->setEnabled(!on);
    m_disconnect->setEnabled(on);
    m_send->setEnabled(on);
}

void TF_CP_INC_SEL::connectClick()
{
    CuCommands *commands = ProgramLink::commands();
    if (!commands)
        return;
    // Old results and rows are cleared first, so a cancelled or failed connect leaves an empty
    // list and the window stays disconnected.
    clearResults();
    m_list->clear();
    // In "All" mode no unit is contacted. The typed code is kept for Send, and every type from 1
    // to kTypes starts ticked. Cancelling the code prompt returns with nothing changed.
    if (allChosen()) {
        const std::optional<QString> code = askCode();
        if (!code)
            return;
        m_typedCode = *code;
        Types every;
        for (int t = 1; t <= kTypes; ++t)
            every << t;
        IncidenceSelectionList::fill(m_list, every);
        setConnected(true);
        return;
    }
    const std::optional<PanelTarget> target = selectedCu();
    if (!target)
        return;
    // The held connection shares the panel's connection-open flag and the program's monitor. Any
    // connect outcome other than the two handled below counts as success.
    m_held = std::make_unique<PanelHeldConnection>(*commands, connectionOpenFlag(), SendSession::programMonitor());
    setStatus(target->text());
    switch (m_held->connect(installation(), target->cu, cuNumbers())) {
    case PanelHeldConnection::Outcome::OtherUnit:
        anotherUnit();
        m_held.reset();
        setStatusRest();
        return;
    case PanelHeldConnection::Outcome::Failed:
        showConnectFailure();
        m_held.reset();
        setStatusRest();
        return;
    default: break;
    }
    // The connection is held before reading. If the read fails, it is released and dropped so that
    // no half-open session remains.
    m_held->hold();
    const std::optional<Types> read = readEnables(*commands);
    if (!read) {
        addResult(*target, false, QStringLiteral("the incidence selection was not read"));
        m_held->release();
        m_held.reset();
        setStatusRest();
        return;
    }
    IncidenceSelectionList::fill(m_list, *read);
    setConnected(true);
}

void TF_CP_INC_SEL::sendClick()
{
    CuCommands *commands = ProgramLink::commands();
    if (!commands || !m_connected)
        return;
    clearResults();
    const Types types = IncidenceSelectionList::ticked(m_list);
    // In selected-block mode, the ticked types are written to the held unit and one result is
    // recorded. The label comes from allCus at the held unit's index in cuNumbers, or is the bare
    // unit number when that unit is not found. The window stays connected, so further sends are
    // possible.
    if (!allChosen()) {
        if (!m_held)
            return;
        const PanelTarget target = allCus().value(int(cuNumbers().indexOf(m_held->cu())), PanelTarget{m_held->cu(), QString()});
        const bool ok = writeEnables(*commands, types);
        addResult(target, ok, ok ? QString() : QStringLiteral("the configuration page was not closed"));
        return;
    }
    // The code is copied so that the lambda captures it by value. runWork then writes the same
    // code and types to every unit, and the window returns to the disconnected state.
    const QString code = m_typedCode;
    runWork(allCus(), writeSelection([code](const PanelTarget &) { return code; }, types));
    setConnected(false);
}

// Also works when nothing is held; in that case only the status and buttons are reset.
void TF_CP_INC_SEL::disconnectClick()
{
    if (m_held)
        m_held->release();
    m_held.reset();
    setStatusRest();
    setConnected(false);
}

// Closing always disconnects first, so the held unit is released.
void TF_CP_INC_SEL::reject()
{
    disconnectClick();
    TF_CP_Window::reject();
}

// --- the incidence window's version
// ----------------------------------------------------------

TF_INCID_SEL::TF_INCID_SEL(ProgramState *state, QWidget *parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("F_INCID_SEL"));
    setWindowTitle(T("F_CP_INC_SEL_Caption", "Incidences selection"));
    setModal(true);
    m_block = new QLabel(this);
    m_block->setObjectName(QStringLiteral("L_Block"));
    m_list = IncidenceSelectionList::create(this);
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("I_RESULT"));
    m_picture->setFixedSize(32, 32);
    QPushButton *update = button(this, "B_ENVIO", T("F_INCID_SEL_B_ENVIO", "Update CU"));
    QPushButton *close = button(this, "B_CLOSE", T("F_CP_B_CLOSE", "Close"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_picture);
    buttons->addStretch();
    buttons->addWidget(update);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_block);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    connect(update, &QPushButton::clicked, this, &TF_INCID_SEL::updateClick);
    connect(close, &QPushButton::clicked, this, &TF_INCID_SEL::reject);
    resize(460, 520);
}

TF_INCID_SEL::~TF_INCID_SEL() = default;

// Resets the outcome, picture and list. It collects every target's unit number for connect and
// takes the label of unit cu, which stays empty when cu is not among cus.
bool TF_INCID_SEL::openOn(const QString &installation, const QList<PanelTarget> &cus, int cu)
{
    CuCommands *commands = ProgramLink::commands();
    if (!commands)
        return false;
    m_outcome = -1;
    m_picture->clear();
    m_list->clear();
    QList<int> numbers;
    QString text;
    for (const PanelTarget &t : cus) {
        numbers << t.cu;
        if (t.cu == cu)
            text = t.text();
    }
    m_block->setText(text);
    // Uses the program state's cuSessionOpen flag when a state exists, otherwise the window's own
    // m_ownFlag.
    m_held = std::make_unique<PanelHeldConnection>(*commands, m_state ? &m_state->cuSessionOpen : &m_ownFlag,
                                                   SendSession::programMonitor());
    switch (m_held->connect(installation, cu, numbers)) {
    case PanelHeldConnection::Outcome::OtherUnit:
        anotherUnit();
        m_held.reset();
        return false;
    case PanelHeldConnection::Outcome::Failed:
        showConnectFailure();
        m_held.reset();
        return false;
    default: break;
    }
    // Holds the connection for the read; if the read fails, it warns, then releases and drops the
    // connection, so the caller gets false.
    m_held->hold();
    const std::optional<Types> read = readEnables(*commands);
    if (!read) {
        Dialogs::instance().warning(T("F_INCID_SEL_NOT_READ", "The incidence selection of the central unit was not read."));
        m_held->release();
        m_held.reset();
        return false;
    }
    IncidenceSelectionList::fill(m_list, *read);
    return true;
}

// The callable captures state by reference, so the ProgramState must outlive it. Each call builds
// the targets (code, name) from the installation's blocks. Any exception is reported and ends the
// call. The window lives on the stack and is shown modally only when openOn succeeded.
std::function<void(int cu)> TF_INCID_SEL::handler(ProgramState &state, QWidget *parent)
{
    return [&state, parent](int cu) {
        QList<PanelTarget> cus;
        try {
            for (const BlockRecord &b : InstallationFile(state.workFolder, state.installationName).readBlocks())
                cus.append(PanelTarget{b.code(), b.name()});
        } catch (const std::exception &e) {
            FormKit::reportError(e);
            return;
        }
        TF_INCID_SEL window(&state, parent);
        if (window.openOn(state.installationName, cus, cu))
            window.exec();
    };
}

// Needs a held connection. It writes the ticked types and records 1 or 0, shown as the "ok" or
// "failure" icon.
void TF_INCID_SEL::updateClick()
{
    CuCommands *commands = ProgramLink::commands();
    if (!commands || !m_held)
        return;
    const bool ok = writeEnables(*commands, IncidenceSelectionList::ticked(m_list));
    m_outcome = ok ? 1 : 0;
    m_picture->setPixmap(Icons::icon(ok ? QStringLiteral("ok") : QStringLiteral("failure")).pixmap(32, 32));
}

// Releases the held connection before the dialog closes.
void TF_INCID_SEL::reject()
{
    if (m_held)
        m_held->release();
    m_held.reset();
    QDialog::reject();
}
