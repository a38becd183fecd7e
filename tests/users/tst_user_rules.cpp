// The users table rules off line: what a save keeps, what it refuses, the
// device usage of the user's device and the memory position.
#include "frame/Lang.h"
#include "store/engine/Table.h"
#include "support/EditorHarness.h"
#include "users/UserRules.h"

#include <QtTest>

namespace {

// Tests the user rules of the users table through an editor harness on a fresh work folder. Each
// row of cases names an add, a set or a delete with field assignments, and the test checks the
// result code, the start of the message, that a refused save changed no row, and the stored row
// afterwards. deviceUsage follows the device usage records across saves and a delete, and
// proposedNumber checks the number offered for a new user as the table fills. Expected rows list
// these columns in this order, joined by '|', so a cell's position in those strings names its
// field.
const QStringList kShown{
    "N_USUARIO",        "NOMBRE",   "CODIGO",           "TIPO_USR",
    "PTA_PIN",          "PISO_USR", "TIPO_DISPOSITIVO", "DISPOSITIVO",
    "MEM_POS_RELATIVA", "PERFIL"};

// Ann is not in the central unit; Bob is, in slot 2.
void seed(const EditorHarness &h) {
  // Opens the same _Users table file that the harness edits, so the rows posted here are the ones
  // the cases later reach under keys 1 and 2.
  Table t(h.workDir(), h.context().tableFile(QStringLiteral("_Users")));
  t.open();
  t.append();
  t.setText("N_USUARIO", "00001");
  t.setText("NOMBRE", "Ann");
  t.setText("CODIGO", "123400");
  t.setText("TIPO_USR", "KeyPad");
  t.setInteger("PERFIL", 127);
  t.post();
  t.append();
  t.setText("N_USUARIO", "00002");
  t.setText("NOMBRE", "Bob");
  t.setText("CODIGO", "00A1B2C3D4");
  t.setText("TIPO_USR", "Proximity CARD");
  t.setInteger("PERFIL", 3);
  t.setInteger("MEM_POS_RELATIVA", 1);
  t.post();
}

// Builds the expected form of a stored row: the value of each kShown field in order, with a
// missing field giving an empty cell, so Ann's seeded row becomes
// "00001|Ann|123400|KeyPad||||||127".
QString shown(const QMap<QString, QString> &row) {
  QStringList cells;
  for (const QString &f : kShown)
    cells << row.value(f);
  return cells.join(QLatin1Char('|'));
}

} // namespace

class TestUserRules : public QObject {
  Q_OBJECT

private slots:
  // Every expected message below is English text, so all cases depend on this language file
  // opening with the ENGLISH section.
  void initTestCase() {
    QVERIFY(Lang::open(TestPaths::sourceDir() +
                           QStringLiteral("/lang/VELTRONA_LANG.ini"),
                       QStringLiteral("ENGLISH")));
  }

  // In these rows, result 0 means the save was kept, result 2 comes with a message that starts
  // with the field name, and result 1 comes with a message that does not.
  void cases_data() {
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message"); // the start of what the rules said
    QTest::addColumn<QString>("row"); // the row of AUTO_PK `key` (3 for an add)
                                      // afterwards, kShown joined by '|'

    const QString ann = "00001|Ann|123400|KeyPad||||||127";
    const QString bob = "00002|Bob|00A1B2C3D4|Proximity CARD|||||1|3";

    // 42 is padded to 00042, and the fields left out take the defaults the rules give a new user,
    // which here shows only as PERFIL 127.
    QTest::newRow(
        "number 42 is stored with five digits, defaults of a new user")
        << "add"
        << "3" << QStringList{"N_USUARIO=42", "NOMBRE=Cy"} << 0 << ""
        << "00042|Cy||||||||127";
    QTest::newRow("the highest number")
        << "add"
        << "3" << QStringList{"N_USUARIO=65334"} << 0 << ""
        << "65334|||||||||127";
    // 0, 65335 and 4A all get the same out-of-range message, so text that is not a number falls
    // under that range check too; 65334 above is the largest number accepted.
    QTest::newRow("number 0") << "add"
                              << "3" << QStringList{"N_USUARIO=0"} << 2
                              << "N_USUARIO: User Number out of range"
                              << "";
    QTest::newRow("number 65335") << "add"
                                  << "3" << QStringList{"N_USUARIO=65335"} << 2
                                  << "N_USUARIO: User Number out of range"
                                  << "";
    QTest::newRow("number with a letter")
        << "add"
        << "3" << QStringList{"N_USUARIO=4A"} << 2
        << "N_USUARIO: User Number out of range"
        << "";
    // An add with no N_USUARIO and a set that empties it both stop with result 1 and the insert
    // prompt, and they leave no row and Ann's row untouched.
    QTest::newRow("no number")
        << "add"
        << "3" << QStringList{"NOMBRE=Cy"} << 1 << "Insert :\nUser Number"
        << "";
    QTest::newRow("number cleared on a save")
        << "set"
        << "1" << QStringList{"N_USUARIO="} << 1 << "Insert :\nUser Number"
        << ann;

    // A 4-character code gets "00" appended and TIPO_USR KeyPad. An 8-character code is
    // upper-cased, padded to 10 with "00" and switches TIPO_USR to Proximity CARD.
    QTest::newRow("four-character code becomes a keypad code")
        << "set"
        << "1" << QStringList{"CODIGO=4321"} << 0 << ""
        << "00001|Ann|432100|KeyPad||||||127";
    QTest::newRow("eight-character code becomes a card, upper case")
        << "set"
        << "1" << QStringList{"CODIGO=abcd1234"} << 0 << ""
        << "00001|Ann|ABCD123400|Proximity CARD||||||127";
    // Clearing the code is accepted and leaves TIPO_USR as it was.
    QTest::newRow("code cleared") << "set"
                                  << "1" << QStringList{"CODIGO="} << 0 << ""
                                  << "00001|Ann||KeyPad||||||127";
    // These rows are refused and keep Ann's row: more than 10 characters, a character outside the
    // hexadecimal digits, and a space inside an 8-character card number.
    QTest::newRow("code of 11 characters")
        << "set"
        << "1" << QStringList{"CODIGO=12345678901"} << 2
        << "CODIGO takes at most 10 characters" << ann;
    QTest::newRow("code with a letter beyond F")
        << "set"
        << "1" << QStringList{"CODIGO=12G4"} << 2 << "CODIGO: Code:" << ann;
    QTest::newRow("card with a space") << "set"
                                       << "1" << QStringList{"CODIGO=1234 678"}
                                       << 1 << "A proximity card number" << ann;

    // Door and floor are zero-padded to their widths: 7 becomes 0007 and 3 becomes 03.
    QTest::newRow("door 7 and floor 3")
        << "set"
        << "1" << QStringList{"PTA_PIN=7", "PISO_USR=3"} << 0 << ""
        << "00001|Ann|123400|KeyPad|0007|03||||127";
    QTest::newRow("door of five characters")
        << "set"
        << "1" << QStringList{"PTA_PIN=12345"} << 2
        << "PTA_PIN takes at most 4 characters" << ann;
    QTest::newRow("door that is not hexadecimal")
        << "set"
        << "1" << QStringList{"PTA_PIN=12X"} << 2 << "PTA_PIN: Door/PIN" << ann;

    // The device width follows its kind: 5 as a relay becomes 005 and 12 as an apartment becomes
    // 0012. Kind NO drops the device, and a 4-character relay is refused with result 1.
    QTest::newRow("relay device to three characters")
        << "set"
        << "1" << QStringList{"TIPO_DISPOSITIVO=Relays", "DISPOSITIVO=5"} << 0
        << ""
        << "00001|Ann|123400|KeyPad|||Relays|005||127";
    QTest::newRow("apartment device to four characters")
        << "set"
        << "1" << QStringList{"TIPO_DISPOSITIVO=Apartments", "DISPOSITIVO=12"}
        << 0 << ""
        << "00001|Ann|123400|KeyPad|||Apartments|0012||127";
    QTest::newRow("no device kind clears the device")
        << "set"
        << "1" << QStringList{"TIPO_DISPOSITIVO=NO", "DISPOSITIVO=5"} << 0 << ""
        << "00001|Ann|123400|KeyPad|||NO|||127";
    QTest::newRow("relay of four characters")
        << "set"
        << "1" << QStringList{"TIPO_DISPOSITIVO=Relays", "DISPOSITIVO=1234"}
        << 1 << "Device:" << ann;
    QTest::newRow("unknown device kind")
        << "set"
        << "1" << QStringList{"TIPO_DISPOSITIVO=Lamp"} << 2
        << "TIPO_DISPOSITIVO: Unknown device type: Lamp" << ann;
    // Profile 64 is refused while 3 (Bob), 125 and 127 are stored.
    QTest::newRow("profile 64")
        << "set"
        << "1" << QStringList{"PERFIL=64"} << 2 << "PERFIL: Profile:" << ann;
    QTest::newRow("system profile 125")
        << "set"
        << "1" << QStringList{"PERFIL=125"} << 0 << ""
        << "00001|Ann|123400|KeyPad||||||125";

    // Bob has a memory position, so an off line edit of him is refused unless the same save
    // empties MEM_POS_RELATIVA. A delete of Bob goes through and leaves no row under key 2.
    QTest::newRow(
        "off line, a user in the unit is not changed without the answer")
        << "set"
        << "2" << QStringList{"NOMBRE=Robert"} << 1
        << "This user is in the central unit." << bob;
    QTest::newRow("off line, clearing the position is that answer")
        << "set"
        << "2" << QStringList{"NOMBRE=Robert", "MEM_POS_RELATIVA="} << 0 << ""
        << "00002|Robert|00A1B2C3D4|Proximity CARD||||||3";
    QTest::newRow("off line delete of a user in the unit")
        << "delete"
        << "2" << QStringList{} << 0 << ""
        << "";
  }

  // Every case starts from a new harness holding only the two seeded rows. before is taken so that
  // a refused save can be shown to have changed no row at all.
  void cases() {
    QFETCH(QString, verb);
    QFETCH(QString, key);
    QFETCH(QStringList, fields);
    QFETCH(int, result);
    QFETCH(QString, message);
    QFETCH(QString, row);

    EditorHarness h;
    QVERIFY2(h.isValid(), qPrintable(h.error()));
    seed(h);
    const QStringList before = h.rows("Users");
    // Only "add" and "set" are matched by name; any other verb, here "delete", removes the row
    // with the given key.
    const EditorHarness::Outcome o = verb == "add" ? h.add("Users", fields)
                                     : verb == "set"
                                         ? h.set("Users", key, fields)
                                         : h.remove("Users", key);
    // An empty expected message requires an empty one; otherwise only its start is compared, so
    // any text after it may vary. The real message is printed when this check fails.
    QVERIFY2(message.isEmpty() ? o.message.isEmpty()
                               : o.message.startsWith(message),
             qPrintable(o.message));
    QCOMPARE(o.result, result);
    if (result != 0)
      QCOMPARE(h.rows("Users"), before);
    // For an add, key 3 is the next AUTO_PK after the two seeded rows. A refused add or a delete
    // therefore finds no row, and an empty map compares as an empty string.
    const QMap<QString, QString> stored = h.row("Users", key);
    QCOMPARE(stored.isEmpty() ? QString() : shown(stored), row);
  }

  // The user's device is recorded as used by the user (kind 4) after each
  // save, moves with the device and the number, and is released on delete.
  void deviceUsage() {
    // Usage is read per letter: in these checks relays land under B and sensors under A, each
    // entry written as device, kind 4 and user number.
    EditorHarness h;
    QVERIFY2(h.isValid(), qPrintable(h.error()));
    seed(h);
    QCOMPARE(h.set("Users", "1", {"TIPO_DISPOSITIVO=Relays", "DISPOSITIVO=5"})
                 .result,
             0);
    QCOMPARE(h.usage("B"), QStringList{"005 4 00001"});
    // Changing kind, device and number in one save moves the entry: B is emptied and A gets 007
    // under the new number 00009.
    QCOMPARE(h.set("Users", "1",
                   {"TIPO_DISPOSITIVO=Sensors", "DISPOSITIVO=7", "N_USUARIO=9"})
                 .result,
             0);
    QCOMPARE(h.usage("B"), QStringList{});
    QCOMPARE(h.usage("A"), QStringList{"007 4 00009"});
    // A refused save leaves the usage as it was.
    QCOMPARE(h.set("Users", "1", {"DISPOSITIVO=8", "N_USUARIO="}).result, 1);
    QCOMPARE(h.usage("A"), QStringList{"007 4 00009"});
    // The delete releases the entry under A.
    QCOMPARE(h.remove("Users", "1").result, 0);
    QCOMPARE(h.usage("A"), QStringList{});
  }

  // An empty table proposes 00001, and after the seed the proposal is 00003, one past 00002. Once
  // 65534 is stored, the expected proposal is 65534 itself rather than one more.
  void proposedNumber() {
    EditorHarness h;
    QVERIFY2(h.isValid(), qPrintable(h.error()));
    const QString file = h.context().tableFile(QStringLiteral("_Users"));
    QCOMPARE(UserRules::proposedNumber(h.workDir(), file),
             QStringLiteral("00001"));
    seed(h);
    QCOMPARE(UserRules::proposedNumber(h.workDir(), file),
             QStringLiteral("00003"));
    {
      Table t(h.workDir(), file);
      t.open();
      t.append();
      t.setText("N_USUARIO", "65534");
      t.post();
    }
    QCOMPARE(UserRules::proposedNumber(h.workDir(), file),
             QStringLiteral("65534"));
  }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, so these tests create no widgets.
QTEST_GUILESS_MAIN(TestUserRules)
#include "tst_user_rules.moc"
