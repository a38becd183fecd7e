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
#include "support/ModalScript.h"
#include "support/TestPaths.h"
#include "support/TransferFixture.h"
#include "transfer/ui/F_Asist01.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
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

    QTemporaryDir dir;
    const QString linePath = dir.filePath(QStringLiteral("line"));
    QProcess sim;
    sim.start(TestPaths::cuSimExecutable(), {QStringLiteral("--pty"), linePath, QStringLiteral("--units"),
                                             QString::number(TransferFixture::kCu), QStringLiteral("--baud"),
                                             QString::number(kBaud)});
    if (!sim.waitForStarted() || !sim.waitForReadyRead(5000)) {
        std::fprintf(stderr, "bench_send_wizard: veltrona-cu-sim did not start\n");
        return 1;
    }
    sim.readLine();

    Link link;
    LinkSettings &s = link.settings();
    s.Sys_Port = linePath;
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
        if (qEnvironmentVariableIsSet("STALL_DEBUG") && beat.elapsed() > 40)
            std::fprintf(stderr, "stall %lld ms at %.3f s: %s\n", static_cast<long long>(beat.elapsed()), timer.nsecsElapsed() / 1e9,
                         qPrintable(wizard.findChild<QLabel *>(QStringLiteral("L_TABLA"))->text()));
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

    ::kill(pid_t(sim.processId()), SIGUSR1);
    QByteArray counters;
    QElapsedTimer wait;
    wait.start();
    while (!counters.contains("bytes to PC") && wait.elapsed() < 5000) {
        sim.waitForReadyRead(200);
        counters += sim.readAll();
    }
    sim.kill();
    sim.waitForFinished(2000);
    const QRegularExpression re(QStringLiteral("bytes from PC: (\\d+), bytes to PC: (\\d+)"));
    QRegularExpressionMatch m;
    for (const QString &line : QString::fromLatin1(counters).split(QLatin1Char('\n')))
        if (re.match(line).hasMatch())
            m = re.match(line);
    if (!r.ok() || !m.hasMatch()) {
        std::fprintf(stderr, "bench_send_wizard: send %s (%s), counters %s\n", r.ok() ? "ok" : "failed",
                     qPrintable(r.failedCaptions().join(QStringLiteral(", ")) + r.connectionMessage), counters.constData());
        return 1;
    }
    const qint64 fromPc = m.captured(1).toLongLong();
    const qint64 toPc = m.captured(2).toLongLong();
    // Prescribed pauses: after the isolation at login, before reading the
    // user-memory header, after the isolation is ended at logout.
    const double pauses = (s.isolationSleepMs * 2 + s.connectPauseMs) / 1000.0;
    const double line = double(fromPc + toPc) * 11.0 / kBaud;
    const double bound = line + pauses;
    std::printf("CONF_USR through TF_Asist01, %d users, every table full, %d baud over a pty\n", kUsers, kBaud);
    std::printf("bytes sent %lld, bytes received %lld\n", static_cast<long long>(fromPc), static_cast<long long>(toPc));
    std::printf("lower bound %.3f s (line %.3f s + pauses %.3f s)\n", bound, line, pauses);
    std::printf("measured %.3f s, ratio %.3f (target <= 1.05)\n", measured, measured / bound);
    std::printf("longest event-loop stall %lld ms (target <= 50 ms)\n", static_cast<long long>(longestStallMs));
    return 0;
}
