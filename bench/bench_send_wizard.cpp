// The send wizard at the speed of the line: "Update ALL" (CONF_USR) of a
// block with 1020 users and every table full, confirmed in TF_Asist01
// (headless), to veltrona-cu-sim paced at 9600 baud over a pty. The lower
// bound is the line time of every byte sent and received (11 bits a byte)
// plus the pauses the connection prescribes. Meanwhile a 10 ms timer
// measures its own lateness: the longest stall of the windows during the send.
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "link/CuCommands.h"
#include "link/Link.h"
#include "link/LinkConfig.h"
#include "platform/Dialogs.h"
#include "sim/SimCentralUnit.h"
#include "SendLineBound.h"
#include "support/ModalScript.h"
#include "support/PacedSim.h"
#include "support/TestPaths.h"
#include "support/TransferFixture.h"
#include "transfer/ui/F_Asist01.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    constexpr int kBaud = 9600;
    constexpr int kUsers = 1020;
    TestFolders folders;
    if (!folders.isValid())
        return 1;
    const QString work = folders.workDir();
    TransferFixture::createBlock(work);
    TransferFixture::fillBlock(work, kUsers);

    PacedSim sim(TransferFixture::kCu, kBaud);
    if (!sim.started()) {
        std::fprintf(stderr, "bench_send_wizard: veltrona-cu-sim did not start\n");
        return 1;
    }

    Link link;
    LinkSettings &s = link.settings();
    s.Sys_Port = sim.line();
    CuCommands commands(link);
    commands.setDetected(TransferFixture::kCu, true);
    commands.setAskCode(false);
    commands.setSavedProgrammingCode(SimCentralUnit::factoryCode(SimCentralUnit::ProgrammingCode));
    ProgramLink::install(&link, &commands);
    NonInteractiveDialogs dialogs(false); // "Reset now?": No
    Dialogs::install(&dialogs);
    ProgramState state;
    state.workFolder = work;

    TF_Asist01 wizard(state, commands);
    if (!wizard.prepare(TransferFixture::kInstallation, TransferFixture::kBlock, QStringLiteral("CONF_USR")))
        return 1;
    wizard.show();
    // The sort dialog is answered at once: insertion order.
    ModalScript script;
    script.expect(QStringLiteral("F_User_ORD"), [](QDialog *d) { d->accept(); });

    // The windows' pulse: a 10 ms timer that notes how late it comes.
    QElapsedTimer timer;
    QElapsedTimer beat;
    qint64 longestStallMs = 0;
    QTimer pulse;
    pulse.setTimerType(Qt::PreciseTimer);
    pulse.setInterval(10);
    QObject::connect(&pulse, &QTimer::timeout, [&] {
        longestStallMs = std::max(longestStallMs, beat.elapsed() - 10);
        beat.restart();
    });

    timer.start();
    beat.start();
    pulse.start();
    wizard.findChild<QPushButton *>(QStringLiteral("B_CONFIRM"))->click();
    pulse.stop();
    const double measured = timer.nsecsElapsed() / 1e9;
    const SendResult r = wizard.lastResult();
    Dialogs::install(nullptr);
    ProgramLink::install(nullptr, nullptr);

    const QByteArray heading = QStringLiteral("CONF_USR through TF_Asist01, %1 users, every table full, %2 baud over a pty")
                                   .arg(kUsers)
                                   .arg(kBaud)
                                   .toLatin1();
    const int code = reportAgainstLineBound("bench_send_wizard", sim, r, s, heading.constData(), measured, 1.05);
    if (code == 0)
        std::printf("longest event-loop stall %lld ms (target <= 50 ms)\n", static_cast<long long>(longestStallMs));
    return code;
}
