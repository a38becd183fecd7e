/*
 * Builds each link-related window once, under the given parent, and keeps the pointers for the
 * program's run. Each show method either runs a window modally with exec or shows it and brings it
 * to the front. The failure window's test request is routed into the CU test with that unit
 * preset.
 */
#include "diagnostics/ui/LinkWindows.h"

#include <QTimer>

#include "diagnostics/ui/F_BRXStatus.h"
#include "diagnostics/ui/F_Lee_Ram.h"
#include "diagnostics/ui/F_Test.h"
#include "diagnostics/ui/F_Test_CU.h"
#include "frame/ProgramState.h"
#include "link/ui/F_Mensaje_nocu.h"
#include "link/ui/F_Ports.h"
#include "link/ui/F_Tipo_Conex.h"

LinkWindows::LinkWindows(ProgramState &state, Link &link, CuCommands &commands, QWidget *parent)
    : QObject(parent), m_state(state)
{
    m_ports = new TF_Ports(state, parent);
    m_connection = new TF_Tipo_Conex(state, &commands, parent);
    m_test = new TF_Test_CU(state, link, commands, parent);
    m_status = new TF_BRXStatus(state, link, parent);
    m_failure = new TF_Mensaje_nocu(parent);
    m_deviceTest = new TF_Test(state, link, commands, parent);
    m_ramByte = new TF_Lee_Ram(link, commands, parent);
    // The CU test opens with the failing unit already typed into its field.
    connect(m_failure, &TF_Mensaje_nocu::testRequested, this, [this](int cu) { showCuTest(cu); });
}

void LinkWindows::showSerialPorts() { m_ports->exec(); }

void LinkWindows::showConnection() { m_connection->exec(); }

void LinkWindows::showStatus()
{
    m_status->show();
    m_status->raise();
    m_status->activateWindow();
}

void LinkWindows::testInstallation(const QString &installationFile, bool start)
{
    m_test->setInstallationFile(installationFile);
    // The zero-delay timer fires only once exec below is running its event loop, so the test
    // starts after the window shows. Using m_test as the context drops the call if that window is
    // destroyed first.
    if (start)
        QTimer::singleShot(0, m_test, [test = m_test] { test->B_START1Click(); });
    showCuTest();
}

void LinkWindows::showCuTest(int cu)
{
    if (cu >= 0)
        m_test->setCu(cu);
    // A window that is already open, for example one reached from the failure window, is brought
    // forward instead of starting a second exec.
    if (m_test->isVisible()) {
        m_test->raise();
        m_test->activateWindow();
        return;
    }
    m_test->exec();
}

void LinkWindows::showFailure(const CuFailure &failure)
{
    // The second argument is true only when the installation is not a modem one.
    m_failure->setFailure(failure, !m_state.modemInstallation);
    m_failure->exec();
}

void LinkWindows::showDeviceTest(const QString &folder, const QString &installation)
{
    // A walk under way keeps its trees.
    if (!m_deviceTest->running())
        m_deviceTest->setInstallation(folder, installation);
    m_deviceTest->show();
    m_deviceTest->raise();
    m_deviceTest->activateWindow();
}

void LinkWindows::showRamByte()
{
    m_ramByte->show();
    m_ramByte->raise();
    m_ramByte->activateWindow();
}
