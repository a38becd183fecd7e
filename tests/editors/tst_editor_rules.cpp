// The editing path every editor shares: rules attached to a block table,
// fields set as if typed and left, refusals that keep the table as it was.
#include "editors/ItemEdit.h"
#include "store/SharedTables.h"
#include "store/engine/Table.h"
#include "support/EditorHarness.h"

#include <QtTest>

namespace {

// Rules of a made-up editor on the timetables: enough to see each hook work.
class ProbeRules : public EditorRules {
public:
    using EditorRules::EditorRules;
    // Static, so the test can read the names after ItemEdit has finished; it collects the NOMBRE
    // of every row passed to deleted.
    static inline QStringList deletedNames;
    // Counts closeRules runs; cases() resets it before each case.
    static inline int closes = 0;

    void newRecord(Table &t) override
    {
        // The lowest free NUMERO in the timetables file, given 31, the same figure valueError
        // allows at most. With 0 and 1 seeded, it gives 2.
        t.setInteger(QStringLiteral("NUMERO"),
                     SharedTables::lowestFreeNumber(context().workFolder, tableFile(QStringLiteral("_Timetables")),
                                                    QStringLiteral("NUMERO"), 31));
    }
    void fieldLeft(Table &t, const QString &field) override
    {
        // On leaving HORA_INI1, spaces become zeros, so "9 30" is stored as "9030". Only that
        // field is touched, and a null value is left alone.
        if (field == QLatin1String("HORA_INI1") && !t.isNull(field))
            t.setText(field, t.text(field).replace(QLatin1Char(' '), QLatin1Char('0')));
    }
    void checkSave(Table &t) override
    {
        // A refusal here becomes item.error() with result 1, and the table keeps its previous
        // rows.
        if (t.isNull(QStringLiteral("NOMBRE")))
            refuse(QStringLiteral("needs a name"));
    }
    void checkDelete(Table &t) override
    {
        if (t.integer(QStringLiteral("NUMERO")) == 0)
            refuse(QStringLiteral("keeps number 0"));
    }
    void deleted(const QVariantMap &row) override { deletedNames << row.value(QStringLiteral("NOMBRE")).toString(); }
    void closeRules() override { ++closes; }
    // An empty string accepts the value. The error text is reported after the field name, as in
    // "NUMERO: at most 31", with result 2.
    QString valueError(const QString &field, const QVariant &value) const override
    {
        return field == QLatin1String("NUMERO") && value.toInt() > 31 ? QStringLiteral("at most 31") : QString();
    }
    // Replaces the default message when an add collides with an existing key.
    QString repeatedKeyText() const override { return QStringLiteral("number in use"); }
};

// Catalog entry pairing the "Timetables" table with a factory that builds ProbeRules on the given
// context.
const EditorCatalog::Entry kProbe{QStringLiteral("Timetables"), QStringLiteral("TIM"),
                                  [](const EditorContext &c) { return std::make_unique<ProbeRules>(c); }};

} // namespace

class TestEditorRules : public QObject {
    Q_OBJECT

private slots:
    void cases_data()
    {
        QTest::addColumn<QString>("verb");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("rows"); // NUMERO NOMBRE HORA_INI1 after the case

        // The two seeded rows in the NUMERO, NOMBRE, HORA_INI1 form used by the rows column.
        const QStringList seeded{"0\tZero\t", "1\tOne\t0800"};
        QTest::newRow("add takes the lowest free number and normalises the left field")
            << "add" << "" << QStringList{"NOMBRE=Late", "HORA_INI1=9 30"} << 0 << ""
            << QStringList{"0\tZero\t", "1\tOne\t0800", "2\tLate\t9030"};
        QTest::newRow("a refused save writes nothing") << "add" << "" << QStringList{"HORA_INI1=0900"} << 1
                                                       << "needs a name" << seeded;
        QTest::newRow("a repeated key shows the editor's message")
            << "add" << "" << QStringList{"NUMERO=1", "NOMBRE=Again"} << 1 << "number in use" << seeded;
        QTest::newRow("set changes the row") << "set" << "1" << QStringList{"NOMBRE=Uno"} << 0 << ""
                                             << QStringList{"0\tZero\t", "1\tUno\t0800"};
        QTest::newRow("set to null is refused by the save check")
            << "set" << "1" << QStringList{"NOMBRE="} << 1 << "needs a name" << seeded;
        QTest::newRow("unknown field is bad input") << "set" << "1" << QStringList{"COLOUR=red"} << 2
                                                    << "no field COLOUR in Timetables" << seeded;
        QTest::newRow("a value the rules rule out is bad input")
            << "add" << "" << QStringList{"NUMERO=40", "NOMBRE=x"} << 2 << "NUMERO: at most 31" << seeded;
        QTest::newRow("a logical field takes only true or false")
            << "set" << "1" << QStringList{"D1=yes"} << 2 << "D1 takes true or false" << seeded;
        QTest::newRow("a text longer than its field is bad input")
            << "set" << "1" << QStringList{"HORA_INI1=08000"} << 2 << "HORA_INI1 takes at most 4 characters" << seeded;
        QTest::newRow("a missing row") << "set" << "7" << QStringList{"NOMBRE=x"} << 1 << "no row 7 in Timetables"
                                       << seeded;
        QTest::newRow("a refused delete keeps the row") << "delete" << "0" << QStringList{} << 1 << "keeps number 0"
                                                        << seeded;
        QTest::newRow("delete") << "delete" << "1" << QStringList{} << 0 << "" << QStringList{"0\tZero\t"};
    }

    void cases()
    {
        QFETCH(QString, verb);
        QFETCH(QString, key);
        QFETCH(QStringList, fields);
        QFETCH(int, result);
        QFETCH(QString, message);
        QFETCH(QStringList, rows);

        EditorHarness h;
        QVERIFY2(h.isValid(), qPrintable(h.error()));
        {
            Table t(h.workDir(), h.context().tableFile(QStringLiteral("_Timetables")));
            t.open();
            // The table is emptied first, so the block holds only the two seeded rows.
            t.emptyTable();
            for (const auto &[n, name, time] : {std::tuple{0, "Zero", ""}, std::tuple{1, "One", "0800"}}) {
                t.append();
                t.setInteger(QStringLiteral("NUMERO"), n);
                t.setText(QStringLiteral("NOMBRE"), QString::fromLatin1(name));
                t.setText(QStringLiteral("HORA_INI1"), QString::fromLatin1(time));
                t.post();
            }
        }
        ProbeRules::deletedNames.clear();
        ProbeRules::closes = 0;
        ItemEdit item(h.context(), kProbe);
        const int got = verb == "add" ? item.add(fields) : verb == "set" ? item.set(key, fields) : item.remove(key);
        QCOMPARE(item.error(), message);
        QCOMPARE(got, result);
        QStringList stored;
        for (const QString &line : h.rows(QStringLiteral("Timetables"))) {
            const QStringList cells = line.split(QLatin1Char('\t'));
            // Cells 0, 1 and 9 of a listed row are NUMERO, NOMBRE and HORA_INI1.
            stored << QStringList{cells[0], cells[1], cells[9]}.join(QLatin1Char('\t'));
        }
        QCOMPARE(stored, rows);
        // The close rules run once after a done change and never after any refusal or bad input.
        QCOMPARE(ProbeRules::closes, result == 0 ? 1 : 0);
        if (verb == "delete" && result == 0)
            QCOMPARE(ProbeRules::deletedNames, QStringList{"One"});
    }
};

QTEST_GUILESS_MAIN(TestEditorRules)
#include "tst_editor_rules.moc"
