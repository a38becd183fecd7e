// The control panel's windows on a unit's own data, driven as an installer
// would against the in-process simulated bus: the codes grid and its held
// connection, the incidence selection, the decoder bus and its catalogue
// (drag and drop), the user memory and the user extraction.
#include "control_panel/ui/F_CP_CodesMessage.h"
#include "control_panel/ui/F_CP_Decoder.h"
#include "control_panel/ui/F_CP_Incidences.h"
#include "control_panel/ui/F_CP_Receive.h"
#include "control_panel/ui/F_CP_Update.h"
#include "frame/ProgramState.h"
#include "link/CuCommands.h"
#include "link/Link.h"
#include "link/LinkConfig.h"
#include "platform/SimulatedPort.h"
#include "sim/SimBus.h"
#include "sim/SimCentralUnit.h"
#include "store/engine/Table.h"
#include "transfer/ImageRow.h"
#include "transfer/UserRecord.h"

#include "support/ModalScript.h"
#include "support/ScriptedDialogs.h"
#include "support/TestPaths.h"
#include "support/TransferFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QRadioButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Only TransferFixture::kCu is added to m_bus, so the second target, 07 South, never answers.
const QList<PanelTarget> kUnits{{5, QStringLiteral("North")}, {7, QStringLiteral("South")}};

void selectNode(QWidget *w, int row)
{
    // Rows follow kUnits order: row 0 is 05 North and row 1 is 07 South.
    auto *tree = w->findChild<QTreeWidget *>(QStringLiteral("Arbol_CU"));
    tree->setCurrentItem(tree->topLevelItem(row));
}

// The icon flags of the result list: true for success.
QList<bool> results(QWidget *w)
{
    QList<bool> out;
    // Each result row keeps its success flag in Qt::UserRole of column 0.
    auto *list = w->findChild<QTreeWidget *>(QStringLiteral("Lista_REP"));
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->data(0, Qt::UserRole).toBool();
    return out;
}

} // namespace

// One SimBus, Link and CuCommands are shared by every slot, so unit memory written by one test is
// still there in the next. init resets only the scripted dialogs and the session flag.
class TestPanelUnitWindows : public QObject {
    Q_OBJECT

    TestFolders m_folders;
    SimBus m_bus;
    Link m_link;
    // m_link is declared before m_commands, so it is constructed first, as the initializer needs.
    CuCommands m_commands{m_link};
    ScriptedDialogs m_dialogs;
    ProgramState m_state;

    SimCentralUnit *unit() { return m_bus.unit(TransferFixture::kCu); }

    // Sets the program state before open, which is given the installation and both units.
    template <typename W> void prepare(W &w)
    {
        w.setProgramState(&m_state);
        w.open(TransferFixture::kInstallation, kUnits);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_folders.isValid(), qPrintable(m_folders.error()));
        TransferFixture::createBlock(m_folders.workDir());
        m_state.workFolder = m_folders.workDir();
        m_bus.addUnit(TransferFixture::kCu)->setProgrammingCode("777");
        // Every port name is served by the factory below with a SimulatedPort on m_bus.
        m_link.settings().Sys_Port = QStringLiteral("sim");
        m_link.settings().Vel_Trama = 100;
        m_link.setPortFactory([this](const QString &) { return std::make_unique<SimulatedPort>(&m_bus); });
        m_commands.setAskCode(false);
        // The saved code is "777" padded to five characters, matching the unit's programming code.
        m_commands.setSavedProgrammingCode("777  ");
        m_commands.setDetected(TransferFixture::kCu, true);
        // The link and commands are installed for the windows to find; cleanupTestCase installs
        // null again.
        ProgramLink::install(&m_link, &m_commands);
    }
    void cleanupTestCase() { ProgramLink::install(nullptr, nullptr); }
    void init()
    {
        m_dialogs.clear();
        m_state.cuSessionOpen = false;
    }

    // Connect holds the unit; a second window asking for another unit is
    // refused; keys are filtered; send writes the row; disconnect lets go.
    void codesWindow()
    {
        QByteArray record0(32, char(0x11));
        // The codes grid shows the programming code "777  " without its padding, as "777".
        record0.replace(0, 20, "RRRRRWWWWW777  IIIII");
        unit()->setSlot(0, record0);
        unit()->setDigits(4);
        TF_CP_CODES w;
        prepare(w);
        selectNode(&w, 0);
        w.connectClick();
        QVERIFY(w.connected());
        QVERIFY(m_state.cuSessionOpen);
        QTableWidget *grid = w.grid();
        QCOMPARE(grid->rowCount(), 1);
        const QStringList expected{"05 North", "RRRRR", "WWWWW", "777", "IIIII", "4"};
        for (int c = 0; c < expected.size(); ++c)
            QCOMPARE(grid->item(0, c)->text(), expected[c]);
        {
            // Connecting also records the unit in the installation's _Codes table, as one row
            // whose BLOQUE is "05 North".
            Table codes(m_folders.workDir(), TransferFixture::kInstallation + "_Codes.db");
            codes.open();
            QCOMPARE(codes.recordCount(), 1);
            QCOMPARE(codes.text("BLOQUE"), QStringLiteral("05 North"));
        }

        TF_CP_INC_SEL other;
        prepare(other);
        selectNode(&other, 1);
        // Unit 5 is still held, so asking for unit 7 shows "Another C.U. is connected", fills no
        // list and leaves the session open.
        other.connectClick();
        QCOMPARE(m_dialogs.kinds(), QStringList{"messageWindow"});
        QCOMPARE(m_dialogs.calls().first().text, QStringLiteral("Another C.U. is connected"));
        QCOMPARE(other.list()->count(), 0);
        QVERIFY(m_state.cuSessionOpen);

        // Letters are upper-cased; a key outside figures, letters and space
        // ends the edit.
        grid->setCurrentCell(0, 1);
        grid->editItem(grid->item(0, 1));
        auto *editor = grid->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->selectAll();
        // "ab" is upper-cased and '-' ends the edit, so the cell becomes "AB".
        QTest::keyClicks(editor, QStringLiteral("ab-"));
        QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("AB"));

        // The blank read/write code is sent as "QTZLM", "INC" is right-aligned and digits 7 are
        // sent as 6.
        grid->item(0, 2)->setText(QString());
        grid->item(0, 4)->setText(QStringLiteral("INC"));
        grid->item(0, 5)->setText(QStringLiteral("7"));
        w.sendClick();
        QCOMPARE(results(&w), QList<bool>{true});
        QByteArray written = record0;
        written.replace(0, 20, "AB   QTZLM777    INC");
        QCOMPARE(unit()->slot(0).toHex(), written.toHex());
        QCOMPARE(unit()->digits(), 6);

        // Disconnecting logs out, closes the port, clears the session flag and empties the grid.
        w.disconnectClick();
        QVERIFY(!m_state.cuSessionOpen);
        QCOMPARE(unit()->loginLevel(), char(0));
        QVERIFY(!m_link.systemPort());
        QCOMPARE(grid->rowCount(), 0);
    }

    // A code of six characters is refused before anything is sent.
    void codesRefusedBeforeSend()
    {
        // Slot 0 still holds what codesWindow wrote; it must not change.
        const QByteArray before = unit()->slot(0);
        TF_CP_CODES w;
        prepare(w);
        selectNode(&w, 0);
        w.connectClick();
        QVERIFY(w.connected());
        w.grid()->item(0, 1)->setText(QStringLiteral("ABCDEF"));
        w.sendClick();
        QCOMPARE(m_dialogs.count("warning"), 1);
        QCOMPARE(unit()->slot(0), before);
        // reject closes the window, and the session ends with it.
        w.reject(); // closing disconnects
        QVERIFY(!m_state.cuSessionOpen);
        QCOMPARE(unit()->loginLevel(), char(0));
    }

    // The message with "All": one typed code, every unit read, then sent.
    void messageWindowAll()
    {
        unit()->setSlot(1023, QByteArray("OLD MESSAGE     SECOND          "));
        TF_CP_MESS w;
        prepare(w);
        w.findChild<QRadioButton *>(QStringLiteral("R2"))->setChecked(true);
        ModalScript script;
        // With "All" the code is asked once, in F_Pass3, and used for every unit.
        script.expect(QStringLiteral("F_Pass3"), [](QDialog *d) {
            ModalScript::type(d, QStringLiteral("Edit1"), QStringLiteral("777"));
            d->accept();
        });
        w.connectClick();
        QCOMPARE(script.remaining(), 0);
        // Only the answering unit gets a grid row; the results list has one flag per unit.
        QCOMPARE(w.grid()->rowCount(), 1); // 07 South does not answer
        QCOMPARE(w.grid()->item(0, 1)->text(), QStringLiteral("OLD MESSAGE"));
        QCOMPARE(results(&w), (QList<bool>{true, false}));
        QVERIFY(!m_state.cuSessionOpen); // nothing held with "All"
        w.grid()->item(0, 1)->setText(QStringLiteral("HELLO"));
        w.sendClick();
        QCOMPARE(results(&w), QList<bool>{true});
        // Only the first line was edited; "SECOND" keeps its text, padded back to 16 bytes.
        QCOMPARE(unit()->slot(1023), QByteArray("HELLO           SECOND          "));
        QVERIFY(!w.connected());
    }

    // Incidence selection on the held unit: unticking type 5 writes 0 in
    // byte 4 and 0xFF in the others.
    void incidenceSelection()
    {
        QByteArray enables(24, char(0));
        // Bytes 0 and 4 are non-zero, so items 1 and 5 start ticked and item 2 does not.
        enables[0] = 1;
        enables[4] = 1;
        unit()->setConfig(6576, enables);
        TF_CP_INC_SEL w;
        prepare(w);
        selectNode(&w, 0);
        w.connectClick();
        QCOMPARE(w.list()->count(), 24);
        QCOMPARE(w.list()->item(0)->checkState(), Qt::Checked);
        QCOMPARE(w.list()->item(1)->checkState(), Qt::Unchecked);
        // Item 4, i.e. type 5, is the only one left unticked.
        for (int i = 0; i < 24; ++i)
            w.list()->item(i)->setCheckState(i == 4 ? Qt::Unchecked : Qt::Checked);
        w.sendClick();
        QCOMPARE(results(&w), QList<bool>{true});
        QByteArray expected(24, char(0xFF));
        expected[4] = 0;
        QCOMPARE(unit()->config(6576, 24).toHex(), expected.toHex());
        w.reject();
        QVERIFY(!m_state.cuSessionOpen);
    }

    // The incidence window's version connects on opening and logs out when
    // it closes; on a connection already open to its unit it reuses it and
    // leaves it open.
    void incidenceSelectionFromIncidenceWindow()
    {
        // openOn connects by itself; the session flag is set as soon as it returns.
        TF_INCID_SEL w(&m_state);
        QVERIFY(w.openOn(TransferFixture::kInstallation, kUnits, TransferFixture::kCu));
        QVERIFY(m_state.cuSessionOpen);
        w.list()->item(0)->setCheckState(Qt::Unchecked);
        w.updateClick();
        QCOMPARE(w.lastOutcome(), 1);
        // Unticking item 0 writes 0 in the first enable byte.
        QCOMPARE(uint8_t(unit()->config(6576, 1).at(0)), uint8_t(0));
        w.reject();
        QVERIFY(!m_state.cuSessionOpen);
        QCOMPARE(unit()->loginLevel(), char(0));

        // An open session to kCu is set up by hand: flag, current unit and port.
        m_state.cuSessionOpen = true;
        m_link.setCurrentCu(TransferFixture::kCu);
        QVERIFY(m_link.openSystemPort(m_link.settings().Sys_Port));
        TF_INCID_SEL reusing(&m_state);
        // The reusing window reads the byte written above, and closing it leaves the session and
        // port open, so the test closes the port itself.
        QVERIFY(reusing.openOn(TransferFixture::kInstallation, kUnits, TransferFixture::kCu));
        QCOMPARE(reusing.list()->item(0)->checkState(), Qt::Unchecked);
        reusing.reject();
        QVERIFY(m_state.cuSessionOpen);
        m_link.closeSystemPort();
    }

    // The catalogue: every device code, a leaf dropped on a field gives its
    // text, a node with children changes nothing.
    void decoderCatalogue()
    {
        TF_CP_DECBUS_SEL sel;
        DecoderCatalogueTree *tree = sel.catalogue();
        // build returns the items it created: the root, the apartments node with four levels down
        // to 10000 leaves, and three three-digit kinds of 1 + 10 + 100 + 1000 each.
        QCOMPARE(tree->build(), 1 + (1 + 10 + 100 + 1000 + 10000) + 3 * (1 + 10 + 100 + 1000));
        QTreeWidgetItem *root = tree->topLevelItem(0);
        QCOMPARE(root->childCount(), 4);
        QTreeWidgetItem *apartments = root->child(0);
        QCOMPARE(apartments->text(0), QStringLiteral("Apartments"));
        QCOMPARE(apartments->child(1)->text(0), QStringLiteral("1xxx"));
        QCOMPARE(apartments->child(1)->child(2)->text(0), QStringLiteral("12xx"));
        // Each level adds one digit: 1xxx, 12xx, 123x, then the leaf 1234.
        QTreeWidgetItem *leaf = apartments->child(1)->child(2)->child(3)->child(4);
        QCOMPARE(leaf->text(0), QStringLiteral("1234"));
        QCOMPARE(leaf->childCount(), 0);
        // The third kind under the root is Relays; its leaf 005 is three levels down.
        QTreeWidgetItem *relay = root->child(2)->child(0)->child(0)->child(5);
        QCOMPARE(relay->text(0), QStringLiteral("005"));

        sel.setTexts({QString(), QStringLiteral("Sensors(123)"), QString(), QString()}, TransferFixture::kInstallation);
        std::unique_ptr<QMimeData> branch(tree->dragData(apartments->child(1)));
        // A node with children is refused, and the field keeps its text.
        QVERIFY(!sel.field(1)->takeDrop(branch.get()));
        QCOMPARE(sel.field(1)->text(), QStringLiteral("Sensors(123)"));
        std::unique_ptr<QMimeData> apartment(tree->dragData(leaf));
        QVERIFY(sel.field(0)->takeDrop(apartment.get()));
        QCOMPARE(sel.field(0)->text(), QStringLiteral("Apartments(1234)"));

        // The same through drag events: entering, then the drop.
        std::unique_ptr<QMimeData> relayData(tree->dragData(relay));
        // The field must accept the drag on entering for the drop to reach it.
        QDragEnterEvent enter(QPoint(4, 4), Qt::CopyAction, relayData.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(sel.field(2), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(4, 4), Qt::CopyAction, relayData.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(sel.field(2), &drop);
        QCOMPARE(sel.field(2)->text(), QStringLiteral("Relays(005)"));
        // A second build creates nothing.
        QCOMPARE(tree->build(), 0); // built once
    }

    // The decoder bus window: read, test and save on the selected unit.
    void decoderBusWindow()
    {
        unit()->setConfig(6607, QByteArray::fromHex("1234B005FFFFA123"));
        // Of the three devices, only 1234 answers.
        unit()->setDecoderDevice(0x1234, true);
        unit()->setDecoderDevice(0xB005, false);
        unit()->setDecoderDevice(0xA123, false);
        TF_CP_Decod_Bus w;
        prepare(w);
        selectNode(&w, 0);
        w.getClick();
        QCOMPARE(w.deviceText(0), QStringLiteral("Apartments(1234)"));
        QCOMPARE(w.deviceText(1), QStringLiteral("Relays(005)"));
        QCOMPARE(w.deviceText(2), QString());
        QCOMPARE(w.deviceText(3), QStringLiteral("Sensors(123)"));
        unit()->clearReceived();
        w.testClick();
        QCOMPARE(w.outcome(0), 1);
        QCOMPARE(w.outcome(1), 0);
        // The outcome is -1 for an empty device, 1 for an answer and 0 for none.
        QCOMPARE(w.outcome(2), -1);
        QCOMPARE(w.outcome(3), 0);
        // The test releases the port when it is done.
        QVERIFY(!m_link.systemPort());

        w.setDeviceText(2, QStringLiteral("Indoor panels(042)"));
        w.setDeviceText(3, QString());
        ModalScript script;
        // Saving asks for the code in F_Pass3; the empty fourth field is written as ffff.
        script.expect(QStringLiteral("F_Pass3"), [](QDialog *d) {
            ModalScript::type(d, QStringLiteral("Edit1"), QStringLiteral("777"));
            d->accept();
        });
        w.saveClick();
        QCOMPARE(unit()->config(6607, 8).toHex(), QByteArray("1234b005d042ffff"));
        QCOMPARE(results(&w), QList<bool>{true});
    }

    // User memory: counts and bar widths; a silent unit reads "??".
    void userMemoryWindow()
    {
        // Slots 1..1022 are set to 0xFF, and three of them then get a user whose first byte is
        // 0x41.
        for (int slot = 1; slot < 1023; ++slot) // the codes in slot 0 stay
            unit()->setSlot(slot, QByteArray(32, char(0xFF)));
        QByteArray user(32, char(0));
        user[0] = 0x41;
        for (int slot : {1, 2, 3})
            unit()->setSlot(slot, user);
        // The used count comes from the unit's occupied count (700), not from the slots set.
        unit()->setOccupiedSlots(700);
        TF_CP_User_Mem w;
        prepare(w);
        selectNode(&w, 0);
        w.getClick();
        QCOMPARE(w.usedText(), QStringLiteral("700"));
        QCOMPARE(w.usersText(), QStringLiteral("3"));
        // Holes are used minus users: 700 - 3 = 697. The bar is 697 * 300 / 1022 with integer
        // division.
        QCOMPARE(w.holesText(), QStringLiteral("697"));
        QCOMPARE(w.holesBarWidth(), 697 * 300 / 1022);
        selectNode(&w, 1);
        w.getClick();
        QCOMPARE(w.usersText(), QStringLiteral("??"));
        QCOMPARE(w.usersBarWidth(), 0);
        w.reject();
        QVERIFY(!m_link.systemPort());
    }

    // Extraction: 3 users and 2 holes become 3 rows of the block's users.
    void extractUsersWindow()
    {
        for (int slot = 1; slot < 1023; ++slot) // the codes in slot 0 stay
            unit()->setSlot(slot, QByteArray(32, char(0xFF)));
        auto user = [](const QString &name, int number) {
            return UserRecord::encode(
                ImageRow{{"NAME", name}, {"CODE", "123456"}, {"USER", QString::number(number)}, {"LEVEL", "005"}});
        };
        unit()->setSlot(1, user("ANA", 7));
        // All-zero slots between users count as holes: 5 occupied minus 3 users gives 2.
        unit()->setSlot(2, QByteArray(32, '\0'));
        unit()->setSlot(3, user("BEN", 8));
        unit()->setSlot(4, QByteArray(32, '\0'));
        unit()->setSlot(5, user("CARLA", 9));
        unit()->setOccupiedSlots(5);
        TF_CP_Extract_USR w;
        prepare(w);
        w.setWorkFolder(m_folders.workDir());
        selectNode(&w, 0);
        // The queued "No" answers the confirmation, so nothing is read.
        m_dialogs.queueConfirm(false);
        w.goClick();
        QCOMPARE(w.total(), 0); // No: nothing read
        m_dialogs.queueConfirm(true);
        w.goClick();
        QCOMPARE(w.users(), 3);
        QCOMPARE(w.holes(), 2);
        QCOMPARE(w.total(), 5);
        // Only the three users become rows of the block's _Users table.
        Table users(m_folders.workDir(), TransferFixture::file("_Users"));
        users.open();
        QCOMPARE(users.recordCount(), 3);
        QCOMPARE(unit()->loginLevel(), char(0));
        QVERIFY(!m_link.systemPort());
    }

    // Update central units: the send kind by the choices; a unit at a time.
    void updateCentralUnits()
    {
        // The kind depends only on the two ticks; the key for neither is never asked for, since
        // connectClick opens nothing then.
        QCOMPARE(TF_CP_UPDATE_CU::kindKey(true, true), QStringLiteral("CONF_USR"));
        QCOMPARE(TF_CP_UPDATE_CU::kindKey(true, false), QStringLiteral("CONFIGUR"));
        QCOMPARE(TF_CP_UPDATE_CU::kindKey(false, true), QStringLiteral("USR"));
        TF_CP_UPDATE_CU w;
        prepare(w);
        QStringList opened;
        w.setWizardOpener([&opened](const QString &installation, const QString &block, const QString &kind) {
            opened << installation + "/" + block + "/" + kind;
        });
        QCOMPARE(w.units()->count(), 2);
        w.units()->item(1)->setCheckState(Qt::Checked);
        w.connectClick();
        // With a unit ticked but neither choice, no wizard opens.
        QVERIFY(opened.isEmpty()); // neither choice ticked
        w.findChild<QCheckBox *>(QStringLiteral("CB_USERS"))->setChecked(true);
        w.units()->item(0)->setCheckState(Qt::Checked);
        w.connectClick();
        // One wizard per ticked unit, in list order, each with the kind USR.
        QCOMPARE(opened, (QStringList{"Tower/North/USR", "Tower/South/USR"}));
    }
};

QTEST_MAIN(TestPanelUnitWindows)
#include "tst_panel_unit_windows.moc"
