// The control panel and its command windows against the in-process
// simulated bus, driven as an installer would.
#include "control_panel/ui/F_Control_P.h"
#include "control_panel/ui/PanelWindows.h"
#include "link/CuCommands.h"
#include "link/Link.h"
#include "link/LinkConfig.h"
#include "platform/Dialogs.h"
#include "platform/SimulatedPort.h"
#include "sim/SimBus.h"
#include "sim/SimCentralUnit.h"
#include "support/ModalScript.h"
#include "support/ScriptedDialogs.h"
#include "support/TestPaths.h"
#include "support/TransferFixture.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QtTest>

// Runs against one simulated bus, one link and one command set shared by every test case; Qt runs
// the private slots in declaration order, so state left by one case, such as the detected unit, is
// still there in the next.
class TestControlPanelWindows : public QObject {
    Q_OBJECT

    TestFolders m_folders;
    SimBus m_bus;
    Link m_link;
    CuCommands m_commands{m_link};
    ScriptedDialogs m_dialogs;

    // Queues an answer for the next code prompt: it types the code into the prompt's field and
    // accepts it, so the send goes on without anyone at the keyboard.
    void answerCode(ModalScript &script, const QString &code)
    {
        script.expect(QStringLiteral("F_Pass3"), [code](QDialog *d) {
            ModalScript::type(d, QStringLiteral("Edit1"), code);
            d->accept();
        });
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_folders.isValid(), qPrintable(m_folders.error()));
        TransferFixture::createBlock(m_folders.workDir());
        // The unit accepts only 777 as its programming code, so each window test answers the
        // prompt with it.
        m_bus.addUnit(TransferFixture::kCu)->setProgrammingCode("777");
        m_link.settings().Sys_Port = QStringLiteral("sim");
        m_link.settings().Vel_Trama = 100;
        // Whatever port name the link is asked to open, it gets a port wired to this in-process
        // bus.
        m_link.setPortFactory([this](const QString &) { return std::make_unique<SimulatedPort>(&m_bus); });
        // The windows reach the link and the commands through these global hooks, not through
        // arguments.
        ProgramLink::install(&m_link, &m_commands);
        Dialogs::install(&m_dialogs);
    }
    void cleanupTestCase()
    {
        // Clears both global hooks, so nothing keeps pointing at members of this object once the
        // cases are done.
        Dialogs::install(nullptr);
        ProgramLink::install(nullptr, nullptr);
    }

    void rowsAndCuTree()
    {
        TF_Control_P panel;
        QVERIFY(panel.setInstallation(m_folders.workDir(), TransferFixture::kInstallation));
        auto *list = panel.findChild<QTreeWidget *>(QStringLiteral("Lista"));
        QCOMPARE(list->topLevelItemCount(), TF_Control_P::kRows);
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("Codes"));
        QCOMPARE(list->topLevelItem(10)->text(1), QStringLiteral("Data values to automaticly changing"));
        QCOMPARE(list->topLevelItem(12)->text(0), QStringLiteral("User memory"));
        // Row 3 opens the date and time window, which the next test casts to its class.
        TF_CP_Window *w = panel.prepareRow(3);
        QVERIFY(w);
        auto *tree = w->findChild<QTreeWidget *>(QStringLiteral("Arbol_CU"));
        QCOMPARE(tree->topLevelItemCount(), 1);
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("05 North"));
        // Prepares every row in turn, each of which must return a window.
        for (int row = 0; row < TF_Control_P::kRows; ++row) // every row opens its window
            QVERIFY2(panel.prepareRow(row), qPrintable(QString::number(row)));
    }

    // Date and time: the pickers' values reach the unit after the code.
    void dateAndTimeWindow()
    {
        TF_Control_P panel;
        QVERIFY(panel.setInstallation(m_folders.workDir(), TransferFixture::kInstallation));
        auto *w = qobject_cast<TF_CP_DT *>(panel.prepareRow(3));
        QVERIFY(w);
        w->findChild<QDateEdit *>(QStringLiteral("DAT"))->setDate(QDate(2099, 12, 31));
        w->findChild<QTimeEdit *>(QStringLiteral("TIM"))->setTime(QTime(23, 59));
        // The unit is marked detected before the send; later cases run with this state still set.
        m_commands.setDetected(TransferFixture::kCu, true);
        ModalScript script;
        answerCode(script, QStringLiteral("777"));
        w->send();
        QCOMPARE(script.remaining(), 0);
        // The date 2099-12-31 23:59 arrives as 99 04 12 31 23 59 00, in the year, weekday, month,
        // day, hour, minute, seconds order that the panel command tests use.
        QCOMPARE(m_bus.unit(TransferFixture::kCu)->dateTimeBytes().toHex(), QByteArray("99041231235900"));
        auto *results = w->findChild<QTreeWidget *>(QStringLiteral("Lista_REP"));
        QCOMPARE(results->topLevelItemCount(), 1);
        QCOMPARE(results->topLevelItem(0)->text(0), QStringLiteral("05 North"));
        // Sending closes the system port again.
        QVERIFY(!m_link.systemPort());
    }

    // Summer/winter change: a pair with only its day filled goes out unset,
    // and reading back fills the fields that are set.
    void summerWinterWindow()
    {
        TF_Control_P panel;
        QVERIFY(panel.setInstallation(m_folders.workDir(), TransferFixture::kInstallation));
        auto *w = qobject_cast<TF_CP_CAMBIO_H *>(panel.prepareRow(10));
        QVERIFY(w);
        // Looks up a spin box by object name; every lookup below goes through it.
        const auto spin = [w](const char *name) { return w->findChild<QSpinBox *>(QLatin1String(name)); };
        spin("Sp_day1")->setValue(25); // month left empty
        spin("Sp_hora1")->setValue(2);
        spin("Sp_min1")->setValue(0);
        spin("Sp_day2")->setValue(28);
        spin("Sp_month2")->setValue(10);
        ModalScript script;
        answerCode(script, QStringLiteral("777"));
        w->send();
        // Day 25 without a month sends the begin date as ffff, while 02:00 is kept; the end date
        // 28/10 is sent with its hour and minute unset, because Sp_hora2 was never set.
        QCOMPARE(m_bus.unit(TransferFixture::kCu)->config(345, 8).toHex(), QByteArray("ffff02002810ffff"));
        // Preparing the row again resets the same window w, as the following check on Sp_day1
        // shows; a spin box at its minimum means an empty field.
        panel.prepareRow(10);
        QCOMPARE(spin("Sp_day1")->value(), spin("Sp_day1")->minimum()); // emptied on opening
        w->findChild<QTreeWidget *>(QStringLiteral("Arbol_CU"))->setCurrentItem(
            w->findChild<QTreeWidget *>(QStringLiteral("Arbol_CU"))->topLevelItem(0));
        // Reading back fills only the set fields: day 1 and hour 2 stay at their minimum because
        // the unit holds ffff for them.
        w->getFromSelected();
        QCOMPARE(spin("Sp_day1")->value(), spin("Sp_day1")->minimum());
        QCOMPARE(spin("Sp_hora1")->value(), 2);
        QCOMPARE(spin("Sp_month2")->value(), 10);
        QCOMPARE(spin("Sp_hora2")->value(), spin("Sp_hora2")->minimum());
    }

    // Statistics: no unit contacted; gauges from the block's tables.
    void statisticsWindow()
    {
        TF_Control_P panel;
        QVERIFY(panel.setInstallation(m_folders.workDir(), TransferFixture::kInstallation));
        TF_CP_Window *w = panel.prepareRow(9);
        QVERIFY(w);
        auto *tree = w->findChild<QTreeWidget *>(QStringLiteral("Arbol_CU"));
        tree->setCurrentItem(tree->topLevelItem(0));
        auto *users = w->findChild<QProgressBar *>(QStringLiteral("G1"));
        // The maxima come from the block's tables, with no unit contacted: 1020 for the users
        // gauge and 64 for G3.
        QCOMPARE(users->maximum(), 1020);
        QCOMPARE(w->findChild<QProgressBar *>(QStringLiteral("G3"))->maximum(), 64);
    }
};

QTEST_MAIN(TestControlPanelWindows)
#include "tst_control_panel_windows.moc"
