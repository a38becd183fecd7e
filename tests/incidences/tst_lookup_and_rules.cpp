/*
 * Tests of IncidenceLookup, WarningRules and the acknowledgement of incidence log rows, run
 * against fixture tables that are made again for each test in a fresh work folder. Lookup rows
 * decode a raw record for a given CU and check the description and name that resolve() fills in.
 * Rule tests add rows to the rule table, run Check_Warning and check which warnings fire and what
 * they carry. Every test needs init() to have run first, because work() reads the folders it
 * creates.
 */
#include "incidences/IncidenceDecoder.h"
#include "incidences/IncidenceLog.h"
#include "incidences/IncidenceLookup.h"
#include "incidences/WarningRules.h"
#include "store/engine/Table.h"
#include "store/engine/TableFamily.h"
#include "support/IncidenceFixture.h"
#include "support/TestPaths.h"

#include <QFile>
#include <QTest>

using namespace IncidenceFixture;

class TestLookupAndRules : public QObject {
    Q_OBJECT
private:
    // Owned by the test: made in init() and deleted in cleanup(), so each test function gets its
    // own folders. work() dereferences it, so it is usable only between those two calls.
    TestFolders *m_folders = nullptr;
    QString work() const { return m_folders->workDir(); }

private slots:
    void init()
    {
        m_folders = new TestFolders;
        QVERIFY2(m_folders->isValid(), qPrintable(m_folders->error()));
        // The fixture data is rebuilt for every test because some tests delete, damage or add
        // tables, and the next test must not see that.
        create(work());
    }
    void cleanup()
    {
        delete m_folders;
        m_folders = nullptr;
    }

    void lookups_data()
    {
        // Each row gives a raw record, the CU number passed to decode(), and the expected desc and
        // fields.name after resolving.
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<int>("cu");
        QTest::addColumn<QString>("desc");
        QTest::addColumn<QString>("name");
        QTest::newRow("user of the block in byte 8") << QByteArray::fromHex("0308062614050102" "00002A") << 1
                                                     << "ALICE SMITH" << "ALICE SMITH";
        QTest::newRow("user of a block without that user") << QByteArray::fromHex("0308062614050102" "01002A") << 0
                                                           << "" << "";
        QTest::newRow("unknown user") << QByteArray::fromHex("0308062614050102" "00FFFF") << 0 << "" << "";
        QTest::newRow("message: number and text") << QByteArray::fromHex("040806261405" "123407") << 0
                                                  << "07 LIFT OUT" << "LIFT OUT";
        QTest::newRow("sensor") << QByteArray::fromHex("040806261405" "A123") << 0 << "Boiler room" << "Boiler room";
        QTest::newRow("sensor of type 10") << QByteArray::fromHex("0A0806261405" "0102A005002A") << 0 << "Roof hatch"
                                           << "Roof hatch";
        QTest::newRow("relay") << QByteArray::fromHex("050806261405" "B007") << 0 << "Garage gate" << "Garage gate";
        // Same bytes as the relay row, but CU 9 gets no block, so nothing is found.
        QTest::newRow("a CU without a block") << QByteArray::fromHex("050806261405" "B007") << 9 << "" << "";
        QTest::newRow("sensor row with no text") << QByteArray::fromHex("170806261405" "A999") << 0 << "" << "";
    }

    void lookups()
    {
        QFETCH(QByteArray, record);
        QFETCH(int, cu);
        QFETCH(QString, desc);
        QFETCH(QString, name);
        IncidenceLookup lookup;
        lookup.setInstallation(work(), kInstallation, blocks());
        DecodedIncidence d = IncidenceDecoder().decode(record, cu);
        // resolve() returns true even when nothing is found: rows with empty expectations still
        // pass here, so a lookup miss is not an error.
        QVERIFY(lookup.resolve(d));
        QCOMPARE(d.desc, desc);
        QCOMPARE(d.fields.name, name);
    }

    // A missing table leaves the name empty without an error; a table that
    // exists but is no table is an error, and the name stays empty.
    void missingAndDamagedTables()
    {
        IncidenceLookup lookup;
        lookup.setInstallation(work(), kInstallation, blocks());
        // The removal must delete at least one file, so that the empty desc below comes from the
        // missing table.
        QVERIFY(TableFamily::remove(work(), kInstallation + QStringLiteral("_North_Sensor_Desc")) > 0);
        DecodedIncidence sensor = IncidenceDecoder().decode(QByteArray::fromHex("040806261405" "A123"), 0);
        QVERIFY(lookup.resolve(sensor));
        QCOMPARE(sensor.desc, QString());

        // The users table is overwritten with 4096 'x' bytes: the file exists but cannot be read
        // as a table.
        QFile users(TableFiles::resolve(work(), table(kNorth, QStringLiteral("_Users"))));
        QVERIFY(users.open(QIODevice::WriteOnly | QIODevice::Truncate));
        users.write(QByteArray(4096, 'x'));
        users.close();
        DecodedIncidence user = IncidenceDecoder().decode(QByteArray::fromHex("0308062614050102" "00002A"), 0);
        QVERIFY(!lookup.resolve(user));
        QVERIFY(!lookup.lastError().isEmpty());
        QCOMPARE(user.desc, QString());
    }

    void filters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matches");
        // The filter matches when the text contains it, ignoring case, non-ASCII letters included;
        // an empty filter matches any text, even an empty one.
        QTest::newRow("empty matches all") << "" << "anything" << true;
        QTest::newRow("empty matches empty") << "" << "" << true;
        QTest::newRow("part in another case") << "dOOR" << "Door opened" << true;
        QTest::newRow("not contained") << "forced" << "Door opened" << false;
        QTest::newRow("non-ASCII letters in another case") << "relé" << "RELÉ ACTIVADO" << true;
    }

    void filters()
    {
        QFETCH(QString, filter);
        QFETCH(QString, text);
        QFETCH(bool, matches);
        QCOMPARE(WarningRules::matches(filter, text), matches);
    }

    // Every rule whose three filters match fires, in table order; an edited
    // rule takes effect at the next check.
    void rulesFireInTableOrder()
    {
        // The rule with no filters matches every incidence. The "Boiler" rule's filter "Sensor" is
        // not in "User access", so it does not fire.
        addRule(work(), {QStringLiteral("Every incidence"), {}, {}, {}, {}, false, {}, 0});
        addRule(work(), {QStringLiteral("Alice at the door"), QStringLiteral("user ACC"), QStringLiteral("01/"),
                         QStringLiteral("alice"), {}, true, QStringLiteral("guard@example.org"), 2});
        addRule(work(), {QStringLiteral("Boiler"), QStringLiteral("Sensor"), {}, {}, {}, false, {}, 1});
        WarningRules rules;
        rules.setTable(work(), kInstallation);
        const QString log = work() + QStringLiteral("Rec/26060814.db");
        // The arguments are the date text, the event, the log table path, the log row (17), the
        // name and the description.
        QList<Warning> fired = rules.Check_Warning(QStringLiteral("08/06/26 14:05"), QStringLiteral("User access"), log, 17,
                                                   QStringLiteral("ALICE SMITH"), QStringLiteral("01/02 User 00/00042"));
        QCOMPARE(fired.size(), 2);
        QCOMPARE(fired[0].message, QStringLiteral("Every incidence"));
        QCOMPARE(fired[1].message, QStringLiteral("Alice at the door"));
        // The line joins the date, event, description and name, separated by spaces.
        QCOMPARE(fired[1].line, QStringLiteral("08/06/26 14:05 User access 01/02 User 00/00042 ALICE SMITH"));
        QCOMPARE(fired[1].kind, 2);
        QCOMPARE(fired[1].logRow, qint64(17));
        QCOMPARE(fired[1].logTable, log);
        QVERIFY(fired[1].email);
        QCOMPARE(fired[1].recipient, QStringLiteral("guard@example.org"));
        // The mail body is the message, then "\r", then the line.
        QCOMPARE(fired[1].mailBody(), QStringLiteral("Alice at the door\r08/06/26 14:05 User access 01/02 User 00/00042 ALICE SMITH"));

        // The rule editor changes the first rule: the next check sees it.
        Table t(work(), WarningRules::tableName(kInstallation));
        t.open();
        t.edit();
        t.setText(QStringLiteral("EVENT"), QStringLiteral("forced"));
        t.post();
        // The first rule's EVENT filter is now "forced", which "User access" does not contain.
        // "01/02" still contains "01/", so only the Alice rule fires.
        fired = rules.Check_Warning(QStringLiteral("08/06/26 14:05"), QStringLiteral("User access"), log, 18,
                                    QStringLiteral("ALICE SMITH"), QStringLiteral("01/02"));
        QCOMPARE(fired.size(), 1);
        QCOMPARE(fired[0].message, QStringLiteral("Alice at the door"));
    }

    void missingRuleTableFiresNothing()
    {
        QVERIFY(TableFamily::remove(work(), kInstallation + QStringLiteral("_Events2")) > 0);
        WarningRules rules;
        rules.setTable(work(), kInstallation);
        QVERIFY(rules.Check_Warning(QStringLiteral("x"), QStringLiteral("y"), QString(), 1, QString(), QString()).isEmpty());
        // With the rule table gone, nothing fires and the error names the missing file.
        QVERIFY(rules.lastError().contains(QStringLiteral("_Events2.db")));
    }

    void mailBodyIsCut()
    {
        Warning w;
        w.message = QString(200, QLatin1Char('m'));
        w.line = QString(200, QLatin1Char('l'));
        // 200 + 1 + 200 = 401 characters are cut to 255. The message still comes whole, with its
        // "\r", because 201 < 255.
        QCOMPARE(w.mailBody().size(), 255);
        QVERIFY(w.mailBody().startsWith(w.message + QLatin1Char('\r')));
    }

    // OK of a warning window: "X" and the memo into the row; an empty memo
    // leaves the guard text as it was; a row that is gone changes nothing.
    void acknowledgement()
    {
        IncidenceLog log;
        log.setFolders(work(), Paths::systemDir());
        // The log is filled in registering mode, then closed; acknowledge() opens the table by its
        // path on its own.
        QVERIFY(log.open(IncidenceLog::Registering));
        // insertRow returns the row's ORDEN value, which is later used to locate it.
        const qint64 first = log.insertRow(QDateTime::currentDateTime(), QStringLiteral("Door forced"), QStringLiteral("01/02"), {});
        const qint64 second = log.insertRow(QDateTime::currentDateTime(), QStringLiteral("Door forced"), QStringLiteral("01/03"), {});
        log.close();
        QVERIFY(WarningRules::acknowledge(log.tablePath(), first, QStringLiteral("Checked.\r\nDoor closed again.")));
        // A second OK with an empty memo still succeeds, and the memo from the first call is kept.
        QVERIFY(WarningRules::acknowledge(log.tablePath(), first, QString()));
        // A row number past the last inserted row matches no row: false, and nothing changes.
        QVERIFY(!WarningRules::acknowledge(log.tablePath(), second + 10, QStringLiteral("nobody")));
        Table t(log.recFolder(), log.tableName());
        t.open();
        QVERIFY(t.locate({QStringLiteral("ORDEN")}, {first}));
        QCOMPARE(t.text(QStringLiteral("SPECIAL_MESSAGE")), QStringLiteral("X"));
        QCOMPARE(t.text(QStringLiteral("GUARD_TEXT")), QStringLiteral("Checked.\r\nDoor closed again."));
        QVERIFY(t.locate({QStringLiteral("ORDEN")}, {second}));
        // The second row was never acknowledged, so its mark stays null.
        QVERIFY(t.isNull(QStringLiteral("SPECIAL_MESSAGE")));
    }
};

QTEST_GUILESS_MAIN(TestLookupAndRules)
#include "tst_lookup_and_rules.moc"
