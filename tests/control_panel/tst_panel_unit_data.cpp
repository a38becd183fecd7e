// The control panel's reads and writes of a unit's own data (codes,
// display message, incidence selection, decoder bus devices) against the
// simulated bus: the unit's memory and the frames it received, byte for byte.
#include "control_panel/PanelCodes.h"
#include "control_panel/PanelDecoderBus.h"
#include "control_panel/PanelHeldConnection.h"
#include "control_panel/PanelIncidenceSelection.h"
#include "control_panel/PanelMessage.h"

#include "support/PanelBus.h"
#include "support/TestPaths.h"
#include "support/TransferFixture.h"
#include "transfer/CuBracket.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The programming code of unit 5 on the simulated bus. The rows below expect it to log in at level
// 'E', while "RW123" (bytes 5..9 of record0Before) reaches only level 'U'.
const QString kProgramming = QStringLiteral("12345");

// Record 0 of a unit before a send: codes and, in bytes 20..31, a pattern
// that must survive the write.
QByteArray record0Before()
{
    // The rest of the record is 0x11, so any byte the write was not meant to touch stands out in
    // the hex comparison.
    QByteArray r(32, char(0x11));
    // Bytes 0..19 hold four five-byte codes in the order read, read/write, programming,
    // incidences: "AAAAA", "RW123", "12345", "IIIII".
    r.replace(0, 20, "AAAAARW12312345IIIII");
    // Byte 21 breaks the 0x11 run, so a write that shifted or refilled bytes 20..31 would no
    // longer match.
    r[21] = char(0xA5);
    return r;
}

// The '(' frames a unit received, as the hexadecimal of their bytes; the
// link's repeats of an unanswered frame counted once.
QStringList deviceTests(SimCentralUnit *u)
{
    // Only frames with code '(' are kept, in the order they arrived. removeDuplicates keeps the
    // first of equal hex strings, so the list is one entry per device, in first-sent order.
    QStringList tests;
    for (const SimFrame &f : u->received())
        if (f.code() == '(')
            tests << QString::fromLatin1(f.data.toHex());
    tests.removeDuplicates();
    return tests;
}

// Registering that lends its port: counts the closes and reopens.
struct LentPort : IncidenceMonitorHooks {
    // The counters are read after the PanelHeldConnection objects in heldConnection go out of
    // scope. registering() returning true makes each of them treat the port as lent.
    int closed = 0;
    int reopened = 0;
    bool registering() const override { return true; }
    void closePort() override { ++closed; }
    void reopenPort() override { ++reopened; }
};

} // namespace

// Each slot builds its own PanelBus, so no unit memory, login level or port state carries from one
// test to the next. Results are checked against the simulated unit's slots, config bytes, digits
// and login level, not just the returned text.
class TestPanelUnitData : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TransferFixture::openLanguage(); }

    // The codes as typed become bytes 0..19 of record 0; 20..31 stay.
    void codesWritten_data()
    {
        // The four codes are copied into row.codes by index, so their order must match PanelCodes'
        // record order.
        QTest::addColumn<QStringList>("codes"); // read, read/write, programming, incidences
        QTest::addColumn<int>("digits");
        QTest::addColumn<QByteArray>("bytes"); // 0..19 as written
        QTest::addColumn<int>("digitsSent");
        // Five-character codes fill their five bytes with no padding, and digits 5 is sent
        // unchanged.
        QTest::newRow("all five long") << QStringList{"ABCDE", "QWERT", "12345", "98765"} << 5
                                       << QByteArray("ABCDEQWERT1234598765") << 5;
        // Read and read/write codes are padded with spaces on the right ("ABC" becomes "ABC  "),
        // but the incidences code is padded on the left ("INC" becomes "  INC").
        QTest::newRow("three characters") << QStringList{"ABC", "RW1", "12345", "INC"} << 4 << QByteArray("ABC  RW1  12345  INC")
                                          << 4;
        // A blank read/write code is written as "QTZLM", while a blank incidences code becomes
        // five spaces.
        QTest::newRow("blank read/write code")
            << QStringList{"R", "", "12345", ""} << 6 << QByteArray("R    QTZLM12345     ") << 6;
        // A read/write code of spaces only is treated like an empty one. A one-character
        // incidences code is right-aligned as "    1".
        QTest::newRow("spaces only read/write")
            << QStringList{"R", "     ", "12345", "1"} << 6 << QByteArray("R    QTZLM12345    1") << 6;
        // Digits 3 and 7 are both sent as 6; only the listed values 4, 5 and 6 pass through
        // unchanged.
        QTest::newRow("digits 3 sent as 6") << QStringList{"A", "B", "12345", "C"} << 3 << QByteArray("A    B    12345    C")
                                            << 6;
        QTest::newRow("digits 7 sent as 6") << QStringList{"A", "B", "12345", "C"} << 7 << QByteArray("A    B    12345    C")
                                            << 6;
    }
    void codesWritten()
    {
        QFETCH(QStringList, codes);
        QFETCH(int, digits);
        QFETCH(QByteArray, bytes);
        QFETCH(int, digitsSent);
        PanelBus b;
        // Every row starts from the same record, so bytes 20..31 of expected come from
        // record0Before as well.
        b.unit(5)->setSlot(0, record0Before());
        PanelCodes::CodesRow row;
        for (int i = 0; i < 4; ++i)
            row.codes[size_t(i)] = codes[i];
        row.digits = digits;
        // b.both[0] is the target reported as "05 North", i.e. unit 5. run returns one PanelResult
        // per target.
        const QList<PanelResult> r = b.run({b.both[0]}, PanelCodes::writeCodes(fixedCode(kProgramming), row));
        QVERIFY2(r[0].ok, qPrintable(r[0].reason));
        QByteArray expected = record0Before();
        expected.replace(0, 20, bytes);
        QCOMPARE(b.unit(5)->slot(0).toHex(), expected.toHex());
        QCOMPARE(b.unit(5)->digits(), digitsSent);
        // After a successful write the unit is logged out again and the system port is closed,
        // leaving the line as it was found.
        QCOMPARE(b.unit(5)->loginLevel(), char(0));
        QVERIFY(!b.link.systemPort());
    }

    // Reading shows each present code without its padding; an absent code
    // (first byte 0 or 0xFF) reads as '-'.
    void codesRead()
    {
        PanelBus b;
        QByteArray record = record0Before();
        // A first byte of 0xFF marks the read code as absent, so the line shows "-" for it.
        record.replace(0, 5, QByteArray(5, char(0xFF)));
        // The right-aligned incidences code reads back without its leading spaces, as "INC".
        record.replace(15, 5, "  INC");
        b.unit(5)->setSlot(0, record);
        b.unit(5)->setDigits(4);
        PanelCodes::CodesRow row;
        const QList<PanelResult> r = b.run({b.both[0]}, PanelCodes::readCodes(fixedCode(kProgramming), &row));
        // The line names the unit, then each code with its label, then the digits and the outcome.
        QCOMPARE(r[0].line(), QStringLiteral("05 North read - readwrite RW123 programming 12345 "
                                             "incidences INC digits 4 ok"));
        // readCodes also fills the row passed by pointer, not just the result line.
        QCOMPARE(row.codes[PanelCodes::Incidences], QStringLiteral("INC"));
    }

    // Nothing is written by a unit that is not at level 'E', by a unit whose
    // record 0 cannot be read first, or by a silent unit.
    void codesRefused_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("readFails");
        QTest::addColumn<int>("cu");
        QTest::addColumn<QString>("reason");
        // "RW123" logs in but only at level U, and writing codes needs level E.
        QTest::newRow("read/write level") << "RW123" << false << 5 << "logged in at level U, not E";
        QTest::newRow("wrong code") << "99999" << false << 5 << "login refused";
        // The read range 0..31 is record 0. The write refuses to go ahead without first reading
        // it, so it can keep bytes 20..31.
        QTest::newRow("record 0 unread") << "12345" << true << 5 << "user record 0 was not read; nothing written";
        // Unit 6 does not exist on the bus, so its login fails and unit 5 must stay untouched.
        QTest::newRow("silent unit") << "12345" << false << 6 << "login refused";
    }
    void codesRefused()
    {
        QFETCH(QString, code);
        QFETCH(bool, readFails);
        QFETCH(int, cu);
        QFETCH(QString, reason);
        PanelBus b;
        b.unit(5)->setSlot(0, record0Before());
        b.unit(5)->setDigits(5);
        if (readFails)
            b.unit(5)->ignoreReads(1, 0, 31);
        // The log is cleared after setup, so an empty writeLog later proves that no write frame
        // reached unit 5, whatever the reason for the refusal.
        b.unit(5)->clearWriteLog();
        PanelCodes::CodesRow row;
        row.codes = {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("12345"), QStringLiteral("Z")};
        row.digits = 4;
        const QList<PanelResult> r = b.run({{cu, QStringLiteral("North")}}, PanelCodes::writeCodes(fixedCode(code), row));
        QVERIFY(!r[0].ok);
        QCOMPARE(r[0].reason, reason);
        // Record 0, digits and login level are all unchanged for every refusal, including the one
        // that did log in at level U.
        QCOMPARE(b.unit(5)->slot(0).toHex(), record0Before().toHex());
        QCOMPARE(b.unit(5)->digits(), 5);
        QVERIFY(b.unit(5)->writeLog().isEmpty());
        QCOMPARE(b.unit(5)->loginLevel(), char(0));
        QVERIFY(!b.link.systemPort());
    }

    void codeInput_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("valid");
        // A space is accepted inside a code, and five characters is the limit.
        QTest::newRow("five") << "AB 12" << true;
        // An empty code is valid; it is written as padding, or as "QTZLM" for read/write.
        QTest::newRow("empty") << "" << true;
        QTest::newRow("six characters") << "ABCDEF" << false;
        QTest::newRow("lower case") << "abc" << false; // the grid upper-cases first
        QTest::newRow("punctuation") << "AB-1" << false;
    }
    void codeInput()
    {
        QFETCH(QString, code);
        QFETCH(bool, valid);
        // codeError returns an empty text for a valid code and a message otherwise.
        QCOMPARE(PanelCodes::codeError(code).isEmpty(), valid);
    }

    // The message: each line padded with spaces to 16; the record read
    // first and nothing written when that read fails.
    void message_data()
    {
        QTest::addColumn<QString>("line1");
        QTest::addColumn<QString>("line2");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("readFails");
        QTest::addColumn<QByteArray>("record"); // after the send; empty: unchanged
        // Each line is padded with spaces to 16 bytes, so the two lines fill the 32-byte record
        // 1023 exactly.
        QTest::newRow("five characters") << "HELLO"
                                         << "Second line"
                                         << "12345" << false << QByteArray("HELLO           Second line     ");
        // "AAAAA" is the read code set on unit 5 below, so writing the message does not need level
        // 'E'.
        QTest::newRow("full lines at read level") << "ABCDEFGHIJKLMNOP"
                                                  << ""
                                                  << "AAAAA" << false << QByteArray("ABCDEFGHIJKLMNOP                ");
        // An empty expected record means the send must fail and the record must keep its 0xFF
        // bytes.
        QTest::newRow("read fails") << "HELLO"
                                    << ""
                                    << "12345" << true << QByteArray();
        QTest::newRow("refused code") << "HELLO"
                                      << ""
                                      << "00000" << false << QByteArray();
    }
    void message()
    {
        QFETCH(QString, line1);
        QFETCH(QString, line2);
        QFETCH(QString, code);
        QFETCH(bool, readFails);
        QFETCH(QByteArray, record);
        PanelBus b;
        b.unit(5)->setCode(SimCentralUnit::ReadCode, "AAAAA");
        // An all-0xFF record is what decodeRecord reads as no message, so an unchanged slot is
        // easy to tell apart.
        const QByteArray before(32, char(0xFF));
        b.unit(5)->setSlot(1023, before);
        if (readFails)
            b.unit(5)->ignoreReads(1, 1023 * 32, 1023 * 32 + 31);
        QList<PanelResult> r = b.run({b.both[0]}, PanelMessage::writeMessage(fixedCode(code), {line1, line2}));
        // The outcome is ok exactly for the rows that expect a written record.
        QCOMPARE(r[0].ok, !record.isEmpty());
        QCOMPARE(b.unit(5)->slot(1023), record.isEmpty() ? before : record);
        QCOMPARE(b.unit(5)->loginLevel(), char(0));
        // The rows that failed stop here; only written messages are read back.
        if (record.isEmpty())
            return;
        r = b.run({b.both[0]}, PanelMessage::readMessage(fixedCode(code)));
        // The padding is gone on reading, and each line is quoted, e.g. "HELLO" "Second line".
        QCOMPARE(r[0].value, QStringLiteral("\"%1\" \"%2\"").arg(line1, line2));
    }

    void messageDecoded_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("line1");
        QTest::addColumn<QString>("line2");
        // A first byte of 0xFF or 0 marks the whole message as absent: both lines are empty even
        // though 31 'X' bytes follow.
        QTest::newRow("absent 0xFF") << QByteArray(32, char(0xFF)) << ""
                                     << "";
        QTest::newRow("absent 0") << QByteArray(1, char(0)) + QByteArray(31, 'X') << ""
                                  << "";
        QByteArray holes = QByteArray("AB\xff\xff"
                                      "CD",
                                      6)
                               .leftJustified(16, ' ')
                           + QByteArray("X").leftJustified(16, char(0xFF));
        QTest::newRow("0xFF bytes left out") << holes << "ABCD"
                                             << "X";
    }
    void messageDecoded()
    {
        QFETCH(QByteArray, record);
        QFETCH(QString, line1);
        QFETCH(QString, line2);
        const PanelMessage::MessageRow row = PanelMessage::decodeRecord(record);
        QCOMPARE(row.line1, line1);
        QCOMPARE(row.line2, line2);
    }

    // The enables: 0xFF for every reported type, 0 for the others.
    void incidenceSelection_data()
    {
        QTest::addColumn<QString>("types");
        QTest::addColumn<QByteArray>("bytes");
        // Type t is byte t-1, so leaving out type 5 clears byte 4 only.
        QByteArray allBut5(24, char(0xFF));
        allBut5[4] = 0;
        QTest::newRow("all but type 5") << "1,2,3,4,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24" << allBut5;
        QByteArray some(24, char(0));
        for (int t : {1, 2, 3, 17})
            some[t - 1] = char(0xFF);
        // Spaces and order in the list do not matter; the bytes for 1, 2, 3 and 17 come out the
        // same.
        QTest::newRow("1,2,3,17 unordered") << "17, 3,1,2" << some;
        // "-" stands for no types at all, i.e. all 24 bytes zero.
        QTest::newRow("none") << "-" << QByteArray(24, char(0));
    }
    void incidenceSelection()
    {
        QFETCH(QString, types);
        QFETCH(QByteArray, bytes);
        const std::optional<PanelIncidenceSelection::Types> parsed = PanelIncidenceSelection::parseTypes(types);
        QVERIFY(parsed);
        PanelBus b;
        // Each enable byte starts at 0x33, which is neither 0 nor 0xFF, so every byte the write
        // sets is checked.
        b.unit(5)->setConfig(PanelIncidenceSelection::kAddress, QByteArray(24, char(0x33)));
        QList<PanelResult> r = b.run({b.both[0]}, PanelIncidenceSelection::writeSelection(fixedCode(kProgramming), *parsed));
        QVERIFY2(r[0].ok, qPrintable(r[0].reason));
        QCOMPARE(b.unit(5)->config(PanelIncidenceSelection::kAddress, 24).toHex(), bytes.toHex());
        r = b.run({b.both[0]}, PanelIncidenceSelection::readSelection(fixedCode(kProgramming)));
        // Reading back gives the same text as typesText, e.g. "1,2,3,17" for the unordered row.
        QCOMPARE(r[0].value, PanelIncidenceSelection::typesText(*parsed));
        // Any non-zero byte counts as reported.
        QByteArray odd(24, char(0));
        // Bytes 1 and 0x80 are not 0xFF, yet decodeEnables still reports them as types 1 and 24
        // (1-based).
        odd[0] = 1;
        odd[23] = char(0x80);
        QCOMPARE(PanelIncidenceSelection::decodeEnables(odd), (QList<int>{1, 24}));
    }

    void incidenceTypesInput()
    {
        // Rejected: 0 and 25 fall outside 1..24, "x" is not a number, ",," leaves an empty item,
        // and ranges like "3-4" are not taken.
        for (const char *bad : {"0", "25", "1,x", "1,,2", "3-4"})
            QVERIFY2(!PanelIncidenceSelection::parseTypes(QLatin1String(bad)), bad);
    }

    // The known record: APA(1234), REL(005), nothing, SEN(123).
    void decoderRecord()
    {
        // Two bytes per device. The first hex digit gives the kind (A sensors, B relays, D indoor
        // panels, a decimal digit apartments, which use all four digits), and FFFF means no
        // device.
        const QByteArray record = QByteArray::fromHex("1234B005FFFFA123");
        const PanelDecoderBus::Devices d = PanelDecoderBus::decodeRecord(record);
        QCOMPARE(PanelDecoderBus::displayText(d[0]), QStringLiteral("Apartments(1234)"));
        QCOMPARE(PanelDecoderBus::displayText(d[1]), QStringLiteral("Relays(005)"));
        QCOMPARE(PanelDecoderBus::displayText(d[2]), QString());
        QCOMPARE(PanelDecoderBus::displayText(d[3]), QStringLiteral("Sensors(123)"));
        QCOMPARE(PanelDecoderBus::displayText(QStringLiteral("D042")), QStringLiteral("Indoor panels(042)"));
        // A code starting with C gives no display text.
        QCOMPARE(PanelDecoderBus::displayText(QStringLiteral("C012")), QString());
        PanelDecoderBus::Devices back;
        // Going to display text and back re-encodes the same 8 bytes, with the empty third device
        // turning back into FFFF.
        for (size_t i = 0; i < 4; ++i)
            back[i] = PanelDecoderBus::codeFromDisplay(PanelDecoderBus::displayText(d[i]));
        QCOMPARE(PanelDecoderBus::encodeRecord(back).toHex(), record.toHex());
        QCOMPARE(PanelDecoderBus::codeFromDisplay(QStringLiteral("Indoor panels(042)")), QStringLiteral("D042"));
    }

    void decoderDeviceWords_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("code"); // "!" for bad input
        // A word is a three-letter kind plus digits: four digits after APA, three after REL, SEN
        // and IND. parseDevice returns the device code that decodeRecord uses.
        QTest::newRow("apartment") << "APA1234"
                                   << "1234";
        QTest::newRow("relay") << "REL005"
                               << "B005";
        QTest::newRow("sensor") << "SEN123"
                                << "A123";
        QTest::newRow("indoor") << "IND042"
                                << "D042";
        // "-" parses to an empty code, meaning no device in that position.
        QTest::newRow("none") << "-"
                              << "";
        QTest::newRow("short apartment") << "APA123"
                                         << "!";
        QTest::newRow("long relay") << "REL1234"
                                    << "!";
        QTest::newRow("letter digit") << "SEN12A"
                                      << "!";
        QTest::newRow("no kind") << "XYZ001"
                                 << "!";
        // A raw device code is not accepted as a word; only the kind-and-digits form parses.
        QTest::newRow("raw code") << "B005"
                                  << "!";
    }
    void decoderDeviceWords()
    {
        QFETCH(QString, word);
        QFETCH(QString, code);
        const std::optional<QString> parsed = PanelDecoderBus::parseDevice(word);
        QCOMPARE(parsed.has_value(), code != QLatin1String("!"));
        if (parsed) {
            QCOMPARE(*parsed, code);
            // deviceWord is the inverse of parseDevice, giving back the exact word typed.
            QCOMPARE(PanelDecoderBus::deviceWord(*parsed), word);
        }
    }

    // Read, save (the third device empty) and test against a unit; a save
    // below level 'E' writes nothing.
    void decoderBusOnUnit()
    {
        PanelBus b;
        // These are the same 8 bytes as in decoderRecord, so the read line below can be traced
        // from that table.
        b.unit(5)->setConfig(PanelDecoderBus::kAddress, QByteArray::fromHex("1234B005FFFFA123"));
        PanelDecoderBus::Devices read;
        QList<PanelResult> r = b.run({b.both[0]}, PanelDecoderBus::readDevices(&read));
        QCOMPARE(r[0].line(), QStringLiteral("05 North APA1234 REL005 - SEN123 ok"));
        QCOMPARE(b.unit(5)->loginLevel(), char(0)); // no login for a read

        // The apartment "0042" and the indoor panel "D999" replace the old devices, and the third
        // device stays empty.
        const PanelDecoderBus::Devices chosen{QStringLiteral("0042"), QStringLiteral("D999"), QString(), QStringLiteral("B005")};
        r = b.run({b.both[0]}, PanelDecoderBus::writeDevices(fixedCode(QStringLiteral("RW123")), chosen));
        // A level-U login is refused for the save, and the config bytes are checked as unchanged.
        QCOMPARE(r[0].reason, QStringLiteral("logged in at level U, not E"));
        QCOMPARE(b.unit(5)->config(PanelDecoderBus::kAddress, 8).toHex(), QByteArray("1234b005ffffa123"));
        r = b.run({b.both[0]}, PanelDecoderBus::writeDevices(fixedCode(kProgramming), chosen));
        QVERIFY2(r[0].ok, qPrintable(r[0].reason));
        // The empty third device is written as ffff.
        QCOMPARE(b.unit(5)->config(PanelDecoderBus::kAddress, 8).toHex(), QByteArray("0042d999ffffb005"));

        // Only devices 1234 and A123 answer test frames; B005 was never set to answer.
        b.unit(5)->setDecoderDevice(0x1234, true);
        b.unit(5)->setDecoderDevice(0xA123, true);
        // The received list is cleared so deviceTests sees only this test's frames.
        b.unit(5)->clearReceived();
        std::array<std::optional<bool>, 4> answered;
        // The test runs on the devices first read (read), not on chosen. So it probes 1234, B005
        // and A123 even though the config now holds other codes.
        r = b.run({b.both[0]}, PanelDecoderBus::testDevices(read, &answered));
        // One frame per present device, in record order; the empty third device is skipped.
        QCOMPARE(deviceTests(b.unit(5)), (QStringList{"2870011234", "287001b005", "287001a123"}));
        QCOMPARE(answered[0], std::optional<bool>(true));
        QCOMPARE(answered[1], std::optional<bool>(false));
        // A device that was not tested leaves its entry empty rather than false.
        QVERIFY(!answered[2].has_value());
        QCOMPARE(answered[3], std::optional<bool>(true));
        QCOMPARE(r[0].line(), QStringLiteral("05 North APA1234:ok REL005:failed - SEN123:ok "
                                             "failed: no answer from REL005"));
    }

    // A held connection sets the shared flag, refuses another unit, lends
    // the registering port for its time and gives back the line as found.
    void heldConnection_data()
    {
        // This column chooses login(5, code) when true, or connect("Tower", 5, {5, 7}) when false.
        QTest::addColumn<bool>("throughLogin"); // else through the programming connection
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("opens");
        QTest::newRow("login") << true << "12345" << true;
        QTest::newRow("login refused") << true << "99999" << false;
        QTest::newRow("programming connection") << false << "12345" << true;
        QTest::newRow("programming connection refused") << false << "99999" << false;
    }
    void heldConnection()
    {
        QFETCH(bool, throughLogin);
        QFETCH(QString, code);
        QFETCH(bool, opens);
        PanelBus b;
        // Units 5 and 7 are marked detected for connect's list of units.
        b.detect({5, 7});
        // connect takes no code, so this saved code is what the programming-connection rows log in
        // with; "99999" makes them fail.
        b.commands.setSavedProgrammingCode(code.toLatin1());
        // The current unit before the window is recorded here and must come back after the scope
        // ends.
        b.link.setCurrentCu(0x80);
        LentPort monitor;
        bool flag = false;
        {
            // The inner scope stands for the window's lifetime: leaving it destroys held, which
            // must clear the flag, log out and reopen the port.
            PanelHeldConnection held(b.commands, &flag, &monitor);
            const PanelHeldConnection::Outcome outcome = throughLogin ? held.login(5, code) : held.connect("Tower", 5, {5, 7});
            QCOMPARE(outcome == PanelHeldConnection::Outcome::Opened, opens);
            if (opens) {
                held.hold();
                QVERIFY(flag);
                QCOMPARE(b.unit(5)->loginLevel(), 'E');
                QCOMPARE(int(b.link.currentCu()), 5);
                // While unit 5 is held, a login to unit 7 is refused, but a connect to unit 5
                // reuses the open connection.
                PanelHeldConnection second(b.commands, &flag, &monitor);
                QCOMPARE(second.login(7, code), PanelHeldConnection::Outcome::OtherUnit);
                QCOMPARE(second.connect("Tower", 5, {5, 7}), PanelHeldConnection::Outcome::Reused);
                // Releasing a reused connection leaves the flag and the level-E login as they
                // were.
                second.release(); // a reused connection stays open
                QVERIFY(flag);
                QCOMPARE(b.unit(5)->loginLevel(), 'E');
            }
            // The port is closed once whether or not the connection opened.
            QCOMPARE(monitor.closed, 1);
        } // the window closes
        QVERIFY(!flag);
        QCOMPARE(monitor.reopened, 1);
        QCOMPARE(b.unit(5)->loginLevel(), char(0));
        QCOMPARE(int(b.link.currentCu()), 0x80);
        QVERIFY(!b.link.systemPort());
    }

    // veltrona-cli panel against veltrona-cu-sim on a pseudo-terminal.
    void cliOverPty()
    {
        // The simulator serves unit 5 with code 777 and two answering decoder devices, 1234 and
        // A123, on a pseudo-terminal at the path line.
        TestFolders folders;
        QVERIFY2(folders.isValid(), qPrintable(folders.error()));
        TransferFixture::createBlock(folders.workDir());
        QTemporaryDir dir;
        const QString line = dir.filePath("line");
        QProcess sim;
        sim.start(TestPaths::cuSimExecutable(),
                  {"--pty", line, "--units", "5", "--code", "777", "--decoder", "5:1234", "--decoder", "5:A123"});
        QVERIFY(sim.waitForStarted());
        // The guard kills the simulator on every exit from the test, including a failed QVERIFY,
        // and waits up to 2 s for it.
        auto stop = qScopeGuard([&] {
            sim.kill();
            sim.waitForFinished(2000);
        });
        // The test waits for the simulator's first output before running the CLI, and fails after
        // 5 s.
        QVERIFY(sim.waitForReadyRead(5000));
        const QString axo = folders.workDir() + TransferFixture::kInstallation + ".axo";
        QProcess cli;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Both directories point the CLI at the test's folders instead of the user's own.
        env.insert("VELTRONA_CONFIG_DIR", folders.configDir());
        env.insert("VELTRONA_SYSTEM_DIR", folders.systemDir());
        cli.setProcessEnvironment(env);
        // The helper returns standard output when the exit code matches. Otherwise it returns the
        // actual exit code with both outputs, so QCOMPARE shows why; a run over 60 s gives "(timed
        // out)".
        const auto panel = [&](const QStringList &args, int exitCode) {
            cli.start(TestPaths::cliExecutable(), QStringList{"panel"} + args);
            if (!cli.waitForFinished(60000))
                return QStringLiteral("(timed out)");
            const QString out = QString::fromLocal8Bit(cli.readAllStandardOutput());
            const QString err = QString::fromLocal8Bit(cli.readAllStandardError());
            if (cli.exitCode() != exitCode)
                return QStringLiteral("exit %1: %2%3").arg(cli.exitCode()).arg(out, err);
            return out;
        };
        const QStringList at{axo, "--cu", "5", "--port", line, "--code", "777"};
        // On the command line "abc" is accepted and stored as "ABC"; the blank read/write code
        // becomes "QTZLM" and digits 7 become 6, as the --get below shows.
        QCOMPARE(panel(QStringList{"codes", "--set", "abc", "", "777", "INC", "7"} + at, 0), QStringLiteral("05 North ok\n"));
        QCOMPARE(panel(QStringList{"codes", "--get"} + at, 0), QStringLiteral("05 North read ABC readwrite QTZLM programming 777 "
                                                                              "incidences INC digits 6 ok\n"));
        QCOMPARE(panel(QStringList{"message", "--set", "HELLO", "Floor 2"} + at, 0), QStringLiteral("05 North ok\n"));
        QCOMPARE(panel(QStringList{"message", "--get"} + at, 0), QStringLiteral("05 North \"HELLO\" \"Floor 2\" ok\n"));
        QCOMPARE(panel(QStringList{"incidences", "--set", "1,2,3,17"} + at, 0), QStringLiteral("05 North ok\n"));
        QCOMPARE(panel(QStringList{"incidences", "--get"} + at, 0), QStringLiteral("05 North 1,2,3,17 ok\n"));
        QCOMPARE(panel(QStringList{"decoder-bus", "--set", "APA1234", "REL005", "-", "SEN123"} + at, 0),
                 QStringLiteral("05 North ok\n"));
        QCOMPARE(panel(QStringList{"decoder-bus", "--get"} + at, 0), QStringLiteral("05 North APA1234 REL005 - SEN123 ok\n"));
        // --test exits with 1 when any device gives no answer; the simulator has no REL005.
        QCOMPARE(panel(QStringList{"decoder-bus", "--test"} + at, 1),
                 QStringLiteral("05 North APA1234:ok REL005:failed - SEN123:ok "
                                "failed: no answer from REL005\n"));
        // The wrong code "111" gives "login refused" and exit 1.
        QCOMPARE(panel(QStringList{"codes", "--get", axo, "--cu", "5", "--port", line, "--code", "111"}, 1),
                 QStringLiteral("05 North failed: login refused\n"));
        // Bad input: nothing is sent.
        QCOMPARE(panel(QStringList{"codes", "--set", "ABCDEF", "B", "777", "C", "6"} + at, 2), QString());
        // Bad input exits with 2 and empty output: here the digits are not a number.
        QCOMPARE(panel(QStringList{"codes", "--set", "A", "B", "777", "C", "six"} + at, 2), QString());
        // Too few codes for --set are also bad input.
        QCOMPARE(panel(QStringList{"codes", "--set", "A", "B"} + at, 2), QString());
        // A line of 17 characters is one over the 16 allowed.
        QCOMPARE(panel(QStringList{"message", "--set", "12345678901234567", ""} + at, 2), QString());
        QCOMPARE(panel(QStringList{"incidences", "--set", "1,25"} + at, 2), QString());
        // "APA12" has fewer than the four apartment digits.
        QCOMPARE(panel(QStringList{"decoder-bus", "--set", "APA12", "-", "-", "-"} + at, 2), QString());
        // --get and --test cannot be given together.
        QCOMPARE(panel(QStringList{"decoder-bus", "--get", "--test"} + at, 2), QString());
    }
};

QTEST_GUILESS_MAIN(TestPanelUnitData)
#include "tst_panel_unit_data.moc"
