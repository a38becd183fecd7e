// veltrona-cu-sim: serves the simulated BRX bus on a pseudo-terminal so that
// the program (or socat) can open the slave side as its serial port.
//
//   veltrona-cu-sim --pty LINK [--units 0,1,5] [--baud N] [--code CODE]
//                   [--answer-delay MS] [--dump CU:FILE]... [--load CU:FILE]...
//                   [--log FILE]
//                   [--late MS[,MS...]] [--refuse-writes PAGE:FROM-TO]...
//                   [--ignore-reads SPACE:FROM-TO]...
//                   [--modem [--modem-result N|none]]
//                   [--push CU:HEX]... [--store CU:HEX]... [--push-every MS]
//                   [--ram CU:HHHH=VV]... [--decoder CU:HHHH]...
//
// --ram gives unit CU the memory byte VV at address HHHH (what request '3'
// reads; every other address reads 00); --decoder (or --device) puts a
// device with the two code bytes HHHH on the decoder bus of unit CU (it
// answers the tests of request '(').
//                   [--reader LINK2 [--cards HEX[,HEX...]] [--card-every MS]]
//
// Enrolment reader: --reader serves the proximity enrolment reader (address
// 0x82) on a second pseudo-terminal of its own, LINK2, whose slave path is
// printed on the second line ("reader PATH"); while the program holds that
// line open the reader presents the cards of --cards (ten hexadecimal
// digits each), one every --card-every milliseconds (default 300).
//
// Incidences: --push queues an incidence record (the bytes after the answer
// code 'H', in hexadecimal) that unit CU pushes once the PC registers;
// --store gives the unit a stored incidence for the PC to fetch with 'I';
// --push-every has every registered unit, in turn, report a demonstration
// incidence every MS milliseconds.
//
// The faults apply to every unit: --late delays each answer by the next of
// the given times in turn (answers still leave in order); --refuse-writes
// answers NAK to every memory write into PAGE that touches FROM..TO (page 1
// configuration, 2 and 3 users; 0 no page open); --ignore-reads leaves
// every memory read of SPACE touching FROM..TO unanswered (space 0 at
// 0x4000 + configuration address, space 1 at slot × 32). Addresses are
// decimal or 0x-prefixed. --log writes one line per frame from the PC:
// destination, source and data in hexadecimal.
//
// LINK becomes a symbolic link to the slave device, whose path is printed on
// the first line of the output. The byte counters are printed on exit and on
// SIGUSR1; the memory of each unit named by --dump (its 6615 configuration
// bytes followed by its 1024 × 32 user bytes) is written to its file at the
// same moments; --load starts a unit with the memory of such a file. With
// --modem a Hayes modem stands in front of the bus: the program talks AT to it and, after a dial, gets the numeric result N
// (default 1, CONNECT; "none" for no answer at all); the call ends when the
// program closes its side of the line.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "sim/SimBus.h"
#include "sim/SimCentralUnit.h"
#include "sim/SimEnrolmentReader.h"
#include "sim/SimIncidenceSource.h"
#include "sim/SimModem.h"

namespace {

int g_signalPipe[2] = {-1, -1};

// "0x4000" or "16384"; false on anything else.
bool parseNumber(const QString &text, int *value)
{
    bool ok = false;
    const QString t = text.trimmed();
    *value = t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? t.mid(2).toInt(&ok, 16) : t.toInt(&ok, 10);
    return ok && *value >= 0;
}

// "AREA:FROM-TO" (or "AREA:ADDRESS") of --refuse-writes and --ignore-reads.
bool parseRange(const QString &text, int *area, int *from, int *to)
{
    const int colon = text.indexOf(QLatin1Char(':'));
    if (colon <= 0 || !parseNumber(text.left(colon), area))
        return false;
    const QString range = text.mid(colon + 1);
    const int dash = range.indexOf(QLatin1Char('-'));
    if (dash < 0)
        return parseNumber(range, from) && (*to = *from, true);
    return parseNumber(range.left(dash), from) && parseNumber(range.mid(dash + 1), to) && *from <= *to;
}

void onSignal(int sig)
{
    const char c = char(sig);
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

// The master side of the pty. With a baud rate it models the BRX bus as one
// shared half-duplex line at 11 bits a byte: bytes the program writes reach
// the units only when their line time has passed, and bytes the units send
// reach the program at the end of their own line time, after whatever was
// already on the line.
class PtyLine : public QObject {
public:
    PtyLine(int master, SimBus *bus, int baud) : m_master(master), m_bus(bus), m_baud(baud)
    {
        m_reader = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
        connect(m_reader, &QSocketNotifier::activated, this, [this] { readSome(); });
        m_reader->setEnabled(false);
        // Whether a program holds the slave open is checked by polling: with
        // no slave open the master reports a hang-up, which is not an error
        // here – the program may close and reopen its port at any time.
        connect(&m_watch, &QTimer::timeout, this, [this] { checkOpen(); });
        m_watch.start(20);
        m_pacer.setSingleShot(true);
        m_pacer.setTimerType(Qt::PreciseTimer);
        connect(&m_pacer, &QTimer::timeout, this, [this] { deliverDue(); });
        m_clock.start();
        connect(bus, &SimBus::toPc, this, [this](const QByteArray &bytes) {
            if (!m_open)
                return; // nobody listens on the line: the bytes are lost
            if (m_baud <= 0) {
                m_out.append(bytes);
                writeSome();
                return;
            }
            // Cut into pieces of about 5 ms of line time so the program sees
            // a long answer arrive progressively, as on a real line.
            const qsizetype piece = qMax<qsizetype>(1, m_baud / 11 / 200);
            for (qsizetype i = 0; i < bytes.size(); i += piece)
                schedule(bytes.mid(i, piece), Direction::ToPc);
        });
        checkOpen();
    }

    qint64 bytesWritten() const { return m_written; }
    bool programOpen() const { return m_open; }

private:
    enum class Direction { FromPc, ToPc };
    struct Pending {
        qint64 dueNs;
        Direction direction;
        QByteArray bytes;
    };

    // Puts `bytes` on the line after what is already there; they arrive when
    // their last bit has been sent.
    void schedule(const QByteArray &bytes, Direction direction)
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_lineFreeAtNs = qMax(now, m_lineFreeAtNs) + qint64(bytes.size()) * 11 * 1000000000LL / m_baud;
        m_pending.append(Pending{m_lineFreeAtNs, direction, bytes});
        armPacer();
    }

    void armPacer()
    {
        if (m_pending.isEmpty() || m_pacer.isActive())
            return;
        const qint64 waitNs = m_pending.first().dueNs - m_clock.nsecsElapsed();
        m_pacer.start(int(qMax<qint64>(0, waitNs / 1000000)));
    }

    void deliverDue()
    {
        while (!m_pending.isEmpty()) {
            // The timer has millisecond steps: wait out the last fraction.
            const qint64 early = m_pending.first().dueNs - m_clock.nsecsElapsed();
            if (early > 1000000)
                break;
            while (m_clock.nsecsElapsed() < m_pending.first().dueNs) {
            }
            const Pending due = m_pending.takeFirst();
            if (due.direction == Direction::FromPc) {
                m_bus->fromPc(due.bytes);
            } else if (m_open) {
                m_out.append(due.bytes);
                writeSome();
            }
        }
        armPacer();
    }

    void checkOpen()
    {
        pollfd p{m_master, POLLIN, 0};
        ::poll(&p, 1, 0);
        const bool open = !(p.revents & POLLHUP);
        if (open != m_open) {
            m_open = open;
            m_reader->setEnabled(open);
            if (!open) {
                m_out.clear();
                // Closing the line drops the call, as DTR going down would.
                if (m_bus->modemAttached())
                    m_bus->modem()->hangUp();
            }
        }
        if (m_open && (p.revents & POLLIN))
            readSome();
    }

    void readSome()
    {
        char buf[512];
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n > 0) {
            if (m_baud > 0)
                schedule(QByteArray(buf, int(n)), Direction::FromPc);
            else
                m_bus->fromPc(QByteArray(buf, int(n)));
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            // EIO: the program closed the slave. Wait for it to come back.
            m_open = false;
            m_reader->setEnabled(false);
            m_out.clear();
            if (m_bus->modemAttached())
                m_bus->modem()->hangUp();
        }
    }

    void writeSome()
    {
        while (!m_out.isEmpty()) {
            const ssize_t n = ::write(m_master, m_out.constData(), size_t(m_out.size()));
            if (n <= 0) {
                if (n < 0 && errno == EAGAIN)
                    QTimer::singleShot(5, this, [this] { writeSome(); });
                return;
            }
            m_out.remove(0, n);
            m_written += n;
        }
    }

    int m_master;
    SimBus *m_bus;
    int m_baud;
    bool m_open = false;
    QSocketNotifier *m_reader;
    QTimer m_watch;
    QTimer m_pacer;
    QElapsedTimer m_clock;
    qint64 m_lineFreeAtNs = 0;
    QList<Pending> m_pending;
    QByteArray m_out;
    qint64 m_written = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("veltrona-cu-sim"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated BRX bus on a pseudo-terminal."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("pty"), QStringLiteral("Symbolic link to create to the slave device."),
                      QStringLiteral("LINK")});
    parser.addOption({QStringLiteral("units"), QStringLiteral("Central unit addresses, comma separated (default 0)."),
                      QStringLiteral("LIST"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("baud"), QStringLiteral("Pace the line, both ways, to this baud rate (11 bits a byte)."),
                      QStringLiteral("N"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("code"), QStringLiteral("Programming code of every unit."), QStringLiteral("CODE")});
    parser.addOption({QStringLiteral("answer-delay"), QStringLiteral("Answer delay of every unit in ms."),
                      QStringLiteral("MS"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("dump"), QStringLiteral("Write the memory of unit CU to FILE on exit and SIGUSR1."),
                      QStringLiteral("CU:FILE")});
    parser.addOption({QStringLiteral("push"), QStringLiteral("Incidence record (hex) that unit CU pushes after PC-ON."),
                      QStringLiteral("CU:HEX")});
    parser.addOption({QStringLiteral("store"), QStringLiteral("Incidence record (hex) stored in unit CU for 'I'."),
                      QStringLiteral("CU:HEX")});
    parser.addOption({QStringLiteral("push-every"), QStringLiteral("A demonstration incidence from a registered unit every MS ms."),
                      QStringLiteral("MS"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("modem"), QStringLiteral("A Hayes modem in front of the bus.")});
    parser.addOption({QStringLiteral("modem-result"),
                      QStringLiteral("The modem's numeric result after a dial (default 1, CONNECT; none: no answer)."),
                      QStringLiteral("N"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("load"), QStringLiteral("Start unit CU with the memory written by --dump to FILE."),
                      QStringLiteral("CU:FILE")});
    parser.addOption({QStringLiteral("late"), QStringLiteral("Answer late by each of these ms in turn (comma separated)."),
                      QStringLiteral("MS[,MS...]")});
    parser.addOption({QStringLiteral("refuse-writes"),
                      QStringLiteral("Refuse (NAK) memory writes into PAGE touching FROM..TO."), QStringLiteral("PAGE:FROM-TO")});
    parser.addOption({QStringLiteral("ignore-reads"),
                      QStringLiteral("Leave memory reads of SPACE touching FROM..TO unanswered."), QStringLiteral("SPACE:FROM-TO")});
    parser.addOption({QStringLiteral("ram"), QStringLiteral("Memory byte VV at address HHHH of unit CU."),
                      QStringLiteral("CU:HHHH=VV")});
    parser.addOption({QStringList{QStringLiteral("decoder"), QStringLiteral("device")},
                      QStringLiteral("A device (4 hex digits) that answers on the decoder bus of unit CU."),
                      QStringLiteral("CU:HHHH")});
    parser.addOption({QStringLiteral("reader"), QStringLiteral("Symbolic link to the enrolment reader's own slave device."),
                      QStringLiteral("LINK2")});
    parser.addOption({QStringLiteral("cards"), QStringLiteral("Cards the reader presents (ten hex digits, comma separated)."),
                      QStringLiteral("HEX")});
    parser.addOption({QStringLiteral("card-every"), QStringLiteral("Present the next card every MS ms (default 300)."),
                      QStringLiteral("MS")});
    parser.addOption({QStringLiteral("log"), QStringLiteral("Write every frame from the PC to FILE, one a line."),
                      QStringLiteral("FILE")});
    parser.process(app);

    const QString link = parser.value(QStringLiteral("pty"));
    if (link.isEmpty()) {
        std::fprintf(stderr, "veltrona-cu-sim: --pty LINK is required\n");
        return 2;
    }
    bool ok = false;
    const int baud = parser.value(QStringLiteral("baud")).toInt(&ok);
    if (!ok || baud < 0) {
        std::fprintf(stderr, "veltrona-cu-sim: bad --baud value\n");
        return 2;
    }
    const int answerDelay = parser.value(QStringLiteral("answer-delay")).toInt(&ok);
    if (!ok || answerDelay < 0) {
        std::fprintf(stderr, "veltrona-cu-sim: bad --answer-delay value\n");
        return 2;
    }

    QList<int> late;
    for (const QString &part : parser.value(QStringLiteral("late")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        int ms = 0;
        if (!parseNumber(part, &ms)) {
            std::fprintf(stderr, "veltrona-cu-sim: bad --late value '%s'\n", qPrintable(part));
            return 2;
        }
        late.append(ms);
    }
    struct Range {
        int area, from, to;
    };
    QList<Range> refused, ignored;
    for (const auto &[option, list] : {std::pair{QStringLiteral("refuse-writes"), &refused},
                                       std::pair{QStringLiteral("ignore-reads"), &ignored}}) {
        for (const QString &text : parser.values(option)) {
            Range r{};
            if (!parseRange(text, &r.area, &r.from, &r.to)) {
                std::fprintf(stderr, "veltrona-cu-sim: bad --%s '%s' (AREA:FROM-TO expected)\n", qPrintable(option),
                             qPrintable(text));
                return 2;
            }
            list->append(r);
        }
    }

    SimBus bus;
    for (const QString &part : parser.value(QStringLiteral("units")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int a = part.trimmed().toInt(&ok);
        if (!ok || a < 0 || a > 63) {
            std::fprintf(stderr, "veltrona-cu-sim: bad unit address '%s'\n", qPrintable(part));
            return 2;
        }
        SimCentralUnit *u = bus.addUnit(a);
        u->setAnswerDelay(answerDelay);
        u->setLateAnswers(late);
        for (const Range &r : std::as_const(refused))
            u->refuseWrites(r.area, r.from, r.to);
        for (const Range &r : std::as_const(ignored))
            u->ignoreReads(r.area, r.from, r.to);
        if (parser.isSet(QStringLiteral("code")))
            u->setProgrammingCode(parser.value(QStringLiteral("code")).toLatin1());
    }

    if (parser.isSet(QStringLiteral("modem"))) {
        bus.setModemAttached(true);
        const QString result = parser.value(QStringLiteral("modem-result"));
        if (result == QLatin1String("none")) {
            bus.modem()->setDialScript({});
        } else {
            const int code = result.toInt(&ok);
            if (!ok || code < 0 || code > 254) {
                std::fprintf(stderr, "veltrona-cu-sim: bad --modem-result value\n");
                return 2;
            }
            bus.modem()->setDialScript({SimModem::result(code)});
        }
    }

    QList<QPair<int, QString>> dumps;
    for (const QString &d : parser.values(QStringLiteral("dump"))) {
        const int colon = d.indexOf(QLatin1Char(':'));
        const int a = colon > 0 ? d.left(colon).toInt(&ok) : -1;
        if (colon <= 0 || !ok || !bus.unit(a) || colon + 1 >= d.size()) {
            std::fprintf(stderr, "veltrona-cu-sim: bad --dump '%s' (CU:FILE of a simulated unit)\n", qPrintable(d));
            return 2;
        }
        dumps.append({a, d.mid(colon + 1)});
    }

    QFile log;
    if (parser.isSet(QStringLiteral("log"))) {
        log.setFileName(parser.value(QStringLiteral("log")));
        if (!log.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            std::fprintf(stderr, "veltrona-cu-sim: cannot write log %s\n", qPrintable(log.fileName()));
            return 2;
        }
        QObject::connect(&bus, &SimBus::frameFromPc, &app, [&log](const SimFrame &f) {
            log.write(QByteArray::number(f.destination, 16).rightJustified(2, '0') + ' '
                      + QByteArray::number(f.source, 16).rightJustified(2, '0') + ' ' + f.data.toHex(' ') + '\n');
            log.flush();
        });
    }

    for (const QString &d : parser.values(QStringLiteral("load"))) {
        const int colon = d.indexOf(QLatin1Char(':'));
        const int a = colon > 0 ? d.left(colon).toInt(&ok) : -1;
        SimCentralUnit *u = colon > 0 && ok ? bus.unit(a) : nullptr;
        QFile f(d.mid(colon + 1));
        if (!u || !f.open(QIODevice::ReadOnly) || !u->loadMemory(f.readAll())) {
            std::fprintf(stderr, "veltrona-cu-sim: bad --load '%s' (CU:FILE of a simulated unit, as --dump writes it)\n",
                         qPrintable(d));
            return 2;
        }
    }

    // Memory bytes and decoder-bus devices given on the command line.
    for (const QString &d : parser.values(QStringLiteral("ram"))) {
        static const QRegularExpression form(QStringLiteral("^(\\d{1,2}):([0-9A-Fa-f]{4})=([0-9A-Fa-f]{2})$"));
        const QRegularExpressionMatch m = form.match(d);
        SimCentralUnit *u = m.hasMatch() ? bus.unit(m.captured(1).toInt()) : nullptr;
        if (!u) {
            std::fprintf(stderr, "veltrona-cu-sim: bad --ram '%s' (CU:HHHH=VV of a simulated unit)\n", qPrintable(d));
            return 2;
        }
        u->setRamByte(quint16(m.captured(2).toInt(nullptr, 16)), quint8(m.captured(3).toInt(nullptr, 16)));
    }
    for (const QString &d : parser.values(QStringLiteral("decoder"))) {
        static const QRegularExpression form(QStringLiteral("^(\\d{1,2}):([0-9A-Fa-f]{4})$"));
        const QRegularExpressionMatch m = form.match(d);
        SimCentralUnit *u = m.hasMatch() ? bus.unit(m.captured(1).toInt()) : nullptr;
        if (!u) {
            std::fprintf(stderr, "veltrona-cu-sim: bad --decoder '%s' (CU:HHHH of a simulated unit)\n", qPrintable(d));
            return 2;
        }
        u->setDecoderDevice(quint16(m.captured(2).toInt(nullptr, 16)), true);
    }

    // Incidences given on the command line.
    for (const QString &kind : {QStringLiteral("push"), QStringLiteral("store")}) {
        for (const QString &d : parser.values(kind)) {
            const int colon = d.indexOf(QLatin1Char(':'));
            const int a = colon > 0 ? d.left(colon).toInt(&ok) : -1;
            const QByteArray hex = d.mid(colon + 1).remove(QLatin1Char(' ')).toLatin1();
            const QByteArray record = QByteArray::fromHex(hex);
            if (colon <= 0 || !ok || !bus.unit(a) || record.isEmpty() || record.toHex().compare(hex, Qt::CaseInsensitive) != 0) {
                std::fprintf(stderr, "veltrona-cu-sim: bad --%s '%s' (CU:HEX of a simulated unit)\n", qPrintable(kind), qPrintable(d));
                return 2;
            }
            if (kind == QLatin1String("push"))
                bus.unit(a)->pushIncidence(record);
            else
                bus.unit(a)->addIncidence(record);
        }
    }
    const int pushEvery = parser.value(QStringLiteral("push-every")).toInt(&ok);
    if (!ok || pushEvery < 0) {
        std::fprintf(stderr, "veltrona-cu-sim: bad --push-every value\n");
        return 2;
    }
    SimIncidenceSource source(&bus);
    if (pushEvery > 0)
        source.start(pushEvery);

    // A pseudo-terminal in raw mode whose slave `symlinkPath` points at;
    // the master, or -1 (the reason printed).
    auto openPty = [](const QString &symlinkPath, QByteArray *slavePathOut) {
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
            std::perror("veltrona-cu-sim: pseudo-terminal");
            return -1;
        }
        const char *slaveName = ::ptsname(master);
        if (!slaveName) {
            std::perror("veltrona-cu-sim: ptsname");
            return -1;
        }
        const QByteArray slavePath(slaveName);
        {
            // Raw mode: no echo, no line editing, no translation of CR or NL.
            const int slave = ::open(slavePath.constData(), O_RDWR | O_NOCTTY);
            if (slave >= 0) {
                termios t{};
                if (::tcgetattr(slave, &t) == 0) {
                    ::cfmakeraw(&t);
                    ::tcsetattr(slave, TCSANOW, &t);
                }
                ::close(slave);
            }
        }
        const QByteArray linkPath = QFile::encodeName(symlinkPath);
        ::unlink(linkPath.constData());
        if (::symlink(slavePath.constData(), linkPath.constData()) != 0) {
            std::perror("veltrona-cu-sim: symlink");
            return -1;
        }
        *slavePathOut = slavePath;
        return master;
    };

    // The enrolment reader's own line and the cards it presents.
    const QString readerLink = parser.value(QStringLiteral("reader"));
    QStringList cards;
    for (const QString &card : parser.value(QStringLiteral("cards")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString c = card.trimmed();
        if (c.size() != 10 || QByteArray::fromHex(c.toLatin1()).toHex().compare(c.toLatin1(), Qt::CaseInsensitive) != 0) {
            std::fprintf(stderr, "veltrona-cu-sim: bad card '%s' (ten hexadecimal digits)\n", qPrintable(c));
            return 2;
        }
        cards << c;
    }
    const int cardEvery = parser.isSet(QStringLiteral("card-every")) ? parser.value(QStringLiteral("card-every")).toInt(&ok) : 300;
    if (parser.isSet(QStringLiteral("card-every")) && (!ok || cardEvery < 1)) {
        std::fprintf(stderr, "veltrona-cu-sim: bad --card-every value\n");
        return 2;
    }
    if (!cards.isEmpty() && readerLink.isEmpty()) {
        std::fprintf(stderr, "veltrona-cu-sim: --cards needs --reader\n");
        return 2;
    }

    QByteArray slavePath;
    const int master = openPty(link, &slavePath);
    if (master < 0)
        return 1;
    std::printf("%s\n", slavePath.constData());

    SimBus readerBus;
    std::unique_ptr<PtyLine> readerLine;
    QTimer cardTimer;
    if (!readerLink.isEmpty()) {
        QByteArray readerSlave;
        const int readerMaster = openPty(readerLink, &readerSlave);
        if (readerMaster < 0)
            return 1;
        std::printf("reader %s\n", readerSlave.constData());
        readerLine = std::make_unique<PtyLine>(readerMaster, &readerBus, baud);
        QObject::connect(&cardTimer, &QTimer::timeout, &readerBus, [&] {
            if (cards.isEmpty() || !readerLine->programOpen())
                return;
            readerBus.enrolmentReader()->presentCard(cards.takeFirst());
        });
        cardTimer.start(cardEvery);
    }
    std::fflush(stdout);

    PtyLine line(master, &bus, baud);

    auto report = [&] {
        std::printf("bytes from PC: %lld, bytes to PC: %lld\n", static_cast<long long>(bus.bytesFromPc()),
                    static_cast<long long>(line.bytesWritten()));
        std::fflush(stdout);
        for (const auto &[a, file] : std::as_const(dumps)) {
            QFile f(file);
            const SimCentralUnit *u = bus.unit(a);
            if (!u || !f.open(QIODevice::WriteOnly | QIODevice::Truncate)
                || f.write(u->configMemory() + u->userMemory()) < 0)
                std::fprintf(stderr, "veltrona-cu-sim: cannot write dump %s\n", qPrintable(file));
        }
    };

    if (::pipe(g_signalPipe) != 0) {
        std::perror("veltrona-cu-sim: pipe");
        return 1;
    }
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGUSR1, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGHUP, SIG_IGN);
    QSocketNotifier signalNotifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [&] {
        char c = 0;
        if (::read(g_signalPipe[0], &c, 1) != 1)
            return;
        report();
        if (c != SIGUSR1)
            app.quit();
    });

    const int rc = app.exec();
    ::unlink(QFile::encodeName(link).constData());
    if (!readerLink.isEmpty())
        ::unlink(QFile::encodeName(readerLink).constData());
    ::close(master);
    return rc;
}
