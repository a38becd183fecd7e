// veltrona-cu-sim end to end: a real pseudo-terminal opened with plain POSIX
// calls, the way a serial port is opened.

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "link/FrameCodec.h"
#include "support/TestPaths.h"

namespace {

// Lets frames be written as spaced byte pairs, such as "10 02 05", by removing the spaces before
// the hex conversion.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Returns a descriptor set up as a serial port would be, or -1 when the path cannot be opened.
int openLine(const QString &path)
{
    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
    // process.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY);
    if (fd < 0)
        return -1;
    // cfmakeraw turns off echo and line editing, so frame bytes pass through unchanged in both
    // directions.
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    ::cfsetispeed(&t, B9600);
    ::cfsetospeed(&t, B9600);
    // Two stop bits, modem lines ignored and the receiver on, added after cfmakeraw so that it
    // cannot clear them.
    t.c_cflag |= CSTOPB | CLOCAL | CREAD;
    ::tcsetattr(fd, TCSANOW, &t);
    return fd;
}

// Reads until `count` bytes came or the time is up.
QByteArray readLine(int fd, int count, int timeoutMs = 3000)
{
    // Polls in 50 ms slices, so the deadline is checked at least that often. The result can be
    // shorter than `count`, or empty if nothing arrives in time.
    QByteArray got;
    QElapsedTimer t;
    t.start();
    while (got.size() < count && t.elapsed() < timeoutMs) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) > 0 && (p.revents & POLLIN)) {
            char buf[256];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            // A read of 0 or -1 adds nothing; the loop just polls again until the deadline.
            if (n > 0)
                got.append(buf, int(n));
        }
    }
    return got;
}

} // namespace

class TestCuSimPty : public QObject {
    Q_OBJECT
private slots:
    void loginThroughPty();
    void faultOptions();
    void badFaultOptions_data();
    void badFaultOptions();
};

void TestCuSimPty::loginThroughPty()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath(QStringLiteral("line"));
    const QString dump = dir.filePath(QStringLiteral("cu5.bin"));
    QProcess sim;
    sim.start(TestPaths::cuSimExecutable(), {QStringLiteral("--pty"), link, QStringLiteral("--units"),
                                             QStringLiteral("0,5"), QStringLiteral("--code"), QStringLiteral("777"),
                                             QStringLiteral("--dump"), QStringLiteral("5:") + dump});
    QVERIFY2(sim.waitForStarted(), qPrintable(sim.errorString()));
    // Kills the simulator only if an early failed check left it running; after the normal SIGTERM
    // ending it is already stopped and the guard does nothing.
    auto stop = qScopeGuard([&] {
        if (sim.state() != QProcess::NotRunning) {
            sim.kill();
            sim.waitForFinished(2000);
        }
    });
    // The simulator's first line of standard output is the path of the slave device.
    QVERIFY(sim.waitForReadyRead(5000));
    const QString slave = QString::fromLocal8Bit(sim.readLine()).trimmed();
    QVERIFY(slave.startsWith(QStringLiteral("/dev/")));
    // The path given to --pty is a symbolic link to that slave device.
    QCOMPARE(QFile::symLinkTarget(link), slave);

    // Login with the code given on the command line: ";777  " to unit 5.
    const QByteArray login = hex("10 02 05 81 3b 37 37 37 20 20 88 10 03 03");
    const QByteArray answer = hex("10 02 81 05 3c 45 32 31 fe 10 03 03");
    int fd = openLine(link);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, login.constData(), size_t(login.size())), ssize_t(login.size()));
    // Compared as spaced hex text, so a mismatch prints readable bytes.
    QCOMPARE(readLine(fd, answer.size()).toHex(' '), answer.toHex(' '));
    ::close(fd);

    // The program may close its port and open it again: the line still works.
    fd = openLine(link);
    QVERIFY(fd >= 0);
    const QByteArray test = hex("10 02 05 81 01 85 10 03");
    QCOMPARE(::write(fd, test.constData(), size_t(test.size())), ssize_t(test.size()));
    QCOMPARE(readLine(fd, 9).toHex(' '), hex("10 02 81 05 06 82 10 03 03").toHex(' '));
    ::close(fd);

    ::kill(pid_t(sim.processId()), SIGTERM);
    QVERIFY(sim.waitForFinished(5000));
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 0);
    const QByteArray out = sim.readAllStandardOutput();
    // 14 login bytes plus 8 test bytes give 22 from the PC; 12 answer bytes plus 9 reply bytes
    // give 21 to the PC.
    QVERIFY2(out.contains(QByteArray("bytes from PC: ") + QByteArray::number(login.size() + test.size())
                          + ", bytes to PC: " + QByteArray::number(answer.size() + 9)),
             out.constData());
    QFile f(dump);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray memory = f.readAll();
    QCOMPARE(memory.size(), 6615 + 1024 * 32);
    QCOMPARE(memory.mid(6615 + 10, 5), QByteArray("777  ")); // programming code in user slot 0
    QVERIFY(!QFile::exists(link));
}

// --ignore-reads leaves the reads it names unanswered and answers the
// others; --log writes every frame from the PC.
void TestCuSimPty::faultOptions()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath(QStringLiteral("line"));
    const QString log = dir.filePath(QStringLiteral("frames.log"));
    QProcess sim;
    sim.start(TestPaths::cuSimExecutable(), {QStringLiteral("--pty"), link, QStringLiteral("--units"), QStringLiteral("5"),
                                             QStringLiteral("--ignore-reads"), QStringLiteral("1:0-31"), QStringLiteral("--late"),
                                             QStringLiteral("50,0x10"), QStringLiteral("--log"), log});
    QVERIFY2(sim.waitForStarted(), qPrintable(sim.errorString()));
    auto stop = qScopeGuard([&] {
        sim.kill();
        sim.waitForFinished(2000);
    });
    QVERIFY(sim.waitForReadyRead(5000));
    const int fd = openLine(link);
    QVERIFY(fd >= 0);
    // Declared after `stop`, so it is destroyed first: the line is closed before the simulator is
    // killed.
    auto closeLine = qScopeGuard([&] { ::close(fd); });
    auto read = [&](int slot) {
        // Asks for 32 bytes starting at slot*32, sent as high and low bytes. For slot 1 that is
        // 32, which gives 00 20, as the second log line shows.
        const QByteArray frame = FrameCodec::encode(5, 0x81, QByteArray::fromHex("3701") + char(slot * 32 >> 8) + char(slot * 32 & 0xFF) + char(32), true);
        if (::write(fd, frame.constData(), size_t(frame.size())) != frame.size())
            return QByteArray("write failed");
        // Expects a 9-byte frame around the 32 data bytes, and waits at most one second.
        return readLine(fd, 9 + 32, 1000);
    };
    // Slot 0 covers addresses 0 to 31, all inside the ignored range, so the wait ends with
    // nothing.
    QVERIFY(read(0).isEmpty());
    QVERIFY(read(1).startsWith(hex("10 02 81 05 47")));
    QFile f(log);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Each frame from the PC is logged as one line of spaced hex, and this includes the request
    // that got no answer.
    QCOMPARE(f.readAll(), QByteArray("05 81 37 01 00 00 20\n05 81 37 01 00 20 20\n"));
}

void TestCuSimPty::badFaultOptions_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("late not a number") << QStringList{"--late", "10,soon"};
    QTest::newRow("range backwards") << QStringList{"--refuse-writes", "1:20-10"};
    QTest::newRow("no area") << QStringList{"--ignore-reads", "0-31"};
    QTest::newRow("load of no unit") << QStringList{"--load", "9:/nonexistent"};
}

// A fault option that cannot be read stops the simulator with exit code 2.
void TestCuSimPty::badFaultOptions()
{
    QFETCH(QStringList, options);
    QTemporaryDir dir;
    QProcess sim;
    // Each row's options are appended after a valid base command line.
    sim.start(TestPaths::cuSimExecutable(), QStringList{"--pty", dir.filePath("line"), "--units", "5"} + options);
    QVERIFY(sim.waitForFinished(5000));
    QCOMPARE(sim.exitCode(), 2);
    // A refused option must leave no link behind.
    QVERIFY(!QFile::exists(dir.filePath("line")));
}

QTEST_GUILESS_MAIN(TestCuSimPty)
#include "tst_cu_sim_pty.moc"
