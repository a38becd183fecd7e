/*
 * Starts the program on a fresh demo folder and walks the demonstration from end to end. It checks
 * the row counts the setup wrote for both blocks and the single warning rule. Then it opens the
 * installation while a script closes the unit test once both blocks answer, and opens the
 * incidence window. It turns registering on through the password prompt and speeds up the
 * simulated source until a warning window appears and a user's name is decoded. Last, it checks
 * that closing is refused until registering is turned off. ModalScript answers each modal window,
 * expected by object name.
 */
#include "app/DemoSetup.h"
#include "app/DemoSetupInstallation.h"
#include "app/Main.h"
#include "app/Program.h"
#include "editors/ui/F_Princ.h"
#include "frame/Settings.h"
#include "incidences/IncidenceMonitor.h"
#include "incidences/WarningRules.h"
#include "incidences/ui/F_INCID.h"
#include "incidences/ui/IncidenceListModel.h"
#include "incidences/ui/IncidenceWindows.h"
#include "link/BlockFlags.h"
#include "platform/SimulatedPort.h"
#include "sim/SimBus.h"
#include "sim/SimIncidenceSource.h"
#include "store/engine/Table.h"
#include "support/ModalScript.h"
#include "support/TestPaths.h"

#include <QAction>
#include <QDialog>
#include <QTest>
#include <QTreeWidget>

// `make run`'s demonstration: its installation, made through the store's
// operations, opens on the demonstration bus; after PC-ON the bus's
// incidences are decoded with the installation's names, and a forced door
// raises the shipped warning.
class TestDemo : public QObject {
    Q_OBJECT
private slots:
    void demonstrationRegisters()
    {
        TestFolders folders;
        QVERIFY2(folders.isValid(), qPrintable(folders.error()));
        const QString demo = folders.root() + QStringLiteral("demo/");
        Program program;
        QString error;
        QVERIFY2(program.start(Program::Options{demo, false}, &error), qPrintable(error));
        QVERIFY(TF_Principal::hasCommand(QStringLiteral("INCIDENCES")));

        // The installation and its rows.
        const QString work = demo + QStringLiteral("work/");
        Settings settings;
        settings.load(Settings::filePath());
        // The setup records the demo installation, in the work folder, as the last one opened.
        QCOMPARE(settings.ultimaInst, work + QStringLiteral("Demo.axo"));
        // Opens a table file of the work folder and returns its record count; each call opens the
        // table afresh.
        auto count = [&work](const char *file) {
            Table t(work, QLatin1String(file));
            t.open();
            return t.recordCount();
        };
        for (const char *block : {"North", "South"}) {
            const QString p = QStringLiteral("Demo_%1").arg(QLatin1String(block));
            QCOMPARE(count(qPrintable(p + QStringLiteral("_Users.db"))), 12);
            QCOMPARE(count(qPrintable(p + QStringLiteral("_Access.db"))), 4);
            QCOMPARE(count(qPrintable(p + QStringLiteral("_Timetables.db"))), 2);
            QCOMPARE(count(qPrintable(p + QStringLiteral("_Group_Zones.db"))), 1);
            QCOMPARE(count(qPrintable(p + QStringLiteral("_Rele.db"))), 2);
            QCOMPARE(count(qPrintable(p + QStringLiteral("_Sensor.db"))), 2);
            QCOMPARE(count(qPrintable(p + QStringLiteral("_Profiles.db"))), 4 + 2);
        }
        WarningRules rules;
        rules.setTable(work, QStringLiteral("Demo"));
        QCOMPARE(rules.rules().size(), 1);

        // Opening tests the units; both blocks answer.
        ModalScript script;
        script.expect(QStringLiteral("F_Test_CU"), [](QDialog *dialog) {
            // A timer owned by the dialog polls every 50 ms until blocks 0 and 1 have both
            // answered, then stops before clicking Close so it clicks only once; because the
            // dialog owns it, the timer goes away with the dialog.
            auto *watch = new QTimer(dialog);
            QObject::connect(watch, &QTimer::timeout, dialog, [dialog, watch] {
                if (!BlockFlags::hasAnswered(0) || !BlockFlags::hasAnswered(1))
                    return;
                watch->stop();
                ModalScript::click(dialog, QStringLiteral("B_CLOSE"));
            });
            watch->start(50);
        });
        QVERIFY(program.mainForm()->openInstallationFile(work + QStringLiteral("Demo.axo")));
        // Waits until the expected test window has been handled, allowing up to 30 seconds for
        // both units to answer.
        QTRY_VERIFY_WITH_TIMEOUT(script.remaining() == 0, 30000);

        auto *window = program.mainForm()->findChild<TF_Principal *>();
        QVERIFY(window);
        QAction *incidences = window->command(QStringLiteral("B_INCID"));
        QVERIFY(incidences && incidences->isEnabled());
        incidences->trigger();
        TF_INCID *incid = program.incidenceWindows()->incidenceWindow();
        QVERIFY(incid->isVisible());
        // The incidence tree's first top-level node has one child per block, two here.
        QCOMPARE(incid->tree()->topLevelItem(0)->childCount(), 2);

        // PC-ON with the factory incidence password, the traffic sped up.
        script.expect(QStringLiteral("F_password2"), [](QDialog *dialog) {
            ModalScript::type(dialog, QStringLiteral("Edit1"), QStringLiteral("54321"));
            ModalScript::click(dialog, QStringLiteral("B_OK"));
        });
        incid->command(QStringLiteral("B_PCON"))->trigger();
        QVERIFY(program.monitor()->registering());
        QVERIFY(program.state().registeringActive);
        auto *source = SimulatedPort::sharedBus()->findChild<SimIncidenceSource *>();
        QVERIFY(source && source->isActive());
        // A 30 ms interval speeds up the traffic so a warning is raised within the 20-second wait;
        // the demo's normal interval is set back once a name has been found.
        source->start(30);
        QTRY_VERIFY_WITH_TIMEOUT(!program.incidenceWindows()->warningWindows().isEmpty(), 20000);
        // The users of the demonstration are found by the lookups.
        QVERIFY(program.monitor()->processed() > 2);
        bool named = false;
        // Stops at the first row whose description is the demonstration user's name, which shows
        // that the installation's user lookup decoded it.
        for (int i = 0; i < incid->model()->rowCount() && !named; ++i)
            named = incid->model()->row(i).desc == QStringLiteral("ALICE SMITH");
        QVERIFY(named);
        source->start(DemoSetup::kIncidenceEveryMs);

        // Closing the program is refused while registering.
        QVERIFY(!program.mainForm()->close());
        script.expect(QStringLiteral("F_password2"), [](QDialog *dialog) {
            ModalScript::type(dialog, QStringLiteral("Edit1"), QStringLiteral("54321"));
            ModalScript::click(dialog, QStringLiteral("B_OK"));
        });
        incid->command(QStringLiteral("B_PCOFF"))->trigger();
        QVERIFY(!program.monitor()->registering());
        // The warning windows raised during the run are closed before the program object is
        // destroyed at the end of the test.
        for (auto *w : program.incidenceWindows()->warningWindows())
            w->close();
    }
};

QTEST_MAIN(TestDemo)
#include "tst_demo.moc"
