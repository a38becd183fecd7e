// The tool pages of User Management and its windows on missing users,
// licences and devices, driven as an operator drives them on a small block:
// what each lists, the changes "Transfer", the profile move and "Go" make,
// the question before renumbering, a page's action without a block, and
// "Send user list" running the send against the in-process bus.
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "link/CuCommands.h"
#include "link/Link.h"
#include "link/LinkConfig.h"
#include "platform/SimulatedPort.h"
#include "sim/SimBus.h"
#include "sim/SimCentralUnit.h"
#include "store/InstallationStore.h"
#include "support/ModalScript.h"
#include "support/ScriptedDialogs.h"
#include "support/TestPaths.h"
#include "support/TransferFixture.h"
#include "transfer/ui/F_Asist01.h"
#include "users/ui/F_User4_INFO_DEV.h"
#include "users/ui/F_User4_LICEN.h"
#include "users/ui/F_Users4_WRONG.h"
#include "users/ui/UserToolWindows.h"
#include "users/ui/UserWindowParts.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using namespace TransferFixture;

namespace {

// The nodes of a tree, one line each, indented by two spaces a level.
QStringList treeLines(const QTreeWidget *tree)
{
    QStringList lines;
    // The lambda is held in a std::function so it can call itself; it writes a node before its
    // children, so the lines read top to bottom as the tree is drawn, and only column 0 is taken.
    std::function<void(const QTreeWidgetItem *, int)> walk = [&](const QTreeWidgetItem *item, int depth) {
        lines << QString(depth * 2, QLatin1Char(' ')) + item->text(0);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), 0);
    return lines;
}

// The rows of a list, cells joined by "|".
QStringList listRows(const QTreeWidget *list)
{
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList cells;
        // Every column is joined, empty ones too, so a blank cell leaves two bars side by side: a
        // user without number gives "|CY|222222".
        for (int c = 0; c < list->columnCount(); ++c)
            cells << list->topLevelItem(i)->text(c);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Per user in key order: number, profile and memory position.
QStringList usersState(const QString &work)
{
    // Rows are read in the table's key order. A null position prints "-", while an empty profile
    // prints nothing, so ANN's second row with no profile and position 2 reads "00010  2" with two
    // spaces.
    QStringList state;
    Table t(work, file(QStringLiteral("_Users")));
    t.open();
    for (t.first(); !t.eof(); t.next())
        state << QStringLiteral("%1 %2 %3")
                     .arg(t.text(QStringLiteral("N_USUARIO")), t.text(QStringLiteral("PERFIL")),
                          t.isNull(QStringLiteral("MEM_POS_RELATIVA")) ? QStringLiteral("-")
                                                                        : t.text(QStringLiteral("MEM_POS_RELATIVA")));
    return state;
}

// This is a Lang key, not a text; the tests compare the dialog text against Lang::text of it.
const QString kMessageNoBlock = QStringLiteral("F_User4_MENSA04");

} // namespace

// Each test starts from fresh folders seeded by init(). Pages and windows are built from
// context(), and their dialogs are answered and recorded by m_dialogs.
class TestUserToolWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolders> m_folders;
    QString m_work;
    ProgramState m_state;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    // Counts calls of the context's usersChanged callback; init() sets it back to 0, so each test
    // counts only its own changes.
    int m_changes = 0;

    // "South" is handed in as a block too, yet registration expects only kBlock in CB_BLOCK, so
    // the pages leave out blocks that have no users.
    UserWindowContext context()
    {
        UserWindowContext c;
        c.state = &m_state;
        c.folder = m_work;
        c.installation = kInstallation;
        c.blocks = {kBlock, QStringLiteral("South")};
        c.usersChanged = [this] { ++m_changes; };
        return c;
    }

    // A tool page as the User Management window makes it, shown.
    std::unique_ptr<QWidget> page(const QString &name)
    {
        // Pages are matched by objectName; an unknown name gives nullptr. The page is made without
        // a parent, so the returned unique_ptr owns it.
        for (const UserWindowParts::Page &p : UserWindowParts::pages())
            if (p.objectName == name) {
                std::unique_ptr<QWidget> made(p.make(context(), nullptr));
                made->show();
                return made;
            }
        return nullptr;
    }
    static void chooseBlock(QWidget *page)
    {
        // setCurrentIndex alone does not emit QComboBox::activated, which Qt sends only on user
        // choice, so the signal is emitted by hand to make the page react as to an operator's
        // pick.
        auto *blocks = page->findChild<QComboBox *>(QStringLiteral("CB_BLOCK"));
        blocks->setCurrentIndex(blocks->findText(kBlock));
        emit blocks->activated(blocks->currentIndex());
    }
    static void click(QWidget *page, const char *name)
    {
        page->findChild<QPushButton *>(QLatin1String(name))->click();
    }
    static QTreeWidget *list(QWidget *page, const char *name)
    {
        return page->findChild<QTreeWidget *>(QLatin1String(name));
    }
    static void chooseProfile(QWidget *page, const char *combo, int profile)
    {
        auto *box = page->findChild<QComboBox *>(QLatin1String(combo));
        // The item is found by its data, the profile number, not by its text; findData gives -1
        // when no item holds that number, and the QVERIFY then fails.
        box->setCurrentIndex(box->findData(profile));
        QVERIFY(box->currentIndex() >= 0);
    }

    // Users of the block "North", in key order:
    //   1 00010 ANN  111111 profile 1 (Staff) pos 0  licence 0 relay "012"
    //   2 00003 BOB  222222 profile 40 (none)  -     -         sensor "005"
    //   3 00010 ANN  333333 no profile        pos 2 licence 1 relay "003"
    //   4 (none) CY  222222 profile 127       -     licence 0 apartment "0101"
    //   5 00001 DEE  444444 profile 2 (Night) pos 5 -         "RELAYS" "001"
    void seed()
    {
        // Profile 1 is "Staff" and profile 2 is "Night".
        appendRows(m_work, QStringLiteral("_Profiles"), 2, [](int i) {
            return Values{{"NUMERO_PERFIL", i + 1}, {"DESCRIPCION", i == 0 ? "Staff" : "Night"}};
        });
        // Device kinds are taken from Lang, so they follow the current language. DEE's kind is the
        // upper-cased relay word, and the devices test expects it grouped with the relays.
        const QString relay = Lang::word(QStringLiteral("REL"));
        const QString sensor = Lang::word(QStringLiteral("SEN"));
        const QString apartment = Lang::word(QStringLiteral("APA"));
        const QList<Values> users{
            {{"N_USUARIO", "00010"}, {"NOMBRE", "ANN"}, {"CODIGO", "111111"}, {"PERFIL", 1}, {"MEM_POS_RELATIVA", 0},
             {"ASCENSOR", 0}, {"TIPO_DISPOSITIVO", relay}, {"DISPOSITIVO", "012"}},
            {{"N_USUARIO", "00003"}, {"NOMBRE", "BOB"}, {"CODIGO", "222222"}, {"PERFIL", 40},
             {"TIPO_DISPOSITIVO", sensor}, {"DISPOSITIVO", "005"}},
            {{"N_USUARIO", "00010"}, {"NOMBRE", "ANN"}, {"CODIGO", "333333"}, {"MEM_POS_RELATIVA", 2}, {"ASCENSOR", 1},
             {"TIPO_DISPOSITIVO", relay}, {"DISPOSITIVO", "003"}},
            {{"NOMBRE", "CY"}, {"CODIGO", "222222"}, {"PERFIL", 127}, {"ASCENSOR", 0},
             {"TIPO_DISPOSITIVO", apartment}, {"DISPOSITIVO", "0101"}},
            {{"N_USUARIO", "00001"}, {"NOMBRE", "DEE"}, {"CODIGO", "444444"}, {"PERFIL", 2}, {"MEM_POS_RELATIVA", 5},
             {"TIPO_DISPOSITIVO", relay.toUpper()}, {"DISPOSITIVO", "001"}},
        };
        // Users are appended in list order, and the expected states and lists in the tests follow
        // this order as key order.
        appendRows(m_work, QStringLiteral("_Users"), int(users.size()), [&](int i) { return users[i]; });
        // Licences are numbered 0 to 2 and are matched against ASCENSOR: ANN 111111 and CY carry 0
        // (Gold), ANN 333333 carries 1 (Silver), and BOB and DEE carry none, so they are "Without
        // license".
        appendRows(m_work, QStringLiteral("_License"), 3, [](int i) {
            static const char *const names[] = {"Gold", "Silver", "Bronze"};
            return Values{{"NUMERO", i}, {"DESCRIPCION", names[i]}};
        });
        appendRows(m_work, QStringLiteral("_Access"), 2, [](int i) {
            // The lift tree shows these flags as two letters, U or X for LIFT_USR and V or X for
            // LIFT_VISIT: Entrance (true, false) is "UX" and Garage (false, true) is "XV".
            // LIFT_GRUPO fills OFFSET(...), which stays empty for Garage.
            return i == 0 ? Values{{"NUMERO", 0}, {"DESCRIPCION", "Entrance"}, {"LIFT_USR", true}, {"LIFT_VISIT", false},
                                   {"LIFT_GRUPO", "120"}}
                          : Values{{"NUMERO", 3}, {"DESCRIPCION", "Garage"}, {"LIFT_USR", false}, {"LIFT_VISIT", true}};
        });
        // Lift 1 is called from access points 0 and 3, and still flags the
        // deleted access point 5.
        appendRows(m_work, QStringLiteral("_Lift"), 2, [](int i) {
            // A05 names no row of _Access, so "Main lift" counts 2 entries, not 3. "Service" sets
            // no flags and counts 0.
            return i == 0 ? Values{{"DESCRIPCION", "Main lift"}, {"OFFSET", "120"}, {"A00", true}, {"A03", true},
                                   {"A05", true}}
                          : Values{{"DESCRIPCION", "Service"}};
        });
    }

private slots:
    // Fills the UserWindowParts pages and entries once, before any test reads them.
    void initTestCase() { registerUserToolWindows(); }

    void init()
    {
        // Each test gets new folders, so changes made by one test do not reach the next.
        m_folders = std::make_unique<TestFolders>();
        QVERIFY2(m_folders->isValid(), qPrintable(m_folders->error()));
        m_work = m_folders->workDir();
        createBlock(m_work);
        // A block without access control has no users and is not listed.
        InstallationStore::NewBlock south;
        // South gets users neither from seed() nor here, which keeps it out of the block lists.
        south.name = QStringLiteral("South");
        south.code = 6;
        QVERIFY(InstallationStore::addBlock(m_work, kInstallation, south).ok);
        seed();
        m_state.workFolder = m_work;
        // The dialogs are scripted per test and released in cleanup(), so kinds() and calls() hold
        // only what the current test raised.
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_changes = 0;
    }

    void cleanup() { m_dialogs.reset(); }

    void registration()
    {
        QStringList names;
        for (const UserWindowParts::Page &p : UserWindowParts::pages()) {
            names << p.objectName;
            QVERIFY2(Lang::text(p.titleKey) != Lang::missing(), qPrintable(p.titleKey));
        }
        // The order of the pages is checked as well as their names, and each title key must have a
        // text in Lang.
        QCOMPARE(names, (QStringList{"TS_NOT_SYSTEM", "TS_DUPLICATES", "TS_PROFILES", "TS_RENUMBER"}));
        const UserWindowParts::Entries &e = UserWindowParts::entries();
        QVERIFY(e.openMissingUsers && e.openLicences && e.openDevices);
        const auto p = page(QStringLiteral("TS_RENUMBER"));
        auto *blocks = p->findChild<QComboBox *>(QStringLiteral("CB_BLOCK"));
        QCOMPARE(blocks->count(), 1);
        QCOMPARE(blocks->itemText(0), kBlock);
        // No block is chosen at first (index -1), so an action has no block until the operator
        // picks one.
        QCOMPARE(blocks->currentIndex(), -1);
    }

    // Every page's action without a chosen block asks for one and does
    // nothing else.
    void actionWithoutBlock_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("button");
        QTest::newRow("not in system: search") << "TS_NOT_SYSTEM" << "B_SEARCH";
        QTest::newRow("duplicates: search") << "TS_DUPLICATES" << "B_SEARCH";
        QTest::newRow("profiles: search") << "TS_PROFILES" << "B_SEARCH";
        QTest::newRow("profiles: move") << "TS_PROFILES" << "B_MOVE";
        QTest::newRow("renumber: go") << "TS_RENUMBER" << "B_GO";
    }
    void actionWithoutBlock()
    {
        QFETCH(QString, page);
        QFETCH(QString, button);
        // The state is taken before the page is made, so it also catches writes made while the
        // page is built.
        const QStringList before = usersState(m_work);
        const auto p = this->page(page);
        click(p.get(), qPrintable(button));
        // Exactly one dialog, of kind information, carries the no-block message, and the users and
        // the change count stay as they were.
        QCOMPARE(m_dialogs->kinds(), QStringList{"information"});
        QCOMPARE(m_dialogs->calls().first().text, Lang::text(kMessageNoBlock));
        QCOMPARE(usersState(m_work), before);
        QCOMPARE(m_changes, 0);
    }

    // Users without memory position by number (no number first); "Send
    // user list" only while there are any.
    void usersNotInSystem()
    {
        const auto p = page(QStringLiteral("TS_NOT_SYSTEM"));
        auto *send = p->findChild<QPushButton *>(QStringLiteral("B_SEND_USR"));
        // isVisibleTo is checked against the page, so the answer does not depend on the top-level
        // window's state.
        QVERIFY(!send->isVisibleTo(p.get()));
        chooseBlock(p.get());
        // Only rows with a null position are listed: ANN at position 0 counts as in the system.
        // CY, who has no number, comes before BOB's 00003.
        QCOMPARE(listRows(list(p.get(), "Lista_NOT_SYSTEM")), (QStringList{"|CY|222222", "00003|BOB|222222"}));
        QVERIFY(send->isVisibleTo(p.get()));

        // Each row gets a position (0 to 4), so none is null; the search then lists nobody, hides
        // the send button and raises no dialog.
        TransferFixture::editRows(m_work, QStringLiteral("_Users"),
                                  [](int i, Table &) { return Values{{"MEM_POS_RELATIVA", i}}; });
        click(p.get(), "B_SEARCH");
        QCOMPARE(listRows(list(p.get(), "Lista_NOT_SYSTEM")), QStringList());
        QVERIFY(!send->isVisibleTo(p.get()));
        QCOMPARE(m_dialogs->calls().size(), 0);
    }

    // The send runs at once (the sort question answered) and leaves every
    // user in the unit; the page then lists nobody.
    void sendUserList()
    {
        // Every user needs a number to be sent.
        TransferFixture::editRows(m_work, QStringLiteral("_Users"), [](int i, Table &) {
            // arg pads to five digits with '0', so row 0 gets "00001" and row 4 gets "00005".
            return Values{{"N_USUARIO", QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0'))}};
        });
        SimBus bus;
        // The link reaches the simulated unit on this bus: the factory ignores the port name and
        // always builds a SimulatedPort on the bus.
        SimCentralUnit *unit = bus.addUnit(kCu);
        Link link;
        link.setPortFactory([&bus](const QString &) { return std::make_unique<SimulatedPort>(&bus); });
        LinkSettings &s = link.settings();
        s.Sys_Port = QStringLiteral("sim");
        s.Vel_Trama = 60;
        s.connectPauseMs = 1;
        s.isolationSleepMs = 1;
        // These waits are in milliseconds.
        s.longTimeoutOpenPageMs = 150;
        s.longTimeoutClosePageMs = 150;
        CuCommands commands(link);
        commands.setDetected(kCu, true);
        // With the code question off, the saved code is used, and it is set to the simulated
        // unit's factory programming code.
        commands.setAskCode(false);
        commands.setSavedProgrammingCode(SimCentralUnit::factoryCode(SimCentralUnit::ProgrammingCode));
        ProgramLink::install(&link, &commands);
        // The guard runs on every way out, a failing QCOMPARE included: it deletes the TF_Asist01
        // instance kept in m_state first, then takes the link and the commands out of ProgramLink.
        auto uninstall = qScopeGuard([this] {
            delete TF_Asist01::instance(m_state);
            ProgramLink::install(nullptr, nullptr);
        });

        const auto p = page(QStringLiteral("TS_NOT_SYSTEM"));
        chooseBlock(p.get());
        QCOMPARE(list(p.get(), "Lista_NOT_SYSTEM")->topLevelItemCount(), 2);
        ModalScript script;
        // The only modal expected is the sort question F_User_ORD, answered with OK. remaining()
        // at 0 shows it came, and an empty unexpected() shows no other modal came.
        script.expect(QStringLiteral("F_User_ORD"), [](QDialog *d) { ModalScript::click(d, QStringLiteral("B_OK")); });
        click(p.get(), "B_SEND_USR");
        QCOMPARE(script.remaining(), 0);
        QVERIFY(script.unexpected().isEmpty());
        // All five users reach the unit, not only the two listed, and afterwards none is left
        // without a position.
        QCOMPARE(unit->userCount(), 5);
        QCOMPARE(usersState(m_work).filter(QStringLiteral(" -")), QStringList());
        QCOMPARE(list(p.get(), "Lista_NOT_SYSTEM")->topLevelItemCount(), 0);
        QVERIFY(!p->findChild<QPushButton *>(QStringLiteral("B_SEND_USR"))->isVisibleTo(p.get()));
        QCOMPARE(m_changes, 1);
    }

    void duplicates_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("rows");
        // ANN is the name shared by keys 1 and 3, 222222 the code shared by BOB and CY, and 00010
        // the number shared by both ANN rows; rows come in key order.
        QTest::newRow("name") << "RB_NAME" << QStringList{"00010|ANN|111111", "00010|ANN|333333"};
        QTest::newRow("code") << "RB_CODE" << QStringList{"00003|BOB|222222", "|CY|222222"};
        QTest::newRow("number") << "RB_NUMBER" << QStringList{"00010|ANN|111111", "00010|ANN|333333"};
    }
    void duplicates()
    {
        QFETCH(QString, field);
        QFETCH(QStringList, rows);
        const auto p = page(QStringLiteral("TS_DUPLICATES"));
        // The field is chosen before the block, and choosing the block runs the search.
        p->findChild<QRadioButton *>(field)->setChecked(true);
        chooseBlock(p.get());
        QCOMPARE(listRows(list(p.get(), "Lista_DUPLICATES")), rows);
    }

    // "Transfer" moves exactly the users of a missing profile and takes
    // them out of the unit's reckoning; the move of a profile does the same
    // to every user of the old profile.
    void transferAndMoveProfile()
    {
        const auto p = page(QStringLiteral("TS_PROFILES"));
        auto *transfer = p->findChild<QPushButton *>(QStringLiteral("B_TRANSFER"));
        // Transfer stays disabled until the list has rows.
        QVERIFY(!transfer->isEnabled());
        chooseBlock(p.get());
        // BOB's profile 40 has no row in _Profiles and ANN 333333 has none at all, so both are
        // listed, the latter with an empty cell; CY's 127 is not listed.
        QCOMPARE(listRows(list(p.get(), "Lista_PROFILES")), (QStringList{"00003|BOB|222222|40", "00010|ANN|333333|"}));
        QVERIFY(transfer->isEnabled());

        // Without a profile to go to: asked for one.
        transfer->click();
        QCOMPARE(m_dialogs->kinds(), QStringList{"information"});
        // Without a target only an information dialog is raised; the users keep their profiles.
        QCOMPARE(usersState(m_work), (QStringList{"00010 1 0", "00003 40 -", "00010  2", " 127 -", "00001 2 5"}));

        chooseProfile(p.get(), "CB_TRANSFER_TO", 2);
        transfer->click();
        // Both listed users get profile 2 and lose their position: ANN 333333 goes from "2" to
        // "-". The other rows stay untouched.
        QCOMPARE(usersState(m_work), (QStringList{"00010 1 0", "00003 2 -", "00010 2 -", " 127 -", "00001 2 5"}));
        QCOMPARE(list(p.get(), "Lista_PROFILES")->topLevelItemCount(), 0);
        QVERIFY(!transfer->isEnabled());
        // The status text starts with the count of users moved, here 2.
        QVERIFY(p->findChild<QLabel *>(QStringLiteral("L_STATUS"))->text().startsWith(QStringLiteral("2 ")));
        QCOMPARE(m_changes, 1);

        // A profile onto itself changes nothing.
        chooseProfile(p.get(), "CB_MOVE_FROM", 2);
        chooseProfile(p.get(), "CB_MOVE_TO", 2);
        click(p.get(), "B_MOVE");
        // A move from 2 to 2 raises a second information dialog and writes nothing.
        QCOMPARE(m_dialogs->count(QStringLiteral("information")), 2);
        QCOMPARE(usersState(m_work), (QStringList{"00010 1 0", "00003 2 -", "00010 2 -", " 127 -", "00001 2 5"}));

        chooseProfile(p.get(), "CB_MOVE_TO", 1);
        click(p.get(), "B_MOVE");
        // Every user of profile 2 (BOB, ANN 333333, DEE) moves to 1, and DEE loses position 5. ANN
        // 111111, already on 1, keeps position 0, and CY's 127 is not touched.
        QCOMPARE(usersState(m_work), (QStringList{"00010 1 0", "00003 1 -", "00010 1 -", " 127 -", "00001 1 -"}));
        QCOMPARE(m_changes, 2);
    }

    // "Go" asks first; on Yes the users get 00001.. in key order, with
    // their old numbers and profiles listed, and leave the unit's
    // reckoning. A block without users lists "Avoid".
    void renumber_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("empty");
        QTest::newRow("no: nothing changes") << false << false;
        QTest::newRow("yes") << true << false;
        QTest::newRow("block without users") << true << true;
    }
    void renumber()
    {
        QFETCH(bool, answer);
        QFETCH(bool, empty);
        if (empty) {
            Query q(m_work);
            // file() gives the table name for "_Users", quoted in the SQL, so every user of the
            // block is deleted.
            q.setSql(QStringLiteral("DELETE FROM \"%1\"").arg(file(QStringLiteral("_Users"))));
            q.exec();
        }
        const QStringList before = usersState(m_work);
        const auto p = page(QStringLiteral("TS_RENUMBER"));
        chooseBlock(p.get());
        // The answer is queued before the click because the confirm dialog asks at once; its text
        // must name the block.
        m_dialogs->queueConfirm(answer);
        click(p.get(), "B_GO");
        QCOMPARE(m_dialogs->kinds(), QStringList{"confirm"});
        QVERIFY(m_dialogs->calls().first().text.contains(kBlock));
        QTreeWidget *rows = list(p.get(), "Lista_RENUMBER");
        if (!answer) {
            QCOMPARE(usersState(m_work), before);
            // On No the users stay as they were and the list stays empty.
            QCOMPARE(rows->topLevelItemCount(), 0);
            return;
        }
        if (empty) {
            // One row, "Avoid" and five empty cells, so the list has six columns, and usersChanged
            // is not called.
            QCOMPARE(listRows(rows), QStringList{"Avoid|||||"});
            QCOMPARE(m_changes, 0);
            return;
        }
        Table profiles(m_work, file(QStringLiteral("_Profiles")));
        profiles.open();
        QVERIFY(profiles.locate({QStringLiteral("NUMERO_PERFIL")}, {127}));
        // The description of profile 127 is read from the table rather than written into the test.
        const QString unrestricted = profiles.text(QStringLiteral("DESCRIPCION"));
        QCOMPARE(listRows(rows), (QStringList{"00010|00001|ANN|111111||Staff", "00003|00002|BOB|222222||?????",
                                              "00010|00003|ANN|333333||?????", "|00004|CY|222222||" + unrestricted,
                                              "00001|00005|DEE|444444||Night"}));
        // The users keep their profiles, ANN 333333 still none, and all five lose their positions.
        QCOMPARE(usersState(m_work), (QStringList{"00001 1 -", "00002 40 -", "00003  -", "00004 127 -", "00005 2 -"}));
        QCOMPARE(m_changes, 1);
    }

    void missingUsers()
    {
        std::unique_ptr<TF_Users4_WRONG> w(new TF_Users4_WRONG(context()));
        // The memory-position group lists users in the same order as the "not in system" page, and
        // CY, without a number, is listed by name and code alone.
        QCOMPARE(treeLines(w->tree()),
                 (QStringList{"North", "  Users without user number (1)", "    CY 222222",
                              "  Users whose profile does not exist (2)", "    00003 BOB 222222 (profile 40)",
                              "    00010 ANN 333333 (no profile)", "  Users without memory position (2)", "    CY 222222",
                              "    00003 BOB 222222"}));
    }

    void licencesAndLifts()
    {
        std::unique_ptr<TF_User4_LICEN> w(new TF_User4_LICEN(context()));
        QCOMPARE(w->windowTitle(), QStringLiteral("Licenses"));
        // Each group counts its users; Bronze has none, and CY, without a number, shows only the
        // name.
        QCOMPARE(treeLines(w->licences()),
                 (QStringList{"North", "  Gold (2)", "    00010 ANN", "    CY", "  Silver (1)", "    00010 ANN",
                              "  Bronze (0)", "  Without license (2)", "    00003 BOB", "    00001 DEE"}));
        QCOMPARE(treeLines(w->lifts()), (QStringList{"North", "  Main lift (2)", "    00 UX Entrance OFFSET(120)",
                                                     "    03 XV Garage OFFSET()", "  Service (0)"}));
    }

    // "Find" from the selected node, forward or backward, without regard
    // to case; nothing further says so. Nodes by their place in the tree
    // (licences: 0 North, 1 Gold, 2 ANN, 3 CY, 4 Silver, 5 ANN, 6 Bronze,
    // 7 Without license, 8 BOB, 9 DEE; lifts: 0 North, 1 Main lift,
    // 2 Entrance, 3 Garage, 4 Service).
    void find_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("found");
        // From -1, with no node selected, a forward search begins at the top, and a backward
        // search, as in "backward from the bottom", begins at the last node.
        QTest::newRow("from the top") << 0 << -1 << "ann" << true << 2;
        QTest::newRow("past the selected node") << 0 << 2 << "ann" << true << 5;
        QTest::newRow("backward") << 0 << 5 << "ANN" << false << 2;
        QTest::newRow("group titles too") << 0 << 1 << "LICENSE" << true << 7;
        QTest::newRow("backward from the bottom") << 0 << -1 << "silver" << false << 4;
        // Nothing after node 8 matches and the search does not wrap, so an information dialog is
        // raised and the selection stays on node 8.
        QTest::newRow("nothing further") << 0 << 8 << "ann" << true << -1;
        QTest::newRow("lifts page") << 1 << -1 << "garage" << true << 3;
    }
    void find()
    {
        QFETCH(int, page);
        QFETCH(int, from);
        QFETCH(QString, text);
        QFETCH(bool, forward);
        QFETCH(int, found);
        std::unique_ptr<TF_User4_LICEN> w(new TF_User4_LICEN(context()));
        // findChild returns the window's first QTabWidget; index 0 is the licence tree and index 1
        // the lift tree.
        w->findChild<QTabWidget *>()->setCurrentIndex(page);
        QTreeWidget *tree = page == 0 ? w->licences() : w->lifts();
        QList<QTreeWidgetItem *> nodes;
        // QTreeWidgetItemIterator visits the nodes parent before children, which gives the
        // numbering in the comment above find_data.
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            nodes << *it;
        // QList::value(-1) would give nullptr too; the test is kept in the code to state the
        // intent.
        tree->setCurrentItem(from < 0 ? nullptr : nodes.value(from));
        w->findChild<QLineEdit *>(QStringLiteral("E_FIND"))->setText(text);
        w->findChild<QRadioButton *>(forward ? QStringLiteral("RB_FORWARD") : QStringLiteral("RB_BACKWARD"))
            ->setChecked(true);
        w->findChild<QPushButton *>(QStringLiteral("B_FIND"))->click();
        if (found < 0) {
            QCOMPARE(m_dialogs->kinds(), QStringList{"information"});
            QCOMPARE(tree->currentItem(), nodes.value(from));
            return;
        }
        QCOMPARE(m_dialogs->calls().size(), 0);
        QCOMPARE(nodes.indexOf(tree->currentItem()), found);
    }

    // One group per device kind, the kind compared without regard to case,
    // by device number.
    void devices()
    {
        std::unique_ptr<TF_User4_INFO_DEV> w(new TF_User4_INFO_DEV(context()));
        // Groups come in the order of the users' first devices: relay, sensor, apartment. Within a
        // group devices are sorted by number: 001, 003, 012.
        QCOMPARE(w->windowTitle(), QStringLiteral("User devices"));
        QCOMPARE(w->findChild<QLabel *>(QStringLiteral("L_NOTE"))->text(),
                 QStringLiteral("Device + user number + user name"));
        // DEE's upper-case kind falls into the relay group, which has the Lang word as its title.
        QCOMPARE(treeLines(w->tree()),
                 (QStringList{"North", "  " + Lang::word(QStringLiteral("REL")) + " (3)", "    001 00001 DEE",
                              "    003 00010 ANN", "    012 00010 ANN", "  " + Lang::word(QStringLiteral("SEN")) + " (1)",
                              "    005 00003 BOB", "  " + Lang::word(QStringLiteral("APA")) + " (1)",
                              "    0101 CY"}));
    }

    // Every page and window draws; with VELTRONA_SHOT_DIR set the drawings
    // are kept there to be looked at.
    void drawn()
    {
        // With the variable unset or empty, the pictures are only checked for not being null.
        const QString shots = qEnvironmentVariable("VELTRONA_SHOT_DIR");
        QTabWidget tabs;
        for (const UserWindowParts::Page &p : UserWindowParts::pages())
            tabs.addTab(p.make(context(), &tabs), Lang::text(p.titleKey));
        tabs.resize(900, 560);
        tabs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabs));
        for (int i = 0; i < tabs.count(); ++i) {
            tabs.setCurrentIndex(i);
            // Each tab is made current and given the block, so every list is filled before it is
            // drawn.
            chooseBlock(tabs.widget(i));
        }
        QList<QPair<QString, QWidget *>> shown;
        for (int i = 0; i < tabs.count(); ++i)
            shown << qMakePair(tabs.widget(i)->objectName(), tabs.widget(i));
        TF_Users4_WRONG wrong(context());
        TF_User4_LICEN licences(context());
        TF_User4_INFO_DEV devices(context());
        shown << qMakePair(QStringLiteral("F_Users4_WRONG"), static_cast<QWidget *>(&wrong))
              << qMakePair(QStringLiteral("F_User4_LICEN"), static_cast<QWidget *>(&licences))
              << qMakePair(QStringLiteral("F_User4_INFO_DEV"), static_cast<QWidget *>(&devices));
        for (const auto &[name, widget] : shown) {
            // Pages are found as tabs and drawn through the tab widget with their tab current,
            // while the three windows are not tabs and are grabbed themselves.
            const int tab = tabs.indexOf(widget);
            if (tab >= 0)
                tabs.setCurrentIndex(tab);
            QWidget *drawn = tab >= 0 ? static_cast<QWidget *>(&tabs) : widget;
            drawn->show();
            QVERIFY(QTest::qWaitForWindowExposed(drawn));
            const QPixmap picture = drawn->grab();
            QVERIFY(!picture.isNull());
            if (!shots.isEmpty())
                QVERIFY(picture.save(QDir(shots).filePath(name + QStringLiteral(".png"))));
        }
        // The loop grabs only the licence window's current tab, so the lift tab is chosen and
        // grabbed separately.
        licences.findChild<QTabWidget *>()->setCurrentIndex(1);
        const QPixmap lifts = licences.grab();
        QVERIFY(!lifts.isNull());
        if (!shots.isEmpty())
            QVERIFY(lifts.save(QDir(shots).filePath(QStringLiteral("F_User4_LICEN_lifts.png"))));
    }
};

// QTEST_MAIN builds the application object the widgets need, and the moc include compiles the
// Q_OBJECT class declared in this file.
QTEST_MAIN(TestUserToolWindows)
#include "tst_user_tool_windows.moc"
