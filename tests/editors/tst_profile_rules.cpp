// The profile rules on a fresh block, as `veltrona-cli item` runs them: free
// numbers, unique names, subprofiles that name existing areas and
// timetables, and the profiles that users or the system hold.
#include "editors/ProfileRules.h"
#include "frame/Lang.h"
#include "store/engine/Table.h"
#include "support/EditorHarness.h"

#include <QtTest>

namespace {

using Fields = QList<QPair<QString, QVariant>>;

// Sets the fields in the order given, then posts the row straight into the table, bypassing the
// profile rules.
void put(const EditorHarness &h, const QString &suffix, const Fields &fields)
{
    Table t(h.workDir(), h.context().tableFile(suffix));
    t.open();
    t.append();
    for (const auto &[name, value] : fields)
        t.setValue(name, value);
    t.post();
}

// Profiles 0..5 and 7 (2 is "Office"), area 1, timetable 2, two users of profile 3.
void seed(const EditorHarness &h)
{
    // Number 6 is left out so the first free number is 6; 8 and up stay free too.
    for (int n : {0, 1, 2, 3, 4, 5, 7})
        put(h, QStringLiteral("_Profiles"),
            {{"NUMERO_PERFIL", n}, {"DESCRIPCION", n == 2 ? QStringLiteral("Office") : QStringLiteral("P%1").arg(n)}});
    put(h, QStringLiteral("_Group_Zones"), {{"NUMERO", 1}, {"DESCRIPCION", "Ground"}});
    put(h, QStringLiteral("_Timetables"), {{"NUMERO", 2}, {"NOMBRE", "Day"}});
    // Ann, with code 123, is added first, so she heads the users of profile 3.
    put(h, QStringLiteral("_Users"), {{"N_USUARIO", "00001"}, {"NOMBRE", "Ann"}, {"CODIGO", "123"}, {"PERFIL", 3}});
    put(h, QStringLiteral("_Users"), {{"N_USUARIO", "00002"}, {"NOMBRE", "Bob"}, {"PERFIL", 3}});
    put(h, QStringLiteral("_Users"), {{"N_USUARIO", "00003"}, {"NOMBRE", "Cid"}, {"PERFIL", 127}});
}

} // namespace

class TestProfileRules : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The shipped texts, whatever the folders of each case.
        QVERIFY(Lang::open(TestPaths::sourceDir() + QStringLiteral("/lang/VELTRONA_LANG.ini"), QStringLiteral("ENGLISH")));
    }

    void editing_data()
    {
        QTest::addColumn<QString>("verb");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("rowKey");
        QTest::addColumn<QString>("row"); // the stored row, as `item show` prints it; empty: no row

        // The expected refusal is two texts joined by a newline, compared whole.
        const QString taken = Lang::text(QStringLiteral("F_Perf2_NUEVO_MENSA00")) + QLatin1Char('\n')
                              + Lang::text(QStringLiteral("F_Perf2_NUEVO_MENSA01"));
        const QString system = Lang::text(QStringLiteral("F_Perf2_SystemProfile"));
        const QString used = ProfileRules::usedByUsersText();

        // Rows print as number, name, then an area and a timetable for each of three subprofiles,
        // empty where null: P2GZ and P2H fill the fifth and sixth columns.
        QTest::newRow("a new profile takes the first free number")
            << "add" << "" << QStringList{"DESCRIPCION=Hall"} << 0 << "" << "6" << "6\tHall\t\t\t\t\t\t";
        // Names compare without regard to case, so OFFICE clashes with Office and row 6 is never
        // written.
        QTest::newRow("a name taken in another case") << "add" << "" << QStringList{"DESCRIPCION=OFFICE"} << 1 << taken
                                                      << "6" << "";
        QTest::newRow("no name") << "add" << "" << QStringList{"P1GZ=1"} << 1
                                 << Lang::text(QStringLiteral("F_Perf2_NoDescription")) << "6" << "";
        // A clash with the profile's own name is not a clash: the case change is stored.
        QTest::newRow("renaming a profile to its own name in another case")
            << "set" << "2" << QStringList{"DESCRIPCION=OFFICE"} << 0 << "" << "2" << "2\tOFFICE\t\t\t\t\t\t";
        QTest::newRow("only subprofile B: the others stay null")
            << "set" << "4" << QStringList{"P2GZ=1", "P2H=2"} << 0 << "" << "4" << "4\tP4\t\t\t1\t2\t\t";
        // Only area 1 and timetable 2 exist, so 9 and 5 are bad input and the row keeps its null
        // subprofiles.
        QTest::newRow("an area that does not exist") << "set" << "4" << QStringList{"P1GZ=9"} << 2 << "" << "4"
                                                     << "4\tP4\t\t\t\t\t\t";
        QTest::newRow("a timetable that does not exist") << "set" << "4" << QStringList{"P3H=5"} << 2 << "" << "4"
                                                         << "4\tP4\t\t\t\t\t\t";
        // Profile numbers stop at 63, so 64 is bad input and no row appears.
        QTest::newRow("number 64") << "add" << "" << QStringList{"NUMERO_PERFIL=64", "DESCRIPCION=x"} << 2 << "" << "64"
                                   << "";
        QTest::newRow("a name with a sign") << "add" << "" << QStringList{"DESCRIPCION=Hall!"} << 2 << "" << "6" << "";
        QTest::newRow("a profile two users carry is kept")
            << "delete" << "3" << QStringList{} << 1 << used << "3" << "3\tP3\t\t\t\t\t\t";
        QTest::newRow("a profile nobody carries goes") << "delete" << "5" << QStringList{} << 0 << "" << "5" << "";
        // Profiles 127 and 120 are present in a fresh block without seeding; both are refused with
        // the system text and keep their names.
        QTest::newRow("a system profile is not deleted") << "delete" << "127" << QStringList{} << 1 << system << "127"
                                                         << "127\tNo restrictions\t\t\t\t\t\t";
        QTest::newRow("nor renamed") << "set" << "120" << QStringList{"DESCRIPCION=Reset"} << 1 << system << "120"
                                     << "120\tReset Capacity\t\t\t\t\t\t";
    }

    void editing()
    {
        QFETCH(QString, verb);
        QFETCH(QString, key);
        QFETCH(QStringList, fields);
        QFETCH(int, result);
        QFETCH(QString, message);
        QFETCH(QString, rowKey);
        QFETCH(QString, row);

        EditorHarness h;
        QVERIFY2(h.isValid(), qPrintable(h.error()));
        seed(h);
        const EditorHarness::Outcome got = verb == "add"   ? h.add(QStringLiteral("Profiles"), fields)
                                           : verb == "set" ? h.set(QStringLiteral("Profiles"), key, fields)
                                                           : h.remove(QStringLiteral("Profiles"), key);
        QCOMPARE(got.result, result);
        // Result 2 comes with a message the cases do not pin down, so only refusals and successes
        // compare their text.
        if (result != 2)
            QCOMPARE(got.message, message);
        QString stored;
        // The tab keeps key "1" from matching "120" or "127"; with no match, stored stays empty.
        for (const QString &line : h.rows(QStringLiteral("Profiles")))
            if (line.startsWith(rowKey + QLatin1Char('\t')))
                stored = line;
        QCOMPARE(stored, row);
    }

    void freeNumbersAndAFullBlock()
    {
        EditorHarness h;
        QVERIFY2(h.isValid(), qPrintable(h.error()));
        seed(h);
        // Seeded 0 to 5 and 7 leave 6 and 8 to 63 free; the system profiles above 63 do not
        // appear.
        QList<int> expected{6};
        for (int n = 8; n < 64; ++n)
            expected << n;
        QCOMPARE(ProfileRules::freeNumbers(h.context()), expected);
        QCOMPARE(ProfileRules::usersOf(h.context(), 3).size(), 2);
        // Users come back in the order they were stored, so the first is Ann with code 123.
        QCOMPARE(ProfileRules::usersOf(h.context(), 3).first().code, QStringLiteral("123"));

        // Filling every free number leaves none, and the next add is refused with the
        // F_Perf2_NoFree text.
        for (int n : expected)
            put(h, QStringLiteral("_Profiles"), {{"NUMERO_PERFIL", n}, {"DESCRIPCION", QStringLiteral("Q%1").arg(n)}});
        QVERIFY(ProfileRules::freeNumbers(h.context()).isEmpty());
        const EditorHarness::Outcome full = h.add(QStringLiteral("Profiles"), {"DESCRIPCION=More"});
        QCOMPARE(full.result, 1);
        QCOMPARE(full.message, Lang::text(QStringLiteral("F_Perf2_NoFree")));
    }
};

QTEST_GUILESS_MAIN(TestProfileRules)
#include "tst_profile_rules.moc"
