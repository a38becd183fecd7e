// The new-installation wizard driven through its real window: path length,
// port texts, creation from the frame's command and cloning with blocks.
#include "app/Main.h"
#include "app/NewInstallationCommand.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "platform/Paths.h"
#include "platform/ProfileFile.h"
#include "store/InstallationFile.h"
#include "store/InstallationStore.h"
#include "store/NewInstallation.h"
#include "store/SharedTables.h"
#include "store/engine/Table.h"
#include "store/ui/F_New_Inst2.h"
#include "support/ModalScript.h"
#include "support/ScriptedDialogs.h"
#include "support/TestPaths.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

namespace {

// Looks up a button by object name anywhere under the widget and clicks it. The test is marked
// failed if the button is missing or disabled; because QVERIFY2 returns from this helper only, the
// calling case carries on after such a failure.
void click(QWidget *w, const char *name)
{
    auto *b = w->findChild<QAbstractButton *>(QLatin1String(name));
    QVERIFY2(b, name);
    QVERIFY2(b->isEnabled(), name);
    b->click();
}

// Opens the table named by folder and file, moves to its first record and returns one field as
// text. The cases use it to check what the wizard stored, such as the port or the connection type.
QString firstRow(const QString &folder, const QString &file, const QString &field)
{
    Table t(folder, file);
    t.open();
    t.first();
    return t.text(field);
}

// Turns each row of the finish page's summary tree into "column0=column1", for example
// "Connection=Modem", so a whole summary is checked with one QCOMPARE. The tree is used without a
// null check, so the wizard must have reached the page that owns Lista_FINAL.
QStringList summary(QWidget *wizard)
{
    QStringList rows;
    auto *list = wizard->findChild<QTreeWidget *>(QStringLiteral("Lista_FINAL"));
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i)->text(0) + QLatin1Char('=') + list->topLevelItem(i)->text(1);
    return rows;
}

} // namespace

// Each private slot is one test case. init and cleanup run around every case, so each case gets
// fresh folders, fresh scripted dialogs and a reset ProgramState.
class TstNewInstallation : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolders> m_folders;
    // Answers the wizard's file and message dialogs from queued choices and confirmations, and
    // records each call so cases can check its kind, text and extra value.
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    // Handed to the wizard and the main form. It is reset in init so that port settings or a
    // sysPort written by one case do not reach the next.
    ProgramState m_state;
    // A folder of its own for the installations a case creates.
    QString newFolder() const { return m_folders->root() + QStringLiteral("created/"); }

    // A source installation "Site" with blocks North (code 1, every
    // component) and South (code 2, accesses and apartments only).
    QString makeSource()
    {
        // QVERIFY expands to a plain return, which cannot compile in a function returning QString.
        // The immediately called lambdas give it a void function to return from.
        const QString work = m_folders->workDir();
        [&] { QVERIFY(InstallationStore::createInstallation(work, QStringLiteral("Site"), InstallationStore::Connection::Local,
                                                            QString(), QStringLiteral("COM1"))); }();
        // The empty braces value-initialise the component flags to false, and fill(true) then sets
        // every one for North.
        InstallationStore::NewBlock north{QStringLiteral("North"), 1, 1, {}};
        north.components.fill(true);
        InstallationStore::NewBlock south{QStringLiteral("South"), 2, 3, {}};
        // South gets only the first two flags, which cloneCopiesBlocks later sees as {true, true,
        // false, ...} in Lista_COMP.
        south.components[0] = south.components[1] = true;
        [&] {
            QVERIFY(InstallationStore::addBlock(work, QStringLiteral("Site"), north));
            QVERIFY(InstallationStore::addBlock(work, QStringLiteral("Site"), south));
        }();
        // The clone cases queue this path as the answer to the source's open dialog.
        return work + QStringLiteral("Site.axo");
    }

private slots:
    // Lang is opened in English so that Lang::text messages and the summary labels compare against
    // English strings. The created/ folder must exist before a case picks a file inside it.
    void init()
    {
        m_folders = std::make_unique<TestFolders>();
        QVERIFY2(m_folders->isValid(), qPrintable(m_folders->error()));
        QVERIFY(Lang::open(Lang::filePath(), QStringLiteral("ENGLISH")));
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_state = ProgramState();
        m_state.workFolder = m_folders->workDir();
        QVERIFY(QDir().mkpath(newFolder()));
    }
    // Dropping both objects gives the next init empty dialog queues and new folders.
    void cleanup()
    {
        m_dialogs.reset();
        m_folders.reset();
    }

    // The file name, ".axo" included, may have 23 characters in any folder;
    // 24 are refused, and so is a file that exists.
    void pathLength_data()
    {
        // length counts the whole file name including ".axo"; exists makes the name one already on
        // disk.
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("accepted");
        // A length of 23 is 19 'a' characters plus ".axo"; a length of 24 gives 20.
        QTest::newRow("23 in a deep folder") << 23 << false << true;
        QTest::newRow("24") << 24 << false << false;
        QTest::newRow("existing") << 10 << true << false;
    }
    void pathLength()
    {
        QFETCH(int, length);
        QFETCH(bool, exists);
        QFETCH(bool, accepted);
        const QString folder = m_folders->workDir() + QStringLiteral("a/rather/deep/folder/of/the/site/");
        // Makes sure the full path is long in every row, so accepting 23 characters shows that the
        // limit applies to the file name and not to the whole path.
        QVERIFY(folder.size() + length > 42);
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QString(length - 4, QLatin1Char('a')) + QStringLiteral(".axo");
        if (exists) {
            // Opening the file for writing creates it empty, which is enough for the name to count
            // as existing.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }

        TF_New_Inst2 wizard(m_state);
        wizard.show();
        // L_NUEVA takes the new-installation branch. Next stays disabled until the chosen name has
        // been accepted.
        click(&wizard, "L_NUEVA");
        QCOMPARE(wizard.state(), TF_New_Inst2::NewPage);
        QVERIFY(!wizard.findChild<QPushButton *>(QStringLiteral("B_NEXT"))->isEnabled());
        // This path is what the save dialog returns when B_NAME opens it.
        m_dialogs->queueChoice(path);
        click(&wizard, "B_NAME");
        const QString shown = wizard.findChild<QLineEdit *>(QStringLiteral("E_NAME"))->text();
        QCOMPARE(wizard.findChild<QPushButton *>(QStringLiteral("B_NEXT"))->isEnabled(), accepted);
        if (accepted) {
            // On acceptance, the name field holds only the file name and the folder field holds
            // the folder with its trailing slash.
            QCOMPARE(shown, QFileInfo(path).fileName());
            QCOMPARE(wizard.findChild<QLineEdit *>(QStringLiteral("E_FOLDER"))->text(), folder);
            QCOMPARE(m_dialogs->count(QStringLiteral("information")), 0);
            click(&wizard, "B_NEXT");
            // Label12 is the finish action that writes the installation. A warning here would mean
            // that creation failed.
            click(&wizard, "Label12");
            QCOMPARE(m_dialogs->count(QStringLiteral("warning")), 0);
            QVERIFY(QFile::exists(path));
        } else {
            // A refused name leaves the field empty. Exactly two dialogs appear, the save dialog
            // and then one information message. For a name that is too long, that message is two
            // texts joined by a carriage return.
            QVERIFY(shown.isEmpty());
            QCOMPARE(m_dialogs->kinds(), QStringList({QStringLiteral("saveFile"), QStringLiteral("information")}));
            const QString expected = exists ? Lang::text(QStringLiteral("F_New_Inst2_MENSA00"))
                                            : Lang::text(QStringLiteral("F_New_Inst2_MENSA01")) + QLatin1Char('\r')
                                                  + Lang::text(QStringLiteral("F_New_Inst2_MENSA02"));
            QCOMPARE(m_dialogs->calls().last().text, expected);
        }
    }

    // The name chosen becomes the installation file with ".axo" added when
    // it lacks it; an existing installation is never emptied, whatever the
    // spelling of its name.
    void chosenNames_data()
    {
        // An empty file column marks a name that must be refused.
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("file"); // empty: refused
        // ".axo" is appended after the other extension rather than replacing it.
        QTest::newRow("other extension") << "Src.xyz" << "Src.xyz.axo";
        // "Src" becomes Src.axo, the installation created below, so it is refused. "SRC.AXO" is
        // refused as well, because the existing name is matched without regard to case.
        QTest::newRow("no extension, existing") << "Src" << "";
        QTest::newRow("upper case, existing") << "SRC.AXO" << "";
        // A name that is only the extension has an empty base and is refused.
        QTest::newRow("empty name") << ".axo" << "";
        // An upper-case extension is stored in lower case.
        QTest::newRow("upper-case extension") << "New.AXO" << "New.axo";
    }
    void chosenNames()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, file);
        const QString work = m_folders->workDir();
        // The source gets one block, so that emptying it would show in readBlocks below.
        QVERIFY(InstallationStore::createInstallation(work, QStringLiteral("Src"), InstallationStore::Connection::Local,
                                                      QString(), QString()));
        QVERIFY(InstallationStore::addBlock(work, QStringLiteral("Src"), {QStringLiteral("North"), 1, 1, {}}));
        QFile src(work + QStringLiteral("Src.axo"));
        QVERIFY(src.open(QIODevice::ReadOnly));
        // The bytes and the file list are kept from before the wizard runs, so a refusal can be
        // shown to write nothing and to leave the source byte for byte the same.
        const QByteArray before = src.readAll();
        src.close();
        const QStringList filesBefore = QDir(work).entryList(QDir::Files);

        TF_New_Inst2 wizard(m_state);
        wizard.show();
        click(&wizard, "L_NUEVA");
        m_dialogs->queueChoice(work + chosen);
        click(&wizard, "B_NAME");
        if (file.isEmpty()) {
            QCOMPARE(m_dialogs->count(QStringLiteral("information")), 1);
            QVERIFY(!wizard.findChild<QPushButton *>(QStringLiteral("B_NEXT"))->isEnabled());
            QCOMPARE(QDir(work).entryList(QDir::Files), filesBefore);
        } else {
            QCOMPARE(wizard.findChild<QLineEdit *>(QStringLiteral("E_NAME"))->text(), file);
            click(&wizard, "B_NEXT");
            click(&wizard, "Label12");
            QCOMPARE(m_dialogs->count(QStringLiteral("warning")), 0);
            QVERIFY(QFile::exists(work + file));
            QCOMPARE(wizard.createdPath(), work + file);
        }
        // Runs for every row: neither accepting nor refusing a name may touch the existing
        // installation.
        QVERIFY(src.open(QIODevice::ReadOnly));
        QCOMPARE(src.readAll(), before);
        QCOMPARE(InstallationFile(work, QStringLiteral("Src")).readBlocks().size(), 1);
    }

    // The port entries offered and the port the created installation keeps.
    void portText_data()
    {
        // -1 means no port is marked for inclusion, so the combo must be empty.
        QTest::addColumn<int>("entry");        // entry chosen, -1 for none offered
        QTest::addColumn<QString>("port");
        QTest::newRow("port 3") << 0 << "COM3";
        QTest::newRow("port 12") << 1 << "COM12";
        QTest::newRow("no port included") << -1 << "";
    }
    void portText()
    {
        QFETCH(int, entry);
        QFETCH(QString, port);
        if (entry >= 0) {
            // Index 2 is offered as COM3 and index 11 as COM12, each followed by its description,
            // as the expected item texts below show.
            m_state.settings.ports[2] = QStringLiteral("Include");
            m_state.settings.portsDesc[2] = QStringLiteral("Lobby bus");
            m_state.settings.ports[11] = QStringLiteral("INCLUDE"); // without regard to case
            m_state.settings.portsDesc[11] = QStringLiteral("Tower bus");
            // A port marked "Exclude" is not offered, which keeps the count at 2.
            m_state.settings.ports[5] = QStringLiteral("Exclude");
        }
        TF_New_Inst2 wizard(m_state);
        wizard.show();
        click(&wizard, "L_NUEVA");
        auto *ports = wizard.findChild<QComboBox *>(QStringLiteral("C_PORT"));
        // The combo is not editable, so only an offered port can be chosen.
        QVERIFY(!ports->isEditable());
        if (entry >= 0) {
            QCOMPARE(ports->count(), 2);
            QCOMPARE(ports->itemText(0), QStringLiteral("COM3 Lobby bus"));
            QCOMPARE(ports->itemText(1), QStringLiteral("COM12 Tower bus"));
            // The first offered port is selected before the user picks one.
            QCOMPARE(ports->currentIndex(), 0);
            ports->setCurrentIndex(entry);
        } else {
            QCOMPARE(ports->count(), 0);
        }
        const QString path = newFolder() + QStringLiteral("P.axo");
        m_dialogs->queueChoice(path);
        click(&wizard, "B_NAME");
        click(&wizard, "B_NEXT");
        // With a name accepted, Next leads directly to the finish page.
        QCOMPARE(wizard.state(), TF_New_Inst2::Finish);
        click(&wizard, "Label12");
        QCOMPARE(m_dialogs->count(QStringLiteral("warning")), 0);
        QVERIFY(QFile::exists(path));
        // The chosen port is stored in the PUERTO field of the new installation's P_Port.db and is
        // also copied into the shared settings. With no port offered, both hold an empty string.
        QCOMPARE(firstRow(newFolder(), QStringLiteral("P_Port.db"), QStringLiteral("PUERTO")), port);
        QCOMPARE(m_state.settings.sysPort, port);
    }

    // From the frame: "New Installation" is enabled, runs the wizard, a
    // modem installation is created with its phone number, the settings are
    // written and the installation is opened.
    void createFromFrame()
    {
        TMainForm form(m_state);
        form.setAutoFirstShowing(false);
        // The command stays disabled until attachNewInstallation connects it to the wizard.
        QVERIFY(!form.command(QStringLiteral("FileNewItem"))->isEnabled());
        attachNewInstallation(form);
        QVERIFY(form.command(QStringLiteral("FileNewItem"))->isEnabled());
        QVERIFY(form.command(QStringLiteral("B_NUEVA"))->isEnabled());
        QStringList opened;
        // The opener is replaced so the case records the path instead of opening the installation.
        // Returning true reports that it opened.
        form.setInstallationOpener([&](TMainForm &, const QString &path) {
            opened << path;
            return true;
        });

        const QString folder = newFolder() + QStringLiteral("new/");
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("Tower.axo");
        // The save dialog answers without an extension, so the created file is Tower.axo.
        m_dialogs->queueChoice(folder + QStringLiteral("Tower")); // the extension is added
        // Triggering the command runs the wizard modally, so its steps are scripted to run when a
        // dialog named F_New_Inst2 appears. A remaining() of 0 shows that it appeared, and an
        // empty unexpected() shows that no other modal dialog did.
        ModalScript script;
        QStringList shownSummary;
        script.expect(QStringLiteral("F_New_Inst2"), [&](QDialog *d) {
            click(d, "L_NUEVA");
            click(d, "B_NAME");
            // R2 selects the modem connection, as the summary and TIPO_CONEXION confirm below.
            click(d, "R2");
            QTest::keyClicks(d->findChild<QLineEdit *>(QStringLiteral("E_PHONE")), QStringLiteral("93 555x,12"));
            click(d, "B_NEXT");
            // The summary is read before Label12 finishes the wizard.
            shownSummary = summary(d);
            click(d, "Label12");
        });
        form.command(QStringLiteral("FileNewItem"))->trigger();
        QCOMPARE(script.remaining(), 0);
        QVERIFY(script.unexpected().isEmpty());

        QCOMPARE(shownSummary, QStringList({QStringLiteral("Install Name=Tower.axo"), QStringLiteral("Work Folder=") + folder,
                                            QStringLiteral("AXO=OK"), QStringLiteral("Connection=Modem")}));
        QCOMPARE(opened, QStringList{path});
        QVERIFY(QFile::exists(path));
        QCOMPARE(firstRow(folder, QStringLiteral("Tower_connec.db"), QStringLiteral("TIPO_CONEXION")), QStringLiteral("MODEM"));
        // The letter typed in the phone number was not taken.
        QCOMPARE(firstRow(folder, QStringLiteral("Tower_connec.db"), QStringLiteral("TELEFONO")), QStringLiteral("93 555,12"));
        // Creating the installation also writes it as the last one used, under Ultima_inst, and
        // writes its folder as Senda.
        ProfileFile settings(Paths::configDir() + QStringLiteral("VELTRONA.INI"));
        QCOMPARE(settings.readString(QStringLiteral("General"), QStringLiteral("Ultima_inst")), path);
        QCOMPARE(settings.readString(QStringLiteral("General"), QStringLiteral("Senda")), folder);
    }

    // Cloning: the blocks are listed with their components, one is renamed
    // and given a new code, and Confirm copies both blocks.
    void cloneCopiesBlocks()
    {
        const QString source = makeSource();
        const QString target = m_folders->workDir() + QStringLiteral("Copy.axo");
        TF_New_Inst2 wizard(m_state);
        wizard.show();
        click(&wizard, "L_CLONAR");
        QCOMPARE(wizard.state(), TF_New_Inst2::ClonePage);
        m_dialogs->queueChoice(source);
        // B_SOURCE opens an open dialog whose filter ends in "*.axo", and it answers with the
        // queued Site.axo.
        click(&wizard, "B_SOURCE");
        // The source is picked with an open dialog of installation files.
        QCOMPARE(m_dialogs->kinds(), QStringList{QStringLiteral("openFile")});
        QVERIFY(m_dialogs->calls().at(0).extra.endsWith(QStringLiteral("*.axo")));
        // L_COUNT shows the number of source blocks.
        QCOMPARE(wizard.findChild<QLabel *>(QStringLiteral("L_COUNT"))->text(), QStringLiteral("2"));
        auto *blocks = wizard.findChild<QTreeWidget *>(QStringLiteral("Lista_BLOCKS"));
        // Codes are shown as two digits, so South's code 2 appears as "02". The third column holds
        // the block's type text.
        QCOMPARE(blocks->topLevelItem(1)->text(0), QStringLiteral("02"));
        QCOMPARE(blocks->topLevelItem(1)->text(2), Lang::text(QStringLiteral("TIPO_INS3")));
        // Selecting South fills Lista_COMP with the eight components, and each item's UserRole
        // holds whether South has that component.
        blocks->setCurrentItem(blocks->topLevelItem(1));
        auto *marks = wizard.findChild<QListWidget *>(QStringLiteral("Lista_COMP"));
        QCOMPARE(marks->count(), 8);
        QList<bool> present;
        for (int i = 0; i < marks->count(); ++i)
            present << marks->item(i)->data(Qt::UserRole).toBool();
        QCOMPARE(present, QList<bool>({true, true, false, false, false, false, false, false}));

        ModalScript script;
        // B_NX opens the F_NewInsta2_VALUES dialog for the selected block. Here it renames South
        // to East with code 7.
        script.expect(QStringLiteral("F_NewInsta2_VALUES"), [](QDialog *d) {
            ModalScript::type(d, QStringLiteral("E_NAME"), QStringLiteral("East"));
            ModalScript::type(d, QStringLiteral("E_CODE"), QStringLiteral("7"));
            ModalScript::click(d, QStringLiteral("B_CONFIRM"));
        });
        click(&wizard, "B_NX");
        QCOMPARE(script.remaining(), 0);
        QCOMPARE(blocks->topLevelItem(1)->text(1), QStringLiteral("East"));
        // Next stays disabled until the target file is chosen with B_NEW_NAME.
        QVERIFY(!wizard.findChild<QPushButton *>(QStringLiteral("B_NEXT"))->isEnabled());
        m_dialogs->queueChoice(target);
        click(&wizard, "B_NEW_NAME");
        click(&wizard, "B_NEXT");
        // For a clone, the summary lists each block as name=two-digit code in place of the AXO and
        // connection rows.
        QCOMPARE(summary(&wizard), QStringList({QStringLiteral("Install Name=Copy.axo"),
                                                QStringLiteral("Work Folder=") + m_folders->workDir(),
                                                QStringLiteral("North=01"), QStringLiteral("East=07")}));
        click(&wizard, "Label12");
        QCOMPARE(m_dialogs->count(QStringLiteral("warning")), 0);

        const QList<BlockRecord> records = InstallationFile(m_folders->workDir(), QStringLiteral("Copy")).readBlocks();
        QCOMPARE(records.size(), 2);
        QCOMPARE(records[0].name(), QStringLiteral("North"));
        QCOMPARE(records[0].code(), 1);
        QCOMPARE(records[1].name(), QStringLiteral("East"));
        QCOMPARE(records[1].code(), 7);
        // East keeps South's type and components. Its tables take the new installation and block
        // names, as in Copy_East_Users.db.
        QCOMPARE(records[1].text(BlockRecord::TypeText), Lang::text(QStringLiteral("TIPO_INS3")));
        QVERIFY(QFile::exists(m_folders->workDir() + QStringLiteral("Copy_East_Users.db")));
        const Components::Flags east = SharedTables::readComponents(m_folders->workDir(), QStringLiteral("Copy_East"));
        QCOMPARE(east, (Components::Flags{true, true, false, false, false, false, false, false}));
        // The tree read back from Copy has one child under its root for each block.
        QCOMPARE(InstallationStore::loadTree(m_folders->workDir(), QStringLiteral("Copy")).root().children.size(), 2);
        // The source is left as it was.
        QCOMPARE(InstallationFile(m_folders->workDir(), QStringLiteral("Site")).readBlocks().size(), 2);
    }

    // A clone whose source lacks a table of a listed block is refused,
    // naming the table, before anything of the new installation is written.
    void cloneRefusesMissingTable()
    {
        const QString source = makeSource();
        const QString work = m_folders->workDir();
        // Deleting one of South's tables makes the source incomplete for a block that is still
        // listed.
        QVERIFY(QFile::remove(work + QStringLiteral("Site_South_Zones.db")));
        TF_New_Inst2 wizard(m_state);
        wizard.show();
        click(&wizard, "L_CLONAR");
        m_dialogs->queueChoice(source);
        click(&wizard, "B_SOURCE");
        m_dialogs->queueChoice(work + QStringLiteral("Copy.axo"));
        click(&wizard, "B_NEW_NAME");
        click(&wizard, "B_NEXT");
        click(&wizard, "Label12");
        QCOMPARE(m_dialogs->count(QStringLiteral("warning")), 1);
        // The warning names the full path of the missing table. No Copy* file exists afterwards,
        // so the check runs before any writing.
        QVERIFY(m_dialogs->calls().last().text.contains(work + QStringLiteral("Site_South_Zones.db")));
        QVERIFY(QDir(work).entryList({QStringLiteral("Copy*")}, QDir::Files).isEmpty());
    }

    // Removing every block leaves "No Blocks"; Back from the finish page
    // returns to the clone page; two blocks given one code are refused
    // before anything is written.
    void cloneListEdits()
    {
        const QString source = makeSource();
        TF_New_Inst2 wizard(m_state);
        wizard.show();
        click(&wizard, "L_CLONAR");
        m_dialogs->queueChoice(source);
        click(&wizard, "B_SOURCE");
        m_dialogs->queueChoice(m_folders->workDir() + QStringLiteral("Dup.axo"));
        click(&wizard, "B_NEW_NAME");

        // Block South takes North's code: refused on Confirm.
        ModalScript script;
        // E_NAME is left as it is, so South keeps its name. "01" is read as North's code 1, which
        // makes the two codes collide.
        script.expect(QStringLiteral("F_NewInsta2_VALUES"), [](QDialog *d) {
            ModalScript::type(d, QStringLiteral("E_CODE"), QStringLiteral("01"));
            ModalScript::click(d, QStringLiteral("B_CONFIRM"));
        });
        auto *blocks = wizard.findChild<QTreeWidget *>(QStringLiteral("Lista_BLOCKS"));
        blocks->setCurrentItem(blocks->topLevelItem(1));
        click(&wizard, "B_NX");
        click(&wizard, "B_NEXT");
        click(&wizard, "Label12");
        // The collision gives one warning, writes neither Dup.axo nor its port table, and leaves
        // the wizard on the finish page.
        QCOMPARE(m_dialogs->count(QStringLiteral("warning")), 1);
        QVERIFY(!QFile::exists(m_folders->workDir() + QStringLiteral("Dup.axo")));
        QVERIFY(!QFile::exists(m_folders->workDir() + QStringLiteral("Dup_Port.db")));
        QCOMPARE(wizard.state(), TF_New_Inst2::Finish);

        // Back from the finish page returns to the clone page with its block list intact.
        click(&wizard, "B_BACK");
        QCOMPARE(wizard.state(), TF_New_Inst2::ClonePage);
        // B_NOT_CREATE asks for confirmation before removing the current block, and answering no
        // keeps both blocks. The two answers of yes that follow remove both.
        m_dialogs->queueConfirm(false); // "No" keeps the block
        click(&wizard, "B_NOT_CREATE");
        QCOMPARE(blocks->topLevelItemCount(), 2);
        m_dialogs->queueConfirm(true);
        m_dialogs->queueConfirm(true);
        click(&wizard, "B_NOT_CREATE");
        click(&wizard, "B_NOT_CREATE");
        QCOMPARE(blocks->topLevelItemCount(), 0);
        // The last message shown is the one given when the block list has become empty.
        QCOMPARE(m_dialogs->calls().last().text, Lang::text(QStringLiteral("F_New_Inst2_MENSA09")));
        click(&wizard, "B_NEXT");
        // mid(2) skips the name and folder rows. An empty clone is summarised like a new
        // installation, with a local connection.
        QCOMPARE(summary(&wizard).mid(2), QStringList({QStringLiteral("No Blocks=Empty installation"),
                                                       QStringLiteral("Connection=Local")}));
        click(&wizard, "Label12");
        QCOMPARE(InstallationFile(m_folders->workDir(), QStringLiteral("Dup")).readBlocks().size(), 0);
    }

    // The fields filled only by the file dialogs cannot be typed in and do
    // not look as if they could: their background is not the one of the
    // phone field when it can be typed in.
    void chosenFieldsLookReadOnly()
    {
        TF_New_Inst2 wizard(m_state);
        wizard.show();
        click(&wizard, "L_NUEVA");
        // The phone field's base colour is taken as the look of a field that can be typed in.
        const QColor typed = wizard.findChild<QLineEdit *>(QStringLiteral("E_PHONE"))->palette().color(QPalette::Active, QPalette::Base);
        for (const char *name : {"E_NAME", "E_FOLDER"}) {
            auto *edit = wizard.findChild<QLineEdit *>(QLatin1String(name));
            QVERIFY2(edit->isReadOnly(), name);
            QVERIFY2(edit->palette().color(QPalette::Active, QPalette::Base) != typed, name);
        }
    }
};

// QTEST_MAIN creates the application and runs every private slot as a test case. The moc include
// is needed because a Q_OBJECT class is defined in this source file.
QTEST_MAIN(TstNewInstallation)
#include "tst_new_installation.moc"
