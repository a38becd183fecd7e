// Phones, messages, indoor panels, guard units and apartments edited through
// their rules as the command line does.
#include "editors/ApartmentRules.h"
#include "editors/ItemEdit.h"
#include "frame/Lang.h"
#include "store/SharedTables.h"
#include "store/engine/Table.h"
#include "support/EditorHarness.h"

#include <QtTest>

namespace {

// The apartments editor works on the users table, which is not one of the
// catalog's own tables.
const EditorCatalog::Entry kApartments{QStringLiteral("Users"), QStringLiteral("APA"),
                                       [](const EditorContext &c) { return std::make_unique<ApartmentRules>(c); }};

} // namespace

// Cases build an ItemEdit straight from a catalog entry, so the apartments entry, which the
// catalog does not hold, can be used like the others.
class TestPanelRules : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(Lang::open(Lang::filePath(), QStringLiteral("ENGLISH"))); }

    void cases_data()
    {
        QTest::addColumn<QString>("verb");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("rowKey");   // the row read back afterwards
        QTest::addColumn<QStringList>("row");  // FIELD=value that must hold; empty: the row must not exist
        QTest::addColumn<int>("count");        // rows of the table afterwards

        // A fresh block holds four phone groups; a set changes fields in place and keeps the count
        // at 4.
        QTest::newRow("a phone number is changed in place")
            << "set" << "Phones" << "1" << QStringList{"PHONE1=5551234", "PHONE3=+34 91"} << 0 << "" << "1"
            << QStringList{"PHONE1=5551234", "PHONE3=+34 91"} << 4;
        QTest::newRow("no phone group is added") << "add" << "Phones" << "" << QStringList{"PHONE1=1"} << 1
                                                 << "cannot be added" << "4" << QStringList{} << 4;
        QTest::newRow("no phone group is deleted") << "delete" << "Phones" << "3" << QStringList{} << 1
                                                   << "cannot be added or deleted" << "3" << QStringList{"NUMERO=3"} << 4;
        // NR is the message's key and cannot be changed: result 2, NR stays 05, and the block
        // keeps its 16 messages.
        QTest::newRow("a message keeps its number") << "set" << "Msgs" << "05" << QStringList{"NR=16"} << 2 << "NR"
                                                    << "05" << QStringList{"NR=05"} << 16;
        QTest::newRow("a message text") << "set" << "Msgs" << "05" << QStringList{"MESSAGE=Fire in garage"} << 0 << ""
                                        << "05" << QStringList{"MESSAGE=Fire in garage"} << 16;
        // Message texts allow at most 16 characters; this one has 19, so the text stays empty.
        QTest::newRow("a message text longer than 16") << "set" << "Msgs" << "05" << QStringList{"MESSAGE=Fire in the garage!"}
                                                       << 2 << "16" << "05" << QStringList{"MESSAGE="} << 16;
        QTest::newRow("no message is deleted") << "delete" << "Msgs" << "15" << QStringList{} << 1 << "deleted" << "15"
                                               << QStringList{"NR=15"} << 16;
        // Indoor panel codes are stored padded to three figures, so the row is found under 007.
        QTest::newRow("indoor panel code 7 is 007") << "add" << "Indoor" << "" << QStringList{"CODIGO=7", "DESCRIPCION=Hall"}
                                                    << 0 << "" << "007" << QStringList{"DESCRIPCION=Hall"} << 1;
        QTest::newRow("indoor panel code with a letter") << "add" << "Indoor" << "" << QStringList{"CODIGO=7A"} << 2
                                                         << "CODIGO" << "7A" << QStringList{} << 0;
        // Guard unit codes run 00 to 31, padded to two figures.
        QTest::newRow("guard unit code 5 is 05") << "add" << "GUnits" << "" << QStringList{"CODIGO=5", "DESCRIPCION=Gate"}
                                                 << 0 << "" << "05" << QStringList{"DESCRIPCION=Gate"} << 1;
        QTest::newRow("guard unit code beyond 31") << "add" << "GUnits" << "" << QStringList{"CODIGO=32"} << 2
                                                   << "00 to 31" << "32" << QStringList{} << 0;
        // The name is put in capitals, the floor padded to two figures, the door to four, and
        // ES_USR set; the first apartment gets key 1.
        QTest::newRow("apartment: capitals, floor 03, door 0012")
            << "add" << "Users" << "" << QStringList{"NOMBRE=smith", "PISO_USR=3", "PTA_PIN=12"} << 0 << "" << "1"
            << QStringList{"NOMBRE=SMITH", "PISO_USR=03", "PTA_PIN=0012", "ES_USR=true"} << 1;
        QTest::newRow("apartment floor with a letter") << "add" << "Users" << "" << QStringList{"NOMBRE=x", "PISO_USR=3A"}
                                                       << 2 << "PISO_USR" << "1" << QStringList{} << 0;
    }

    // Each case gets a fresh harness, so counts start from what a new block holds.
    void cases()
    {
        QFETCH(QString, verb);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QStringList, fields);
        QFETCH(int, result);
        QFETCH(QString, message);
        QFETCH(QString, rowKey);
        QFETCH(QStringList, row);
        QFETCH(int, count);

        EditorHarness h;
        QVERIFY2(h.isValid(), qPrintable(h.error()));
        const EditorCatalog::Entry *entry = table == "Users" ? &kApartments : EditorCatalog::find(table);
        QVERIFY(entry);
        ItemEdit item(h.context(), *entry);
        const int got = verb == "add" ? item.add(fields) : verb == "set" ? item.set(key, fields) : item.remove(key);
        // Contains, so an empty expected message accepts any error text, including none.
        QVERIFY2(item.error().contains(message), qPrintable(item.error()));
        QCOMPARE(got, result);
        const QMap<QString, QString> stored = h.row(table, rowKey);
        QCOMPARE(stored.isEmpty(), row.isEmpty());
        for (const QString &pair : row)
            QCOMPARE(pair.section('=', 0, 0) + '=' + stored.value(pair.section('=', 0, 0)), pair);
        QCOMPARE(h.rows(table).size(), count);
    }

    // At most 9 guard units.
    void tenthGuardUnitIsRefused()
    {
        // Codes 0, 3, ... 24 all lie within 00 to 31, so only the count decides; the tenth add
        // uses the valid code 30 and is still refused.
        EditorHarness h;
        QVERIFY2(h.isValid(), qPrintable(h.error()));
        for (int i = 0; i < 9; ++i)
            QCOMPARE(h.add("GUnits", {QStringLiteral("CODIGO=%1").arg(i * 3)}).result, 0);
        const EditorHarness::Outcome tenth = h.add("GUnits", {"CODIGO=30"});
        QCOMPARE(tenth.result, 1);
        QVERIFY(h.row("GUnits", "30").isEmpty());
        QCOMPARE(h.rows("GUnits").size(), 9);
    }

    // A resident of a block with access control is deleted only in the users
    // editor; without access control the apartments editor deletes it.
    void apartmentDeleteFollowsAccessControl_data()
    {
        QTest::addColumn<bool>("accessControl");
        QTest::addColumn<int>("result");
        QTest::newRow("with access control") << true << 1;
        QTest::newRow("without access control") << false << 0;
    }
    void apartmentDeleteFollowsAccessControl()
    {
        QFETCH(bool, accessControl);
        QFETCH(int, result);
        EditorHarness h;
        QVERIFY2(h.isValid(), qPrintable(h.error()));
        // Switches the block's access control component on or off in the shared tables before any
        // apartment exists.
        SharedTables::setComponent(h.workDir(), h.context().prefix(), QStringLiteral("ACT"), accessControl);
        ItemEdit add(h.context(), kApartments);
        QCOMPARE(add.add({"NOMBRE=Lee", "PISO_USR=1", "PTA_PIN=1"}), ItemEdit::Done);
        ItemEdit remove(h.context(), kApartments);
        // Removes the apartment just added, which took key 1.
        QCOMPARE(int(remove.remove("1")), result);
        // With access control the refusal carries the text F_Viv_MDelete1; without it no error is
        // left.
        QCOMPARE(remove.error(), accessControl ? Lang::text(QStringLiteral("F_Viv_MDelete1")) : QString());
        QCOMPARE(h.rows("Users").size(), accessControl ? 1 : 0);
    }

    // The users table holds at most 1020 rows, residents or not.
    void apartmentBeyondTheUsersLimitIsRefused()
    {
        EditorHarness h;
        QVERIFY2(h.isValid(), qPrintable(h.error()));
        {
            Table users(h.workDir(), h.context().tableFile(QStringLiteral("_Users")));
            users.open();
            // One transaction for all kMaxUsers appends; alternate rows are residents, so the
            // limit counts residents and non-residents alike.
            users.beginTransaction();
            for (int i = 0; i < ApartmentRules::kMaxUsers; ++i) {
                users.append();
                users.setText(QStringLiteral("NOMBRE"), QStringLiteral("U%1").arg(i));
                users.setBoolean(QStringLiteral("ES_USR"), i % 2 == 0);
                users.post();
            }
            users.commit();
        }
        ItemEdit add(h.context(), kApartments);
        // The refusal leaves the count at the limit.
        QCOMPARE(add.add({"NOMBRE=One more"}), ItemEdit::Refused);
        QCOMPARE(h.rows("Users").size(), ApartmentRules::kMaxUsers);
    }
};

QTEST_GUILESS_MAIN(TestPanelRules)
#include "tst_panel_rules.moc"
