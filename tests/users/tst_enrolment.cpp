// The enrolment reader on its own port and the batch enrolment list: cards
// read among bytes that are no card, and a batch inserted all or nothing.
#include "frame/Lang.h"
#include "link/Link.h"
#include "platform/SimulatedPort.h"
#include "sim/SimBus.h"
#include "sim/SimEnrolmentReader.h"
#include "sim/SimFrame.h"
#include "store/engine/Table.h"
#include "support/EditorHarness.h"
#include "users/BatchEnrolment.h"
#include "users/EnrolmentReader.h"

#include <QSignalSpy>
#include <QtTest>

class TestEnrolment : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() {
    QVERIFY(Lang::open(TestPaths::sourceDir() +
                           QStringLiteral("/lang/VELTRONA_LANG.ini"),
                       QStringLiteral("ENGLISH")));
  }

  void cardOf_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("card");
    QTest::newRow("card") << QByteArray::fromHex("00a1b2c3d4e5")
                          << "A1B2C3D4E5";
    QTest::newRow("first byte just below 0x2A")
        << QByteArray::fromHex("290000000001") << "0000000001";
    QTest::newRow("first byte 0x2A: a keypad code")
        << QByteArray::fromHex("2a0000000001") << "";
    QTest::newRow("no code") << QByteArray::fromHex("ffffffffffff") << "";
    QTest::newRow("five bytes") << QByteArray::fromHex("00a1b2c3d4") << "";
  }
  void cardOf() {
    QFETCH(QByteArray, data);
    QFETCH(QString, card);
    QCOMPARE(EnrolmentReader::cardOf(data), card);
  }

  // Garbage, a half frame, a card from another address and a frame of
  // another code pass without a card; the reader's card then comes
  // through, and its "busy" frame is acknowledged.
  void onlyTheReadersCardsCount() {
    SimBus bus;
    Link link;
    link.setPortFactory([&bus](const QString &) {
      return std::make_unique<SimulatedPort>(&bus);
    });
    EnrolmentReader reader(link);
    QString error;
    QVERIFY2(reader.open(QStringLiteral("sim"), &error), qPrintable(error));
    QSignalSpy cards(&reader, &EnrolmentReader::cardRead);

    const QByteArray card = QByteArray::fromHex("1c0011223344aa");
    bus.sendToPc(QByteArray::fromHex("00ff02414243ff03"));
    const QByteArray good = SimFrameCodec::encode(0x81, 0x82, card, true);
    bus.sendToPc(good.left(good.size() / 2));
    QTest::qWait(link.settings().byteGapMs * 3);
    bus.sendToPc(SimFrameCodec::encode(0x81, 0x05, card, true));
    bus.sendToPc(SimFrameCodec::encode(
        0x81, 0x82, QByteArray::fromHex("1b0011223344aa"), true));
    QTest::qWait(100);
    QCOMPARE(cards.count(), 0);

    bus.enrolmentReader()->presentCard(QStringLiteral("00A1B2C3D4"));
    QVERIFY(cards.wait(2000));
    QCOMPARE(cards.count(), 1);
    QCOMPARE(cards.first().first().toString(), QStringLiteral("00A1B2C3D4"));

    bus.enrolmentReader()->sendFrame(QByteArray(1, 0x01));
    QTRY_COMPARE(bus.enrolmentReader()->acksReceived(), 1);

    // A single read waits for the next card.
    QTimer::singleShot(50, &bus, [&bus] {
      bus.enrolmentReader()->presentCard(QStringLiteral("FFEEDDCCBB"));
    });
    QCOMPARE(reader.waitForCard(3000), QStringLiteral("FFEEDDCCBB"));
    QTimer::singleShot(50, &reader, [&reader] { reader.stop(); });
    QCOMPARE(reader.waitForCard(), QString());
  }

  // Start value 100 and three cards: 00100, 00101, 00102, next 103,
  // profile 127 without one chosen; inserted with the card kind.
  void batchNumbersAndInsert() {
    EditorHarness h;
    QVERIFY2(h.isValid(), qPrintable(h.error()));
    BatchEnrolment batch({true, 100, 127, QVariant()});
    batch.add("A1B2C3D4E5");
    batch.add("1", "Eve", "7", "3");
    batch.add("00000000FF");
    QCOMPARE(batch.values().start, 103);
    QCOMPARE(batch.rows()[1].card, QStringLiteral("0000000001"));
    QString error;
    QVERIFY2(
        batch.confirm(h.workDir(), h.context().tableFile("_Users"), &error),
        qPrintable(error));
    QVERIFY(batch.rows().isEmpty());
    QCOMPARE(h.rows("Users").size(), 3);
    const QMap<QString, QString> eve = h.row("Users", "2");
    QCOMPARE(eve.value("N_USUARIO"), QStringLiteral("00101"));
    QCOMPARE(eve.value("CODIGO"), QStringLiteral("0000000001"));
    QCOMPARE(eve.value("TIPO_USR"), QStringLiteral("Proximity CARD"));
    QCOMPARE(eve.value("NOMBRE"), QStringLiteral("Eve"));
    QCOMPARE(eve.value("PTA_PIN"), QStringLiteral("0007"));
    QCOMPARE(eve.value("PISO_USR"), QStringLiteral("03"));
    QCOMPARE(eve.value("PERFIL"), QStringLiteral("127"));
    QCOMPARE(eve.value("MEM_POS_RELATIVA"), QString());

    BatchEnrolment unnumbered({false, 5, 3, 2});
    QCOMPARE(unnumbered.add("1").number, QStringLiteral("00000"));
    QCOMPARE(unnumbered.values().start, 5);
  }

  // A database error on the last row: none of the batch is inserted and
  // the list is kept for another try.
  void batchIsAllOrNothing() {
    EditorHarness h;
    QVERIFY2(h.isValid(), qPrintable(h.error()));
    BatchEnrolment batch({true, 1, 127, QVariant()});
    batch.add("A1B2C3D4E5", "Ann");
    batch.add("A1B2C3D4E6", "A name far too long for the field");
    QString error;
    QVERIFY(
        !batch.confirm(h.workDir(), h.context().tableFile("_Users"), &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(batch.rows().size(), 2);
    QVERIFY(h.rows("Users").isEmpty());
  }
};

QTEST_GUILESS_MAIN(TestEnrolment)
#include "tst_enrolment.moc"
