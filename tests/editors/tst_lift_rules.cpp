// Lifts, floor codes, lift licences and lift times edited through their
// rules as the command line does: floor relays recorded as relay usage,
// access points carrying their lift's offset, limits and refusals that keep
// the tables as they were.
#include "editors/ItemEdit.h"
#include "frame/Lang.h"
#include "store/engine/Table.h"
#include "support/EditorHarness.h"

#include <QtTest>

namespace {

// Writes one row straight into the block's table named by suffix, bypassing the editor rules, for
// rows that are only preconditions of a case.
void addRow(const EditorHarness &h, const QString &suffix, const QVariantMap &fields)
{
    Table t(h.workDir(), h.context().tableFile(suffix));
    t.open();
    t.append();
    for (auto it = fields.begin(); it != fields.end(); ++it)
        t.setValue(it.key(), it.value());
    t.post();
}

// "Table KEY FIELD=value" holds; "Table KEY -" says the row is gone.
QString check(const EditorHarness &h, const QString &assertion)
{
    // Splitting on spaces means neither table, key nor value may contain one; the result is empty
    // when the assertion holds, otherwise the assertion with what was found.
    const QStringList parts = assertion.split(QLatin1Char(' '));
    const QMap<QString, QString> row = h.row(parts[0], parts[1]);
    if (parts[2] == QLatin1String("-"))
        return row.isEmpty() ? QString() : assertion + QStringLiteral(": the row exists");
    // section(..., 1) keeps everything after the first '=', so "Access 4 LIFT_GRUPO=" expects an
    // empty value rather than any value.
    const QString field = parts[2].section(QLatin1Char('='), 0, 0);
    const QString want = parts[2].section(QLatin1Char('='), 1);
    if (row.isEmpty())
        return assertion + QStringLiteral(": no row");
    return row.value(field) == want ? QString() : assertion + QStringLiteral(": got ") + row.value(field);
}

} // namespace

// Each data row calls seed for a fresh harness, so no case sees another's edits.
class TestLiftRules : public QObject {
    Q_OBJECT

    std::unique_ptr<EditorHarness> m_h;

    // Access points 1 and 4; lift 1 "Main" (offset 120, floors 0..3) reached
    // from access point 4; licences 0 and 2, licence 2 carried by a user;
    // floor codes 0 and 1.
    void seed()
    {
        // Replacing the pointer discards the previous case's harness before the new one is built.
        m_h = std::make_unique<EditorHarness>();
        QVERIFY2(m_h->isValid(), qPrintable(m_h->error()));
        for (int n : {1, 4})
            addRow(*m_h, QStringLiteral("_Access"), {{"NUMERO", n}, {"DESCRIPCION", QStringLiteral("Door %1").arg(n)}});
        // Added through the rules, unlike the access points, so its floor relays are recorded and
        // A04=true links access point 4 to it.
        QCOMPARE(m_h->add("Lift", {"DESCRIPCION=Main", "OFFSET=120", "PLANTA_START=0", "PLANTA_END=3", "A04=true"}).result, 0);
        QCOMPARE(m_h->add("License", {"DESCRIPCION=Low", "PL_NR1=1"}).result, 0);
        QCOMPARE(m_h->add("License", {"NUMERO=2", "DESCRIPCION=Top"}).result, 0);
        QCOMPARE(m_h->add("Lift_Codes", {"PISO=0", "PL_NR=10"}).result, 0);
        QCOMPARE(m_h->add("Lift_Codes", {"PISO=1", "PL_NR=11"}).result, 0);
        // ASCENSOR 2 makes ANNA carry licence 2, which is what keeps that licence from being
        // deleted.
        addRow(*m_h, QStringLiteral("_Users"),
               {{"N_USUARIO", "00007"}, {"NOMBRE", "ANNA"}, {"CODIGO", "123456"}, {"ASCENSOR", 2}});
    }

private slots:
    void initTestCase() { QVERIFY(Lang::open(Lang::filePath(), QStringLiteral("ENGLISH"))); }

    void seeded()
    {
        seed();
        // Usage lines read "relay 5 lift": offset 120 with floors 0 to 3 gives one line per floor,
        // relays 120 to 123, all for lift 1.
        QCOMPARE(m_h->usage("B"), (QStringList{"120 5 1", "121 5 1", "122 5 1", "123 5 1"}));
        // Only the access point flagged in the lift receives the lift's offset; access point 1
        // stays empty.
        QCOMPARE(m_h->row("Access", "4").value("LIFT_GRUPO"), QStringLiteral("120"));
        QCOMPARE(m_h->row("Access", "1").value("LIFT_GRUPO"), QString());
        // PL_NR1=1 is stored padded to two figures.
        QCOMPARE(m_h->row("License", "0").value("PL_NR1"), QStringLiteral("01"));
    }

    void cases_data()
    {
        QTest::addColumn<QString>("verb");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<int>("result");
        // Matched with contains, so an empty message accepts any text.
        QTest::addColumn<QString>("message"); // a part of what the rules showed
        QTest::addColumn<QStringList>("checks");
        QTest::addColumn<QStringList>("usage"); // relay usage afterwards; {"*"}: as seeded

        // Marker meaning "compare with the usage read just before the edit".
        const QStringList seeded{"*"};
        // Lifts.
        QTest::newRow("lift at offset 5 uses relays 005 and 006")
            << "add" << "Lift" << "" << QStringList{"DESCRIPCION=Back", "OFFSET=5", "PLANTA_START=0", "PLANTA_END=1"} << 0
            << "" << QStringList{"Lift 2 OFFSET=005"}
            << QStringList{"005 5 2", "006 5 2", "120 5 1", "121 5 1", "122 5 1", "123 5 1"};
        QTest::newRow("last floor below the first records no relay")
            << "add" << "Lift" << "" << QStringList{"DESCRIPCION=Odd", "OFFSET=200", "PLANTA_START=3", "PLANTA_END=1"} << 0
            << "" << QStringList{"Lift 2 OFFSET=200"} << seeded;
        QTest::newRow("lift without description") << "add" << "Lift" << "" << QStringList{"OFFSET=300"} << 1
                                                  << "Description" << QStringList{"Lift 2 -"} << seeded;
        // Offset 998 with floors 0 to 3 would need relays 998 to 1001, so the lift is refused
        // (result 1) and nothing is written.
        QTest::newRow("floor relays beyond 999") << "add" << "Lift" << "" << QStringList{"DESCRIPCION=High", "OFFSET=998", "PLANTA_START=0", "PLANTA_END=3"}
                                                 << 1 << "999" << QStringList{"Lift 2 -"} << seeded;
        // Result 2 marks input that does not parse; result 1 a refusal by the rules. Both leave
        // the tables untouched.
        QTest::newRow("a negative floor is bad input") << "add" << "Lift" << "" << QStringList{"DESCRIPCION=x", "PLANTA_START=-1"}
                                                       << 2 << "PLANTA_START" << QStringList{"Lift 2 -"} << seeded;
        QTest::newRow("an offset with a letter is bad input") << "set" << "Lift" << "1" << QStringList{"OFFSET=1A"} << 2
                                                              << "OFFSET" << QStringList{"Lift 1 OFFSET=120"} << seeded;
        // OFFSET=7 is stored as 007, the four floor relays move to 007 through 010, and access
        // point 4 takes the new offset.
        QTest::newRow("a new offset moves the floor relays")
            << "set" << "Lift" << "1" << QStringList{"OFFSET=7"} << 0 << ""
            << QStringList{"Lift 1 OFFSET=007", "Access 4 LIFT_GRUPO=007"}
            << QStringList{"007 5 1", "008 5 1", "009 5 1", "010 5 1"};
        QTest::newRow("a refused change keeps the usage")
            << "set" << "Lift" << "1" << QStringList{"DESCRIPCION="} << 1 << "Description"
            << QStringList{"Lift 1 DESCRIPCION=Main"} << seeded;
        // Changing the flags moves the offset from access point 4 to access point 1; the relays
        // stay where they were.
        QTest::newRow("an access point listed in the lift gets its offset")
            << "set" << "Lift" << "1" << QStringList{"A01=true", "A04=false"} << 0 << ""
            << QStringList{"Access 1 LIFT_GRUPO=120", "Access 4 LIFT_GRUPO="} << seeded;
        QTest::newRow("a flag of a missing access point is bad input")
            << "set" << "Lift" << "1" << QStringList{"A09=true"} << 2 << "A09" << QStringList{"Lift 1 A09="} << seeded;
        // An empty expected usage means no relay line at all remains.
        QTest::newRow("deleting a lift frees its relays and its access points")
            << "delete" << "Lift" << "1" << QStringList{} << 0 << "" << QStringList{"Lift 1 -", "Access 4 LIFT_GRUPO="}
            << QStringList{};
        // Licences.
        QTest::newRow("a new licence takes the lowest free number; floor codes two figures")
            << "add" << "License" << "" << QStringList{"DESCRIPCION=Mid", "PL_NR1=7", "PL_NR5=12"} << 0 << ""
            << QStringList{"License 1 DESCRIPCION=Mid", "License 1 PL_NR1=07", "License 1 PL_NR5=12", "License 1 PL_NR2="}
            << seeded;
        QTest::newRow("licence without description") << "add" << "License" << "" << QStringList{"PL_NR1=3"} << 1
                                                     << "Insert description." << QStringList{"License 1 -"} << seeded;
        // Licence numbers run 0 to 14, so 15 is bad input rather than a refusal.
        QTest::newRow("licence number beyond 14") << "add" << "License" << "" << QStringList{"NUMERO=15", "DESCRIPCION=x"}
                                                  << 2 << "0 to 14" << QStringList{"License 15 -"} << seeded;
        QTest::newRow("a sixth floor code does not exist") << "set" << "License" << "0" << QStringList{"PL_NR6=4"} << 2
                                                           << "no field PL_NR6" << QStringList{"License 0 PL_NR1=01"} << seeded;
        QTest::newRow("a floor code with a letter") << "set" << "License" << "0" << QStringList{"PL_NR2=A"} << 2
                                                    << "PL_NR2" << QStringList{"License 0 PL_NR2="} << seeded;
        // Deleting licence 2 is refused with a message naming its carrier, ANNA.
        QTest::newRow("a licence users carry stays") << "delete" << "License" << "2" << QStringList{} << 1 << "ANNA"
                                                     << QStringList{"License 2 DESCRIPCION=Top"} << seeded;
        QTest::newRow("a licence nobody carries goes") << "delete" << "License" << "0" << QStringList{} << 0 << ""
                                                       << QStringList{"License 0 -"} << seeded;
        // Empty message: any explanation passes; only the result and the untouched row are
        // checked.
        QTest::newRow("a repeated licence number") << "add" << "License" << "" << QStringList{"NUMERO=2", "DESCRIPCION=x"}
                                                   << 1 << "" << QStringList{"License 2 DESCRIPCION=Top"} << seeded;
        // Floor codes.
        QTest::newRow("floor code: floor in capitals, code two figures")
            << "add" << "Lift_Codes" << "" << QStringList{"PISO=b", "PL_NR=3"} << 0 << ""
            << QStringList{"Lift_Codes 2 PISO=B", "Lift_Codes 2 PL_NR=03"} << seeded;
        QTest::newRow("floor code without its code") << "add" << "Lift_Codes" << "" << QStringList{"PISO=B"} << 1 << "floor"
                                                     << QStringList{"Lift_Codes 2 -"} << seeded;
        QTest::newRow("a floor with a sign") << "add" << "Lift_Codes" << "" << QStringList{"PISO=-1", "PL_NR=3"} << 2
                                             << "PISO" << QStringList{"Lift_Codes 2 -"} << seeded;
        QTest::newRow("floor code number beyond 9") << "add" << "Lift_Codes" << "" << QStringList{"NUMERO=10", "PISO=9", "PL_NR=9"}
                                                    << 2 << "0 to 9" << QStringList{"Lift_Codes 10 -"} << seeded;
        // Lift times: one row.
        QTest::newRow("residents time") << "set" << "Lift_Time" << "1" << QStringList{"T_USER=30"} << 0 << ""
                                        << QStringList{"Lift_Time 1 T_USER=30", "Lift_Time 1 T_VISITOR=0"} << seeded;
        QTest::newRow("an empty time is 0") << "set" << "Lift_Time" << "1" << QStringList{"T_USER=", "T_VISITOR=2"} << 0 << ""
                                            << QStringList{"Lift_Time 1 T_USER=0", "Lift_Time 1 T_VISITOR=2"} << seeded;
        // Visitors' time is bounded at 4 minutes and residents' time at 255 seconds, so 5 and 256
        // are bad input.
        QTest::newRow("visitors time beyond 4 minutes") << "set" << "Lift_Time" << "1" << QStringList{"T_VISITOR=5"} << 2
                                                        << "4 minutes" << QStringList{"Lift_Time 1 T_VISITOR=0"} << seeded;
        QTest::newRow("residents time beyond 255 seconds") << "set" << "Lift_Time" << "1" << QStringList{"T_USER=256"} << 2
                                                           << "255" << QStringList{"Lift_Time 1 T_USER=0"} << seeded;
        QTest::newRow("no second times row") << "add" << "Lift_Time" << "" << QStringList{"T_USER=1"} << 1 << "one row"
                                             << QStringList{"Lift_Time 2 -"} << seeded;
        QTest::newRow("the times row stays") << "delete" << "Lift_Time" << "1" << QStringList{} << 1 << "one row"
                                             << QStringList{"Lift_Time 1 T_USER=0"} << seeded;
        // Key 2 is read as a position, and only one row exists; with no checks, only the result
        // and the message count.
        QTest::newRow("times row by position only") << "set" << "Lift_Time" << "2" << QStringList{"T_USER=1"} << 1
                                                    << "no row 2" << QStringList{} << seeded;
    }

    void cases()
    {
        QFETCH(QString, verb);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QStringList, fields);
        QFETCH(int, result);
        QFETCH(QString, message);
        QFETCH(QStringList, checks);
        QFETCH(QStringList, usage);

        // Reading the usage after seeding gives the baseline for cases that expect it unchanged.
        seed();
        const QStringList before = m_h->usage("B");
        // Any verb other than add or set is a delete.
        const EditorHarness::Outcome got = verb == "add"   ? m_h->add(table, fields)
                                           : verb == "set" ? m_h->set(table, key, fields)
                                                           : m_h->remove(table, key);
        QVERIFY2(got.message.contains(message), qPrintable(got.message));
        QCOMPARE(got.result, result);
        for (const QString &assertion : checks) {
            const QString fault = check(*m_h, assertion);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
        QCOMPARE(m_h->usage("B"), usage == QStringList{"*"} ? before : usage);
    }

    // The limits: 15 licences, 10 floor codes; the next one is refused and
    // a freed number is given again.
    void limits_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("limit");
        QTest::newRow("licences") << "License" << 15;
        QTest::newRow("floor codes") << "Lift_Codes" << 10;
    }
    // Uses its own fresh harness without seed, so the table starts empty and the numbers are
    // handed out from 0.
    void limits()
    {
        QFETCH(QString, table);
        QFETCH(int, limit);
        EditorHarness h;
        QVERIFY2(h.isValid(), qPrintable(h.error()));
        // Identical fields on every add: repeated floor letters and codes are allowed, and only
        // the count matters.
        const QStringList fields = table == "License" ? QStringList{"DESCRIPCION=L"} : QStringList{"PISO=A", "PL_NR=1"};
        for (int i = 0; i < limit; ++i)
            QCOMPARE(h.add(table, fields).result, 0);
        QCOMPARE(h.rows(table).size(), limit);
        const EditorHarness::Outcome full = h.add(table, fields);
        QCOMPARE(full.result, 1);
        QVERIFY2(full.message.contains("full"), qPrintable(full.message));
        QCOMPARE(h.rows(table).size(), limit);
        // Freeing 4 makes it the lowest free number, so the next add must take it again.
        QCOMPARE(h.remove(table, "4").result, 0);
        QCOMPARE(h.add(table, fields).result, 0);
        QVERIFY(!h.row(table, "4").isEmpty());
    }

    // An access point deleted elsewhere loses its flag at the lift's next save.
    void flagOfADeletedAccessPointIsCleared()
    {
        // The scope below ends the Table's lifetime before the editor saves the lift.
        seed();
        {
            Table access(m_h->workDir(), m_h->context().tableFile(QStringLiteral("_Access")));
            access.open();
            // Finds access point 4 by its NUMERO so it is removed without the lift's rules
            // running.
            QVERIFY(access.locate({QStringLiteral("NUMERO")}, {4}));
            access.deleteRecord();
        }
        QCOMPARE(m_h->set("Lift", "1", {"DESCRIPCION=Main lift"}).result, 0);
        // Saving the lift, even with an unrelated change, stores the flag of the vanished access
        // point as false.
        QCOMPARE(m_h->row("Lift", "1").value("A04"), QStringLiteral("false"));
    }
};

QTEST_GUILESS_MAIN(TestLiftRules)
#include "tst_lift_rules.moc"
