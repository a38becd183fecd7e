// The lift editor as the operator uses it: a lift typed into the form, an
// access point added to its list, the save, and the close with its update
// prompt answered through the scripted dialogs; and every editor of the
// block's devices opened from the installation window's list.
#include "editors/ui/DeviceEditors2.h"
#include "editors/ui/F_Lifts2.h"
#include "editors/ui/F_Princ.h"
#include "editors/ui/PickingEditors.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "link/CuCommands.h"
#include "link/Link.h"
#include "link/LinkConfig.h"
#include "store/InstallationStore.h"
#include "store/engine/Table.h"
#include "store/ui/TableNavigator.h"
#include "support/ModalScript.h"
#include "support/ScriptedDialogs.h"
#include "support/TestPaths.h"
#include "transfer/ui/F_Asist01.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

namespace {

// kInst and kBlock are used both as the installation and block names and to build the table file
// names and the .axo path.
const char *kInst = "Tower";
const char *kBlock = "North";

} // namespace

// init builds a fresh installation, dialogs and state before every test function and data row, and
// cleanup tears them down, so no row sees another's rows, dialogs or flags.
class TestDeviceEditorWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolders> m_folders;
    // Records the kind and text of each dialog shown and answers the update prompt with whatever
    // was queued; it is created after Lang opens and reset before the folders.
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    ProgramState m_state;
    Link m_link;
    // m_commands is declared after m_link so that m_link is already constructed when it is passed
    // in.
    CuCommands m_commands{m_link};

    // Builds a block table file name; for example file("_Rele") gives "Tower_North_Rele.db".
    QString file(const char *suffix) const { return QStringLiteral("%1_%2%3.db").arg(QLatin1String(kInst), QLatin1String(kBlock), QLatin1String(suffix)); }

    // Opens the table, appends one row, sets each field from the map and posts it; no step's
    // result is checked here.
    void addRow(const char *suffix, const QVariantMap &fields)
    {
        Table t(m_folders->workDir(), file(suffix));
        t.open();
        t.append();
        for (auto it = fields.begin(); it != fields.end(); ++it)
            t.setValue(it.key(), it.value());
        t.post();
    }

    QString accessGroup(int number)
    {
        Table t(m_folders->workDir(), file("_Access"));
        t.open();
        return t.locate({QStringLiteral("NUMERO")}, {number}) ? t.text(QStringLiteral("LIFT_GRUPO")) : QStringLiteral("<none>");
    }

    // Each usage row as "DEVICE WHO", sorted so the comparisons do not depend on the order the
    // table stores them in; for example "012 1".
    QStringList usage()
    {
        QStringList lines;
        Table t(m_folders->workDir(), file("_Who_Item"));
        t.open();
        for (t.first(); !t.eof(); t.next())
            lines << t.text(QStringLiteral("DEVICE")) + QLatin1Char(' ') + t.text(QStringLiteral("WHO"));
        lines.sort();
        return lines;
    }

    // Select-all makes the typed text replace what is there, and Return is pressed afterwards so
    // the form reacts to it; E_OFFSET typed as 12 then reads back as 012. A failed QVERIFY here
    // returns from this helper only.
    static void type(QWidget *window, const char *name, const QString &text)
    {
        auto *edit = window->findChild<QLineEdit *>(QLatin1String(name));
        QVERIFY(edit);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

private slots:
    void init()
    {
        m_folders = std::make_unique<TestFolders>();
        QVERIFY2(m_folders->isValid(), qPrintable(m_folders->error()));
        // Lang is opened before any dialog or editor exists because the expected texts are taken
        // from Lang::text and Lang::word.
        QVERIFY(Lang::open(Lang::filePath(), QStringLiteral("ENGLISH")));
        m_dialogs = std::make_unique<ScriptedDialogs>();
        // Resetting the state drops flags a previous test changed, such as askUpdateAfterEdit set
        // to false.
        m_state = ProgramState();
        m_state.workFolder = m_folders->workDir();
        m_state.installationName = QLatin1String(kInst);
        m_state.askUpdateAfterEdit = true;
        QVERIFY(InstallationStore::createInstallation(m_folders->workDir(), QLatin1String(kInst),
                                                      InstallationStore::Connection::Local, QString(), QStringLiteral("COM3")));
        InstallationStore::NewBlock north{QLatin1String(kBlock), 5, 1, {true, true, true, true, true, true, true, true}};
        QVERIFY(InstallationStore::addBlock(m_folders->workDir(), QLatin1String(kInst), north));
        // Access points 1 and 4 exist; closing adds 4 to a lift, and loadingALift depends on 1
        // existing and 7 not.
        for (int n : {1, 4})
            addRow("_Access", {{"NUMERO", n}, {"DESCRIPCION", QStringLiteral("Door %1").arg(n)}});
        // Relay group 1: timed and valid.
        addRow("_Rele", {{"GRUPO", 1}, {"TIEMPO", 5}, {"VALIDO", true}});
        // The link is installed before any window is opened, and cleanup uninstalls it with
        // nullptr.
        ProgramLink::install(&m_link, &m_commands);
    }
    void cleanup()
    {
        // Closing may have left the send wizard; deleting it means the next test's
        // TF_Asist01::instance starts without one.
        if (TF_Asist01 *wizard = TF_Asist01::instance(m_state))
            delete wizard;
        ProgramLink::install(nullptr, nullptr);
        m_dialogs.reset();
        m_folders.reset();
    }

    void closing_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("answer");     // the update prompt's answer
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("wizard");     // the send wizard shown for the lifts

        QTest::newRow("update prompt answered OK") << "Main" << true << true << true;
        QTest::newRow("update prompt answered No") << "Main" << false << true << false;
        // An empty description makes the save fail, so the window refuses to close and no update
        // prompt is shown.
        QTest::newRow("no description: the save is refused") << "" << true << false << false;
    }
    void closing()
    {
        QFETCH(QString, description);
        QFETCH(bool, answer);
        QFETCH(bool, closes);
        QFETCH(bool, wizard);

        TF_Lifts2 window(m_state, QLatin1String(kInst), QLatin1String(kBlock));
        QVERIFY(window.start());
        window.show();
        QVERIFY(window.navigator()->trigger(TableNavigator::New));
        type(&window, "E_DESCRIPCION", description);
        type(&window, "E_OFFSET", QStringLiteral("12"));
        QCOMPARE(window.findChild<QLineEdit *>(QStringLiteral("E_OFFSET"))->text(), QStringLiteral("012"));
        type(&window, "E_PLANTA_START", QStringLiteral("0"));
        type(&window, "E_PLANTA_END", QStringLiteral("2"));
        window.addAccess(4);
        // The second add of the same number is ignored, so the list holds 4 once.
        window.addAccess(4); // listed once
        QCOMPARE(window.accessList()->numbers(), QList<int>{4});

        // The answer is queued before close because the update prompt is asked while the window is
        // closing.
        m_dialogs->queueUpdateAnswer(answer);
        QCOMPARE(window.close(), closes);
        // On a refused save only the warning has been shown, the table is still in Insert, and no
        // usage rows were written.
        if (!closes) {
            QCOMPARE(m_dialogs->kinds(), QStringList{"warning"});
            QCOMPARE(m_dialogs->calls().first().text, QStringLiteral("Insert :\rDescription"));
            QCOMPARE(window.table()->state(), Table::State::Insert);
            QCOMPARE(usage(), QStringList{});
            return;
        }
        // Offset 12 over floors 0 to 2 gives one usage row per floor, 012, 013 and 014, each with
        // WHO 1.
        QCOMPARE(usage(), (QStringList{"012 1", "013 1", "014 1"}));
        // Access point 4, which is in the lift's list, takes the lift's offset 012 as its group;
        // access point 1, not in the list, stays empty.
        QCOMPARE(accessGroup(4), QStringLiteral("012"));
        QCOMPARE(accessGroup(1), QString());
        // Both lift times are still 0: the warning, then the update prompt.
        QCOMPARE(m_dialogs->kinds(), (QStringList{"warning", "updatePrompt"}));
        QVERIFY(m_dialogs->calls().first().text.startsWith(Lang::text(QStringLiteral("F_Lifts2_MENSA00"))));
        TF_Asist01 *shown = TF_Asist01::instance(m_state);
        // The wizard is visible only when the prompt was answered OK, and it then shows the lifts
        // table.
        QCOMPARE(shown && shown->isVisible(), wizard);
        if (wizard)
            QCOMPARE(shown->findChild<QLabel *>(QStringLiteral("L_TABLA"))->text(), Lang::word(QStringLiteral("LIF")));
    }

    // Moving to a lift shows its offset relay's group; a flag of an access
    // point that is gone is cleared when the lift is shown.
    void loadingALift()
    {
        // A01 and A07 are both set, but only access point 1 exists; access point 7 was never
        // added.
        addRow("_Lift", {{"DESCRIPCION", "Main"}, {"OFFSET", "120"}, {"PLANTA_START", 0}, {"PLANTA_END", 1}, {"A01", true}, {"A07", true}});
        TF_Lifts2 window(m_state, QLatin1String(kInst), QLatin1String(kBlock));
        QVERIFY(window.start());
        // Only access point 1 is listed, and the A07 flag has been cleared in the table itself.
        QCOMPARE(window.accessList()->numbers(), QList<int>{1});
        QVERIFY(!window.table()->boolean(QStringLiteral("A07")));
        // The only relay group, added in init, has TIEMPO 5, which is what the status text shows.
        QVERIFY2(window.statusText().contains(QStringLiteral("Timed : 5")), qPrintable(window.statusText()));
        QVERIFY(window.statusText().contains(Lang::text(QStringLiteral("STAN_GRUP_ACT"))));
        window.setUpdatePromptShown(false);
    }

    // A sensor editor picks a message: "Select" returns the current row's
    // number, "Cancel" nothing; a text typed in place is saved either way.
    void pickingAMessage_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("picked");
        QTest::newRow("select") << "B_SELECT" << "05";
        QTest::newRow("cancel") << "B_CANCEL" << "<none>";
    }
    void pickingAMessage()
    {
        QFETCH(QString, button);
        QFETCH(QString, picked);
        // With the update prompt off, the warning count checked below covers the picking alone.
        m_state.askUpdateAfterEdit = false;
        ModalScript script;
        script.expect(QStringLiteral("F_Mes"), [button](QDialog *dialog) {
            auto *window = qobject_cast<PickingEditor *>(dialog);
            QVERIFY(window);
            // pick was called with "03", so the dialog opens on that row; positionOn then moves it
            // to 05 before the button is clicked.
            QCOMPARE(window->currentNumber(), QStringLiteral("03"));
            QVERIFY(window->positionOn({QStringLiteral("NR")}, {QStringLiteral("05")}));
            ModalScript::type(dialog, QStringLiteral("E_MESSAGE"), QStringLiteral("Fire"));
            ModalScript::click(dialog, button);
        });
        // pick blocks until the scripted dialog closes; an empty optional stands for Cancel.
        const std::optional<QString> got = TF_Mes::pick(m_state, QLatin1String(kInst), QLatin1String(kBlock), QStringLiteral("03"));
        // Zero remaining proves the F_Mes dialog was actually shown and the script ran.
        QCOMPARE(script.remaining(), 0);
        QCOMPARE(got.value_or(QStringLiteral("<none>")), picked);
        Table messages(m_folders->workDir(), file("_Msgs"));
        messages.open();
        // The text typed in place is found on row 05 whichever button was clicked.
        QVERIFY(messages.locate({QStringLiteral("NR")}, {QStringLiteral("05")}));
        QCOMPARE(messages.text(QStringLiteral("MESSAGE")), QStringLiteral("Fire"));
        QCOMPARE(m_dialogs->count(QStringLiteral("warning")), 0);
    }

    // "Edit" on the list of each kind opens that kind's editor on the
    // node's block (tree: ACC, APA, GUA, IND, SEN, SCH, LFT (LIC, LIF, LTM), ACT).
    void opensFromTheInstallationWindow_data()
    {
        // Child indexes from the tree root: {0, 6, 1} is the block node, then LFT at index 6, then
        // LIF.
        QTest::addColumn<QList<int>>("path");
        QTest::addColumn<QString>("editor");
        QTest::newRow("apartments") << QList<int>{0, 1} << "TF_Viv";
        QTest::newRow("guard units") << QList<int>{0, 2} << "TF_Conserje";
        QTest::newRow("indoor panels") << QList<int>{0, 3} << "TF_Indoor";
        QTest::newRow("lift licences") << QList<int>{0, 6, 0} << "TF_License";
        QTest::newRow("lifts") << QList<int>{0, 6, 1} << "TF_Lifts2";
        QTest::newRow("lift times") << QList<int>{0, 6, 2} << "TF_Lift_T";
    }
    void opensFromTheInstallationWindow()
    {
        QFETCH(QList<int>, path);
        QFETCH(QString, editor);
        // The editors are registered before the installation window is built so that B_EDIT can
        // open them.
        registerDeviceEditors2();
        m_state.settings.autoTest = QStringLiteral("False");
        m_state.askUpdateAfterEdit = false;
        TF_Principal window(m_state);
        QVERIFY(window.openInstallation(m_folders->workDir() + QLatin1String(kInst) + QStringLiteral(".axo")));
        window.selectPath(path);
        QAction *edit = window.command(QStringLiteral("B_EDIT"));
        QVERIFY(edit && edit->isEnabled());
        edit->trigger();
        QWidget *opened = nullptr;
        // Every visible top-level widget is checked by class name, and the last one that matches
        // is kept.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && editor == QLatin1String(w->metaObject()->className()))
                opened = w;
        QVERIFY2(opened, qPrintable(editor));
        auto *editorWindow = qobject_cast<EditorWindow *>(opened);
        QVERIFY(editorWindow);
        QCOMPARE(editorWindow->block(), QLatin1String(kBlock));
        // close must return true; the update prompt is off for this test, so nothing needs
        // answering.
        QVERIFY(opened->close());
    }
};

QTEST_MAIN(TestDeviceEditorWindows)
#include "tst_device_editor_windows.moc"
