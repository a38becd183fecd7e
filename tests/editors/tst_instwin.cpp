// The installation window: what its lists show, how it is opened from the
// main window, which commands a selection allows, dragging components and
// the level 2 operator's block list. Windows are driven by object name over
// installations built with the store's own operations.
#include "app/Main.h"
#include "app/Program.h"
#include "app/RunningLanguage.h"
#include "editors/InstWinRules.h"
#include "editors/ItemLists.h"
#include "editors/ui/EditorRegistry.h"
#include "editors/ui/F_Princ.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "platform/Paths.h"
#include "platform/ProfileFile.h"
#include "store/InstallationFile.h"
#include "store/InstallationStore.h"
#include "store/InstallationTree.h"
#include "store/engine/Table.h"
#include "support/ModalScript.h"
#include "support/ScriptedDialogs.h"
#include "support/TestPaths.h"
#include "transfer/ui/F_Asist00.h"

#include <QRegularExpression>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QTimer>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace ItemLists;

namespace {

// "FIELD=value;FIELD=value": true/false become booleans, other values texts.
Row rowOf(const QString &fields)
{
    // Splits the text on ';' and drops empty pieces, so a trailing or doubled ';' adds nothing.
    // The result for "codigo=01;z0=true" is CODIGO as the text "01" and Z0 as the boolean true.
    Row row;
    for (const QString &pair : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // The field name is the text before the first '=', upper-cased, so lower-case names in the
        // test data still match the upper-case column names.
        const QString field = pair.section(QLatin1Char('='), 0, 0).toUpper();
        // The value is everything after the first '=', so a later '=' stays inside it. "T_USER="
        // gives an empty text, and a piece with no '=' gives an empty value.
        const QString value = pair.section(QLatin1Char('='), 1);
        // Only the exact lower-case words become booleans; "TRUE" or "1" stay texts.
        if (value == QLatin1String("true") || value == QLatin1String("false"))
            row.insert(field, value == QLatin1String("true"));
        else
            row.insert(field, value);
    }
    return row;
}

// One Row per line, in the same order. An empty list gives no rows, which the list cases use for
// "no profiles".
QList<Row> rowsOf(const QStringList &lines)
{
    QList<Row> rows;
    for (const QString &s : lines)
        rows << rowOf(s);
    return rows;
}

// The installation name used to create, read and store the test installation. The literal "Tower"
// also appears in expected captions, titles and the users table file name, so those must change
// with it.
const char *kInst = "Tower";

// Flags by ORDEN: ACC, APT, ACT, LCT, SCH, GUD, IND, ALA.
Components::Flags allComponents() { return {true, true, true, true, true, true, true, true}; }

} // namespace

// QtTest calls init before each private slot and cleanup after it, so every test starts with fresh
// folders, fresh scripted dialogs and no commands, editor or session provider left over from an
// earlier test.
class TstInstWin : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolders> m_folders;
    // Supplies the answers queued for file dialogs and records the dialogs shown, which the tests
    // count to check for warnings.
    std::unique_ptr<ScriptedDialogs> m_dialogs;

    // Tower in `folder`: North (code 5, every component) and South (code 7,
    // accesses and apartments).
    static QString makeInstallation(const QString &folder)
    {
        // Creates the folder first, because the "elsewhere/" case uses a folder that does not
        // exist yet. The folder must end with '/', since the returned path is built by plain
        // concatenation.
        QDir().mkpath(folder);
        const QString inst = QLatin1String(kInst);
        // Any failed store step returns an empty path, which callers check with QVERIFY. The port
        // "COM3" given here is the one openFromOtherFolder expects in the settings file.
        if (!InstallationStore::createInstallation(folder, inst, InstallationStore::Connection::Local, QString(),
                                                   QStringLiteral("COM3")))
            return QString();
        // The third value is 1 for North and 2 for South. level2BlockList relies on South being of
        // type 2 when it expects the PIN column.
        InstallationStore::NewBlock north{QStringLiteral("North"), 5, 1, allComponents()};
        // Only the first two flags are set, so South gets exactly two components. dragComponent
        // checks that count of 2, and newComponent expects it to grow to 3.
        InstallationStore::NewBlock south{QStringLiteral("South"), 7, 2, {true, true, false, false, false, false, false, false}};
        if (!InstallationStore::addBlock(folder, inst, north) || !InstallationStore::addBlock(folder, inst, south))
            return QString();
        // For example, folder "…/elsewhere/" gives "…/elsewhere/Tower.axo".
        return folder + inst + QStringLiteral(".axo");
    }

    // Appends one user row to the users table of `block`. `profile` is a QVariant so the tests can
    // pass a profile number that exists (126) or one that does not (9).
    static void addUser(const QString &folder, const QString &block, const QString &number, const QString &name,
                        const QVariant &profile)
    {
        // The table file name has "Tower" written in, matching kInst.
        Table users(folder, QStringLiteral("Tower_%1_Users.db").arg(block));
        // Opens the table, starts a new row, fills it and posts it. The fields set between append
        // and post make up that one row.
        users.open();
        users.append();
        users.setText(QStringLiteral("N_USUARIO"), number);
        users.setText(QStringLiteral("NOMBRE"), name);
        users.setValue(QStringLiteral("PERFIL"), profile);
        // ES_USR is set to true for every user added here.
        users.setBoolean(QStringLiteral("ES_USR"), true);
        users.post();
    }

    // Opens `path` through the main window's "Open Installation" command.
    static TF_Principal *openThroughMainForm(TMainForm &form, ScriptedDialogs &dialogs, const QString &path)
    {
        // The window is attached before the command is looked up. If "FileOpenItem" is missing or
        // disabled, the helper returns nullptr and the caller's QVERIFY fails.
        Program::attachInstallationWindow(form);
        // The queued path is the answer the open dialog returns, so no real dialog waits for
        // input.
        dialogs.queueChoice(path);
        QAction *open = form.command(QStringLiteral("FileOpenItem"));
        if (!open || !open->isEnabled())
            return nullptr;
        open->trigger();
        // The newest subwindow is the last one. languageSwitchWithAWindowOpen depends on this to
        // get the second window rather than the first.
        const QList<QMdiSubWindow *> subs = form.mdiArea()->subWindowList();
        // The cast gives nullptr when the subwindow does not hold a TF_Principal.
        return subs.isEmpty() ? nullptr : qobject_cast<TF_Principal *>(subs.last()->widget());
    }

    // Walks from the single top-level item, the installation root, taking each index as a child of
    // the item before. An empty path gives the root, and {0, 5} gives the sixth child of the first
    // block.
    static QTreeWidgetItem *node(TF_Principal *w, const QList<int> &path)
    {
        QTreeWidgetItem *item = w->tree()->topLevelItem(0);
        for (int i : path)
            item = item->child(i);
        return item;
    }

    // Compares captions with Lang::word(key) in the current running language, so after a language
    // switch it only finds nodes in windows built with the new words. It returns nullptr when no
    // child matches.
    static QTreeWidgetItem *childByKey(QTreeWidgetItem *parent, const QString &key)
    {
        for (int i = 0; i < parent->childCount(); ++i)
            if (parent->child(i)->text(0) == Lang::word(key))
                return parent->child(i);
        return nullptr;
    }

private slots:
    // Commands, the users editor and the session provider are registered through static calls on
    // TF_Principal and EditorRegistry, so they outlive a window. They are removed here so one
    // test's lambdas, which capture its locals, never run in another test.
    void init()
    {
        m_folders = std::make_unique<TestFolders>();
        QVERIFY2(m_folders->isValid(), qPrintable(m_folders->error()));
        // English is opened so the expected literals such as "Number of Blocks : 2" and "Objects :
        // 2" match.
        QVERIFY(Lang::open(Lang::filePath(), QStringLiteral("ENGLISH")));
        m_dialogs = std::make_unique<ScriptedDialogs>();
        for (const char *name : {"SEND", "NEW_BLOCK", "AUTO_TEST"})
            TF_Principal::unregisterCommand(QLatin1String(name));
        EditorRegistry::remove(ItemLists::KindUSR);
        // An empty provider means no open session reports a central unit.
        TF_Principal::setSessionCu({});
    }
    void cleanup()
    {
        // Restores English because languageSwitchWithAWindowOpen switches to Spanish. The dialogs
        // are dropped before the folders.
        RunningLanguage::switchTo(QStringLiteral("ENGLISH"));
        m_dialogs.reset();
        m_folders.reset();
    }

    // The rows, the count and one cell of each list kind.
    void lists_data()
    {
        // "shown" is the number of displayed rows and "count" is list.count. "row" and "column"
        // pick the cell compared with "cell", and a row of -1 skips that check.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("profiles");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("cell");

        const QStringList none;
        // The guard unit without CODIGO is not shown but is counted: 1 shown, 2 counted. The only
        // shown row is Gate, so column 1 of row 0 is "Gate".
        QTest::newRow("guard unit without code: not shown, counted")
            << int(KindGUA) << QStringList{"CODIGO=01;DESCRIPCION=Gate", "DESCRIPCION=Lost"} << none << 1 << 2 << 0 << 1 << "Gate";
        // The row without a code is hidden, so row 0 is Lobby and its column 0 is "123".
        QTest::newRow("indoor panel without code")
            << int(KindIND) << QStringList{"DESCRIPCION=Hall", "CODIGO=123;DESCRIPCION=Lobby"} << none << 1 << 2 << 0 << 0 << "123";
        // The first interval ends at the three-digit "130", and column 2 is expected to be empty
        // for it.
        QTest::newRow("timetable with a short first interval")
            << int(KindTIM) << QStringList{"NUMERO=1;NOMBRE=Day;HORA_INI1=0800;HORA_FIN1=130;HORA_INI2=1500;HORA_FIN2=1900"}
            << none << 1 << 1 << 0 << 2 << "";
        // The second interval 1500/1900 shows as "15:00--19:00" in column 3. The row holding only
        // NUMERO=2 is neither shown nor counted.
        QTest::newRow("timetable second interval")
            << int(KindTIM) << QStringList{"NUMERO=1;NOMBRE=Day;HORA_INI2=1500;HORA_FIN2=1900", "NUMERO=2"}
            << none << 1 << 1 << 0 << 3 << "15:00--19:00";
        // Both users are shown. Ann's profile 9 is not in the profiles list, so her column 4 is
        // empty, while Bob's profile 1 gives "Staff".
        QTest::newRow("user whose profile does not exist")
            << int(KindUSR) << QStringList{"N_USUARIO=1;NOMBRE=Ann;PERFIL=9", "N_USUARIO=2;NOMBRE=Bob;PERFIL=1"}
            << QStringList{"NUMERO_PERFIL=1;DESCRIPCION=Staff"} << 2 << 2 << 0 << 4 << "";
        QTest::newRow("user with a profile")
            << int(KindUSR) << QStringList{"N_USUARIO=1;NOMBRE=Ann;PERFIL=9", "N_USUARIO=2;NOMBRE=Bob;PERFIL=1"}
            << QStringList{"NUMERO_PERFIL=1;DESCRIPCION=Staff"} << 2 << 2 << 1 << 4 << "Staff";
        // A user with no PERFIL field is not matched to profile 0, so the cell stays empty even
        // though a profile numbered 0 exists.
        QTest::newRow("user without a profile")
            << int(KindUSR) << QStringList{"N_USUARIO=1;NOMBRE=Ann"} << QStringList{"NUMERO_PERFIL=0;DESCRIPCION=Zero"}
            << 1 << 1 << 0 << 4 << "";
        // Profile 126 shows "System" in column 0. The second row, holding only a number, is
        // neither shown nor counted.
        QTest::newRow("system profile number")
            << int(KindPRO) << QStringList{"NUMERO_PERFIL=126;DESCRIPCION=Superusers", "NUMERO_PERFIL=3"} << none << 1 << 1
            << 0 << 0 << "System";
        // For profile 120, column 3 shows " --", including the leading space.
        QTest::newRow("system profile areas")
            << int(KindPRO) << QStringList{"NUMERO_PERFIL=120;DESCRIPCION=Reset"} << none << 1 << 1 << 0 << 3 << " --";
        // With P2GZ=2, column 3 shows "OK" and column 2 shows "X"; the next case checks column 2.
        QTest::newRow("ordinary profile areas")
            << int(KindPRO) << QStringList{"NUMERO_PERFIL=4;DESCRIPCION=Staff;P2GZ=2"} << none << 1 << 1 << 0 << 3 << "OK";
        QTest::newRow("ordinary profile empty area")
            << int(KindPRO) << QStringList{"NUMERO_PERFIL=4;DESCRIPCION=Staff;P2GZ=2"} << none << 1 << 1 << 0 << 2 << "X";
        // The zones set to true are joined in listed order, "Z0Z3Z17", and the false Z4 is left
        // out. The row holding only NUMERO=2 is not listed.
        QTest::newRow("area zones")
            << int(KindARE) << QStringList{"NUMERO=1;DESCRIPCION=Hall;Z0=true;Z3=true;Z17=true;Z4=false", "NUMERO=2"}
            << none << 1 << 1 << 0 << 2 << "Z0Z3Z17";
        // The four-digit START 0730 shows as "07:30" in column 4. The two-digit END 73 is shown as
        // stored in column 5, checked by the next case.
        QTest::newRow("scheduler time")
            << int(KindSCH) << QStringList{"NUMERO=1;START=0730;END=73"} << none << 1 << 1 << 0 << 4 << "07:30";
        QTest::newRow("scheduler short time as stored")
            << int(KindSCH) << QStringList{"NUMERO=1;START=0730;END=73"} << none << 1 << 1 << 0 << 5 << "73";
        // The four-digit END 0601 is split into two pairs, "06/01", in column 2.
        QTest::newRow("holiday period date")
            << int(KindPER) << QStringList{"DESCRIPCION=Xmas;START=2412;END=0601"} << none << 1 << 1 << 0 << 2 << "06/01";
        QTest::newRow("individual day")
            << int(KindIVD) << QStringList{"DESCRIPCION=May;DIA=0105"} << none << 1 << 1 << 0 << 1 << "01/05";
        // Only the row with ES_USR true is shown or counted. ES_USR false and a missing ES_USR are
        // both left out.
        QTest::newRow("apartments are users with ES_USR")
            << int(KindAPA) << QStringList{"NOMBRE=1A;ES_USR=true", "NOMBRE=1B;ES_USR=false", "NOMBRE=1C"} << none << 1 << 1
            << 0 << 0 << "1A";
        // Only zone 0, which has a description, is shown and counted.
        QTest::newRow("zones with a description")
            << int(KindZON) << QStringList{"N_ZONA=0;DESCRIPCION=Garden", "N_ZONA=1", "N_ZONA=2"} << none << 1 << 1 << 0 << 1
            << "Garden";
        // Both sensor groups are shown. MINUTOS true gives "Minutes" in column 4.
        QTest::newRow("sensor time unit")
            << int(KindSEN) << QStringList{"GRUPO=0;MINUTOS=true", "GRUPO=1"} << none << 2 << 2 << 0 << 4 << "Minutes";
        // With both times empty there is no row, but the list still counts 1. A row of -1 skips
        // the cell check.
        QTest::newRow("lift times empty: no row, counted")
            << int(KindLTM) << QStringList{"T_USER=;T_VISITOR="} << none << 0 << 1 << -1 << 0 << "";
        QTest::newRow("lift times") << int(KindLTM) << QStringList{"T_USER=0;T_VISITOR=5"} << none << 1 << 1 << 0 << 1 << "5";
        // The floor value keeps its leading zero, "09", in column 6.
        QTest::newRow("licence floors")
            << int(KindLIC) << QStringList{"NUMERO=0;DESCRIPCION=Top;PL_NR5=09"} << none << 1 << 1 << 0 << 6 << "09";
    }
    void lists()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, profiles);
        QFETCH(int, shown);
        QFETCH(int, count);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, cell);
        Input in;
        in.kind = kind;
        in.rows = rowsOf(rows);
        in.profiles = rowsOf(profiles);
        // Builds the list straight from the rows, with no window. The loop below holds every row
        // to exactly as many cells as there are columns.
        const ItemList list = build(in);
        QCOMPARE(list.rows.size(), shown);
        QCOMPARE(list.count, count);
        for (const ListRow &r : list.rows)
            QCOMPARE(r.cells.size(), list.columns.size());
        // The guard stops the check from indexing into a list with no rows.
        if (row >= 0)
            QCOMPARE(list.rows[row].cells[column], cell);
    }

    // "System" is red only in the profiles list, or in any list when level2 is true. The system
    // profile's name is red in users, and "NO" is red italic.
    void cellStyles_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("level2");
        QTest::addColumn<int>("style");
        QTest::newRow("System in profiles") << "System" << int(KindPRO) << false << int(CellStyle::Red);
        QTest::newRow("System in accesses") << "System" << int(KindACC) << false << int(CellStyle::Plain);
        QTest::newRow("System for level 2") << "System" << int(KindACC) << true << int(CellStyle::Red);
        QTest::newRow("system profile name in users") << "Superusers" << int(KindUSR) << false << int(CellStyle::Red);
        QTest::newRow("not accepted") << "NO" << int(KindZON) << false << int(CellStyle::RedItalic);
        QTest::newRow("plain") << "Hall" << int(KindUSR) << false << int(CellStyle::Plain);
    }
    void cellStyles()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(bool, level2);
        QFETCH(int, style);
        // Compared as int because cellStyle returns a CellStyle enum value.
        QCOMPARE(int(cellStyle(text, kind, level2)), style);
    }

    // Opening an installation from another folder makes that folder the work
    // folder and records it, the installation's port and the last installation.
    void openFromOtherFolder()
    {
        // A folder other than the work folder, ending with '/' as makeInstallation requires.
        const QString other = m_folders->root() + QStringLiteral("elsewhere/");
        const QString path = makeInstallation(other);
        QVERIFY(!path.isEmpty());
        // The form shares this state, so the work folder and installation name it sets on open are
        // read back here.
        ProgramState state;
        TMainForm form(state);
        TF_Principal *w = openThroughMainForm(form, *m_dialogs, path);
        QVERIFY(w);
        QCOMPARE(state.workFolder, other);
        QCOMPARE(state.installationName, QStringLiteral("Tower"));
        // blockCount returns text, so the count is compared as the string "2".
        QCOMPARE(w->blockCount(), QStringLiteral("2"));
        QCOMPARE(w->findChild<QLabel *>(QStringLiteral("L_NUM_BLOQUES"))->text(), QStringLiteral("Number of Blocks : 2"));
        QCOMPARE(w->tree()->topLevelItem(0)->text(0), QStringLiteral("Tower"));
        QCOMPARE(w->tree()->topLevelItem(0)->childCount(), 2);
        QCOMPARE(w->captionLine(), QStringLiteral("Installation : Tower"));
        // After opening, some page is current, shown by its non-empty object name.
        QVERIFY(!w->findChild<QStackedWidget *>(QStringLiteral("Pages"))->currentWidget()->objectName().isEmpty());
        // The settings are read back from the file in the config folder: the folder under Senda,
        // the .axo path under Ultima_inst and the port under Sys_Port.
        ProfileFile settings(Paths::configDir() + QStringLiteral("VELTRONA.INI"));
        QCOMPARE(settings.readString(QStringLiteral("General"), QStringLiteral("Senda")), other);
        QCOMPARE(settings.readString(QStringLiteral("General"), QStringLiteral("Ultima_inst")), path);
        QCOMPARE(settings.readString(QStringLiteral("General"), QStringLiteral("Sys_Port")), QStringLiteral("COM3"));
    }

    // The pages of grouping nodes and the users list of a block.
    void selection()
    {
        const QString path = makeInstallation(m_folders->workDir());
        // Both users go into North only: Ann with the missing profile 9 and Bob with profile 126.
        addUser(m_folders->workDir(), QStringLiteral("North"), QStringLiteral("1"), QStringLiteral("Ann"), 9);
        addUser(m_folders->workDir(), QStringLiteral("North"), QStringLiteral("2"), QStringLiteral("Bob"), 126);
        ProgramState state;
        TMainForm form(state);
        TF_Principal *w = openThroughMainForm(form, *m_dialogs, path);
        QVERIFY(w);
        auto *pages = w->findChild<QStackedWidget *>(QStringLiteral("Pages"));
        QTreeWidgetItem *north = node(w, {0});
        w->tree()->setCurrentItem(north);
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("PANEL_BLOQUES"));
        QCOMPARE(w->captionLine(), QStringLiteral("Block : Tower \\ North"));
        QVERIFY(w->command(QStringLiteral("B_NEW_COMPONENT"))->isEnabled());
        // The block code 5 is shown with two digits, "05".
        QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("E_CODIGO"))->text(), QStringLiteral("05"));

        // ACT is found by its English word under North. Selecting it shows the accesses page and
        // disables new components, which are allowed only on a block.
        QTreeWidgetItem *act = childByKey(north, QStringLiteral("ACT"));
        QVERIFY(act);
        w->tree()->setCurrentItem(act);
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("Panel_C_ACCESOS"));
        QVERIFY(!w->command(QStringLiteral("B_NEW_COMPONENT"))->isEnabled());

        // USR under ACT shows the list page with 7 columns and both North users.
        w->tree()->setCurrentItem(childByKey(act, QStringLiteral("USR")));
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("PANEL_LISTA"));
        auto *list = w->findChild<QTreeWidget *>(QStringLiteral("Lista_Principal"));
        QCOMPARE(list->columnCount(), 7);
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(list->topLevelItem(0)->text(4), QString());           // profile 9 does not exist
        QCOMPARE(list->topLevelItem(1)->text(4), QStringLiteral("Superusers"));
        // Bob's profile cell is drawn in the red used for system names.
        QCOMPARE(list->topLevelItem(1)->foreground(4).color(), QColor(0xc6, 0x28, 0x28));
        QCOMPARE(w->findChild<QLabel *>(QStringLiteral("L_OBJETOS"))->text(), QStringLiteral("Objects : 2"));
        QVERIFY(w->command(QStringLiteral("B_FUSER"))->isVisible());
        // No users editor yet: "Edit" is there but says so.
        QVERIFY(!w->command(QStringLiteral("B_EDIT"))->isEnabled());
        QCOMPARE(w->command(QStringLiteral("B_EDIT"))->toolTip(), Lang::text(QStringLiteral("MainForm_NotAvailable")));

        // An editor registered for the kind: "Edit", its menu entry and the
        // double click open it on the selected row.
        QStringList opened;
        // The callback records "block:first key of the selected row". Each way of opening the
        // editor should add one entry.
        EditorRegistry::add(KindUSR, [&opened](TF_Principal &window) {
            opened << window.selectedBlock() + QLatin1Char(':') + window.selectedRowKey().value(0);
        });
        // The selection is changed away and back so the command states are computed again now that
        // an editor exists. Registering alone does not update the page already shown.
        w->tree()->setCurrentItem(north);
        w->tree()->setCurrentItem(childByKey(act, QStringLiteral("USR")));
        QVERIFY(w->command(QStringLiteral("B_EDIT"))->isEnabled());
        QVERIFY(w->command(QStringLiteral("M_EDIT_DATA"))->isEnabled());
        // Row 1 is Bob, number "2". "Edit" and the double click each record "North:2".
        list->setCurrentItem(list->topLevelItem(1));
        w->command(QStringLiteral("B_EDIT"))->trigger();
        emit list->itemDoubleClicked(list->topLevelItem(1), 0);
        QCOMPARE(opened, QStringList({"North:2", "North:2"}));
        // Another kind still has no editor.
        w->tree()->setCurrentItem(childByKey(act, QStringLiteral("PRO")));
        QVERIFY(!w->command(QStringLiteral("B_EDIT"))->isEnabled());
        // Removed here as well as in init, so the next test starts with no users editor.
        EditorRegistry::remove(KindUSR);
    }

    // With a session open on North, data of South cannot be sent.
    void upAxoDuringSession()
    {
        const QString path = makeInstallation(m_folders->workDir());
        ProgramState state;
        TMainForm form(state);
        TF_Principal *w = openThroughMainForm(form, *m_dialogs, path);
        QVERIFY(w);
        // "Send" stays disabled until a SEND command is registered.
        QAction *up = w->command(QStringLiteral("B_UPAXO"));
        QTreeWidgetItem *northAcc = childByKey(node(w, {0}), QStringLiteral("ACC"));
        QTreeWidgetItem *southAcc = childByKey(node(w, {1}), QStringLiteral("ACC"));
        w->tree()->setCurrentItem(northAcc);
        QVERIFY(!up->isEnabled());   // no send wizard attached
        int sent = 0;
        QString sentKey, sentBlock;
        TF_Principal::registerCommand(QStringLiteral("SEND"), [&](TF_Principal &win) {
            ++sent;
            sentKey = win.sendKey();
            sentBlock = win.selectedBlock();
        });
        // Registering a command does not change the selection, so the states are refreshed by
        // hand.
        w->refreshSelection();
        QVERIFY(up->isEnabled());
        // The session reports central unit 5, which is North's code. South's accesses (code 7)
        // then cannot be sent, while North's can.
        state.cuSessionOpen = true;
        TF_Principal::setSessionCu([] { return std::optional<int>(5); });
        w->tree()->setCurrentItem(southAcc);
        QVERIFY(!up->isEnabled());
        w->tree()->setCurrentItem(northAcc);
        QVERIFY(up->isEnabled());
        // The SEND callback receives the window, which reports key ACC and block North.
        up->trigger();
        QCOMPARE(sent, 1);
        QCOMPARE(sentKey, QStringLiteral("ACC"));
        QCOMPARE(sentBlock, QStringLiteral("North"));
        // With the installation root selected there is no component to send, so the command is
        // disabled.
        w->tree()->setCurrentItem(node(w, {}));
        QVERIFY(!up->isEnabled());
        state.cuSessionOpen = false;
    }

    // A component dropped on another component of its block moves before it;
    // any other drop changes nothing.
    void dragComponent_data()
    {
        // North starts as the unchanged list, and its SCH at index 5 is dragged. Dropped on index
        // 0 it becomes first. Dropped on ACT at index 7 it lands just before ACT, so after LFT.
        QTest::addColumn<QList<int>>("target");
        QTest::addColumn<QStringList>("northOrder");
        const QStringList unchanged = {"ACC", "APA", "GUA", "IND", "SEN", "SCH", "LFT", "ACT"};
        QTest::newRow("onto a component of the same block")
            << QList<int>{0, 0} << QStringList{"SCH", "ACC", "APA", "GUA", "IND", "SEN", "LFT", "ACT"};
        QTest::newRow("onto a later component") << QList<int>{0, 7}
                                                << QStringList{"ACC", "APA", "GUA", "IND", "SEN", "LFT", "SCH", "ACT"};
        QTest::newRow("onto another block's component") << QList<int>{1, 0} << unchanged;
        QTest::newRow("onto the block itself") << QList<int>{0} << unchanged;
        QTest::newRow("onto a sub-item") << QList<int>{0, 7, 0} << unchanged;
    }
    void dragComponent()
    {
        QFETCH(QList<int>, target);
        QFETCH(QStringList, northOrder);
        const QString path = makeInstallation(m_folders->workDir());
        ProgramState state;
        TMainForm form(state);
        TF_Principal *w = openThroughMainForm(form, *m_dialogs, path);
        QVERIFY(w);
        // The form is shown, sized and exposed because drop points come from visualItemRect, which
        // gives usable rectangles only for laid-out, visible items. expandAll and scrollToItem
        // make even the sub-item {0, 7, 0} reachable.
        form.setAutoFirstShowing(false);
        form.resize(1280, 1000);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTreeWidget *tree = w->tree();
        tree->expandAll();
        QTreeWidgetItem *source = node(w, {0, 5}); // SCH of North
        QCOMPARE(source->text(0), Lang::word(QStringLiteral("SCH")));
        tree->setCurrentItem(source);
        QTreeWidgetItem *to = node(w, target);
        tree->scrollToItem(to);
        const QPoint at = tree->visualItemRect(to).center();
        // The mime data describes the current item, SCH. The unique_ptr keeps ownership, since
        // Qt's drag events do not take it over.
        std::unique_ptr<QMimeData> mime(tree->model()->mimeData({tree->currentIndex()}));
        // The drop is built first but sent last, after enter and move, as in a real drag. The
        // enter must be accepted or the view ignores the rest.
        QDropEvent drop(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QDragEnterEvent enter(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDragMoveEvent move(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &move);
        QCoreApplication::sendEvent(tree->viewport(), &drop);

        QStringList shown;
        // Reads the new order back as vocabulary keys, so the comparison does not depend on the
        // language.
        for (int i = 0; i < node(w, {0})->childCount(); ++i)
            shown << Lang::keyOfWord(node(w, {0, i})->text(0), Lang::vocabulary());
        QCOMPARE(shown, northOrder);
        // A drop on South's component changes nothing there either; South keeps its two
        // components.
        QCOMPARE(node(w, {1})->childCount(), 2);
        // The tree files hold the order shown.
        const InstallationTree saved = InstallationTree::read(m_folders->workDir(), QLatin1String(kInst));
        QStringList stored;
        for (const TreeNode &c : saved.root().children[0].children)
            stored << c.caption;
        QCOMPARE(stored, northOrder);
    }

    // A level 2 operator sees the block list and the users of the chosen block.
    void level2BlockList()
    {
        const QString path = makeInstallation(m_folders->workDir());
        // Eve, with profile 126, is the only user, and she is in South.
        addUser(m_folders->workDir(), QStringLiteral("South"), QStringLiteral("7"), QStringLiteral("Eve"), 126);
        ProgramState state;
        // At operator level 2, the block list replaces the tree, and the block toolbar and control
        // panel command are hidden.
        state.operatorLevel = 2;
        TMainForm form(state);
        TF_Principal *w = openThroughMainForm(form, *m_dialogs, path);
        QVERIFY(w);
        auto *blocks = w->findChild<QListWidget *>(QStringLiteral("Arbol2"));
        QVERIFY(!w->tree()->isVisibleTo(w));
        QVERIFY(blocks->isVisibleTo(w));
        QVERIFY(!w->findChild<QWidget *>(QStringLiteral("TB_BLOCK"))->isVisibleTo(w));
        QVERIFY(!w->command(QStringLiteral("B_CONTROL_PANEL"))->isVisible());
        QCOMPARE(blocks->count(), 2);
        // Each entry is the two-digit code, a space and the block name.
        QCOMPARE(blocks->item(0)->text(), QStringLiteral("05 North"));
        QCOMPARE(blocks->item(1)->text(), QStringLiteral("07 South"));
        // Choosing South updates the caption and fills the users list with 6 columns, the sixth
        // headed PIN.
        blocks->setCurrentRow(1);
        QCOMPARE(w->captionLine(), QStringLiteral("Tower : 07 South"));
        auto *list = w->findChild<QTreeWidget *>(QStringLiteral("Lista_Principal"));
        QCOMPARE(list->columnCount(), 6);
        QCOMPARE(list->headerItem()->text(5), QStringLiteral("PIN"));   // South is of type 2
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("Eve"));
        QCOMPARE(list->topLevelItem(0)->foreground(4).color(), QColor(0xc6, 0x28, 0x28));
        // North has no users, so its list is empty.
        blocks->setCurrentRow(0);
        QCOMPARE(list->topLevelItemCount(), 0);
    }

    // The new-block wizard: a block added is tested at once; a wizard
    // cancelled changes nothing and contacts no central unit.
    void newBlockWizard_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("cancelled") << false;
        QTest::newRow("confirmed") << true;
    }
    void newBlockWizard()
    {
        QFETCH(bool, confirm);
        const QString path = makeInstallation(m_folders->workDir());
        ProgramState state;
        TMainForm form(state);
        TF_Principal *w = openThroughMainForm(form, *m_dialogs, path);
        QVERIFY(w);
        // Snapshot of the installation file's bytes, compared after the wizard to tell whether
        // anything was written.
        QFile axo(path);
        QVERIFY(axo.open(QIODevice::ReadOnly));
        const QByteArray before = axo.readAll();
        axo.close();
        int tests = 0;
        // NEW_BLOCK runs the wizard with the window's folder and installation, and AUTO_TEST only
        // counts its calls. A refresh follows so the block commands see them.
        TF_Principal::registerCommand(QStringLiteral("NEW_BLOCK"), [](TF_Principal &win) {
            TF_Asist00::run(&win, win.workFolder(), win.installationName());
        });
        TF_Principal::registerCommand(QStringLiteral("AUTO_TEST"), [&tests](TF_Principal &) { ++tests; });
        w->refreshSelection();

        ModalScript script;
        // The script answers the F_Asist00 dialog when it opens. Even the cancelled run types a
        // name first, so typed input alone must change nothing.
        script.expect(QStringLiteral("F_Asist00"), [confirm](QDialog *d) {
            if (!confirm) {
                ModalScript::type(d, QStringLiteral("E_NAME"), QStringLiteral("East"));
                ModalScript::click(d, QStringLiteral("B_CANCEL"));
                return;
            }
            ModalScript::type(d, QStringLiteral("E_NAME"), QStringLiteral("East"));
            // Picks the first type and code 9, passes two pages and confirms. The new block East
            // then makes the installation's third block.
            d->findChild<QComboBox *>(QStringLiteral("C_TIPO"))->setCurrentIndex(0);
            ModalScript::type(d, QStringLiteral("E_CODE"), QStringLiteral("9"));
            ModalScript::click(d, QStringLiteral("B_NEXT"));
            ModalScript::click(d, QStringLiteral("B_NEXT"));
            ModalScript::click(d, QStringLiteral("L_CONFIRM"));
        });
        w->command(QStringLiteral("B_NEW_BLOCK"))->trigger();
        // No remaining steps means the wizard did open, and no unexpected dialogs means nothing
        // else, such as a warning, was shown modally.
        QCOMPARE(script.remaining(), 0);
        QVERIFY(script.unexpected().isEmpty());
        // The automatic test runs once only when the block was added, and the file changes only
        // then.
        QCOMPARE(tests, confirm ? 1 : 0);
        QCOMPARE(node(w, {})->childCount(), confirm ? 3 : 2);
        // The same QFile is opened again after close to read the bytes as they are now.
        QVERIFY(axo.open(QIODevice::ReadOnly));
        QCOMPARE(axo.readAll() == before, !confirm);
    }

    // Actions that end well say so in the main window's status bar; the
    // block page's name, which cannot be changed, looks read-only.
    void actionsEndWithAConfirmation()
    {
        const QString path = makeInstallation(m_folders->workDir());
        ProgramState state;
        TMainForm form(state);
        TF_Principal *w = openThroughMainForm(form, *m_dialogs, path);
        QVERIFY(w);
        QStatusBar *bar = form.statusBar();

        w->tree()->setCurrentItem(node(w, {0}));
        auto *name = w->findChild<QLineEdit *>(QStringLiteral("E_NOMBRE_BLOQUE"));
        // The block name cannot be edited. Its base colour must differ from the editable code
        // field's so it looks read-only.
        QVERIFY(name->isReadOnly());
        QVERIFY(name->palette().color(QPalette::Active, QPalette::Base)
                != w->findChild<QLineEdit *>(QStringLiteral("E_CODIGO"))->palette().color(QPalette::Active, QPalette::Base));
        // Saving code "06" reports the block name in the status bar and stores code 6 in the
        // installation file.
        w->findChild<QLineEdit *>(QStringLiteral("E_CODIGO"))->setText(QStringLiteral("06"));
        w->command(QStringLiteral("B_SAVE_BLOCK"))->trigger();
        QCOMPARE(bar->currentMessage(), Lang::text(QStringLiteral("F_Princ_MENSA_BLOCK_SAVED")) + QStringLiteral(" North"));
        QCOMPARE(InstallationFile(m_folders->workDir(), QLatin1String(kInst)).blockRecord(QStringLiteral("North"))->code(), 6);

        bar->clearMessage();
        w->tree()->setCurrentItem(node(w, {1}));
        // The single shot runs once the chooser's modal loop has started, because trigger only
        // returns after that dialog closes. It selects the APT entry by its UserRole key, then
        // accepts.
        QTimer::singleShot(0, [] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(d);
            auto *list = d->findChild<QListWidget *>(QStringLiteral("LB_COMP"));
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->data(Qt::UserRole).toString() == QLatin1String("APT"))
                    list->setCurrentRow(i);
            d->accept();
        });
        w->command(QStringLiteral("B_DELETE_COMPONENT"))->trigger();
        // South loses its apartments, leaving one component. The message names the block and the
        // APA word.
        QCOMPARE(node(w, {1})->childCount(), 1);
        QCOMPARE(bar->currentMessage(), Lang::text(QStringLiteral("F_Princ_MENSA_COMP_REMOVED")) + QStringLiteral(" South: ")
                                            + Lang::word(QStringLiteral("APA")));

        bar->clearMessage();
        const QString copy = m_folders->workDir() + QStringLiteral("Copy.axo");
        // The queued path answers the save dialog. Selecting with an empty path, as in node(),
        // comes before copying the installation.
        m_dialogs->queueChoice(copy);
        w->selectPath({});
        w->command(QStringLiteral("B_COPY_INST"))->trigger();
        QVERIFY(QFile::exists(copy));
        // The copy ends with no warning, and its message names the copy path and a count written
        // as "(<digits> ".
        QCOMPARE(m_dialogs->count(QStringLiteral("warning")), 0);
        // The confirmation names the installation file written and the number of files copied.
        QVERIFY2(bar->currentMessage().contains(copy), qPrintable(bar->currentMessage()));
        QVERIFY2(bar->currentMessage().contains(QRegularExpression(QStringLiteral("\\(\\d+ "))),
                 qPrintable(bar->currentMessage()));
    }

    // Switching the running language: an installation window opened
    // afterwards shows the new words; one already open keeps its own and
    // still tells its nodes apart and stores its tree with the keys.
    void languageSwitchWithAWindowOpen()
    {
        const QString path = makeInstallation(m_folders->workDir());
        ProgramState state;
        TMainForm form(state);
        TF_Principal *before = openThroughMainForm(form, *m_dialogs, path);
        QVERIFY(before);
        // The English word is kept because childByKey would now look for the Spanish one and miss
        // the nodes of the window already open.
        const QString englishAct = Lang::word(QStringLiteral("ACT"));
        RunningLanguage::switchTo(QStringLiteral("SPANISH"));
        // Checks that the switch really changed the word, so the rest of the test proves
        // something.
        QVERIFY(Lang::word(QStringLiteral("ACT")) != englishAct);

        // The open window: English words, its users list still found.
        QTreeWidgetItem *north = node(before, {0});
        QTreeWidgetItem *act = nullptr;
        // Searches by the saved English caption, which the old window keeps.
        for (int i = 0; i < north->childCount(); ++i)
            if (north->child(i)->text(0) == englishAct)
                act = north->child(i);
        QVERIFY(act);
        before->tree()->setCurrentItem(act);
        // The window still maps the old caption to key ACT and shows the accesses page for it.
        QCOMPARE(before->selectedKey(), QStringLiteral("ACT"));
        QCOMPARE(before->findChild<QStackedWidget *>(QStringLiteral("Pages"))->currentWidget()->objectName(),
                 QStringLiteral("Panel_C_ACCESOS"));
        // Writes the tree and reads it back. All 8 North components must be stored as vocabulary
        // keys, not as words of either language.
        before->writeTreeFiles();
        const InstallationTree stored = InstallationTree::read(m_folders->workDir(), QLatin1String(kInst));
        QStringList keys;
        for (const TreeNode &component : stored.block(QStringLiteral("North"))->children)
            keys << component.caption;
        QCOMPARE(keys.size(), 8);
        for (const QString &key : std::as_const(keys))
            QVERIFY2(Lang::vocabularyKeys().contains(key), qPrintable(key));

        // A window opened now: Spanish words.
        TF_Principal *after = openThroughMainForm(form, *m_dialogs, path);
        QVERIFY(after && after != before);
        QCOMPARE(childByKey(node(after, {0}), QStringLiteral("ACT"))->text(0), Lang::word(QStringLiteral("ACT")));
        QCOMPARE(after->windowTitle(), Lang::file().text(QStringLiteral("SPANISH"), QStringLiteral("F_Princ_caption"), QString())
                                           + QStringLiteral(" - Tower"));
    }

    // Adding a component through the chooser, and refusing one already there.
    void newComponent()
    {
        const QString path = makeInstallation(m_folders->workDir());
        ProgramState state;
        TMainForm form(state);
        TF_Principal *w = openThroughMainForm(form, *m_dialogs, path);
        QVERIFY(w);
        QTreeWidgetItem *south = node(w, {1});
        // Components are added to South, which starts with ACC and APT.
        w->tree()->setCurrentItem(south);
        for (const char *item : {"GUD", "ACC"}) {
            // Each single shot is queued just before its own trigger, so it answers that trigger's
            // chooser. GUD is added, and ACC, already present, is refused.
            QTimer::singleShot(0, [item] {
                auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                QVERIFY(d);
                auto *list = d->findChild<QListWidget *>(QStringLiteral("LB_COMP"));
                for (int i = 0; i < list->count(); ++i)
                    if (list->item(i)->data(Qt::UserRole).toString() == QLatin1String(item))
                        list->setCurrentRow(i);
                d->accept();
            });
            w->command(QStringLiteral("B_NEW_COMPONENT"))->trigger();
        }
        south = node(w, {1});
        // Only GUD was added, as the third child shown with the GUA word.
        QCOMPARE(south->childCount(), 3);
        QCOMPARE(south->child(2)->text(0), Lang::word(QStringLiteral("GUA")));
        // The refusal shows exactly one warning, with the F_Princ_MENSA00 text.
        QCOMPARE(m_dialogs->count(QStringLiteral("warning")), 1);
        QCOMPARE(m_dialogs->calls().last().text, Lang::text(QStringLiteral("F_Princ_MENSA00")));
    }
};

// Creates the application and runs every private slot. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstInstWin)
#include "tst_instwin.moc"
