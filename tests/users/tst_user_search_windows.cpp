// The user search windows as the operator uses them, on an installation of
// two blocks (North with access control, South without): the find-user
// window, the fast view, the user locator against the in-process simulated
// central unit, and the apartments editor's links to them.
#include "editors/ui/F_Princ.h"
#include "editors/ui/F_Viv.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "link/CuCommands.h"
#include "link/Link.h"
#include "link/LinkConfig.h"
#include "platform/SimulatedPort.h"
#include "sim/SimBus.h"
#include "sim/SimCentralUnit.h"
#include "store/InstallationStore.h"
#include "store/engine/Table.h"
#include "support/ModalScript.h"
#include "support/ScriptedDialogs.h"
#include "support/UserUnitBus.h"
#include "support/TestPaths.h"
#include "transfer/Send.h"
#include "transfer/UserRecord.h"
#include "transfer/ui/F_Asist01.h"
#include "users/UserFastView.h"
#include "users/ui/F_Buscar_USR.h"
#include "users/ui/F_User4_Loc.h"
#include "users/ui/F_Users4_Fast.h"
#include "users/ui/UserSearchWindows.h"
#include "users/ui/UserWindowParts.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace {

// Tests the user search windows on an installation named by kInst, which is rebuilt before every
// test with the blocks North, South and East and the kUsers rows in each block's users table.
// Windows are opened directly or through the UserWindowParts entry hooks;
// registerUserSearchWindows fills those hooks, and init and cleanup reset them, so no test sees
// another test's hooks. Locator tests first call startUnit, which puts a simulated central unit on
// an in-process bus and installs it as the program link. ScriptedDialogs and ModalScript answer
// the dialogs, so each test runs to its end with nobody at the keyboard.
const QString kInst = QStringLiteral("Tower");

// One users-table row as addUser writes it; an empty string leaves CODIGO or PTA_PIN blank, and
// block must be one of the blocks init creates.
struct Seed {
    const char *block;
    const char *number;
    const char *name;
    const char *code;
    const char *door;
};
// Numbers out of order: lists in I_NUMERO order must sort them.
const Seed kUsers[] = {
    {"North", "00002", "ANNA", "123456", "0007"}, {"North", "00001", "Bob", "AB12CD3400", ""},
    {"North", "00010", "Carl", "", "0012"},       {"South", "00005", "Hanna", "912345", "0101"},
    {"South", "00003", "Dora", "777777", ""},     {"East", "00004", "Eve", "555555", ""},
};

// Turns each top-level item into a "cell|cell|..." string so that a whole result list compares
// with one QCOMPARE; child items are not included.
QStringList rowsOf(const QTreeWidget *list)
{
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list->topLevelItem(i);
        QStringList cells;
        for (int c = 0; c < item->columnCount(); ++c)
            cells << item->text(c);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Reads columns 3 and 5 of each answer row, which the locator tests compare as "number zone", for
// example "00002 03".
QStringList answersOf(const QTreeWidget *list)
{
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i)->text(3) + QLatin1Char(' ') + list->topLevelItem(i)->text(5);
    return rows;
}

// Walks every item of the tree, children included, and returns the first one whose column 0 text
// matches, or nullptr when none does.
QTreeWidgetItem *nodeOf(QTreeWidget *tree, const QString &text)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == text)
            return *it;
    return nullptr;
}

} // namespace

class TestUserSearchWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolders> m_folders;
    // Created again in each init; tests queue the answers for the windows' dialogs here and later
    // read which dialogs were called.
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    // Reset to a default ProgramState in each init, with the work folder set and autoTest "False";
    // windows reach it through context() or by reference.
    ProgramState m_state;
    // Null until startUnit runs. It owns the bus, the link and the commands, and m_unit points
    // into it, so m_unit is only usable while m_line lives.
    std::unique_ptr<UserUnitBus> m_line;
    SimCentralUnit *m_unit = nullptr;

    // North's central unit (code 1) on the in-process bus: Bob and ANNA in
    // it, ANNA in zone 3 and Bob in none; Carl only in the table.
    void startUnit()
    {
        m_line = std::make_unique<UserUnitBus>();
        m_unit = m_line->unit;
        m_unit->setSlot(1, UserRecord::encode(ImageRow{{"NAME", "BOB"}, {"CODE", "AB12CD3400"}, {"USER", "00001"}}));
        m_unit->setSlot(2, UserRecord::encode(ImageRow{{"NAME", "ANNA"}, {"CODE", "123456"}, {"USER", "00002"}}));
        m_unit->setUserZone(2, 3);
        // Installing the link makes the windows talk to this unit; cleanup installs nullptr again
        // before m_line is destroyed.
        ProgramLink::install(&m_line->link, &m_line->commands);
    }

    // Reads the installation-wide locator table that a run records into, one "block number name
    // zone" string per row in table order.
    QStringList locatorTable()
    {
        QStringList rows;
        Table t(work(), kInst + QStringLiteral("_Locator.db"));
        t.open();
        for (t.first(); !t.eof(); t.next())
            rows << t.text(QStringLiteral("BLOCK")) + QLatin1Char(' ') + t.text(QStringLiteral("USR_NUMBER"))
                        + QLatin1Char(' ') + t.text(QStringLiteral("USR_NAME")) + QLatin1Char(' ')
                        + t.text(QStringLiteral("ZONE_C"));
        return rows;
    }

    QString work() const { return m_folders->workDir(); }

    // The context every window gets lists all three blocks; any narrowing to blocks with access
    // control is left to the windows.
    UserWindowContext context()
    {
        UserWindowContext c;
        c.state = &m_state;
        c.folder = work();
        c.installation = kInst;
        c.blocks = {QStringLiteral("North"), QStringLiteral("South"), QStringLiteral("East")};
        return c;
    }

    // Builds per-block file names: block North with suffix "_Users.db" gives Tower_North_Users.db.
    QString file(const QString &block, const char *suffix) const
    {
        return kInst + QLatin1Char('_') + block + QLatin1String(suffix);
    }

    // Sets the fields in QVariantMap order, which is sorted by key rather than by the order
    // written at the call.
    void append(const QString &block, const char *suffix, const QVariantMap &fields)
    {
        Table t(work(), file(block, suffix));
        t.open();
        t.append();
        for (auto it = fields.begin(); it != fields.end(); ++it)
            t.setValue(it.key(), it.value());
        t.post();
    }

    // If no row has the number, QVERIFY records the failure and returns from this helper only, and
    // the caller keeps running without the edit.
    void setUser(const QString &block, const QString &number, const QVariantMap &fields)
    {
        Table t(work(), file(block, "_Users.db"));
        t.open();
        QVERIFY(t.locate({QStringLiteral("N_USUARIO")}, {number}));
        t.edit();
        for (auto it = fields.begin(); it != fields.end(); ++it)
            t.setValue(it.key(), it.value());
        t.post();
    }

    // Access data for the fast view: a profile and a licence of North's,
    // one profile and one licence that North does not have.
    void seedAccessData()
    {
        // ANNA gets profile 3 and licence 2, both present in North's tables, plus the other cells
        // the fast view shows and both flags set. Bob gets 99 and 9, which no table holds, and
        // both flags cleared.
        append(QStringLiteral("North"), "_Profiles.db", {{"NUMERO_PERFIL", 3}, {"DESCRIPCION", "Staff"}});
        append(QStringLiteral("North"), "_License.db", {{"NUMERO", 2}, {"DESCRIPCION", "Tower lift"}});
        setUser(QStringLiteral("North"), QStringLiteral("00002"),
                {{"PERFIL", 3},
                 {"ASCENSOR", 2},
                 {"PISO_USR", "04"},
                 {"DESB", true},
                 {"ES_USR", true},
                 {"TIPO_USR", "KeyPad"},
                 {"TIPO_DISPOSITIVO", "Relay"},
                 {"DISPOSITIVO", "012"}});
        setUser(QStringLiteral("North"), QStringLiteral("00001"), {{"PERFIL", 99}, {"ASCENSOR", 9}, {"ES_USR", false}});
    }

    // Every seeded user gets PERFIL 127, which the fast view shows as "No restrictions" for Carl
    // and Eve.
    void addUser(const Seed &s)
    {
        Table t(work(), kInst + QLatin1Char('_') + QLatin1String(s.block) + QStringLiteral("_Users.db"));
        t.open();
        t.append();
        t.setText(QStringLiteral("N_USUARIO"), QLatin1String(s.number));
        t.setText(QStringLiteral("NOMBRE"), QLatin1String(s.name));
        t.setText(QStringLiteral("CODIGO"), QLatin1String(s.code));
        t.setText(QStringLiteral("PTA_PIN"), QLatin1String(s.door));
        t.setInteger(QStringLiteral("PERFIL"), 127);
        t.post();
    }

    // Fails the test if the named line edit is missing; setText fills the box without key events.
    static void type(QWidget *window, const char *name, const QString &text)
    {
        auto *edit = window->findChild<QLineEdit *>(QLatin1String(name));
        QVERIFY(edit);
        edit->setText(text);
    }
    // Also requires the button to be visible, so that a hidden button fails with its name instead
    // of being clicked.
    static void click(QWidget *window, const char *name)
    {
        auto *button = window->findChild<QPushButton *>(QLatin1String(name));
        QVERIFY2(button && button->isVisible(), name);
        button->click();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(
            Lang::open(TestPaths::sourceDir() + QStringLiteral("/lang/VELTRONA_LANG.ini"), QStringLiteral("ENGLISH")));
    }

    // Builds a new installation for each test. The second value of each block is its CU code
    // (North 1 shows as 01, East 7 as 07), and South's flag list differs from the others only in
    // its third entry.
    void init()
    {
        m_folders = std::make_unique<TestFolders>();
        QVERIFY2(m_folders->isValid(), qPrintable(m_folders->error()));
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_state = ProgramState();
        m_state.workFolder = work();
        m_state.settings.autoTest = QStringLiteral("False");
        QVERIFY(InstallationStore::createInstallation(work(), kInst, InstallationStore::Connection::Local, QString(),
                                                      QString())
                    .ok);
        InstallationStore::NewBlock north{
            QStringLiteral("North"), 1, 1, {true, true, true, true, true, true, true, true}};
        QVERIFY(InstallationStore::addBlock(work(), kInst, north).ok);
        // South: apartments only, no access control.
        InstallationStore::NewBlock south{
            QStringLiteral("South"), 2, 1, {true, true, false, true, true, true, true, true}};
        QVERIFY(InstallationStore::addBlock(work(), kInst, south).ok);
        InstallationStore::NewBlock east{
            QStringLiteral("East"), 7, 1, {true, true, true, true, true, true, true, true}};
        QVERIFY(InstallationStore::addBlock(work(), kInst, east).ok);
        for (const Seed &s : kUsers)
            addUser(s);
        // Clears the entry hooks so that a test which never registers the windows finds them
        // unset, as doubleClickOpensTheUser relies on.
        UserWindowParts::entries() = UserWindowParts::Entries{};
    }

    // Deletes the wizard that TF_Asist01::instance gives for this state and clears the hooks. It
    // then uninstalls the link before releasing the bus, the dialogs and the folders, in that
    // order.
    void cleanup()
    {
        delete TF_Asist01::instance(m_state);
        UserWindowParts::entries() = UserWindowParts::Entries{};
        ProgramLink::install(nullptr, nullptr);
        m_line.reset();
        m_dialogs.reset();
        m_folders.reset();
    }

    // Name (without regard to case) or code (as typed), in every block, in
    // tree order; the picture tells the block with access control.
    void findUser_data()
    {
        // Each expected row is number|name|block|door|code, and access is the UserRole flag of
        // column 0: true for North rows and false for South rows. Name and code are alternatives,
        // so "dor" finds Dora while "AB" finds Bob.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QList<bool>>("access");
        QTest::newRow("code only, both blocks")
            << ""
            << "12"
            << QStringList{"00002|ANNA|North|0007|123456", "00001|Bob|North||AB12CD3400",
                           "00005|Hanna|South|0101|912345"}
            << QList<bool>{true, true, false};
        QTest::newRow("name in any case")
            << "nna"
            << "" << QStringList{"00002|ANNA|North|0007|123456", "00005|Hanna|South|0101|912345"}
            << QList<bool>{true, false};
        QTest::newRow("name or code") << "dor"
                                      << "AB" << QStringList{"00001|Bob|North||AB12CD3400", "00003|Dora|South||777777"}
                                      << QList<bool>{true, false};
        // Code matching is case-sensitive: "ab" finds nothing although Bob's code contains AB.
        QTest::newRow("code as typed: lower case misses") << ""
                                                          << "ab" << QStringList{} << QList<bool>{};
    }
    void findUser()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(QStringList, rows);
        QFETCH(QList<bool>, access);
        TF_Buscar_USR window(context());
        window.show();
        type(&window, "E_NOMBRE", name);
        type(&window, "E_CODIGO", code);
        click(&window, "B_SEARCH");
        QCOMPARE(rowsOf(window.list()), rows);
        for (int i = 0; i < access.size(); ++i)
            QCOMPARE(window.list()->topLevelItem(i)->data(0, Qt::UserRole).toBool(), access[i]);
        // No override cursor may be left behind once the search has finished.
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    // With both boxes empty neither button does anything: the last result stays.
    void emptyBoxesDoNothing()
    {
        // With only a code typed, B_SEARCH finds Dora. After the box is cleared, neither B_SEARCH
        // nor B_NEW changes that list or opens a dialog.
        TF_Buscar_USR window(context());
        window.show();
        type(&window, "E_CODIGO", "7777");
        click(&window, "B_SEARCH");
        QCOMPARE(rowsOf(window.list()), QStringList{"00003|Dora|South||777777"});
        type(&window, "E_CODIGO", "");
        click(&window, "B_SEARCH");
        click(&window, "B_NEW");
        QCOMPARE(rowsOf(window.list()), QStringList{"00003|Dora|South||777777"});
        QCOMPARE(m_dialogs->calls().size(), 0);
    }

    // A double click opens the single-user window on the row's block, number
    // and name; without that window nothing happens.
    void doubleClickOpensTheUser()
    {
        // The hook captures opened by reference, so it is filled during the second emit and can be
        // checked right after it.
        QStringList opened;
        TF_Buscar_USR window(context());
        window.show();
        type(&window, "E_NOMBRE", "hanna");
        click(&window, "B_SEARCH");
        QTreeWidgetItem *row = window.list()->topLevelItem(0);
        QVERIFY(row);
        emit window.list()->itemDoubleClicked(row, 1); // no entry set: nothing
        UserWindowParts::entries().openUser = [&](const UserWindowContext &c, const QString &block,
                                                  const QString &number, const QString &name, QWidget *parent) {
            opened << c.installation << block << number << name;
            QCOMPARE(parent, &window);
        };
        emit window.list()->itemDoubleClicked(row, 1);
        QCOMPARE(opened, (QStringList{"Tower", "South", "00005", "Hanna"}));
    }

    // "Inst.User" in the installation window opens the search over the
    // blocks of its tree.
    void instUserOpensTheSearch()
    {
        // Registering the windows makes the FIND_USER command available; it is unregistered at the
        // end so that later tests start without it.
        registerUserSearchWindows();
        TF_Principal principal(m_state);
        // work() is joined to the file name with no separator added, so this path is correct only
        // if it already ends with one.
        QVERIFY(principal.openInstallation(work() + kInst + QStringLiteral(".axo")));
        QAction *command = principal.command(QStringLiteral("B_INST_USER"));
        QVERIFY(command && command->isEnabled());
        command->trigger();
        auto *window = principal.findChild<TF_Buscar_USR *>();
        QVERIFY(window && window->isVisible());
        type(window, "E_CODIGO", "12");
        click(window, "B_SEARCH");
        // Three rows, as in the code-only case of findUser, show that the window searched North
        // and South from the installation's tree.
        QCOMPARE(window->list()->topLevelItemCount(), 3);
        window->close();
        TF_Principal::unregisterCommand(QStringLiteral("FIND_USER"));
    }

    // The rows of the fast view, without the window: I_NUMERO order in each
    // block, blocks in the order given, the block's CU code, profile and
    // licence by description ("?????" for one the block does not have, empty
    // without licence), the two flags as X and -.
    void fastViewRows_data()
    {
        QTest::addColumn<QStringList>("blocks");
        QTest::addColumn<QStringList>("rows");
        const QString bob = "01|North|00001|Bob|AB12CD3400||?????|?????|||||-|-";
        const QString anna = "01|North|00002|ANNA|123456|KeyPad|Staff|Tower lift|04|0007|Relay|012|X|X";
        const QString carl = "01|North|00010|Carl|||No restrictions|||0012|||-|-";
        const QString eve = "07|East|00004|Eve|555555||No restrictions||||||-|-";
        QTest::newRow("one block") << QStringList{"North"} << QStringList{bob, anna, carl};
        QTest::newRow("blocks in the order given") << QStringList{"East", "North"} << QStringList{eve, bob, anna, carl};
        QTest::newRow("a block without users table is left out") << QStringList{"Gone", "East"} << QStringList{eve};
    }
    // seedAccessData runs first, so only North's rows carry access data; East has no profile or
    // licence rows of its own.
    void fastViewRows()
    {
        QFETCH(QStringList, blocks);
        QFETCH(QStringList, rows);
        seedAccessData();
        QStringList got;
        for (const UserFastView::Row &row : UserFastView::rows(work(), kInst, blocks))
            got << row.cells().join(QLatin1Char('|'));
        QCOMPARE(got, rows);
    }

    // The window offers the blocks with access control and, last, the
    // installation for all of them; "Total :" counts the rows.
    void fastViewWindow_data()
    {
        // choice indexes blockChoice: 0 is North, 1 is East, and 2 is the installation, which
        // lists North's users in number order and then East's.
        QTest::addColumn<int>("choice");
        QTest::addColumn<QStringList>("numbers");
        QTest::newRow("one block") << 1 << QStringList{"00004"};
        QTest::newRow("all blocks") << 2 << QStringList{"00001", "00002", "00010", "00004"};
    }
    void fastViewWindow()
    {
        QFETCH(int, choice);
        QFETCH(QStringList, numbers);
        registerUserSearchWindows();
        QWidget parent;
        // The hook gets a parent so that the window can be found as its child; the list stays
        // empty until a choice is shown.
        UserWindowParts::entries().openFastView(context(), &parent);
        auto *window = parent.findChild<TF_Users4_Fast *>();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->blocks(), (QStringList{"North", "East"}));
        QCOMPARE(window->blockChoice()->count(), 3);
        QCOMPARE(window->blockChoice()->itemText(2), kInst);
        QCOMPARE(window->list()->topLevelItemCount(), 0);
        window->showChoice(choice);
        QStringList got;
        for (int i = 0; i < window->list()->topLevelItemCount(); ++i)
            got << window->list()->topLevelItem(i)->text(2);
        QCOMPARE(got, numbers);
        QCOMPARE(window->total()->text(), QStringLiteral("Total : %1").arg(numbers.size()));
        // Column 12 holds the first of the two flag cells of each row.
        QCOMPARE(window->list()->headerItem()->text(12), QStringLiteral("Activate Trades"));
        window->close();
    }

    // "Start" asks the unit of the selected node's block for each user of
    // the node: a zone, no zone, a user the unit does not hold, a unit that
    // falls silent after the login; every answer is listed and recorded.
    void locatorRun_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QStringList>("answers");
        QTest::newRow("a block") << "North" << false << QStringList{"00001 Z???", "00002 03", "00010 U???"};
        QTest::newRow("one user") << "00002 ANNA" << false << QStringList{"00002 03"};
        QTest::newRow("silent unit: U??? for all, the run completes")
            << "North" << true << QStringList{"00001 U???", "00002 U???", "00010 U???"};
    }
    void locatorRun()
    {
        QFETCH(QString, node);
        QFETCH(bool, silent);
        QFETCH(QStringList, answers);
        startUnit();
        // The unit goes silent from the first frame with code 'Y' it receives. The run must still
        // give an answer for each user and finish.
        if (silent)
            connect(m_unit, &SimCentralUnit::frameReceived, this, [this](const SimFrame &f) {
                if (f.code() == 'Y')
                    m_unit->setFault(SimCentralUnit::Fault::Silent);
            });
        registerUserSearchWindows();
        QWidget parent;
        UserWindowParts::entries().openLocator(context(), &parent);
        auto *window = parent.findChild<TF_User4_Loc *>();
        QVERIFY(window && window->isVisible());
        // Blocks with access control and their users by number.
        QCOMPARE(window->tree()->topLevelItemCount(), 2);
        QStringList north;
        for (int i = 0; i < window->tree()->topLevelItem(0)->childCount(); ++i)
            north << window->tree()->topLevelItem(0)->child(i)->text(0);
        QCOMPARE(north, (QStringList{"00001 Bob", "00002 ANNA", "00010 Carl"}));
        window->tree()->setCurrentItem(nodeOf(window->tree(), node));
        click(window, "B_START");
        QCOMPARE(answersOf(window->answers()), answers);
        QStringList recorded;
        // Every recorded row must belong to North and match the listed answers in order. Taking
        // the last cell as the zone skips the name in between.
        for (const QString &row : locatorTable()) {
            const QStringList cells = row.split(QLatin1Char(' '));
            QCOMPARE(cells.first(), QStringLiteral("North"));
            recorded << cells[1] + QLatin1Char(' ') + cells.last();
        }
        QCOMPARE(recorded, answers);
        // After the run the buttons are back in their idle state, no link operation is open and no
        // warning was shown, even with the silent unit.
        QVERIFY(window->findChild<QPushButton *>(QStringLiteral("B_START"))->isEnabled());
        QVERIFY(!window->findChild<QPushButton *>(QStringLiteral("B_STOP"))->isEnabled());
        QVERIFY(!m_line->link.operationUnderWay());
        QCOMPARE(m_dialogs->count(QStringLiteral("warning")), 0);
        window->close();
    }

    // "Stop" ends the run before the next user; the rows found so far stay
    // in the list and in the table, and a new run empties the table first.
    // Closing (or Escape) during a run stops it the same way, then closes.
    void stopKeepsTheRowsSoFar_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("Stop") << "stop";
        QTest::newRow("Close") << "close";
        QTest::newRow("Escape") << "escape";
    }
    // answered reports how many answers the run has so far, so acting at count 1 leaves only Bob's
    // answer.
    void stopKeepsTheRowsSoFar()
    {
        QFETCH(QString, action);
        startUnit();
        TF_User4_Loc window(context());
        window.show();
        connect(&window, &TF_User4_Loc::answered, &window, [&window, action](int count) {
            if (count != 1)
                return;
            if (action == QLatin1String("stop"))
                window.findChild<QPushButton *>(QStringLiteral("B_STOP"))->click();
            else if (action == QLatin1String("close"))
                QVERIFY(!window.close());
            else
                window.reject();
        });
        window.tree()->setCurrentItem(window.tree()->topLevelItem(0));
        // start returns only after the run has ended, so the checks below can follow it directly.
        window.start();
        QCOMPARE(answersOf(window.answers()), QStringList{"00001 Z???"});
        QCOMPARE(locatorTable(), QStringList{"North 00001 Bob Z???"});
        QVERIFY(!window.running());
        QCOMPARE(window.isVisible(), action == QLatin1String("stop"));
        QVERIFY(!m_line->link.operationUnderWay());
        if (action != QLatin1String("stop"))
            return;
        // A second run after Stop first empties the locator table, leaving only ANNA's row.
        window.tree()->setCurrentItem(nodeOf(window.tree(), QStringLiteral("00002 ANNA")));
        window.start();
        QCOMPARE(locatorTable(), QStringList{"North 00002 ANNA 03"});
    }

    // The zones page: the block's defined zones with their picture and, for
    // the selected zone, the users the run found in it.
    void zonesPageListsTheUsersFound()
    {
        // Bob is put in zone 3 as well, so both users the unit holds should be listed under that
        // zone.
        startUnit();
        {
            Table zones(work(), file(QStringLiteral("North"), "_Zones.db"));
            zones.open();
            // Zone 3 must already exist in North's zones table; the test only gives it the
            // description Hall.
            QVERIFY(zones.locate({QStringLiteral("N_ZONA")}, {3}));
            zones.edit();
            zones.setText(QStringLiteral("DESCRIPCION"), QStringLiteral("Hall"));
            zones.post();
        }
        setUser(QStringLiteral("North"), QStringLiteral("00001"), {{"NOMBRE", "Bob"}});
        m_unit->setUserZone(1, 3);
        TF_User4_Loc window(context());
        window.show();
        window.tree()->setCurrentItem(window.tree()->topLevelItem(0));
        // Before any run, the zones page lists the one defined zone by number and description.
        QCOMPARE(window.zones()->topLevelItemCount(), 1);
        QCOMPARE(window.zones()->topLevelItem(0)->text(0), QStringLiteral("03 Hall"));
        window.start();
        QTreeWidgetItem *hall = nodeOf(window.zones(), QStringLiteral("03 Hall"));
        QVERIFY(hall);
        window.zones()->setCurrentItem(hall);
        QStringList found;
        for (int i = 0; i < hall->childCount(); ++i)
            found << hall->child(i)->text(0);
        // Users appear under the zone in number order, and the picture label must hold a pixmap.
        QCOMPARE(found, (QStringList{"00001 Bob", "00002 ANNA"}));
        QVERIFY(!window.findChild<QLabel *>(QStringLiteral("IMAGEN"))->pixmap().isNull());
        // Another block's zone 03 holds nobody.
        window.tree()->setCurrentItem(window.tree()->topLevelItem(1));
        QCOMPARE(window.zones()->topLevelItemCount(), 0);
    }

    // "Save" writes the answers as CSV (nothing without a file chosen);
    // "Find user", "Back" and "Next" move over the user nodes of all blocks.
    void saveFindAndStep()
    {
        // Running on Carl alone gives one answer row. An empty chosen path writes no file, and a
        // real path gives a header line and one data line, whose date and time are left out of the
        // check.
        startUnit();
        TF_User4_Loc window(context());
        window.show();
        window.tree()->setCurrentItem(nodeOf(window.tree(), QStringLiteral("00010 Carl")));
        window.start();
        const QString path = work() + QStringLiteral("answers.csv");
        m_dialogs->queueChoice(QString());
        window.save();
        QVERIFY(!QFile::exists(path));
        m_dialogs->queueChoice(path);
        window.save();
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(saved.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QStringLiteral("Date,Time,Block,Number,Name,Zone"));
        QVERIFY2(lines[1].endsWith(QStringLiteral(",North,00010,Carl,U???")), qPrintable(lines[1]));

        // step moves to the next or previous user node across blocks and stays on the last one.
        // findUser searches forward from the current node by part of the name or by number, wraps
        // round, and returns false when nothing matches.
        auto current = [&window] { return window.tree()->currentItem()->text(0); };
        window.step(1);
        QCOMPARE(current(), QStringLiteral("00004 Eve"));
        window.step(1); // the last user: stays
        QCOMPARE(current(), QStringLiteral("00004 Eve"));
        window.step(-1);
        QCOMPARE(current(), QStringLiteral("00010 Carl"));
        QVERIFY(window.findUser(QStringLiteral("nn")));
        QCOMPARE(current(), QStringLiteral("00002 ANNA"));
        QVERIFY(window.findUser(QStringLiteral("00001"))); // wraps round
        QCOMPARE(current(), QStringLiteral("00001 Bob"));
        QVERIFY(!window.findUser(QStringLiteral("Zed")));
        // From the East block node, step(1) goes to that block's first user, Eve.
        window.tree()->setCurrentItem(window.tree()->topLevelItem(1));
        window.step(1);
        QCOMPARE(current(), QStringLiteral("00004 Eve"));
    }

    // The apartments editor: "Find name" opens the user search on the
    // installation's blocks (hidden without it); closing with OK in the
    // update prompt sends the block's apartments at once.
    void apartmentsFindName()
    {
        {
            // Without the openFind hook the button stays hidden. The update prompt is turned off
            // before the window goes out of scope, so no answer has to be queued for it.
            TF_Viv plain(m_state, kInst, QStringLiteral("South"));
            QVERIFY(plain.start());
            plain.show();
            QVERIFY(!plain.findChild<QPushButton *>(QStringLiteral("B_FIND_NAME"))->isVisible());
            plain.setUpdatePromptShown(false);
        }
        UserWindowContext opened;
        // The hook copies the context it is given, so the checks below see what the button passed:
        // all three blocks, the work folder and the shared state.
        UserWindowParts::entries().openFind = [&](const UserWindowContext &c, QWidget *) { opened = c; };
        TF_Viv window(m_state, kInst, QStringLiteral("South"));
        QVERIFY(window.start());
        window.show();
        click(&window, "B_FIND_NAME");
        QCOMPARE(opened.installation, kInst);
        QCOMPARE(opened.folder, work());
        QCOMPARE(opened.blocks, (QStringList{"North", "South", "East"}));
        QCOMPARE(opened.state, &m_state);
        window.setUpdatePromptShown(false);
    }

    void apartmentsCloseSendsAtOnce_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK: the send runs without Confirm") << true;
        QTest::newRow("No: nothing is sent") << false;
    }
    void apartmentsCloseSendsAtOnce()
    {
        QFETCH(bool, ok);
        // askUpdateAfterEdit makes closing ask whether to update, and the queued answer decides
        // whether the send runs. Frames with code '8' are counted as user writes to the unit.
        startUnit();
        m_state.askUpdateAfterEdit = true;
        m_dialogs->queueUpdateAnswer(ok);
        ModalScript script; // the send of users asks for their order
        script.expect(QStringLiteral("F_User_ORD"), [](QDialog *d) { ModalScript::click(d, QStringLiteral("B_OK")); });
        int userWrites = 0;
        connect(m_unit, &SimCentralUnit::frameReceived, this,
                [&userWrites](const SimFrame &f) { userWrites += f.code() == '8'; });
        {
            TF_Viv window(m_state, kInst, QStringLiteral("North"));
            QVERIFY(window.start());
            window.show();
            // By the time this block ends, any send chosen at the prompt has finished, as the
            // checks after it assume.
            QVERIFY(window.close());
        }
        QCOMPARE(m_dialogs->kinds(), QStringList{"updatePrompt"});
        TF_Asist01 *wizard = TF_Asist01::instance(m_state);
        // With No the order dialog never opens, so its expectation stays unused. With OK the
        // wizard exists, reports success and is hidden again.
        QCOMPARE(script.remaining(), ok ? 0 : 1);
        QCOMPARE(userWrites > 0, ok);
        if (ok) {
            QVERIFY(wizard);
            QVERIFY2(wizard->lastResult().ok(), qPrintable(wizard->lastResult().failedCaptions().join(',')));
            QVERIFY(!wizard->isVisible());
        } else {
            QVERIFY(!wizard || !wizard->isVisible());
        }
        QVERIFY(!m_line->link.operationUnderWay());
    }
};

// QTEST_MAIN creates a full QApplication, which the window tests need.
QTEST_MAIN(TestUserSearchWindows)
#include "tst_user_search_windows.moc"
