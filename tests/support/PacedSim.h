#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// veltrona-cu-sim serving one central unit on a pseudo-terminal, its line
// paced to a baud rate, for the benchmarks that measure a transfer against
// the time its bytes take on the line.
class PacedSim {
public:
    // `more`: further options of veltrona-cu-sim ("--load", ...).
    PacedSim(int cu, int baud, const QStringList &more = {});
    ~PacedSim();

    bool started() const { return m_started; }
    // The path the program opens as its port.
    QString line() const { return m_line; }
    int baud() const { return m_baud; }

    // Asks for the byte counters (SIGUSR1), then stops the simulator. False
    // when they did not come; *output then holds what it printed.
    bool finish(qint64 *fromPc, qint64 *toPc, QByteArray *output = nullptr);

    // The line time of `bytes` at the baud rate, 11 bits a byte, in seconds.
    double lineSeconds(qint64 bytes) const { return double(bytes) * 11.0 / m_baud; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_line;
    int m_baud;
    bool m_started = false;
};
