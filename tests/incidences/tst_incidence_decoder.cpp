/*
 * Checks IncidenceDecoder against hand-decoded incidence records, with the English language file
 * opened in initTestCase and closed in cleanupTestCase. Each row of decodes_data feeds one record
 * and a reporting central-unit number to decode. It then compares the event text, the info text,
 * the comma-separated registering line, the link text and the Code column. In every record the
 * first byte is the type and the next five are BCD day, month, year, hour and minute; the type
 * decides how the remaining bytes are read. lookupKeys checks the CU and key for a later name
 * lookup, and bcd checks the two-digit conversion of single bytes.
 */
#include "frame/Lang.h"
#include "incidences/IncidenceDecoder.h"
#include "support/TestPaths.h"

#include <QTest>

// Every expected text below was decoded by hand from the record bytes. The
// texts are the shipped English ones: "from", "User", "code", "Sensor",
// "Relay", "Apartments", "Sensors", "opened", "closed".
class TestIncidenceDecoder : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The event names and words such as User and Sensor are expected in English, so the
        // language must be open before any decode; the path is relative to the source folder.
        QVERIFY(Lang::open(TestPaths::sourceDir() + QStringLiteral("/lang/VELTRONA_LANG.ini"), QStringLiteral("ENGLISH")));
    }
    void cleanupTestCase() { Lang::close(); }

    void decodes_data()
    {
        QTest::addColumn<QByteArray>("record");
        // cu is the reporting central unit, which appears in the info of records that carry only
        // an element, such as sensors and relays.
        QTest::addColumn<int>("cu");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("info");
        QTest::addColumn<QString>("line");   // the registering-file line (Name empty: no lookup here)
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("code");   // the Code column

        // Date 08/06/26 14:05 in every record unless the case is about the date.
        QTest::newRow("1 call from decoder, BCD decoder number")
            << QByteArray::fromHex("0108062614050203011234") << 0 << "Call from decoder" << "01/1234 from 02/03"
            << "1,08/06/26,14:05,02,03,01,1234,,,,," << "" << "";
        // The decoder bytes are 9A 15: the info keeps only 15, while the Decoder column keeps
        // 9A15.
        QTest::newRow("2 call to decoder, 9A shows only the second byte")
            << QByteArray::fromHex("02080626140505070" "39A15") << 0 << "Call to decoder" << "05/07 from 03/15"
            << "2,08/06/26,14:05,05,07,03,9A15,,,,," << "" << "";
        // The user bytes 002A are binary 42, padded to five digits, and the 05 before them is the
        // user's CU.
        QTest::newRow("3 user access")
            << QByteArray::fromHex("0308062614050102" "05002A") << 5 << "User access" << "01/02 User 05/00042"
            << "3,08/06/26,14:05,01,02,,,00042,,,," << "User" << "00042";
        // FFFF shows as Unknown in the info but as 65535 in the User and Code columns.
        QTest::newRow("3 unknown user")
            << QByteArray::fromHex("0308062614050102" "05FFFF") << 5 << "User access" << "01/02 User 05/Unknown"
            << "3,08/06/26,14:05,01,02,,,65535,,,," << "User" << "65535";
        // Digits first (12 34) make an apartment message linked to LEE_TABLA_MENS; an A first (A1
        // 23) makes sensor 123 of the reporting CU.
        QTest::newRow("4 element with a figure is a message")
            << QByteArray::fromHex("040806261405" "123407") << 5 << "Sensor alarm" << "05/Apartments 1234"
            << "4,08/06/26,14:05,,,05,1234,,,,," << "LEE_TABLA_MENS" << "";
        QTest::newRow("4 element with a letter is a sensor")
            << QByteArray::fromHex("040806261405" "A123") << 5 << "Sensor alarm" << "05/123"
            << "4,08/06/26,14:05,,,05,123,,,,," << "Sensor" << "";
        QTest::newRow("5 relay")
            << QByteArray::fromHex("050806261405" "B007") << 12 << "Relay activated" << "12/007"
            << "5,08/06/26,14:05,,,12,007,,,,," << "Relay" << "";
        // The last byte is a mode character, 45 giving E, and a zero byte shows as a space.
        QTest::newRow("6 user with mode character")
            << QByteArray::fromHex("0608062614050102" "05002A45") << 5 << "User access with mode"
            << "01/02 User 05/00042 (E)" << "6,08/06/26,14:05,01,02,,,00042,,E,," << "User" << "00042";
        QTest::newRow("6 mode byte 0 is a space")
            << QByteArray::fromHex("0608062614050102" "05002A00") << 5 << "User access with mode"
            << "01/02 User 05/00042 ( )" << "6,08/06/26,14:05,01,02,,,00042,, ,," << "User" << "00042";
        QTest::newRow("7 access") << QByteArray::fromHex("070806261405" "0A0B") << 0 << "Door opened" << "10/11"
                                  << "7,08/06/26,14:05,10,11,,,,,,," << "" << "";
        // Mode 3 shows by its name, NN; mode 9 has no name, so its number is shown.
        QTest::newRow("8 mode NN") << QByteArray::fromHex("080806261405" "010203") << 0 << "Access mode changed"
                                   << "01/02 NN" << "8,08/06/26,14:05,01,02,,,,,3,," << "" << "";
        QTest::newRow("9 unnamed mode") << QByteArray::fromHex("090806261405" "010209") << 0
                                        << "Access mode changed by timetable" << "01/02 9"
                                        << "9,08/06/26,14:05,01,02,,,,,9,," << "" << "";
        // Traced: 01 02 is the access, A0 05 is sensor 005 on CU 3 from cu, and 002A is user 42.
        // With access 63, that is 99, the next row drops the user from both the info and the User
        // column.
        QTest::newRow("10 sensor from access with user")
            << QByteArray::fromHex("0A0806261405" "0102A005002A") << 3 << "Sensor activated"
            << "03/005 from 01/02 User 00042" << "10,08/06/26,14:05,01,02,03,005,00042,,,," << "Sensor" << "00042";
        QTest::newRow("10 access 99 has no user part")
            << QByteArray::fromHex("0A0806261405" "0163A005002A") << 3 << "Sensor activated" << "03/005 from 01/99"
            << "10,08/06/26,14:05,01,99,03,005,,,,," << "Sensor" << "";
        QTest::newRow("12 panel") << QByteArray::fromHex("0C0806261405" "050007") << 2 << "Device fault"
                                  << "Panel  02/07" << "12,08/06/26,14:05,02,07,,,,5,,," << "" << "";
        QTest::newRow("12 decoder bus sensor") << QByteArray::fromHex("0C0806261405" "07A012") << 2 << "Device fault"
                                               << "Decoder Bus 02/Sensors 012"
                                               << "12,08/06/26,14:05,,,02,012,,7,,," << "" << "";
        QTest::newRow("12 decoder bus apartment") << QByteArray::fromHex("0C0806261405" "071234") << 2 << "Device fault"
                                                  << "Decoder Bus 02/Apartments 1234"
                                                  << "12,08/06/26,14:05,,,02,1234,,7,,," << "" << "";
        QTest::newRow("12 modem") << QByteArray::fromHex("0C0806261405" "01") << 2 << "Device fault" << "Modem "
                                  << "12,08/06/26,14:05,,,,,,1,,," << "" << "";
        QTest::newRow("12 unknown device") << QByteArray::fromHex("0C0806261405" "09") << 2 << "Device fault" << "???"
                                           << "12,08/06/26,14:05,,,,,,9,,," << "" << "";
        // The first byte B2 is printed as its hex digits, B207, and not as FF.
        QTest::newRow("15 decoder with a hexadecimal first byte")
            << QByteArray::fromHex("0F0806261405" "04B207") << 0 << "Decoder fault" << "04/B207"
            << "15,08/06/26,14:05,,,04,B207,,,,," << "" << "";
        // The six code bytes are character codes, digits 1 to 5, and 20 is a space kept at the
        // end.
        QTest::newRow("17 keypad code with a trailing space")
            << QByteArray::fromHex("110806261405" "0102" "313233343520") << 0 << "Wrong code"
            << "01/02 code 12345 " << "17,08/06/26,14:05,01,02,,,,,,12345 ," << "" << "";
        // Traced: 3A gives A, 3F gives F, 2F gives a space, then 39 30 30 give 900.
        QTest::newRow("17 keypad letters and a low byte")
            << QByteArray::fromHex("110806261405" "0102" "3A3F2F393030") << 0 << "Wrong code"
            << "01/02 code AF 900" << "17,08/06/26,14:05,01,02,,,,,,AF 900," << "" << "";
        // A first byte of 00 marks a card, and the five bytes after it print as ten hex digits.
        QTest::newRow("17 card") << QByteArray::fromHex("110806261405" "0102" "00123456789A") << 0
                                 << "Wrong code" << "01/02 code 123456789A"
                                 << "17,08/06/26,14:05,01,02,,,,,,123456789A," << "" << "";
        // Type 18 has no body, so the info is just the reporting CU, 07.
        QTest::newRow("18 reporting unit") << QByteArray::fromHex("120806261405") << 7 << "Central unit reset" << "07"
                                           << "18,08/06/26,14:05,07,,,,,,,," << "" << "";
        QTest::newRow("22 decoder moved to access, then the second decoder")
            << QByteArray::fromHex("160806261405" "011234" "025678") << 0 << "Call transferred" << "01/1234 from 02/5678"
            << "22,08/06/26,14:05,01,1234,02,5678,,,,," << "" << "";
        QTest::newRow("23 sensor") << QByteArray::fromHex("170806261405" "A042") << 9 << "Technical alarm" << "09/042"
                                   << "23,08/06/26,14:05,,,09,042,,,,," << "Sensor" << "";
        QTest::newRow("24 opened") << QByteArray::fromHex("180806261405" "010201") << 0 << "Access event" << "01/02 - opened"
                                   << "24,08/06/26,14:05,01,02,,,,,,," << "" << "";
        QTest::newRow("24 closed") << QByteArray::fromHex("180806261405" "010202") << 0 << "Access event" << "01/02 - closed"
                                   << "24,08/06/26,14:05,01,02,,,,,,," << "" << "";
        QTest::newRow("24 other parameter") << QByteArray::fromHex("180806261405" "010205") << 0 << "Access event" << "01/02"
                                            << "24,08/06/26,14:05,01,02,,,,,,," << "" << "";
        QTest::newRow("type 25 is unknown") << QByteArray::fromHex("190806261405" "0102") << 0 << "???" << ""
                                            << "25,08/06/26,14:05,,,,,,,,," << "" << "";
        QTest::newRow("type 0 is unknown") << QByteArray::fromHex("000806261405") << 0 << "???" << ""
                                           << "0,08/06/26,14:05,,,,,,,,," << "" << "";
        // Day AA and minute 9A are not BCD and print as FF; the access fields are unaffected.
        QTest::newRow("BCD bytes above 99 show FF") << QByteArray::fromHex("07AA0626149A" "0102") << 0 << "Door opened"
                                                    << "01/02" << "7,FF/06/26,14:FF,01,02,,,,,,," << "" << "";
        // The record ends after the month, so every missing byte reads as FF: the year and time
        // print FF, the binary access fields print 255, and user FFFF is Unknown.
        QTest::newRow("a short record reads FF") << QByteArray::fromHex("030806") << 5 << "User access"
                                                 << "255/255 User 255/Unknown"
                                                 << "3,08/06/FF,FF:FF,255,255,,,65535,,,," << "User" << "65535";
    }

    void decodes()
    {
        QFETCH(QByteArray, record);
        QFETCH(int, cu);
        QFETCH(QString, event);
        QFETCH(QString, info);
        QFETCH(QString, line);
        QFETCH(QString, link);
        QFETCH(QString, code);
        const IncidenceDecoder decoder;
        const DecodedIncidence d = decoder.decode(record, cu);
        QCOMPARE(d.event, event);
        QCOMPARE(d.info, info);
        QCOMPARE(d.fields.csvLine(), line);
        // Eleven commas means twelve columns for every type, including unknown types and short
        // records.
        QCOMPARE(d.fields.csvLine().count(QLatin1Char(',')), 11);
        QCOMPARE(d.linkText, link);
        QCOMPARE(d.codeColumn, code);
        // For example 08/06/26 and 14:05 give 08/06/26 14:05.
        QCOMPARE(d.dateTime, d.fields.date + QLatin1Char(' ') + d.fields.time);
        // Type 3 gives icon 2; types 0 and 25 give -1.
        QCOMPARE(d.icon, d.type >= 1 && d.type <= 24 ? d.type - 1 : -1);
    }

    // What each lookup will look for: the block's CU and the key.
    void lookupKeys_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<int>("cu");
        QTest::addColumn<int>("lookupCu");
        QTest::addColumn<QString>("key");
        // A user is looked up in the CU from byte 8 (07), not in the reporting cu 5. An unknown
        // user has no lookup, marked by CU -1 and an empty key.
        QTest::newRow("user: the CU in byte 8") << QByteArray::fromHex("0308062614050102" "07002A") << 5 << 7 << "00042";
        QTest::newRow("unknown user: no lookup") << QByteArray::fromHex("0308062614050102" "07FFFF") << 5 << -1 << "";
        // A message is looked up by byte 8, written as two digits, in the reporting CU.
        QTest::newRow("message: byte 8 in two digits") << QByteArray::fromHex("040806261405" "123407") << 5 << 5 << "07";
        QTest::newRow("sensor: its three digits") << QByteArray::fromHex("170806261405" "A042") << 9 << 9 << "042";
        // The key is only the element digits 005, not the access or user parts of the info.
        QTest::newRow("sensor of type 10: the element, not the rest of the info")
            << QByteArray::fromHex("0A0806261405" "0102A005002A") << 3 << 3 << "005";
        // In a type 19 record, a relay's key is the three digits after the B nibble.
        QTest::newRow("relay") << QByteArray::fromHex("130806261405" "B107") << 4 << 4 << "107";
    }

    void lookupKeys()
    {
        QFETCH(QByteArray, record);
        QFETCH(int, cu);
        QFETCH(int, lookupCu);
        QFETCH(QString, key);
        const DecodedIncidence d = IncidenceDecoder().decode(record, cu);
        QCOMPARE(d.lookupCu, lookupCu);
        QCOMPARE(d.lookupKey, key);
    }

    void bcd_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<QString>("text");
        QTest::newRow("00") << 0x00 << "00";
        QTest::newRow("09") << 0x09 << "09";
        QTest::newRow("99") << 0x99 << "99";
        QTest::newRow("9A above 99") << 0x9A << "FF";
        QTest::newRow("FF") << 0xFF << "FF";
        // High nibble 1 gives 10 and nibble A adds 10, so 0x1A gives 20; only whole bytes above
        // 0x99 give FF.
        QTest::newRow("a letter nibble counts as ten") << 0x1A << "20";
    }

    void bcd()
    {
        QFETCH(int, byte);
        QFETCH(QString, text);
        // bcd is static, so no decoder object is needed.
        QCOMPARE(IncidenceDecoder::bcd(uint8_t(byte)), text);
    }
};

// Runs the slots without a GUI application.
QTEST_GUILESS_MAIN(TestIncidenceDecoder)
#include "tst_incidence_decoder.moc"
