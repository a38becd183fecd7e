// Line efficiency of a full send: CONF_USR of a block with 1020 users and
// every table full, to veltrona-cu-sim paced at 38400 baud over a pty. The
// lower bound is the line time of every byte sent and received (11 bits a
// byte) plus the pauses the connection prescribes; the ratio is measured
// time over that bound.
#include "frame/Lang.h"
#include "link/CuCommands.h"
#include "link/Link.h"
#include "platform/Dialogs.h"
#include "sim/SimCentralUnit.h"
#include "SendLineBound.h"
#include "support/PacedSim.h"
#include "support/TestPaths.h"
#include "support/TransferFixture.h"
#include "transfer/Send.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    constexpr int kBaud = 38400;
    TestFolders folders;
    if (!folders.isValid())
        return 1;
    const QString work = folders.workDir();
    TransferFixture::createBlock(work);
    TransferFixture::fillBlock(work, 1020);

    PacedSim sim(TransferFixture::kCu, kBaud);
    if (!sim.started()) {
        std::fprintf(stderr, "bench_send: veltrona-cu-sim did not start\n");
        return 1;
    }

    Link link;
    LinkSettings &s = link.settings();
    s.Sys_Port = sim.line();
    CuCommands commands(link);
    commands.setDetected(TransferFixture::kCu, true);
    commands.setAskCode(false);
    commands.setSavedProgrammingCode(SimCentralUnit::factoryCode(SimCentralUnit::ProgrammingCode));
    NonInteractiveDialogs dialogs(false);
    Dialogs::install(&dialogs);

    Sender sender(commands);
    QElapsedTimer timer;
    timer.start();
    const SendResult r = sender.confirm(SendRequest{work, TransferFixture::kInstallation, TransferFixture::kBlock,
                                                    TransferFixture::kCu, Lang::word(QStringLiteral("CONF_USR"))});
    const double measured = timer.nsecsElapsed() / 1e9;
    Dialogs::install(nullptr);

    const QByteArray heading = QStringLiteral("CONF_USR, 1020 users, every table full, %1 baud over a pty").arg(kBaud).toLatin1();
    return reportAgainstLineBound("bench_send", sim, r, s, heading.constData(), measured, 1.10);
}
