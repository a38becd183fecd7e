// The sensor type editor's buttons that lead to the other windows of the
// block, offscreen: a message or a telephone group picked in its window is
// written into the sensor group and saved, "Cancel" leaves the group as it
// was; and the licence editor keeps refused lift times typed on its "Time"
// page instead of closing without them.
#include "editors/ui/F_License.h"
#include "editors/ui/F_Sensor_T.h"
#include "editors/ui/PickingEditors.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "store/engine/Table.h"
#include "store/ui/TableNavigator.h"
#include "support/EditorHarness.h"
#include "support/ModalScript.h"
#include "support/ScriptedDialogs.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <memory>

class TestSensorLinks : public QObject {
    Q_OBJECT

    std::unique_ptr<EditorHarness> m_h;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    ProgramState m_state;

private slots:
    void init()
    {
        QVERIFY(Lang::open(Lang::filePath(), QStringLiteral("ENGLISH")));
        m_h = std::make_unique<EditorHarness>();
        QVERIFY2(m_h->isValid(), qPrintable(m_h->error()));
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_state = ProgramState();
        m_state.workFolder = m_h->workDir();
        m_state.systemFolder = m_h->context().systemFolder;
        m_state.installationName = QStringLiteral("Site");
        m_state.askUpdateAfterEdit = false;
    }
    void cleanup()
    {
        m_dialogs.reset();
        m_h.reset();
    }

    // A button of the type editor opens the picking window on the group's
    // current value; "Select" on another row writes that row's number into
    // the group, "Cancel" writes nothing and leaves the row out of edit.
    void pickThroughButton_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("keyField");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("select");

        QTest::newRow("message to gu: select") << 2 << "B_MESSAGES" << "F_Mes" << "NR" << "N3" << "03" << "05" << true;
        QTest::newRow("message to gu: cancel") << 2 << "B_MESSAGES" << "F_Mes" << "NR" << "N3" << "03" << "05" << false;
        QTest::newRow("sincro: select") << 9 << "B_MESSAGES" << "F_Mes" << "NR" << "N3" << "00" << "15" << true;
        QTest::newRow("simultaneous: select") << 6 << "B_MESSAGES" << "F_Mes" << "NR" << "N3" << "01" << "07" << true;
        QTest::newRow("dialer: select") << 4 << "B_PHONES" << "F_Phone" << "NUMERO" << "N1" << "0" << "2" << true;
        QTest::newRow("dialer: cancel") << 4 << "B_PHONES" << "F_Phone" << "NUMERO" << "N1" << "1" << "3" << false;
    }
    void pickThroughButton()
    {
        QFETCH(int, type);
        QFETCH(QString, button);
        QFETCH(QString, window);
        QFETCH(QString, keyField);
        QFETCH(QString, field);
        QFETCH(QString, before);
        QFETCH(QString, chosen);
        QFETCH(bool, select);

        QStringList fields{QStringLiteral("GRUPO=0"), QStringLiteral("TIPO=%1").arg(type),
                           QStringLiteral("DESCRIPCION=Hall"), field + QLatin1Char('=') + before};
        if (field != QLatin1String("N1"))
            fields << QStringLiteral("N1=0");
        const EditorHarness::Outcome added = m_h->add(QStringLiteral("Sensor"), fields);
        QVERIFY2(added.result == 0, qPrintable(added.message));
        const QMap<QString, QString> stored = m_h->row(QStringLiteral("Sensor"), QStringLiteral("0"));

        TF_Sensor_T editor(m_state, QStringLiteral("Site"), QStringLiteral("North"), type);
        QVERIFY(editor.openTable());
        auto *open = editor.findChild<QPushButton *>(button);
        QVERIFY(open);
        QVERIFY(open->isEnabled());

        ModalScript script;
        QString shownFirst;
        script.expect(window, [&](QDialog *dialog) {
            auto *picking = qobject_cast<PickingEditor *>(dialog);
            QVERIFY(picking);
            shownFirst = picking->currentNumber();
            QVERIFY(picking->positionOn({keyField}, {chosen}));
            ModalScript::click(dialog, select ? QStringLiteral("B_SELECT") : QStringLiteral("B_CANCEL"));
        });
        QTest::mouseClick(open, Qt::LeftButton);
        QCOMPARE(script.remaining(), 0);
        QVERIFY(script.unexpected().isEmpty());
        // The window opens on the value the group holds.
        QCOMPARE(shownFirst, before);

        if (select) {
            QCOMPARE(editor.table()->text(field), chosen);
            QVERIFY(editor.navigator()->trigger(TableNavigator::Save));
            QMap<QString, QString> expected = stored;
            expected.insert(field, chosen);
            QCOMPARE(m_h->row(QStringLiteral("Sensor"), QStringLiteral("0")), expected);
        } else {
            QCOMPARE(editor.table()->state(), Table::State::Browse);
            QCOMPARE(m_h->row(QStringLiteral("Sensor"), QStringLiteral("0")), stored);
        }
        editor.accept();
        QCOMPARE(m_h->row(QStringLiteral("Sensor"), QStringLiteral("0")).value(field), select ? chosen : before);
        QCOMPARE(m_dialogs->count(QStringLiteral("warning")), 0);
    }

    // "Edit messages" follows the guard unit choice (no guard unit, no
    // message); "View gu units" opens the block's guard unit editor.
    void guardUnitsAndMessages()
    {
        QVERIFY(m_h->add(QStringLiteral("Sensor"),
                         {QStringLiteral("GRUPO=0"), QStringLiteral("TIPO=2"), QStringLiteral("N1=A"), QStringLiteral("N3=04")})
                    .result == 0);
        TF_Sensor_T editor(m_state, QStringLiteral("Site"), QStringLiteral("North"), 2);
        QVERIFY(editor.openTable());
        auto *messages = editor.findChild<QPushButton *>(QStringLiteral("B_MESSAGES"));
        QVERIFY(messages);
        QVERIFY(messages->isEnabled());
        editor.chooseGuard(TF_Sensor_T::Guard::No);
        QVERIFY(!messages->isEnabled());
        editor.chooseGuard(TF_Sensor_T::Guard::Main);
        QVERIFY(messages->isEnabled());
        QVERIFY(editor.navigator()->trigger(TableNavigator::Save));

        ModalScript script;
        script.expect(QStringLiteral("F_Conserje"),
                      [](QDialog *dialog) { ModalScript::click(dialog, QStringLiteral("B_CLOSE")); });
        QTest::mouseClick(editor.findChild<QPushButton *>(QStringLiteral("B_GUNITS")), Qt::LeftButton);
        QCOMPARE(script.remaining(), 0);
        QVERIFY(script.unexpected().isEmpty());
        editor.accept();
        const QMap<QString, QString> row = m_h->row(QStringLiteral("Sensor"), QStringLiteral("0"));
        QCOMPARE(row.value(QStringLiteral("N1")), QStringLiteral("0"));
        QCOMPARE(row.value(QStringLiteral("N3")), QString());
    }

    // A lift time out of its range typed on the "Time" page: closing shows
    // the refusal and keeps the window open with the typed value; once
    // mended, closing saves it.
    void refusedLiftTimeKeptOnClose()
    {
        TF_License editor(m_state, QStringLiteral("Site"), QStringLiteral("North"));
        QVERIFY(editor.start(true));
        ModalScript::type(&editor, QStringLiteral("E_T_USER"), QStringLiteral("30"));
        ModalScript::type(&editor, QStringLiteral("E_T_VISITOR"), QStringLiteral("9"));

        QVERIFY(!editor.finishEditing());
        QCOMPARE(m_dialogs->count(QStringLiteral("warning")), 1);
        QVERIFY2(m_dialogs->calls().constLast().text.contains(QStringLiteral("Visitors")),
                 qPrintable(m_dialogs->calls().constLast().text));
        QVERIFY(editor.times()->state() != Table::State::Browse);
        QCOMPARE(editor.findChild<QLineEdit *>(QStringLiteral("E_T_USER"))->text(), QStringLiteral("30"));
        QCOMPARE(editor.findChild<QLineEdit *>(QStringLiteral("E_T_VISITOR"))->text(), QStringLiteral("9"));
        QCOMPARE(editor.pages()->currentWidget()->objectName(), QStringLiteral("TS_TIME"));

        ModalScript::type(&editor, QStringLiteral("E_T_VISITOR"), QStringLiteral("3"));
        QVERIFY(editor.finishEditing());
        QCOMPARE(m_dialogs->count(QStringLiteral("warning")), 1);
        Table times(m_h->workDir(), m_h->context().tableFile(QStringLiteral("_Lift_Time")));
        times.open();
        times.first();
        QVERIFY(!times.eof());
        QCOMPARE(times.integer(QStringLiteral("T_USER")), 30);
        QCOMPARE(times.integer(QStringLiteral("T_VISITOR")), 3);
    }
};

QTEST_MAIN(TestSensorLinks)
#include "tst_sensor_links.moc"
