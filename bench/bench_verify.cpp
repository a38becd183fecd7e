// Line efficiency of a verification: a block with 1020 users and every table
// full, compared with veltrona-cu-sim paced at 9600 baud over a pty whose
// unit holds exactly that block. The lower bound is the line time of every
// byte sent and received (11 bits a byte) plus the pauses the connection
// prescribes; the ratio is measured time over that bound.
#include "SendLineBound.h"
#include "link/CuCommands.h"
#include "link/Link.h"
#include "platform/Dialogs.h"
#include "sim/SimCentralUnit.h"
#include "support/PacedSim.h"
#include "support/TestPaths.h"
#include "support/TransferFixture.h"
#include "transfer/CuBracket.h"
#include "transfer/Verify.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    constexpr int kBaud = 9600;
    TestFolders folders;
    if (!folders.isValid())
        return 1;
    const QString work = folders.workDir();
    TransferFixture::createBlock(work);
    TransferFixture::fillBlock(work, 1020);

    // The unit starts with the block's memory as a send leaves it.
    Verify::Expected expected;
    QString error;
    if (!Verify::expected(work, TransferFixture::prefix(), &expected, &error)) {
        std::fprintf(stderr, "bench_verify: %s\n", qPrintable(error));
        return 1;
    }
    QByteArray memory(SimCentralUnit::kConfigSize, '\0');
    for (const Verify::ExpectedRecord &r : expected.records)
        for (const MemoryMap::MemoryWrite &w : r.writes)
            memory.replace(w.address, w.bytes.size(), w.bytes);
    QByteArray users(SimCentralUnit::kSlotCount * SimCentralUnit::kSlotSize, char(0xFF));
    for (qsizetype i = 0; i < expected.users.size(); ++i)
        users.replace((i + 1) * SimCentralUnit::kSlotSize, SimCentralUnit::kSlotSize, expected.users[i]);
    const QString image = work + QStringLiteral("unit.bin");
    QFile f(image);
    if (!f.open(QIODevice::WriteOnly) || f.write(memory + users) != memory.size() + users.size())
        return 1;
    f.close();

    PacedSim sim(TransferFixture::kCu, kBaud,
                 {QStringLiteral("--load"), QStringLiteral("%1:%2").arg(TransferFixture::kCu).arg(image)});
    if (!sim.started()) {
        std::fprintf(stderr, "bench_verify: veltrona-cu-sim did not start\n");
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

    QElapsedTimer timer;
    timer.start();
    Verify::Result r;
    QString failure;
    {
        CuBracket bracket(commands);
        if (bracket.open(TransferFixture::kInstallation, TransferFixture::kCu, {TransferFixture::kCu}))
            r = Verify::run(commands, expected);
        else
            failure = bracket.failureText();
    }
    const double measured = timer.nsecsElapsed() / 1e9;
    Dialogs::install(nullptr);
    if (failure.isEmpty() && !r.identical())
        failure = r.complete ? QStringLiteral("%1 differences").arg(r.differences.size()) : r.message;

    const QByteArray heading = QStringLiteral("verify, 1020 users, every table full, %1 baud over a pty (%2 reads)")
                                   .arg(kBaud)
                                   .arg(r.reads)
                                   .toLatin1();
    return reportTransferAgainstLineBound("bench_verify", sim, failure.isEmpty(), failure, s, heading.constData(), measured,
                                          1.10);
}
