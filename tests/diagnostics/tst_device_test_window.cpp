// The installation device test window with a defined tree, against the
// in-process simulated bus, and the memory-byte window.
#include "diagnostics/ui/F_Lee_Ram.h"
#include "diagnostics/ui/F_Test.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "link/CuCommands.h"
#include "link/Link.h"
#include "link/LinkConfig.h"
#include "platform/SimulatedPort.h"
#include "sim/SimBus.h"
#include "sim/SimCentralUnit.h"
#include "store/BlockRecord.h"
#include "store/InstallationFile.h"
#include "support/ScriptedDialogs.h"
#include "support/TestPaths.h"
#include "support/TransferFixture.h"
#include "transfer/Send.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

// Drives the device test window and the memory-byte window against unit 5 of the process-wide
// simulated bus, which initTestCase seeds once with a decoder device and a RAM byte. init builds
// everything else fresh for each case: folders, English texts, scripted dialogs, a program state
// whose ports point at the simulator, and a Link with CuCommands over it. cleanup destroys these
// in reverse order. Each case builds a window over that state, clicks its named buttons or calls
// its click slots, and checks the success and failure lists, the status label, the link's traffic
// and the dialog kinds the scripted dialogs recorded.
class TstDeviceTestWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolders> m_folders;
    // Scripted answers for every dialog the windows raise: queueChoice sets the path the next file
    // dialog returns, and kinds() lists each dialog shown, in order.
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    // Replaced by a default ProgramState in every init, so flags a case sets, such as
    // registeringActive or cuSessionOpen, do not carry into the next case.
    ProgramState m_state;
    std::unique_ptr<Link> m_link;
    // Built over *m_link, so cleanup resets it before the link it uses.
    std::unique_ptr<CuCommands> m_commands;

    // Flattens each top-level item of a result list into the first four columns joined by '|', for
    // example "Ok|Relays|005|05 Block"; child items are not visited.
    static QStringList rows(QTreeWidget *list)
    {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = list->topLevelItem(i);
            out << QStringList{item->text(0), item->text(1), item->text(2), item->text(3)}.join('|');
        }
        return out;
    }

    // Returns the first direct child whose column-0 text equals caption, or nullptr when none
    // does; only one level is searched, so nested captions need chained calls as in definedTree.
    static QTreeWidgetItem *child(QTreeWidgetItem *item, const QString &caption)
    {
        for (int i = 0; i < item->childCount(); ++i)
            if (item->child(i)->text(0) == caption)
                return item->child(i);
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        // The bus outlives each test object, so unit 5 is reused when a previous setup already
        // added it instead of being added a second time.
        SimCentralUnit *unit
            = SimulatedPort::sharedBus()->unit(5) ? SimulatedPort::sharedBus()->unit(5) : SimulatedPort::sharedBus()->addUnit(5);
        unit->setDecoderDevice(0xB005, true);
        // The byte 0x5A at 0x63CB is what ramByteWindow reads back as "$5A" at the window's
        // default address "63CB".
        unit->setRamByte(0x63CB, 0x5A);
    }

    void init()
    {
        m_folders = std::make_unique<TestFolders>();
        QVERIFY2(m_folders->isValid(), qPrintable(m_folders->error()));
        // Texts are reopened and messages reloaded per case because the folders, and any state
        // from the previous case, were just recreated.
        QVERIFY(Lang::open(Lang::filePath(), QStringLiteral("ENGLISH")));
        Lang::loadMessages();
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_state = ProgramState();
        m_state.workFolder = m_folders->workDir();
        m_state.settings.sysPort = QStringLiteral("COM1");
        // The system port plus the "sim" ports path route the link to the simulated port rather
        // than a real serial line.
        m_state.settings.portsPath[0] = QStringLiteral("sim");
        m_link = std::make_unique<Link>();
        LinkConfig::apply(m_state.settings, m_link->settings());
        // Set after LinkConfig::apply, which copies the program settings into the link and would
        // otherwise overwrite it; 60 ms keeps the nine unanswered devices of definedTree from
        // slowing the walk.
        m_link->settings().cuTestAttemptMs = 60;
        m_commands = std::make_unique<CuCommands>(*m_link);
    }
    void cleanup()
    {
        m_commands.reset();
        m_link.reset();
        m_dialogs.reset();
        m_folders.reset();
    }

    void definedTree()
    {
        TF_Test w(m_state, *m_link, *m_commands);
        w.show();
        // Before any walk the label shows the not-connected text; the later check after the walk
        // expects the label's other not-connected wording.
        QCOMPARE(w.statusLabel()->text(), QStringLiteral("No Connected"));
        w.pages()->setCurrentIndex(1);
        QTreeWidget *tree = w.definedTree();
        auto *del = w.findChild<QPushButton *>(QStringLiteral("B_DEL_CU"));
        tree->setCurrentItem(tree->topLevelItem(0));
        // With the root as the current item the delete button stays disabled, so the root node can
        // never be removed.
        QVERIFY(!del->isEnabled()); // the root stays

        // "5" and Enter: "05 Block"; a letter types '0': "10 Block".
        QTest::keyClicks(w.cuField(), QStringLiteral("5"));
        // Return in the CU field adds the block just as the B_NEW_CU click below does.
        QTest::keyClick(w.cuField(), Qt::Key_Return);
        w.cuField()->clear();
        QTest::keyClicks(w.cuField(), QStringLiteral("1a"));
        // "1a" becomes "10" because the letter is typed as '0', so this adds "10 Block" after "05
        // Block".
        w.findChild<QPushButton *>(QStringLiteral("B_NEW_CU"))->click();
        QTreeWidgetItem *root = tree->topLevelItem(0);
        QCOMPARE(root->childCount(), 2);
        QCOMPARE(root->child(0)->text(0), QStringLiteral("05 Block"));
        QCOMPARE(root->child(1)->text(0), QStringLiteral("10 Block"));
        // A new block node comes with five children, among them the "Relays" node used later.
        QCOMPARE(root->child(0)->childCount(), 5);
        QVERIFY(del->isEnabled());
        // Delete is enabled once a block node is current, and removes one of the two blocks.
        del->click();
        QCOMPARE(root->childCount(), 1);

        // Save, then load it back over a changed tree.
        const QString file = m_state.workFolder + QStringLiteral("tree.txt");
        // The save dialog returns this path, so B_SAVE writes tree.txt into the work folder.
        m_dialogs->queueChoice(file);
        w.findChild<QPushButton *>(QStringLiteral("B_SAVE"))->click();
        QVERIFY(QFile::exists(file));
        tree->setCurrentItem(root->child(0));
        del->click();
        // Deleting the last block leaves the root empty, so only the load below can bring the
        // block back.
        QCOMPARE(tree->topLevelItem(0)->childCount(), 0);
        m_dialogs->queueChoice(file);
        w.findChild<QPushButton *>(QStringLiteral("B_LOAD"))->click();
        root = tree->topLevelItem(0);
        QCOMPARE(root->childCount(), 1);
        // The reloaded block's whole subtree: 1 + 33 + 11111 + 3 * 1111 = 14478 nodes, which shows
        // the load restores the full tree and not just the top block.
        QCOMPARE(TF_Test::textTree(root->child(0)).nodeCount(), 1 + 33 + 11111 + 3 * 1111);

        // Start on the relays "0xx" node: 005 answers, the nine others do not.
        QTreeWidgetItem *relays = child(root->child(0), QStringLiteral("Relays"));
        QVERIFY(relays);
        // Starting from the 00x node under 0xx under Relays, the walk covers ten devices, 000 to
        // 009.
        QTreeWidgetItem *first = child(child(relays, QStringLiteral("0xx")), QStringLiteral("00x"));
        tree->setCurrentItem(first);
        w.findChild<QPushButton *>(QStringLiteral("B_START"))->click();
        // Only 005 answers; the nine failures are listed in walk order starting at 000, and the
        // last one, row 8, is left as the current item.
        QCOMPARE(rows(w.successList()), QStringList{"Ok|Relays|005|05 Block"});
        QCOMPARE(w.failureList()->topLevelItemCount(), 9);
        QCOMPARE(rows(w.failureList()).first(), QStringLiteral("No|Relays|000|05 Block"));
        QCOMPARE(w.failureList()->currentItem(), w.failureList()->topLevelItem(8));
        QCOMPARE(w.statusLabel()->text(), QStringLiteral("Not connected"));
        // After the walk the window is idle again: start enabled, stop disabled, and no operation
        // left open on the link.
        QVERIFY(w.findChild<QPushButton *>(QStringLiteral("B_START"))->isEnabled());
        QVERIFY(!w.findChild<QPushButton *>(QStringLiteral("B_STOP"))->isEnabled());
        QVERIFY(!m_link->operationUnderWay());

        w.findChild<QPushButton *>(QStringLiteral("B_CLEAR"))->click();
        // B_CLEAR empties both result lists at once.
        QCOMPARE(w.successList()->topLevelItemCount() + w.failureList()->topLevelItemCount(), 0);
        // Only the save and the open dialog appeared in the whole case; the walk itself raised
        // none.
        QCOMPARE(m_dialogs->kinds(), (QStringList{"saveFile", "openFile"}));
    }

    // A file that is not a defined tree leaves the tree as it is.
    void loadRefusesOtherFiles()
    {
        TF_Test w(m_state, *m_link, *m_commands);
        w.pages()->setCurrentIndex(1);
        const QString file = m_state.workFolder + QStringLiteral("other.txt");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // An indented two-line text that is not a defined tree: loading it must raise a warning
        // and leave the root caption "AXO" as it was.
        f.write("Shopping\r\n\tMilk\r\n");
        f.close();
        m_dialogs->queueChoice(file);
        w.findChild<QPushButton *>(QStringLiteral("B_LOAD"))->click();
        QCOMPARE(m_dialogs->kinds(), (QStringList{"openFile", "warning"}));
        QCOMPARE(w.definedTree()->topLevelItem(0)->text(0), QStringLiteral("AXO"));
    }

    // Registering on, or a CU connection open: the walk does not start.
    void startRefused_data()
    {
        QTest::addColumn<bool>("registering");
        QTest::addColumn<QString>("line1");
        // Each row sets exactly one blocker and expects the text of the single message window it
        // causes.
        QTest::newRow("registering") << true << "Incidence registering is active.";
        QTest::newRow("connection open") << false << "System AXO Maintenance";
    }

    void startRefused()
    {
        QFETCH(bool, registering);
        QFETCH(QString, line1);
        m_state.registeringActive = registering;
        // Only one of the two flags is true per row, so each row checks its own refusal alone.
        m_state.cuSessionOpen = !registering;
        TF_Test w(m_state, *m_link, *m_commands);
        w.pages()->setCurrentIndex(1);
        w.cuField()->setText(QStringLiteral("05"));
        w.B_NEW_CUClick();
        // The slots are called directly, without a click, so the refusal is checked even though
        // the window was never shown.
        w.B_STARTClick();
        QCOMPARE(m_dialogs->kinds(), QStringList{"messageWindow"});
        QCOMPARE(m_dialogs->calls().first().text, line1);
        // No frame reached the link, so the refusal happens before any bus traffic.
        QCOMPARE(m_link->framesSent(), quint64(0));
    }

    // The installation page: the open installation's blocks with their CU
    // numbers.
    void installationPage()
    {
        InstallationFile axo(m_state.workFolder, QStringLiteral("Tower"));
        axo.create();
        const QString type = Lang::text(QStringLiteral("TIPO_INS1"));
        // One block "North" with CU 5; the installation page shows it as "05 North", the number
        // padded to two digits.
        axo.append({BlockRecord::newBlock(QStringLiteral("North"), 5, m_state.workFolder, type)});
        TF_Test w(m_state, *m_link, *m_commands);
        w.setInstallation(m_state.workFolder, QStringLiteral("Tower"));
        QTreeWidgetItem *root = w.installationTree()->topLevelItem(0);
        QVERIFY(root);
        QCOMPARE(root->text(0), QStringLiteral("Tower"));
        QCOMPARE(root->child(0)->text(0), QStringLiteral("05 North"));
    }

    // "Cross Res." compares the unit of the selected C.U. node with the open
    // installation's block of that unit.
    void crossResults()
    {
        const QString work = m_state.workFolder;
        TransferFixture::createBlock(work);
        TransferFixture::fillBlock(work, 6);
        Lang::loadMessages();
        m_commands->setDetected(TransferFixture::kCu, true);
        m_commands->setAskCode(false);
        // The unit is marked detected, no code is asked for and the factory programming code is
        // saved, so the confirm below can send the block without prompting.
        m_commands->setSavedProgrammingCode(SimCentralUnit::factoryCode(SimCentralUnit::ProgrammingCode));
        Sender sender(*m_commands);
        const SendResult sent = sender.confirm(SendRequest{work, TransferFixture::kInstallation, TransferFixture::kBlock,
                                                           TransferFixture::kCu, Lang::word(QStringLiteral("CONF_USR"))});
        // On failure the message lists the failed captions and the connection message so the cause
        // shows in the test log.
        QVERIFY2(sent.ok(), qPrintable(sent.failedCaptions().join(", ") + sent.connectionMessage));
        // Drops the dialogs the send recorded, so the last kinds() check only covers the
        // cross-check.
        m_dialogs->clear();

        TF_Test w(m_state, *m_link, *m_commands);
        w.setInstallation(work, TransferFixture::kInstallation);
        w.pages()->setCurrentIndex(1);
        w.cuField()->setText(QStringLiteral("5"));
        // Adds and leaves current the C.U. node for unit 5, which B_CROSS compares with the
        // installation's block of that unit.
        w.B_NEW_CUClick();
        auto *cross = w.findChild<QPushButton *>(QStringLiteral("B_CROSS"));
        QVERIFY(cross->isEnabled());
        cross->click();
        // Right after the send the unit and the installation hold the same data, so a single
        // success row is listed and no failure row.
        QCOMPARE(rows(w.successList()), QStringList{"Ok|Cross Res.|Same as the installation|05 Block"});
        QCOMPARE(w.failureList()->topLevelItemCount(), 0);

        // Renames the user at row index 1 in the installation's tables only, so the unit and the
        // installation now differ; the failure row names it "user 2".
        TransferFixture::editRows(work, QStringLiteral("_Users"), [](int i, Table &t) {
            return TransferFixture::Values{{"NOMBRE", i == 1 ? QVariant("RENAMED") : t.value("NOMBRE")}};
        });
        cross->click();
        QCOMPARE(rows(w.failureList()), QStringList{"Different|Cross Res.|user 2|05 Block"});
        // Neither cross-check showed a dialog, and the link has no operation still open.
        QVERIFY(m_dialogs->kinds().isEmpty());
        QVERIFY(!m_link->operationUnderWay());
    }

    void ramByteWindow()
    {
        TF_Lee_Ram w(*m_link, *m_commands);
        QCOMPARE(w.addressField()->text(), QStringLiteral("63CB"));
        // The window opens with address "63CB" and CU "24"; the CU is changed to 5, the seeded
        // unit.
        QCOMPARE(w.cuField()->text(), QStringLiteral("24"));
        w.cuField()->setText(QStringLiteral("5"));
        w.findChild<QPushButton *>(QStringLiteral("B_ENVIAR"))->click();
        QCOMPARE(w.list()->count(), 1);
        // One read adds one line, the byte in '$' hexadecimal form.
        QCOMPARE(w.list()->item(0)->text(), QStringLiteral("$5A"));
        w.findChild<QPushButton *>(QStringLiteral("B_BORRAR"))->click();
        QCOMPARE(w.list()->count(), 0);
        w.addressField()->setText(QStringLiteral("12"));
        w.B_ENVIARClick();
        // The address "12" is refused with a warning instead of a read.
        QCOMPARE(m_dialogs->kinds(), QStringList{"warning"});
    }
};

QTEST_MAIN(TstDeviceTestWindow)
#include "tst_device_test_window.moc"
