/*
 * Creates the incidence window and the viewer once, as top-level windows owned by the parent
 * widget, and wires their openers back to this object. It also makes a new warning window each
 * time the monitor fires a warning, and copies the monitor's registering state into ProgramState,
 * emitting registeringChanged only when that state changes. The rules window and the warning
 * windows are held through QPointer, because they delete themselves when closed.
 */
#include "incidences/ui/IncidenceWindows.h"

#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "incidences/IncidenceMonitor.h"
#include "incidences/ui/F_Evento2.h"
#include "incidences/ui/F_INCID.h"
#include "incidences/ui/F_Incidences_MORE00.h"
#include "incidences/ui/F_Incidencias_M.h"
#include "platform/Dialogs.h"
#include "store/engine/EngineError.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

namespace {
QString T(const char *key) { return Lang::text(QLatin1String(key)); }
} // namespace

IncidenceWindows::IncidenceWindows(ProgramState &state, IncidenceMonitor &monitor, QWidget *parent)
    : QObject(parent), m_state(state), m_monitor(monitor), m_parent(parent)
{
    m_incid = new TF_INCID(state, monitor, parent);
    // The Qt::Window flag makes them separate windows while the parent still owns and deletes
    // them.
    m_incid->setWindowFlag(Qt::Window);
    m_viewer = new TF_Incidences_MORE00(state, parent);
    m_viewer->setWindowFlag(Qt::Window);
    m_incid->setViewerOpener([this](const QString &table) { showViewer(table); });
    m_incid->setRulesOpener([this] { showRules(); });
    m_incid->setUserOpener([this](const IncidenceRow &row) { showUserData(row); });
    connect(&m_monitor, &IncidenceMonitor::warningFired, this, &IncidenceWindows::showWarning);
    connect(&m_monitor, &IncidenceMonitor::stateChanged, this, [this] {
        const bool on = m_monitor.registering();
        // The signal is sent only when the flag really changes, so repeated stateChanged calls
        // with the same state emit nothing.
        if (m_state.registeringActive != on) {
            m_state.registeringActive = on;
            emit registeringChanged(on);
        }
    });
}

IncidenceWindows::~IncidenceWindows() = default;

void IncidenceWindows::setPasswordAsker(std::function<std::optional<QString>()> asker)
{
    // Passed straight on to the incidence window, which is the one that asks for the password.
    m_incid->setPasswordAsker(std::move(asker));
}

void IncidenceWindows::setUserOpener(std::function<void(const IncidenceRow &)> opener)
{
    m_userOpener = std::move(opener);
}

void IncidenceWindows::showIncidences(const QString &workFolder, const QString &installation)
{
    m_incid->openOn(workFolder, installation);
}

void IncidenceWindows::showViewer(const QString &table) { m_viewer->openOn(table); }

void IncidenceWindows::showRules()
{
    // Nothing opens until the monitor is on an installation.
    if (m_monitor.installation().isEmpty())
        return;
    // m_rules turns null when the window deletes itself on close, so a new one is made next time.
    // Until then the open one is only brought forward.
    if (!m_rules) {
        m_rules = new TF_Evento2(m_state, m_monitor.workFolder(), m_monitor.installation(), m_incid);
        m_rules->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_rules->show();
    m_rules->raise();
}

QList<TF_Incidencias_M *> IncidenceWindows::warningWindows() const
{
    QList<TF_Incidencias_M *> open;
    // Windows already closed and deleted have null pointers and are skipped.
    for (const QPointer<TF_Incidencias_M> &w : m_warnings)
        if (w)
            open << w.data();
    return open;
}

void IncidenceWindows::showWarning(const Warning &warning)
{
    // Not modal: registering goes on while it is open.
    auto *window = new TF_Incidencias_M(warning, m_state.settings.riSpecialEventSounded,
                                        m_state.settings.riSpecialEventSoundedType, m_parent);
    window->setWindowFlag(Qt::Window);
    // Removes pointers to warning windows already closed before adding the new one, so the list
    // does not grow with every warning.
    m_warnings.removeAll(QPointer<TF_Incidencias_M>());
    m_warnings << window;
    window->show();
}

void IncidenceWindows::showUserData(const IncidenceRow &row)
{
    // An opener that has been set takes over completely; the message below is only shown without
    // one.
    if (m_userOpener) {
        m_userOpener(row);
        return;
    }
    IncidenceLookup::User user;
    try {
        user = m_monitor.lookup().user(row.userCu, row.code);
    } catch (const EngineError &e) {
        Dialogs::instance().warning(e.text());
        return;
    }
    if (!user.found)
        return;
    const QString block = m_monitor.lookup().blockOf(row.userCu);
    // Shows the installation and the unit's block on the first line, then four "label: value"
    // lines: number, name, profile and code.
    Dialogs::instance().information(QStringLiteral("%1 \\ %2\n%3: %4\n%5: %6\n%7: %8\n%9: %10")
                                        .arg(m_monitor.installation(), block, T("F_INCID_USER_NUMBER"), row.code,
                                             T("F_INCID_USER_NAME"), user.name, T("F_INCID_USER_PROFILE"), user.profile,
                                             T("F_INCID_USER_CODE"), user.code),
                                    T("F_INCID_USER_CAPTION"));
}

QWidget *IncidenceWindows::createIndicator(QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("L_REGISTERING"));
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(4, 0, 4, 0);
    auto *label = new QLabel(T("F_INCID_Caption"), box);
    label->setStyleSheet(QStringLiteral("QLabel{color:#0040c0;font-weight:bold;}"));
    auto *bar = new QProgressBar(box);
    // A range of 0 to 0 makes Qt draw a busy bar that moves without a value.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(60, 12);
    layout->addWidget(label);
    layout->addWidget(bar);
    box->setVisible(m_state.registeringActive);
    // The box is the connection's context, so the connection ends when the indicator is destroyed.
    connect(this, &IncidenceWindows::registeringChanged, box, &QWidget::setVisible);
    return box;
}
