// The relay window and a sensor type editor on a real block, offscreen: the
// groups in the tree and the list, the map marks, the usage listing, the
// group editor's limits, the update prompt on close, and the sensor editor's
// guard unit choice and held toggle save.
#include "editors/ui/DeviceViews.h"
#include "editors/ui/F_Nuevo_R.h"
#include "editors/ui/F_Rel.h"
#include "editors/ui/F_Sensor_T.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "store/SharedTables.h"
#include "store/engine/Table.h"
#include "store/ui/TableNavigator.h"
#include "support/EditorHarness.h"
#include "support/ScriptedDialogs.h"

#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

// init gives every slot a fresh harness, scripted dialogs and state. The seed is relay groups 0
// "Doors" (valid) and 1 "Lights" (not valid), plus three side B usage rows on relays 012 and 530.
class TestDeviceWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<EditorHarness> m_h;
    // Records each dialog under a name ("warning", "updatePrompt") for count() and answers the
    // update prompt from queued answers.
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    // Reset in init, so a flag changed by one slot, such as askUpdateAfterEdit, does not carry
    // into the next.
    ProgramState m_state;

    // Writes into the block's relay table directly, outside the editor rules, so a group with
    // VALIDO false can be seeded.
    void addRelayGroup(int group, const QString &description, bool valid)
    {
        Table t(m_h->workDir(), m_h->context().tableFile(QStringLiteral("_Rele")));
        t.open();
        t.append();
        t.setInteger(QStringLiteral("GRUPO"), group);
        t.setText(QStringLiteral("DESCRIPCION"), description);
        t.setText(QStringLiteral("ESTADO"), QStringLiteral("On"));
        t.setInteger(QStringLiteral("TIEMPO"), 5);
        t.setBoolean(QStringLiteral("VALIDO"), valid);
        t.post();
    }

private slots:
    void init()
    {
        // The language is opened before any window is built, since the compared texts are the
        // English ones.
        QVERIFY(Lang::open(Lang::filePath(), QStringLiteral("ENGLISH")));
        m_h = std::make_unique<EditorHarness>();
        QVERIFY2(m_h->isValid(), qPrintable(m_h->error()));
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_state = ProgramState();
        m_state.workFolder = m_h->workDir();
        m_state.systemFolder = m_h->context().systemFolder;
        m_state.installationName = QStringLiteral("Site");
        addRelayGroup(0, QStringLiteral("Doors"), true);
        addRelayGroup(1, QStringLiteral("Lights"), false);
        // These rows produce the listing in relayWindow: 012 kind 6 by 1 as SENSOR GROUP, 012 kind
        // 1 by 4 as DOOR LOCK ACCESS, and 530 kind 0 by 3 under the not-defined heading.
        for (const auto &[device, kind, who] : {std::tuple{"012", "1", "4"}, {"012", "6", "1"}, {"530", "0", "3"}})
            SharedTables::recordDeviceUsage(m_h->workDir(), m_h->context().prefix(), QStringLiteral("B"),
                                            QLatin1String(device), QLatin1String(kind), QLatin1String(who));
    }
    void cleanup()
    {
        m_dialogs.reset();
        m_h.reset();
    }

    void relayWindow()
    {
        TF_Rel window(m_state, QStringLiteral("Site"), QStringLiteral("North"));
        QTreeWidgetItem *root = window.tree()->topLevelItem(0);
        QVERIFY(root);
        // One child per seeded group, labelled with the number, two spaces and the description.
        QCOMPARE(root->childCount(), 2);
        QCOMPARE(root->child(0)->text(0), QStringLiteral("0  Doors"));
        QCOMPARE(window.pages()->currentWidget(), window.groupList());
        QTreeWidgetItem *lights = window.groupList()->topLevelItem(1);
        // A group that is not valid shows "FALSE" in bold, and a valid one shows "True", so the
        // casing differs between the two.
        QCOMPARE(lights->text(2), QStringLiteral("FALSE"));
        QVERIFY(lights->font(2).bold());
        QCOMPARE(lights->text(3), QStringLiteral("Time = 5     State = On"));
        QCOMPARE(window.groupList()->topLevelItem(0)->text(2), QStringLiteral("True"));

        // Group 0: relay 12 (row 1, column 2) is marked, once, and nothing else.
        window.selectGroup(QStringLiteral("0"));
        QCOMPARE(window.pages()->currentWidget(), window.map());
        // Counts marks over the whole 10 by 10 grid of tens and units, so any stray mark fails the
        // check.
        int marked = 0;
        for (int tens = 0; tens < 10; ++tens)
            for (int units = 0; units < 10; ++units)
                marked += window.map()->isMarked(tens, units) ? 1 : 0;
        QCOMPARE(marked, 1);
        QVERIFY(window.map()->isMarked(1, 2));
        QCOMPARE(window.map()->cell(1, 2)->toolTip(), QStringLiteral("012"));
        // A cell is addressed by tens and units, and its number is zero-filled to three figures:
        // (3, 4) is "034".
        window.map()->cell(3, 4)->click();
        QCOMPARE(window.map()->current(), QStringLiteral("034"));

        window.usage()->view();
        QCOMPARE(window.usage()->output()->toPlainText(),
                 QStringLiteral("Device Settings :\n"
                                "   012   SENSOR GROUP Number :1\n"
                                "   012   DOOR LOCK ACCESS Number :4\n"
                                "   -----------------------------\n"
                                "Not defined groups\n"
                                "   530   ZONE Number :3"));
        // Collects fragments drawn in dark red and at least bold; the sensor-group line is absent
        // from the expected list, so only the access and zone lines are drawn that way.
        QStringList red;
        for (QTextBlock b = window.usage()->output()->document()->begin(); b.isValid(); b = b.next())
            for (auto f = b.begin(); !f.atEnd(); ++f)
                if (f.fragment().charFormat().foreground().color() == QColor(0xc0, 0, 0) && f.fragment().charFormat().fontWeight() >= QFont::Bold)
                    red << f.fragment().text().trimmed();
        QCOMPARE(red, (QStringList{"012   DOOR LOCK ACCESS Number :4", "530   ZONE Number :3"}));

        // Closing asks the update prompt once.
        m_dialogs->queueUpdateAnswer(false);
        window.accept();
        QCOMPARE(m_dialogs->count(QStringLiteral("updatePrompt")), 1);
    }

    void groupEditor()
    {
        {
            TF_Nuevo_R editor(m_state, QStringLiteral("Site"), QStringLiteral("North"));
            QVERIFY(editor.openTable());
            QVERIFY(editor.navigator()->trigger(TableNavigator::New));
            // Groups 0 and 1 are seeded, so New proposes 2.
            QCOMPARE(editor.table()->integer(QStringLiteral("GRUPO")), 2);
            editor.table()->setText(QStringLiteral("DESCRIPCION"), QStringLiteral("Gates"));
            QVERIFY(editor.navigator()->trigger(TableNavigator::Save));
            // Adds groups 3 to 9 with nothing typed, which brings the block to ten.
            for (int g = 3; g < 10; ++g) {
                QVERIFY(editor.navigator()->trigger(TableNavigator::New));
                QVERIFY(editor.navigator()->trigger(TableNavigator::Save));
            }
            // The eleventh group is refused without a word.
            QVERIFY(!editor.navigator()->trigger(TableNavigator::New));
            // A refused New leaves the table browsing rather than half in insert.
            QCOMPARE(editor.table()->state(), Table::State::Browse);
            editor.accept();
        }
        QCOMPARE(m_dialogs->count(QStringLiteral("warning")), 0);
        QCOMPARE(m_dialogs->count(QStringLiteral("updatePrompt")), 0);
        // A new window reads the table again and shows all ten groups, with group 2 carrying the
        // saved description.
        TF_Rel window(m_state, QStringLiteral("Site"), QStringLiteral("North"));
        QCOMPARE(window.tree()->topLevelItem(0)->childCount(), 10);
        QCOMPARE(window.tree()->topLevelItem(0)->child(2)->text(0), QStringLiteral("2  Gates"));
        m_state.askUpdateAfterEdit = false;
    }

    void sensorTypeEditor()
    {
        TF_Sensor_T editor(m_state, QStringLiteral("Site"), QStringLiteral("North"), 7);
        QVERIFY(editor.openTable());
        QVERIFY(editor.navigator()->trigger(TableNavigator::New));
        editor.table()->setText(QStringLiteral("N2"), QStringLiteral("5"));
        // The first save zero-fills the relay and is held so it shows.
        QVERIFY(!editor.navigator()->trigger(TableNavigator::Save));
        QCOMPARE(editor.table()->text(QStringLiteral("N2")), QStringLiteral("005"));
        QVERIFY(editor.navigator()->trigger(TableNavigator::Save));
        QCOMPARE(m_h->row(QStringLiteral("Sensor"), QStringLiteral("0")).value(QStringLiteral("TIPO")), QStringLiteral("7"));
        // Saving the type 7 group records its relay as kind 6 for group 0.
        QVERIFY(m_h->usage(QStringLiteral("B")).contains(QStringLiteral("005 6 0")));
        // Status item 0 shows the description of relay group 0.
        QCOMPARE(editor.statusText(0), QStringLiteral("Doors"));
        QCOMPARE(editor.statusText(3), QStringLiteral("Active Group"));
        m_state.askUpdateAfterEdit = false;
        editor.accept();

        TF_Sensor_T messages(m_state, QStringLiteral("Site"), QStringLiteral("North"), 2);
        QVERIFY(messages.openTable());
        // The type 2 editor lists only its type; the type 7 group saved above is not shown.
        QVERIFY(messages.table()->isEmpty()); // the toggle group is not of this type
        QVERIFY(messages.navigator()->trigger(TableNavigator::New));
        // Group numbers are shared across types, so with 0 taken by the type 7 group New gives 1.
        QCOMPARE(messages.table()->integer(QStringLiteral("GRUPO")), 1);
        messages.table()->setText(QStringLiteral("N3"), QStringLiteral("04"));
        // The guard choice writes N1: Panic gives "A" and Additional gives "1", while No empties
        // both N1 and N3.
        messages.chooseGuard(TF_Sensor_T::Guard::Panic);
        QCOMPARE(messages.table()->text(QStringLiteral("N1")), QStringLiteral("A"));
        messages.chooseGuard(TF_Sensor_T::Guard::Additional);
        QCOMPARE(messages.table()->text(QStringLiteral("N1")), QStringLiteral("1"));
        QCOMPARE(messages.guard(), TF_Sensor_T::Guard::Additional);
        messages.chooseGuard(TF_Sensor_T::Guard::No);
        QVERIFY(messages.table()->isNull(QStringLiteral("N1")));
        QVERIFY(messages.table()->isNull(QStringLiteral("N3")));
        messages.table()->setText(QStringLiteral("N2"), QStringLiteral("F"));
        QVERIFY(messages.navigator()->trigger(TableNavigator::Save));
        // Ten groups in the block: the editor of one type counts them all.
        {
            // Groups 2 to 9 are written directly, which makes ten with the two saved above;
            // refresh lets the open editor see them.
            Table all(m_h->workDir(), m_h->context().tableFile(QStringLiteral("_Sensor")));
            all.open();
            for (int g = 2; g < 10; ++g) {
                all.append();
                all.setInteger(QStringLiteral("GRUPO"), g);
                all.setInteger(QStringLiteral("TIPO"), 5);
                all.post();
            }
        }
        messages.table()->refresh();
        QVERIFY(!messages.navigator()->trigger(TableNavigator::New));
        messages.accept();
        // The saved "F" was stored zero-filled as "00F".
        QCOMPARE(m_h->row(QStringLiteral("Sensor"), QStringLiteral("1")).value(QStringLiteral("N2")), QStringLiteral("00F"));
        QCOMPARE(m_dialogs->count(QStringLiteral("warning")), 0);
    }
};

QTEST_MAIN(TestDeviceWindows)
#include "tst_device_windows.moc"
