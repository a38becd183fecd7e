/*
 * Drives Link, CuCommands and Modem against a ScriptedPort that records every written frame and
 * plays back scripted bytes after set delays. Each test builds a Fixture, installs an onWrite
 * callback that schedules answers for each frame written, runs one exchange or command, and then
 * checks the recorded writes, the returned code, the elapsed time and the link's counters and
 * flags. Data-driven tests pair a _data table with a body that reads its row through QFETCH. The
 * timing bounds are worked out from the fixture's settings: a 60 ms frame time-out plus the grace
 * delays.
 */
#include "ScriptedPort.h"

#include "link/CuCommands.h"
#include "link/Link.h"
#include "link/Modem.h"

#include <QElapsedTimer>
#include <QTest>

using namespace FrameCodec;

namespace {
// Turns hex text into bytes through FrameCodec::parseHex; every call here passes space-separated
// pairs, so hx("63 00") gives the two bytes 0x63 and 0x00.
QByteArray hx(const char *text)
{
    QByteArray bytes;
    parseHex(QString::fromLatin1(text), &bytes);
    return bytes;
}

// A link on a scripted port with a short frame time-out.
struct Fixture {
    Link link;
    // Set by the port factory when openSystemPort creates the port; the Link keeps ownership
    // through the returned unique_ptr, so this pointer only lets tests script and inspect the
    // port.
    ScriptedPort *port = nullptr;

    Fixture()
    {
        LinkSettings &s = link.settings();
        // The attempts table builds its bounds from these values: 60 ms per attempt, 100 ms more
        // after a '0' payload, 80 ms more after a 'b' payload, and 120 ms more over a modem.
        s.Vel_Trama = 60;
        s.Off_By_Insert_User = 100;
        s.Off_By_update_User = 80;
        s.Off_By_MODEM = 120;
        // Both exceed the 200 ms late answer in longTimeOuts, so 'K' and '9' succeed only if their
        // long time-out is in force.
        s.longTimeoutOpenPageMs = 300;
        s.longTimeoutClosePageMs = 400;
        // Set to 1 ms so logout and connect pauses add almost nothing to the measured times.
        s.isolationSleepMs = 1;
        s.connectPauseMs = 1;
        link.setPortFactory([this](const QString &) {
            auto p = std::make_unique<ScriptedPort>();
            port = p.get();
            return p;
        });
        QVERIFY(link.openSystemPort(QStringLiteral("scripted")));
    }
    // Strips the framing from each recorded write, in the order the frames were written.
    QList<QByteArray> payloads() const
    {
        QList<QByteArray> list;
        for (const QByteArray &frame : std::as_const(port->writes))
            list.append(ScriptedPort::payloadOf(frame));
        return list;
    }
    // Byte 2 of a written frame is its destination; the logout test expects 0x80 for a broadcast
    // and 9 for a single CU.
    QList<int> destinations() const
    {
        QList<int> list;
        for (const QByteArray &frame : std::as_const(port->writes))
            list.append(uint8_t(frame[2]));
        return list;
    }
};
} // namespace

class TestLinkExchange : public QObject {
    Q_OBJECT
private slots:
    // Frames written and time taken by a CU that never answers.
    void attempts_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("destination");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("modem");
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("minMs");
        // With a silent CU, mode 1 waits the 60 ms time-out three times, so at least 180 ms. Mode
        // 2 tries once. Mode 0 does not wait and returns 1, and a broadcast to 0x80 is written
        // twice.
        QTest::newRow("mode 1: three attempts") << 1 << 3 << hx("4A") << false << 3 << 0 << 3 * 60;
        QTest::newRow("mode 2: one attempt") << 2 << 3 << hx("4A") << false << 1 << 0 << 60;
        QTest::newRow("mode 0 to one CU: once") << 0 << 3 << hx("3D") << false << 1 << 1 << 0;
        QTest::newRow("mode 0 to all CUs: twice") << 0 << 0x80 << hx("63 00") << false << 2 << 1 << 0;
        // The grace delay is added to each attempt: for '0', 3 × (60 + 100) = 480 ms, and over a
        // modem 3 × 280 = 840 ms.
        QTest::newRow("'0' grace") << 1 << 3 << hx("30 01") << false << 3 << 0 << 3 * (60 + 100);
        QTest::newRow("'0' grace, modem") << 1 << 3 << hx("30 01") << true << 3 << 0 << 3 * (60 + 100 + 120);
        QTest::newRow("'b' grace") << 1 << 3 << hx("62 01") << false << 3 << 0 << 3 * (60 + 80);
        QTest::newRow("'b' grace, modem") << 1 << 3 << hx("62 01") << true << 3 << 0 << 3 * (60 + 80 + 120);
    }
    void attempts()
    {
        QFETCH(int, mode);
        QFETCH(int, destination);
        QFETCH(QByteArray, payload);
        QFETCH(bool, modem);
        QFETCH(int, frames);
        QFETCH(int, result);
        QFETCH(int, minMs);
        Fixture f;
        f.link.setModemConnection(modem);
        QElapsedTimer clock;
        clock.start();
        // Exchange returns the answer code, or 0 when nothing acceptable came back.
        QCOMPARE(int(f.link.Exchange(payload, mode, uint8_t(destination))), result);
        const qint64 elapsed = clock.elapsed();
        QCOMPARE(f.port->writes.size(), frames);
        QCOMPARE(int(f.link.framesSent()), frames);
        // For the plain mode 1 row the accepted window is 180 ≤ elapsed < 180 + 450 + 100 = 730
        // ms.
        QVERIFY2(elapsed >= minMs, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
        // Without the grace delays of '0'/'b' the modem adds nothing: an upper
        // bound well under the next case's lower bound shows the delay is not applied twice.
        QVERIFY2(elapsed < minMs + 150 * frames + 100, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
        // A silent exchange must leave the no-answer flag set.
        if (result == 0)
            QVERIFY(f.link.noAnswerYet());
    }

    // The long time-out of 'K', '9' and 0x1B carries an answer later than the
    // frame time-out, for one exchange only.
    void longTimeOuts_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::newRow("'K' open page") << QByteArray("K");
        QTest::newRow("'9' close page") << QByteArray("9");
        QTest::newRow("0x1B erase users") << QByteArray("\x1B");
    }
    void longTimeOuts()
    {
        QFETCH(QByteArray, command);
        Fixture f;
        CuCommands cu(f.link);
        f.link.setCurrentCu(3);
        // The ACK arrives 200 ms after each write, long after the 60 ms frame time-out, so the
        // command succeeds only under the long time-out.
        f.port->onWrite = [](ScriptedPort &p, const QByteArray &) { p.deliver(ScriptedPort::answer(3, hx("06")), 200); };
        bool ok = false;
        if (command == "K")
            ok = cu.Mem_Open_Page(1);
        else if (command == "9")
            ok = cu.Mem_Close_Page(1);
        else
            ok = cu.eraseAllUsers();
        QVERIFY(ok);
        QCOMPARE(f.port->writes.size(), 1);
        // The long time-out is cleared after its one exchange.
        QCOMPARE(f.link.longTimeout(), 0);
        // The next command waits the normal time: the same late answer is too late.
        QTest::qWait(250);
        f.port->writes.clear();
        // onWrite still answers after 200 ms, but the 60 ms time-out is back in force, so a single
        // mode 2 attempt gets 0.
        QCOMPARE(int(f.link.Exchange(hx("4A"), 2, 3)), 0);
    }

    void answerers_data()
    {
        QTest::addColumn<int>("destination");
        QTest::addColumn<QByteArray>("incoming");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("frames");
        QTest::addColumn<bool>("incidence");
        // answer(cu, payload) builds a frame coming from that CU; from4 and from3 carry the ACK
        // code 0x06, and h4 carries an 'H' incidence with two bytes.
        const QByteArray from4 = ScriptedPort::answer(4, hx("06"));
        const QByteArray from3 = ScriptedPort::answer(3, hx("06"));
        const QByteArray h4 = ScriptedPort::answer(4, hx("48 01 02"));
        // CU 4's answer is not taken for a request to CU 3: all three attempts go out and the
        // result is 0.
        QTest::newRow("CU 4 answers a request to CU 3") << 3 << from4 << 0 << 3 << false;
        // A broadcast accepts an answer from any CU, so the first frame gets 6.
        QTest::newRow("CU 4 answers a request to all") << 0x80 << from4 << 6 << 1 << false;
        // The answer that follows replaces the incidence in the answer buffer and
        // clears the pending flag; the CU repeats an unacknowledged incidence.
        QTest::newRow("'H' of CU 4 before CU 3's answer") << 3 << (h4 + from3) << 6 << 1 << false;
        // An 'H' with nothing after it is no answer: three attempts, result 0, and the incidence
        // stays pending.
        QTest::newRow("'H' alone is pending") << 3 << h4 << 0 << 3 << true;
        QTest::newRow("0x01 taken as an answer") << 3 << ScriptedPort::answer(3, hx("01")) << 1 << 1 << false;
        QTest::newRow("0x01 after the answer changes nothing") << 3 << (from3 + ScriptedPort::answer(3, hx("01"))) << 6 << 1 << false;
    }
    void answerers()
    {
        QFETCH(int, destination);
        QFETCH(QByteArray, incoming);
        QFETCH(int, result);
        QFETCH(int, frames);
        QFETCH(bool, incidence);
        Fixture f;
        // Every written frame, retries included, gets the same incoming bytes 5 ms later.
        f.port->onWrite = [&](ScriptedPort &p, const QByteArray &) { p.deliver(incoming, 5); };
        QCOMPARE(int(f.link.Exchange(hx("4A"), 1, uint8_t(destination))), result);
        QCOMPARE(f.port->writes.size(), frames);
        // Lets bytes that arrive after Exchange returns, such as the 0x01 after the ACK, be
        // processed before the state is read.
        QTest::qWait(20);
        // When the result is 0, the answer code must be the code byte of the first delivered frame
        // (byte 4), for example 0x06 from CU 4 or 0x48 for the lone 'H'.
        QCOMPARE(int(f.link.answerCode()), result == 0 ? int(uint8_t(incoming[4])) : result);
        QCOMPARE(f.link.incidencePending(), incidence);
    }

    // A frame cut by a pause longer than the byte gap is lost; the bytes
    // are taken at most 128 per notification.
    void gapAndChunks()
    {
        Fixture f;
        const QByteArray frame = ScriptedPort::answer(3, hx("06"));
        f.port->onWrite = [&](ScriptedPort &p, const QByteArray &) {
            // The first four bytes arrive at once and the rest 200 ms later, a pause longer than
            // the byte gap.
            p.deliver(frame.left(4), 1);
            p.deliver(frame.mid(4), 200);
        };
        // Raised to 400 ms so that the 200 ms pause falls inside the wait; the result of 0 then
        // comes from the broken frame, not from the time-out.
        f.link.settings().Vel_Trama = 400;
        QCOMPARE(int(f.link.Exchange(hx("4A"), 2, 3)), 0);

        Fixture g;
        QByteArray data = hx("47");
        data.append(QByteArray(255, 'x'));
        // Code 0x47 followed by 255 bytes of data gives a 256-byte payload, more than two 128-byte
        // reads.
        const QByteArray big = ScriptedPort::answer(3, data);
        g.port->onWrite = [&](ScriptedPort &p, const QByteArray &) { p.deliver(big, 1); };
        QCOMPARE(int(g.link.Exchange(hx("37 00 00 00 FF"), 1, 3)), 0x47);
        QCOMPARE(g.link.answerParams().size(), 255);
        // 257 counts the code, the 255 parameters and the checksum byte.
        QCOMPARE(g.link.answerCount(), 257);
        // readSizes records each read the link made; none may take more than 128 bytes.
        for (int n : std::as_const(g.port->readSizes))
            QVERIFY(n <= 128);
    }

    void busyGuard()
    {
        Fixture f;
        uint8_t nested = 0xFF;
        // The outer exchange's answer comes at 30 ms, so the timer at 10 ms fires while that
        // exchange is still waiting.
        f.port->onWrite = [&](ScriptedPort &p, const QByteArray &) {
            p.deliver(ScriptedPort::answer(3, hx("06")), 30);
        };
        // This Exchange runs inside the outer one's wait and must be refused: it returns 0,
        // records a refusal text and writes no frame.
        QTimer::singleShot(10, [&] { nested = f.link.Exchange(hx("4A"), 1, 5); });
        QCOMPARE(int(f.link.Exchange(hx("4A"), 1, 3)), 6);
        QCOMPARE(int(nested), 0);
        QVERIFY(!f.link.lastRefusal().isEmpty());
        QCOMPARE(f.port->writes.size(), 1);
    }

    void loginAnswers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<QList<QByteArray>>("payloads");
        // The code "123" is sent after ';' and padded with spaces to five characters.
        const QByteArray login = QByteArray(";123  ");
        QTest::newRow("level only: version 1 0") << hx("3C 45") << true << "E" << QByteArray("10") << QList<QByteArray>{login};
        QTest::newRow("level and version") << hx("3C 4C 32 31") << true << "L" << QByteArray("21") << QList<QByteArray>{login};
        // An answer count of 4 (code, level, one byte, checksum) takes the two
        // bytes after the level: the one sent and the checksum byte.
        const char checksum = char(FrameCodec::checksum(kPcAddress, 7, hx("3C 45 32")));
        QTest::newRow("answer count 4") << hx("3C 45 32") << true << "E" << (QByteArray("2") + checksum) << QList<QByteArray>{login};
        // Level X is a refusal: after the login request a lone '=' goes out.
        QTest::newRow("level X: '=' alone") << hx("3C 58") << false << "X" << QByteArray("10")
                                            << QList<QByteArray>{login, QByteArray("=")};
        // An answer that is not a login answer is no answer: three attempts.
        QTest::newRow("wrong answer") << hx("06") << false << "X" << QByteArray("10")
                                      << QList<QByteArray>{login, login, login, QByteArray("=")};
    }
    void loginAnswers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, accepted);
        QFETCH(QString, level);
        QFETCH(QByteArray, version);
        QFETCH(QList<QByteArray>, payloads);
        Fixture f;
        CuCommands cu(f.link);
        f.link.setCurrentCu(7);
        // Only login requests (payloads starting with ';') are answered, so a '=' that follows a
        // refusal goes unanswered.
        f.port->onWrite = [&](ScriptedPort &p, const QByteArray &frame) {
            if (ScriptedPort::payloadOf(frame).startsWith(';'))
                p.deliver(ScriptedPort::answer(7, answer), 2);
        };
        QCOMPARE(cu.Cu_Login(QStringLiteral("123")), accepted);
        QCOMPARE(QString(QLatin1Char(cu.loginLevel())), level);
        QCOMPARE(cu.version(), version);
        QCOMPARE(f.payloads(), payloads);
        // A refused login sets the stop flag.
        QCOMPARE(f.link.stopFlag(), !accepted);
        // Only an E login keeps the padded code; rows with level L or X expect it empty.
        QCOMPARE(cu.savedProgrammingCode(), level == "E" ? QByteArray("123  ") : QByteArray());
    }

    // A unit that answers every request late, by the frame time-out and
    // more (1, 1.5 and 2.5 times it, alone or in turn), answers in order. A
    // read either brings the record asked for or fails; the late answer to
    // one request is never taken for the next one's.
    void lateAnswerNeverAnswersTheNextRequest_data()
    {
        QTest::addColumn<QList<int>>("late");
        QTest::newRow("1.0") << QList<int>{60};
        QTest::newRow("1.5") << QList<int>{90};
        QTest::newRow("2.5") << QList<int>{150};
        QTest::newRow("1.0, 1.5, 2.5 in turn") << QList<int>{60, 90, 150};
        QTest::newRow("2.5, 1.0 in turn") << QList<int>{150, 60};
    }
    void lateAnswerNeverAnswersTheNextRequest()
    {
        QFETCH(QList<int>, late);
        Fixture f;
        CuCommands cu(f.link);
        f.link.setCurrentCu(3);
        // Each record is its slot number repeated 32 times, so a wrong answer shows which slot it
        // belonged to.
        auto record = [](int slot) { return QByteArray(32, char(slot)); };
        QElapsedTimer clock;
        clock.start();
        qint64 lastDue = 0;
        int turn = 0;
        f.port->onWrite = [&](ScriptedPort &p, const QByteArray &frame) {
            const QByteArray payload = ScriptedPort::payloadOf(frame);
            // Only 5-byte '7' payloads are answered, as the test treats these as reads.
            if (payload.size() != 5 || payload[0] != '7')
                return;
            // The test reads bytes 2 and 3 as the address, high byte first; slot 5 is sent as 00
            // A0, and 160 / 32 gives 5.
            const int slot = (uint8_t(payload[2]) << 8 | uint8_t(payload[3])) / 32;
            // Taking the maximum keeps answers in request order: if the last answer is due at 300
            // ms and a request at 200 ms draws 60 ms, this answer is also due at 300 ms.
            lastDue = std::max(clock.elapsed() + late[turn++ % late.size()], lastDue);
            p.deliver(ScriptedPort::answer(3, QByteArray(1, 'G') + record(slot)), int(lastDue - clock.elapsed()));
        };
        int read = 0;
        for (int slot = 1; slot <= 12; ++slot) {
            QByteArray got;
            // A failed read is allowed; only a read that succeeds must carry its own slot.
            if (!cu.Mem_Read(1, slot * 32, 32, &got))
                continue;
            ++read;
            QVERIFY2(got == record(slot), qPrintable(QStringLiteral("slot %1 read as slot %2").arg(slot).arg(int(got[0]))));
        }
        QVERIFY2(read > 0, "no read got through");
    }

    // A late answer from another unit cannot be taken for this unit's: a
    // request to CU 3 goes out without waiting for CU 4's, which is dropped.
    void lateAnswerOfAnotherUnit()
    {
        Fixture f;
        f.port->onWrite = [](ScriptedPort &p, const QByteArray &frame) {
            const int destination = uint8_t(frame[2]);
            // Each frame is answered by its own destination, CU 4 after 300 ms and every other CU
            // after 5 ms.
            p.deliver(ScriptedPort::answer(uint8_t(destination), hx("06")), destination == 4 ? 300 : 5);
        };
        // Mode 2 gives up at the 60 ms time-out, leaving CU 4's answer still to come.
        QCOMPARE(int(f.link.Exchange(hx("4A"), 2, 4)), 0);
        QCOMPARE(f.link.answersOutstanding(), 1);
        QCOMPARE(int(f.link.Exchange(hx("4A"), 1, 3)), 6);
        QCOMPARE(int(f.link.lateFramesDropped()), 0); // CU 3 answered before CU 4's late answer came
        // Waits until CU 4's answer arrives and is thrown away as late.
        QTRY_COMPARE(int(f.link.lateFramesDropped()), 1);
        QCOMPARE(f.link.answersOutstanding(), 0);
        // Only CU 3's answer is counted as a received frame.
        QCOMPARE(int(f.link.framesReceived()), 1);
    }

    // An answer of the unit whose code or length is another request's is no
    // answer: the wait goes on for the one that fits.
    void answerMustFitItsRequest()
    {
        Fixture f;
        CuCommands cu(f.link);
        f.link.setCurrentCu(3);
        f.port->onWrite = [](ScriptedPort &p, const QByteArray &) {
            // Three frames come from CU 3 for one request: a counters answer at 2 ms, an 8-byte
            // read at 4 ms and the fitting 32-byte read at 6 ms.
            p.deliver(ScriptedPort::answer(3, hx("1A 00 03 00 05")), 2);     // counters
            p.deliver(ScriptedPort::answer(3, hx("47") + QByteArray(8, 'x')), 4); // a read of 8 bytes
            p.deliver(ScriptedPort::answer(3, hx("47") + QByteArray(32, 'u')), 6);
        };
        QByteArray got;
        QVERIFY(cu.Mem_Read(1, 64, 32, &got));
        QCOMPARE(got, QByteArray(32, 'u'));
        QCOMPARE(f.port->writes.size(), 1);
        // The two frames that did not fit are counted as misfits, and no retry was written.
        QCOMPARE(int(f.link.misfitFramesDropped()), 2);
        // A refusal fits every request, and says so.
        f.port->onWrite = [](ScriptedPort &p, const QByteArray &) { p.deliver(ScriptedPort::answer(3, hx("15")), 2); };
        // A 0x15 answer ends the write at once: it fails, lastResult is NAK, and only one more
        // frame is written.
        QVERIFY(!cu.Mem_Write(0, "abc"));
        QCOMPARE(int(cu.lastResult()), int(FrameCodec::NAK));
        QCOMPARE(f.port->writes.size(), 2);
    }

    // The device goes away during an exchange: the exchange ends at once with
    // "the serial line was lost", the port is closed and nothing more is written.
    void lineLostEndsTheExchange()
    {
        Fixture f;
        // With a 3000 ms time-out, only the loss of the line at 20 ms can end the exchange within
        // 1500 ms.
        f.link.settings().Vel_Trama = 3000;
        f.port->onWrite = [](ScriptedPort &p, const QByteArray &) { QTimer::singleShot(20, &p, [&p] { p.loseLine(); }); };
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(int(f.link.Exchange(hx("4A"), 1, 3)), 0);
        QVERIFY2(clock.elapsed() < 1500, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
        QVERIFY(f.link.lineLost());
        QCOMPARE(f.link.lastError(), Link::lineLostText());
        QVERIFY(!f.link.systemPort());
        QCOMPARE(int(f.link.framesSent()), 1);
        // After the line is lost, Exchange returns 0 without writing anything, so framesSent stays
        // at 1.
        QCOMPARE(int(f.link.Exchange(hx("4A"), 1, 3)), 0);
        QCOMPARE(int(f.link.framesSent()), 1);
        QCOMPARE(f.link.lastError(), Link::lineLostText());
    }

    void logout()
    {
        // To all CUs: '=' without waiting, then isolation off, both broadcast.
        Fixture f;
        CuCommands cu(f.link);
        cu.setSavedProgrammingCode("12345");
        f.link.setCurrentCu(0x80);
        cu.Cu_Logout();
        // To 0x80 both the '=' and the isolation-off command 63 00 go out twice, like any
        // broadcast in mode 0.
        QCOMPARE(f.payloads(), (QList<QByteArray>{"=12345", "=12345", hx("63 00"), hx("63 00")}));
        QCOMPARE(f.destinations(), (QList<int>{0x80, 0x80, 0x80, 0x80}));
        QVERIFY(!f.link.systemPort()); // a direct line closes the port

        // To one detected CU: '=' with the code, waiting for the answer.
        Fixture g;
        CuCommands cu2(g.link);
        cu2.setSavedProgrammingCode("12345");
        // CU 9 is both detected and selected, so it gets one '=' that waits for its ACK.
        cu2.setDetected(9, true);
        g.link.setCurrentCu(9);
        g.port->onWrite = [](ScriptedPort &p, const QByteArray &frame) {
            if (uint8_t(frame[2]) == 9)
                p.deliver(ScriptedPort::answer(9, hx("06")), 2);
        };
        cu2.Cu_Logout();
        QCOMPARE(g.payloads(), (QList<QByteArray>{"=12345", hx("63 00"), hx("63 00")}));
        QCOMPARE(g.destinations(), (QList<int>{9, 0x80, 0x80}));

        // A CU neither detected nor selected gets no '='.
        Fixture h;
        CuCommands cu3(h.link);
        h.link.setCurrentCu(9);
        // With no saved code and CU 9 not detected, only the two broadcast 63 00 frames are
        // written.
        cu3.Cu_Logout();
        QCOMPARE(h.payloads(), (QList<QByteArray>{hx("63 00"), hx("63 00")}));
    }

    void writeUserRecord_data()
    {
        QTest::addColumn<int>("record");
        QTest::addColumn<QByteArray>("open");
        QTest::addColumn<QByteArray>("addressBytes");
        // The page is 2 + record / 512 and the address is (record % 512) × 32: 511 gives page 2
        // and 511 × 32 = 0x3FE0, 512 gives page 3 at 0, and 1023 gives page 3 at 0x3FE0.
        QTest::newRow("511") << 511 << hx("4B 02") << hx("3F E0");
        QTest::newRow("512") << 512 << hx("4B 03") << hx("00 00");
        QTest::newRow("1023") << 1023 << hx("4B 03") << hx("3F E0");
    }
    void writeUserRecord()
    {
        QFETCH(int, record);
        QFETCH(QByteArray, open);
        QFETCH(QByteArray, addressBytes);
        Fixture f;
        CuCommands cu(f.link);
        f.link.setCurrentCu(2);
        f.port->onWrite = [](ScriptedPort &p, const QByteArray &) { p.deliver(ScriptedPort::answer(2, hx("06")), 1); };
        const QByteArray bytes(32, 'u');
        QVERIFY(cu.Write_User_Record(record, bytes));
        const QList<QByteArray> sent = f.payloads();
        // The write is a three-frame transaction: 'K' opens the page, '8' carries the address and
        // the 32 bytes, and '9' closes the same page.
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent[0], open);
        QCOMPARE(sent[1], QByteArray("8") + addressBytes + bytes);
        QCOMPARE(sent[2], QByteArray("9") + open.mid(1));
    }

    void dateTimeOnTheWire()
    {
        Fixture f;
        CuCommands cu(f.link);
        f.link.setCurrentCu(1);
        f.port->onWrite = [](ScriptedPort &p, const QByteArray &) { p.deliver(ScriptedPort::answer(1, hx("06")), 1); };
        QVERIFY(cu.Set_Bcd_Date_Time(2026, 1, 6, 8, 14, 5));
        // Each value goes out as two BCD digits (2026 as 26, 14 as 0x14), after 'P' and before a
        // 00 byte; hex strings are compared so that a mismatch prints readably.
        QCOMPARE(FrameCodec::hex(f.port->writes.value(0)), FrameCodec::hex(FrameCodec::encode(1, 0x81, hx("50 26 01 06 08 14 05 00"), true)));
    }

    // The modem's numeric results, answered to the dial command.
    void modemDial_data()
    {
        QTest::addColumn<QList<QByteArray>>("results");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << QList<QByteArray>{"1\r"} << true << "CONNECT";
        QTest::newRow("10") << QList<QByteArray>{"10\r"} << true << "CONNECT MODE (10)";
        QTest::newRow("7") << QList<QByteArray>{"7\r"} << false << "BUSY";
        // Result 11 does not end the dial; the 1 that comes after it connects.
        QTest::newRow("11 then 1") << QList<QByteArray>{"11\r", "1\r"} << true << "CONNECT";
        // A +F line is not a result; the 700 ms of silence that follows gives COMMUNICATION ERROR.
        QTest::newRow("+F ignored, then silence") << QList<QByteArray>{"+FCERROR\r"} << false << "COMMUNICATION ERROR";
        QTest::newRow("silence") << QList<QByteArray>{} << false << "COMMUNICATION ERROR";
    }
    void modemDial()
    {
        QFETCH(QList<QByteArray>, results);
        QFETCH(bool, connected);
        QFETCH(QString, text);
        Fixture f;
        f.link.settings().modemSilenceMs = 700;
        Modem modem(f.link);
        // Shortens the modem's own pauses so the dial fits in the test's time.
        modem.setPauseScale(0.1);
        modem.setSettleMs(30);
        f.link.setRawMode(true);
        // The dial command ends with a lone CR write; that is when the table's results are
        // delivered, 150 ms apart.
        f.port->onWrite = [&](ScriptedPort &p, const QByteArray &bytes) {
            if (bytes == "\r" && !results.isEmpty()) {
                int at = 10;
                for (const QByteArray &r : std::as_const(results)) {
                    p.deliver(r, at);
                    at += 150;
                }
            }
        };
        QString resultText;
        QCOMPARE(modem.Modem_Dial(QStringLiteral("5551234"), false, &resultText), connected);
        QCOMPARE(resultText, text);
        // Raw mode lasts only for the dial and is off again whatever the outcome.
        QVERIFY(!f.link.rawMode());
        if (!connected) {
            // A failed dial leaves modem result 255 and DTR dropped.
            QCOMPARE(int(f.link.modemResult()), 255);
            QVERIFY(!f.port->dtr()); // hung up
        } else {
            QVERIFY(f.link.modemLinkUp());
            // Over the modem link frames end with one ETX.
            f.port->writes.clear();
            f.link.Exchange(hx("4A"), 0, 5);
            QVERIFY(f.port->writes.value(0).endsWith(hx("CE 10 03")));
            QVERIFY(!f.port->writes.value(0).endsWith(hx("10 03 03")));
        }
        // ATV0 asks the modem for numeric result codes like the table's; the log shows the CR as
        // $0D.
        QVERIFY(f.link.modemLog().value(0).startsWith(QStringLiteral("Send   A T   V 0 $0D")));
    }
};

QTEST_GUILESS_MAIN(TestLinkExchange)
#include "tst_link_exchange.moc"
