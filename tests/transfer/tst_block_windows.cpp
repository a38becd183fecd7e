// The block windows driven through their real widgets: the new-block wizard
// (component pages per type, the record it adds, refusals), loading blocks
// from another installation, the blocks summary and deleting a block.
#include "frame/Lang.h"
#include "store/InstallationFile.h"
#include "store/InstallationStore.h"
#include "platform/Paths.h"
#include "store/SharedTables.h"
#include "store/StoreTexts.h"
#include "store/TableFamilies.h"
#include "support/ModalScript.h"
#include "support/ScriptedDialogs.h"
#include "support/TestPaths.h"
#include "transfer/BlockRules.h"
#include "transfer/ui/F_Asist00.h"
#include "transfer/ui/F_Blocks_Sum.h"
#include "transfer/ui/F_Borra_Bl.h"
#include "transfer/ui/F_Load_B.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace {

// Finds a button by object name anywhere under the window. A missing name fails the test, but
// QVERIFY2 returns only from this helper, so the caller goes on to its next step.
void click(QWidget *w, const char *name)
{
    auto *b = w->findChild<QAbstractButton *>(QLatin1String(name));
    QVERIFY2(b, name);
    b->click();
}

// The wizard's component boxes in a fixed order. Each character of an `offered` string in
// componentPages_data speaks for the box at the same index here, and componentPages reads index i
// of this array and of BlockRules::kWizardItems as the same box.
const char *const kChecks[] = {"CB_ACC", "CB_APT", "CB_GUD", "CB_IND", "CB_ALA", "CB_SCH", "CB_LCT", "CB_ACT"};

} // namespace

class TstBlockWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolders> m_folders;
    // Recreated for each test in init, so call counts and queued choices never carry over from one
    // test to the next.
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    QString m_work;

    // Writes the block straight through the store, bypassing the wizard, so a test can set up
    // other blocks to clash with or to load.
    void addBlock(const QString &installation, const QString &name, int code, Components::Flags flags)
    {
        QVERIFY(InstallationStore::addBlock(m_work, installation, InstallationStore::NewBlock{name, code, 1, flags}));
    }
    // keyClicks types through the line edits, so their input rules apply to the text, which
    // inputBoxes relies on; the type combo is set directly by index.
    void fillGeneral(TF_Asist00 &w, const QString &name, int typeIndex, const QString &code)
    {
        QTest::keyClicks(w.findChild<QLineEdit *>(QStringLiteral("E_NAME")), name);
        w.findChild<QComboBox *>(QStringLiteral("C_TIPO"))->setCurrentIndex(typeIndex);
        QTest::keyClicks(w.findChild<QLineEdit *>(QStringLiteral("E_CODE")), code);
    }

private slots:
    // Every test starts from fresh folders, holding installation "Tower" with the one block
    // "Main", code 0, and only its first component flag set. The refusal cases clash with that
    // name and code, and deleteBlock removes that block.
    void init()
    {
        m_folders = std::make_unique<TestFolders>();
        QVERIFY2(m_folders->isValid(), qPrintable(m_folders->error()));
        QVERIFY(Lang::open(Lang::filePath(), QStringLiteral("ENGLISH")));
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_work = m_folders->workDir();
        QVERIFY(InstallationStore::createInstallation(m_work, QStringLiteral("Tower"), InstallationStore::Connection::Local,
                                                      QString(), QString()));
        addBlock(QStringLiteral("Tower"), QStringLiteral("Main"), 0, Components::Flags{true});
    }
    void cleanup()
    {
        // Dialogs go before the folders they may still refer to.
        m_dialogs.reset();
        m_folders.reset();
    }

    // Each type offers its boxes, ticked or not; confirming with the
    // defaults adds a block with exactly the ticked components.
    void componentPages_data()
    {
        QTest::addColumn<int>("typeIndex");
        // Each of the eight characters describes the box at the same index in kChecks, for example
        // "T-O-OOTT": CB_ACC ticked, CB_APT hidden, CB_GUD offered but unticked.
        QTest::addColumn<QString>("offered"); // per box: T ticked, O optional, - not offered
        QTest::newRow("Audio + D.Controller") << 0 << "TTTTTTTT";
        QTest::newRow("Only D.Controller") << 1 << "T-O-OOTT";
        QTest::newRow("Only Audio") << 2 << "TTTTOO--";
    }
    void componentPages()
    {
        QFETCH(int, typeIndex);
        QFETCH(QString, offered);
        TF_Asist00 w;
        w.prepare(m_work, QStringLiteral("Tower"));
        w.show();
        fillGeneral(w, QStringLiteral("North"), typeIndex, QStringLiteral("5"));
        // Step 0 is the general page, step 1 the component page, step 2 the summary page.
        click(&w, "B_NEXT");
        QCOMPARE(w.step(), 1);
        QString seen;
        for (const char *name : kChecks) {
            auto *box = w.findChild<QCheckBox *>(QLatin1String(name));
            // isVisible holds only because the window was shown; a box the type does not offer
            // stays hidden.
            seen += !box->isVisible() ? QLatin1Char('-') : box->isChecked() ? QLatin1Char('T') : QLatin1Char('O');
        }
        QCOMPARE(seen, offered);
        click(&w, "B_NEXT");
        QCOMPARE(w.step(), 2);
        // Step 2 is the last page, so B_NEXT is off and only L_CONFIRM adds the block.
        QVERIFY(!w.findChild<QPushButton *>(QStringLiteral("B_NEXT"))->isEnabled());
        click(&w, "L_CONFIRM");
        QVERIFY(w.addedBlock().has_value());

        // The components recorded, by wizard box.
        const Components::Flags flags = SharedTables::readComponents(m_work, QStringLiteral("Tower_North"));
        // Maps wizard box i to the component's place in the flags through its orden. For "Only
        // Audio", box 4 is 'O', so the flag at the orden of kWizardItems[4] must be false, because
        // the defaults leave it unticked.
        for (size_t i = 0; i < 8; ++i) {
            const int orden = Components::byItem(QLatin1String(BlockRules::kWizardItems[i]))->orden;
            QCOMPARE(flags[size_t(orden)], offered.at(int(i)) == QLatin1Char('T'));
        }
        // The record: code, type text, factory codes, 6 digits, version "?".
        const auto record = InstallationFile(m_work, QStringLiteral("Tower")).blockRecord(QStringLiteral("North"));
        QVERIFY(record.has_value());
        QCOMPARE(record->code(), 5);
        // The type text is keyed from 1, so type index 2 must give the text of "TIPO_INS3".
        QCOMPARE(record->text(BlockRecord::TypeText), Lang::text(QStringLiteral("TIPO_INS%1").arg(typeIndex + 1)));
        QCOMPARE(record->text(BlockRecord::ReadCode), BlockRecord::factoryReadCode());
        QCOMPARE(record->text(BlockRecord::ReadWriteCode), BlockRecord::factoryReadWriteCode());
        QCOMPARE(record->text(BlockRecord::ProgrammingCode), BlockRecord::factoryProgrammingCode());
        QCOMPARE(record->text(BlockRecord::RegisteringCode), BlockRecord::factoryRegisteringCode());
        QCOMPARE(record->text(BlockRecord::ReadCode).size(), 3);
        QCOMPARE(record->text(BlockRecord::ProgrammingCode).size(), 5);
        QCOMPARE(record->digits(), 6);
        QCOMPARE(record->text(BlockRecord::Version), QStringLiteral("?"));
        QCOMPARE(record->text(BlockRecord::Display1), QString());
        // Adding a block also creates its users table, named from installation, block and
        // "_Users".
        QVERIFY(QFile::exists(m_work + QStringLiteral("Tower_North_Users.db")));
    }

    // Going back to the general page and changing the type shows the new
    // type's component page; the summary lists the flags ticked.
    void typeChangeRebuildsComponents()
    {
        TF_Asist00 w;
        w.prepare(m_work, QStringLiteral("Tower"));
        w.show();
        fillGeneral(w, QStringLiteral("North"), 0, QStringLiteral("5"));
        click(&w, "B_NEXT");
        // Goes forward to the summary and back twice, so the type change below comes after the
        // component page was once built for type 0.
        click(&w, "B_NEXT");
        click(&w, "B_BACK");
        click(&w, "B_BACK");
        QCOMPARE(w.step(), 0);
        w.findChild<QComboBox *>(QStringLiteral("C_TIPO"))->setCurrentIndex(2);
        click(&w, "B_NEXT");
        // Type 2 is "Only Audio", whose row in componentPages_data is "TTTTOO--": CB_LCT is not
        // offered and CB_ALA is offered unticked.
        QVERIFY(!w.findChild<QCheckBox *>(QStringLiteral("CB_LCT"))->isVisible());
        QVERIFY(!w.findChild<QCheckBox *>(QStringLiteral("CB_ALA"))->isChecked());
        w.findChild<QCheckBox *>(QStringLiteral("CB_ALA"))->setChecked(true);
        click(&w, "B_NEXT");
        auto *list = w.findChild<QTreeWidget *>(QStringLiteral("Lista"));
        // Rows 3 to 10 are the eight components in kChecks order, after three general rows, with
        // row 2 holding the type text.
        QCOMPARE(list->topLevelItemCount(), 11);
        QCOMPARE(list->topLevelItem(2)->text(1), Lang::text(QStringLiteral("TIPO_INS3")));
        QString ticks;
        for (int i = 3; i < 11; ++i)
            ticks += list->topLevelItem(i)->checkState(1) == Qt::Checked ? QLatin1Char('X') : QLatin1Char('-');
        // Four boxes ticked by default plus CB_ALA ticked by hand give five X; CB_SCH was left
        // unticked, and CB_LCT and CB_ACT are not offered.
        QCOMPARE(ticks, QStringLiteral("XXXXX---"));
        // Row 7 is component row 4, the CB_ALA box, which is named by the word "SEN".
        QCOMPARE(list->topLevelItem(7)->text(0), Lang::word(QStringLiteral("SEN")));
    }

    // Step 0 refuses a missing value, a name used (without regard to case)
    // and a code used; nothing is added.
    void refusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<QString>("firstText");
        const QStringList warn{QStringLiteral("warning")};
        QTest::newRow("empty name") << "" << "5" << warn << "F_Asist00_M1";
        QTest::newRow("empty code") << "North" << "" << warn << "F_Asist00_M1";
        // "MAIN" differs from the existing "Main" only in case and is still refused. This case
        // shows a second, information dialog after the warning.
        QTest::newRow("name used") << "MAIN" << "5" << QStringList{QStringLiteral("warning"), QStringLiteral("information")}
                                   << "F_Asist00_M1";
        // "00" is the existing block Main's code 0, written in two digits.
        QTest::newRow("code used") << "North" << "00" << warn << "F_Asist00_M2";
    }
    void refusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(QStringList, kinds);
        QFETCH(QString, firstText);
        TF_Asist00 w;
        w.prepare(m_work, QStringLiteral("Tower"));
        w.show();
        fillGeneral(w, name, 0, code);
        click(&w, "B_NEXT");
        QCOMPARE(w.step(), 0);
        QCOMPARE(m_dialogs->kinds(), kinds);
        // The first message only has to start with the keyed text, since more may follow it.
        QVERIFY(m_dialogs->calls().first().text.startsWith(Lang::text(firstText)));
        if (kinds.size() > 1)
            QCOMPARE(m_dialogs->calls().at(1).text, Lang::text(QStringLiteral("F_Area2_MEN01")));
        // Still only Main: a refusal writes nothing.
        QCOMPARE(InstallationFile(m_work, QStringLiteral("Tower")).readBlocks().size(), 1);
    }

    // The name box never takes '@'; the code box takes two digits only.
    void inputBoxes()
    {
        TF_Asist00 w;
        w.prepare(m_work, QStringLiteral("Tower"));
        w.show();
        // "N@rth" loses its '@'. In "a1b23" the letters are dropped and the third digit does not
        // fit, which leaves "12".
        fillGeneral(w, QStringLiteral("N@rth"), 0, QStringLiteral("a1b23"));
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("E_NAME"))->text(), QStringLiteral("Nrth"));
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("E_CODE"))->text(), QStringLiteral("12"));
    }

    // Loading: the rename dialog refuses an empty name and a name or code
    // used in the target; the block is loaded under its new name and code
    // with the rest of its record unchanged.
    void loadBlocks()
    {
        QVERIFY(InstallationStore::createInstallation(m_work, QStringLiteral("Site"), InstallationStore::Connection::Local,
                                                      QString(), QString()));
        Components::Flags flags{};
        flags[0] = flags[1] = true;
        // Source block "North" in "Site", with code 3 and the first two component flags, so later
        // checks can see its record and flags carried over.
        addBlock(QStringLiteral("Site"), QStringLiteral("North"), 3, flags);
        const BlockRecord sourceRecord = *InstallationFile(m_work, QStringLiteral("Site")).blockRecord(QStringLiteral("North"));

        TF_Load_B w;
        w.prepare(m_work, QStringLiteral("Tower"));
        w.show();
        // Answers the file dialog that SpeedButton1 opens, choosing Site's installation file.
        m_dialogs->queueChoice(m_work + QStringLiteral("Site.axo"));
        click(&w, "SpeedButton1");
        auto *list1 = w.findChild<QTreeWidget *>(QStringLiteral("Lista1"));
        QCOMPARE(list1->topLevelItemCount(), 1);
        // Codes are listed in two digits, so code 3 shows as "03".
        QCOMPARE(list1->topLevelItem(0)->text(0), QStringLiteral("03"));
        QCOMPARE(list1->topLevelItem(0)->text(1), QStringLiteral("North"));

        struct Try {
            QString name, code;
            bool refused;
        };
        // In order: an empty name; "main", matching Main without regard to case; code "00",
        // already held by Main; and finally a free name and code, which is taken.
        const QList<Try> tries{{QString(), QStringLiteral("04"), true},
                               {QStringLiteral("main"), QStringLiteral("04"), true},
                               {QStringLiteral("South"), QStringLiteral("00"), true},
                               {QStringLiteral("South"), QStringLiteral("04"), false}};
        ModalScript script;
        int warnings = 0;
        script.expect(QStringLiteral("F_Load_B_Name"), [&](QDialog *d) {
            for (const Try &t : tries) {
                ModalScript::type(d, QStringLiteral("E_NAME"), t.name);
                ModalScript::type(d, QStringLiteral("E_CODE"), t.code);
                ModalScript::click(d, QStringLiteral("B_OK"));
                const int now = m_dialogs->count(QStringLiteral("warning"));
                // A refusal is seen as the warning count growing since the previous try, with the
                // dialog still open; the accepted try closes it and adds no warning.
                QCOMPARE(now > warnings, t.refused);
                QCOMPARE(d->isVisible(), t.refused);
                warnings = now;
            }
        });
        click(&w, "Add");
        QCOMPARE(script.remaining(), 0);
        auto *list2 = w.findChild<QTreeWidget *>(QStringLiteral("Lista2"));
        QCOMPARE(list2->topLevelItemCount(), 1);
        QCOMPARE(list2->topLevelItem(0)->text(0), QStringLiteral("04"));
        QCOMPARE(list2->topLevelItem(0)->text(1), QStringLiteral("South"));
        // Column 3 keeps the block's name in the source installation, "North".
        QCOMPARE(list2->topLevelItem(0)->text(3), QStringLiteral("North"));
        click(&w, "B_YES");
        QCOMPARE(w.loadedBlocks(), QStringList{QStringLiteral("South")});
        QCOMPARE(w.result(), int(QDialog::Accepted));

        const QList<BlockRecord> records = InstallationFile(m_work, QStringLiteral("Tower")).readBlocks();
        QCOMPARE(records.size(), 2);
        BlockRecord expected = sourceRecord;
        expected.setName(QStringLiteral("South"));
        expected.setCode(4);
        // Tower now holds Main and South. South's record must match the source byte for byte,
        // except for the name and code set here.
        QCOMPARE(records[1].bytes(), expected.bytes());
        // The name field is the first 50 bytes, padded on the right with '@'.
        QCOMPARE(records[1].bytes().mid(0, 50), QByteArray("South").leftJustified(50, '@'));
        // The component flags go along with the block, under the new prefix "Tower_South".
        QCOMPARE(SharedTables::readComponents(m_work, QStringLiteral("Tower_South")), flags);
    }

    // A block name of 50 characters (the whole name field) is listed cut to
    // 49 and still loaded: the block is found by its whole name.
    void loadFiftyCharacterName()
    {
        QVERIFY(InstallationStore::createInstallation(m_work, QStringLiteral("Src"), InstallationStore::Connection::Local,
                                                      QString(), QString()));
        // One "L" and 49 "o" make 50 characters, which fills the whole name field.
        const QString longName = QStringLiteral("L") + QString(49, QLatin1Char('o'));
        const QString prefix = TableFamilies::blockPrefix(QStringLiteral("Src"), longName);
        // The block is built piece by piece (tables, components, record) so that it can carry a
        // name of this length.
        TableFamilies::createBlockTables(m_work, prefix, Paths::systemDir());
        Components::Flags flags{};
        flags[0] = true;
        SharedTables::writeComponents(m_work, prefix, flags);
        InstallationFile(m_work, QStringLiteral("Src"))
            .append(BlockRecord::newBlock(longName, 5, m_work, StoreTexts::blockTypeText(1)));

        TF_Load_B w;
        w.prepare(m_work, QStringLiteral("Tower"));
        w.show();
        m_dialogs->queueChoice(m_work + QStringLiteral("Src.axo"));
        click(&w, "SpeedButton1");
        auto *list1 = w.findChild<QTreeWidget *>(QStringLiteral("Lista1"));
        // Only the first 49 characters are listed, yet the load below still finds the block and
        // its components.
        QCOMPARE(list1->topLevelItem(0)->text(1), longName.left(49));
        ModalScript script;
        script.expect(QStringLiteral("F_Load_B_Name"), [](QDialog *d) {
            ModalScript::type(d, QStringLiteral("E_NAME"), QStringLiteral("Long"));
            ModalScript::type(d, QStringLiteral("E_CODE"), QStringLiteral("06"));
            ModalScript::click(d, QStringLiteral("B_OK"));
        });
        click(&w, "Add");
        QCOMPARE(script.remaining(), 0);
        click(&w, "B_YES");
        QCOMPARE(m_dialogs->count(QStringLiteral("warning")), 0);
        QCOMPARE(w.loadedBlocks(), QStringList{QStringLiteral("Long")});
        // value_or(-1) turns a missing block into -1, so the comparison fails instead of reading
        // an empty optional.
        QCOMPARE(InstallationFile(m_work, QStringLiteral("Tower")).blockCode(QStringLiteral("Long")).value_or(-1), 6);
        QCOMPARE(SharedTables::readComponents(m_work, QStringLiteral("Tower_Long")), flags);
    }

    // The summary: one row per block, "X" for each component present.
    void summary()
    {
        Components::Flags flags{};
        flags[0] = flags[1] = true;
        // Adds South, code 9, with the first two component flags, next to Main.
        addBlock(QStringLiteral("Tower"), QStringLiteral("South"), 9, flags);
        TF_Blocks_Sum w;
        QVERIFY(w.load(m_work, QStringLiteral("Tower")));
        auto *list = w.findChild<QTreeWidget *>(QStringLiteral("Lista"));
        QCOMPARE(list->topLevelItemCount(), 2);
        QTreeWidgetItem *row = list->topLevelItem(1);
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << row->text(c);
        // Column 2 is skipped; the eight component marks start at column 3.
        QCOMPARE(cells.mid(0, 2), QStringList({QStringLiteral("09"), QStringLiteral("South")}));
        QCOMPARE(cells.mid(3), QStringList({"X", "X", "-", "-", "-", "-", "-", "-"}));
        // The first component cell of South is red and bold, while its third, holding "-", is not
        // bold.
        QCOMPARE(row->foreground(3).color(), QColor(Qt::red));
        QVERIFY(row->font(3).bold());
        QVERIFY(!row->font(5).bold());
    }

    // "No" changes nothing; "OK" deletes the block's record and tables.
    void deleteBlock_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("No") << "B_NO" << false;
        QTest::newRow("OK") << "B_OK" << true;
    }
    void deleteBlock()
    {
        QFETCH(QString, button);
        QFETCH(bool, deleted);
        ModalScript script;
        QString shown;
        script.expect(QStringLiteral("F_Borra_Bl"), [&](QDialog *d) {
            shown = d->findChild<QLabel *>(QStringLiteral("L_BLOCK"))->text();
            ModalScript::click(d, button);
        });
        // run reports whether the block was deleted; the scripted handler clicks the dialog's
        // button first.
        QCOMPARE(TF_Borra_Bl::run(nullptr, m_work, QStringLiteral("Tower"), QStringLiteral("Main")), deleted);
        QCOMPARE(shown, QStringLiteral("Main"));
        QCOMPARE(InstallationFile(m_work, QStringLiteral("Tower")).readBlocks().size(), deleted ? 0 : 1);
        // Deleting removes the block's users table file along with its record and the block's
        // entry in the tree.
        QCOMPARE(QFile::exists(m_work + QStringLiteral("Tower_Main_Users.db")), !deleted);
        QCOMPARE(InstallationStore::loadTree(m_work, QStringLiteral("Tower")).root().children.size(), deleted ? 0 : 1);
    }
};

QTEST_MAIN(TstBlockWindows)
#include "tst_block_windows.moc"
