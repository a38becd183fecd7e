/*
 * Runs the unit simulator as a child process for one central unit on a pseudo-terminal in a
 * private temporary folder, with its line paced to the given baud. The constructor counts it as
 * started once it has printed a first line. finish() signals it for its byte counters, parses them
 * and kills it, and the destructor kills any process still running.
 */
#include "support/PacedSim.h"

#include "support/TestPaths.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <csignal>

PacedSim::PacedSim(int cu, int baud, const QStringList &more) : m_baud(baud)
{
    m_line = m_dir.filePath(QStringLiteral("line"));
    m_process.start(TestPaths::cuSimExecutable(), QStringList{QStringLiteral("--pty"), m_line, QStringLiteral("--units"),
                                                              QString::number(cu), QStringLiteral("--baud"), QString::number(baud)}
                                                      + more);
    // The first line only shows that the simulator is ready; it is read and dropped so that
    // finish() sees only the output that follows.
    m_started = m_process.waitForStarted() && m_process.waitForReadyRead(5000);
    if (m_started)
        m_process.readLine();
}

PacedSim::~PacedSim()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

bool PacedSim::finish(qint64 *fromPc, qint64 *toPc, QByteArray *output)
{
    if (m_process.state() == QProcess::NotRunning)
        return false;
    ::kill(pid_t(m_process.processId()), SIGUSR1);
    QByteArray counters;
    QElapsedTimer wait;
    wait.start();
    while (!counters.contains("bytes to PC") && wait.elapsed() < 5000) {
        m_process.waitForReadyRead(200);
        counters += m_process.readAll();
    }
    m_process.kill();
    m_process.waitForFinished(2000);
    if (output)
        *output = counters;
    // The last matching line wins: "bytes from PC: 120, bytes to PC: 3400" gives 120 and 3400. The
    // out-pointers are written only on a match, and they must be non-null then.
    const QRegularExpression re(QStringLiteral("bytes from PC: (\\d+), bytes to PC: (\\d+)"));
    QRegularExpressionMatch m;
    for (const QString &line : QString::fromLatin1(counters).split(QLatin1Char('\n')))
        if (re.match(line).hasMatch())
            m = re.match(line);
    if (!m.hasMatch())
        return false;
    *fromPc = m.captured(1).toLongLong();
    *toPc = m.captured(2).toLongLong();
    return true;
}
