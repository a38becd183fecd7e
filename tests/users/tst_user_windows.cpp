// The User Management window and the single-user window driven as an
// operator drives them: fields typed and left, the navigator's Save and
// Delete, the mode choice, a drag onto another profile, the item list's Edit
// and "Update users list", against the in-process simulated central unit.
#include "editors/ui/F_Accesos.h"
#include "editors/ui/F_Princ.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "incidences/IncidenceMonitor.h"
#include "incidences/ui/F_INCID.h"
#include "incidences/ui/IncidenceWindows.h"
#include "link/CuCommands.h"
#include "link/Link.h"
#include "link/LinkConfig.h"
#include "platform/Paths.h"
#include "platform/SimulatedPort.h"
#include "sim/SimBus.h"
#include "sim/SimCentralUnit.h"
#include "store/engine/Table.h"
#include "store/ui/TableNavigator.h"
#include "support/EditorHarness.h"
#include "support/ModalScript.h"
#include "support/ScriptedDialogs.h"
#include "support/UserUnitBus.h"
#include "transfer/ImageRow.h"
#include "transfer/SendSession.h"
#include "transfer/UserRecord.h"
#include "transfer/ui/F_Asist01.h"
#include "users/UserOnline.h"
#include "users/ui/F_User3.h"
#include "users/ui/F_User4.h"
#include "users/ui/UserWindowParts.h"
#include "users/ui/UserWindows.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

constexpr int kCu = 1; // the harness's block North

// Builds an encoded user record from "KEY=value" strings, split at the first '='. A string without
// '=' gives indexOf -1, so both key and value become the whole string.
QByteArray record(const QStringList &fields)
{
    ImageRow row;
    for (const QString &f : fields) {
        const qsizetype eq = f.indexOf(QLatin1Char('='));
        row.set(f.left(eq), f.mid(eq + 1));
    }
    return UserRecord::encode(row);
}

// Types into a bound line edit as the operator does, and leaves it.
void type(QWidget *root, const QString &name, const QString &text)
{
    // QVERIFY2 here returns only from this helper, so the calling test goes on after a missing
    // edit. selectAll makes the typed text replace the field's content.
    auto *edit = root->findChild<QLineEdit *>(name);
    QVERIFY2(edit, qPrintable(name));
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Dumps a subtree depth-first, one line per node, indented two spaces per level, so a whole tree
// can be checked with one startsWith.
QString nodeTexts(const QTreeWidgetItem *item, int depth = 0)
{
    QString out = QString(depth * 2, QLatin1Char(' ')) + item->text(0) + QLatin1Char('\n');
    for (int i = 0; i < item->childCount(); ++i)
        out += nodeTexts(item->child(i), depth + 1);
    return out;
}

// Depth-first search on column 0 that returns the first match, or nullptr when no node has that
// text.
QTreeWidgetItem *findNode(QTreeWidgetItem *item, const QString &text)
{
    if (item->text(0) == text)
        return item;
    for (int i = 0; i < item->childCount(); ++i)
        if (QTreeWidgetItem *found = findNode(item->child(i), text))
            return found;
    return nullptr;
}

} // namespace

class TestUserWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<EditorHarness> m_harness;
    // Records every dialog shown and answers the confirmations queued with queueConfirm;
    // unexpected() counts dialogs no test scripted.
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    // Reassigned in init, so no setting carries from one test to the next.
    ProgramState m_state;
    // Owns the simulated line: the unit, the link and the commands. m_unit is taken from it in
    // init and is never deleted by this class.
    std::unique_ptr<UserUnitBus> m_line;
    SimCentralUnit *m_unit = nullptr;

    // Every window gets installation "Site", the single block "North", the harness's work folder
    // and operator level 1; levelTwoOperator changes only the level.
    UserWindowContext context()
    {
        UserWindowContext c;
        c.state = &m_state;
        c.folder = m_harness->workDir();
        c.installation = QStringLiteral("Site");
        c.blocks = {QStringLiteral("North")};
        c.operatorLevel = 1;
        return c;
    }

    // Appends one row to the table named by suffix, setting only the listed fields.
    void put(const QString &suffix, const QList<QPair<QString, QVariant>> &values)
    {
        Table t(m_harness->workDir(), m_harness->context().tableFile(suffix));
        t.open();
        t.append();
        for (const auto &[field, value] : values)
            t.setValue(field, value);
        t.post();
    }

    // The stored row of a user by number: field -> text, "" for null.
    QMap<QString, QString> user(const QString &number)
    {
        QMap<QString, QString> fields;
        Table t(m_harness->workDir(), m_harness->context().tableFile(QStringLiteral("_Users")));
        t.open();
        // The match is on the stored text, so a number must be given zero-filled, e.g. "00002". A
        // user that is not found gives an empty map, which the delete check relies on.
        if (!t.locate({QStringLiteral("N_USUARIO")}, {number}))
            return fields;
        for (const QString &f : t.fieldNames())
            fields.insert(f, t.isNull(f) ? QString() : t.text(f));
        return fields;
    }

    // Profiles 3 "Staff" and 5 "Guests"; Ann (profile 3) only in the table,
    // Bob (profile 3) in slot 2 (position 1) after user 7 in slot 1, Cy
    // (profile 9, which does not exist) outside the tree.
    void seed()
    {
        put(QStringLiteral("_Profiles"), {{"NUMERO_PERFIL", 3}, {"DESCRIPCION", "Staff"}});
        put(QStringLiteral("_Profiles"), {{"NUMERO_PERFIL", 5}, {"DESCRIPCION", "Guests"}});
        put(QStringLiteral("_Users"), {{"N_USUARIO", "00001"}, {"NOMBRE", "Ann"}, {"PERFIL", 3}});
        put(QStringLiteral("_Users"), {{"N_USUARIO", "00002"},
                                       {"NOMBRE", "Bob"},
                                       {"CODIGO", "123456"},
                                       {"TIPO_USR", "KeyPad"},
                                       {"PERFIL", 3},
                                       {"MEM_POS_RELATIVA", 1}});
        put(QStringLiteral("_Users"), {{"N_USUARIO", "00003"}, {"NOMBRE", "Cy"}, {"PERFIL", 9}});
        // User 7 in slot 1 belongs to no table row; the online test checks that its bytes never
        // change.
        m_unit->setSlot(1, record({"NAME=ZED", "CODE=777777", "USER=7"}));
        m_unit->setSlot(2, record({"NAME=BOB", "CODE=123456", "LEVEL=003", "USER=2"}));
    }

    // Returns null when the window can't be opened, and then no mode is chosen. Otherwise it picks
    // the mode by checking the matching radio button.
    TF_User3 *openUser3(const QString &number, bool online)
    {
        TF_User3 *w = TF_User3::open(m_state, context(), QStringLiteral("North"), number, QString());
        if (w)
            (online ? w->onlineButton() : w->offlineButton())->setChecked(true);
        return w;
    }

private slots:
    void initTestCase()
    {
        // The expected dialog texts are read from this English file through Lang, so it must be
        // open before any test.
        QVERIFY(Lang::open(TestPaths::sourceDir() + QStringLiteral("/lang/VELTRONA_LANG.ini"),
                           QStringLiteral("ENGLISH")));
        // Runs once for the whole run, before any test's init.
        registerUserWindows();
    }

    void init()
    {
        m_harness = std::make_unique<EditorHarness>();
        QVERIFY2(m_harness->isValid(), qPrintable(m_harness->error()));
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_state = ProgramState();
        m_state.workFolder = m_harness->workDir();
        m_state.systemFolder = Paths::systemDir();
        m_state.settings.autoTest = QStringLiteral("False");
        m_state.askUpdateAfterEdit = false;
        m_line = std::make_unique<UserUnitBus>();
        m_unit = m_line->unit;
        // Windows that talk to the unit reach the simulated unit through this link. cleanup
        // uninstalls it before m_line, which owns the link, is destroyed.
        ProgramLink::install(&m_line->link, &m_line->commands);
        // No warning entry is left between tests; only the warning test installs one.
        UserWindowParts::entries().onlineWarning = nullptr;
        // seed writes slots through m_unit, so it has to run after m_unit is set.
        seed();
    }

    void cleanup()
    {
        // Windows are collected first, behind QPointer, so that a window destroyed along with an
        // earlier one reads as null, and delete on null does nothing.
        QList<QPointer<QWidget>> windows;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TF_User3 *>(w) || qobject_cast<TF_User4 *>(w))
                windows << w;
        for (const QPointer<QWidget> &w : windows)
            delete w.data();
        // The wizard window opened by the update test is destroyed here too, so the next test does
        // not find it.
        if (TF_Asist01 *w = TF_Asist01::instance(m_state))
            delete w;
        UserWindowParts::entries().onlineWarning = nullptr;
        // The link is removed before m_line is reset, so nothing is left installed that points
        // into a destroyed bus.
        ProgramLink::install(nullptr, nullptr);
        m_line.reset();
        m_dialogs.reset();
        m_harness.reset();
    }

    // A new user saved off line in either window: the number zero-filled or
    // refused with that window's text, the code completed with its kind.
    void saveRules_data()
    {
        QTest::addColumn<bool>("management");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("code");
        // An empty refusal means the save must succeed, and the last two columns give the stored
        // code and type.
        QTest::addColumn<QString>("refusal"); // empty: saved
        QTest::addColumn<QString>("storedCode");
        QTest::addColumn<QString>("kind");
        // The single-user window has its own out-of-range text; the management window's text comes
        // from the language file.
        const QString single = QStringLiteral("Insert :\nUser Number out of range");
        const QString management = QStringLiteral("Insert :\n") + Lang::text(QStringLiteral("F_User4_MENSA10"));
        QTest::newRow("single: 42 is 00042, four figures are a keypad code")
            << false << "42" << "1234" << "" << "123400" << "KeyPad";
        // 65334 is accepted; with no code typed, both code and type stay empty.
        QTest::newRow("single: 65334 is the last number") << false << "65334" << "" << "" << "" << "";
        QTest::newRow("single: 65335 refused") << false << "65335" << "" << single << "" << "";
        QTest::newRow("single: no number") << false << "" << "" << "Insert :\nUser Number" << "" << "";
        QTest::newRow("management: 42 is 00042, eight figures are a card")
            << true << "42" << "ABCD1234" << "" << "ABCD123400" << "Proximity CARD";
        QTest::newRow("management: 65335 refused") << true << "65335" << "" << management << "" << "";
        // The management window refuses 0 as well as 65335.
        QTest::newRow("management: 0 refused") << true << "0" << "" << management << "" << "";
    }
    void saveRules()
    {
        QFETCH(bool, management);
        QFETCH(QString, number);
        QFETCH(QString, code);
        QFETCH(QString, refusal);
        QFETCH(QString, storedCode);
        QFETCH(QString, kind);

        // Only one of the two windows is made; form points into whichever one owns it and dies
        // with it.
        std::unique_ptr<TF_User4> manager;
        std::unique_ptr<TF_User3> single;
        UserForm *form = nullptr;
        if (management) {
            manager = std::make_unique<TF_User4>(m_state, context());
            manager->start();
            // Both windows are put off line, so no save in this test goes to the unit.
            manager->setOnline(false);
            form = manager->userForm();
        } else {
            single = std::make_unique<TF_User3>(m_state, context(), QStringLiteral("North"));
            QVERIFY(single->start());
            single->offlineButton()->setChecked(true);
            form = single.get();
        }
        QVERIFY(form);
        QVERIFY(!form->isOnline());
        // Snapshot used to show that a refused save wrote nothing.
        const QStringList before = m_harness->rows(QStringLiteral("Users"));
        QVERIFY(form->navigator()->trigger(TableNavigator::New));
        QWidget *pages = form->pages();
        type(pages, QStringLiteral("E_N_USUARIO"), number);
        type(pages, QStringLiteral("E_NOMBRE"), QStringLiteral("Dee"));
        if (!code.isEmpty())
            type(pages, QStringLiteral("E_CODIGO"), code);
        const bool saved = form->navigator()->trigger(TableNavigator::Save);
        QCOMPARE(saved, refusal.isEmpty());
        if (!saved) {
            QCOMPARE(m_dialogs->calls().last().text, refusal);
            // A refused save keeps the new row in Insert so the operator can correct it. cancel()
            // drops it before the table is compared with the snapshot.
            QCOMPARE(form->table()->state(), Table::State::Insert); // still on screen
            form->table()->cancel();
            QCOMPARE(m_harness->rows(QStringLiteral("Users")), before);
            return;
        }
        // The stored number is the typed number zero-filled to five places, e.g. "42" becomes
        // "00042".
        const QMap<QString, QString> row = user(QStringLiteral("%1").arg(number.toInt(), 5, 10, QLatin1Char('0')));
        QCOMPARE(row.value("NOMBRE"), QStringLiteral("Dee"));
        QCOMPARE(row.value("CODIGO"), storedCode);
        QCOMPARE(row.value("TIPO_USR"), kind);
        // A user saved off line gets no memory position.
        QCOMPARE(row.value("MEM_POS_RELATIVA"), QString());
        QCOMPARE(m_dialogs->unexpected(), 0);
    }

    // Off line, changing a user the unit holds asks first: Yes keeps the
    // change without a memory position, No keeps the row as it was.
    void offlineChangeOfAUserInTheUnitAsks_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void offlineChangeOfAUserInTheUnitAsks()
    {
        QFETCH(bool, answer);
        // Bob is the user the unit holds, with position 1.
        TF_User3 *w = openUser3(QStringLiteral("00002"), false);
        QVERIFY(w);
        QCOMPARE(w->table()->text(QStringLiteral("NOMBRE")), QStringLiteral("Bob"));
        type(w, QStringLiteral("E_NOMBRE"), QStringLiteral("Bobby"));
        // The answer is queued before Save because the question comes up during the save.
        m_dialogs->queueConfirm(answer);
        QCOMPARE(w->navigator()->trigger(TableNavigator::Save), answer);
        QCOMPARE(m_dialogs->calls().last().text,
                 Lang::lines(QStringLiteral("F_User3_MENSA0"), 0, 2).replace('\r', '\n'));
        const QMap<QString, QString> row = user(QStringLiteral("00002"));
        QCOMPARE(row.value("NOMBRE"), answer ? QStringLiteral("Bobby") : QStringLiteral("Bob"));
        // With Yes, the position is cleared along with the change. With No, the row keeps Bob and
        // position 1.
        QCOMPARE(row.value("MEM_POS_RELATIVA"), answer ? QString() : QStringLiteral("1"));
        QCOMPARE(m_unit->loginLevel(), char(0)); // the unit was not contacted
    }

    // On line, a change is written into the slot the unit holds the user in
    // and the position is kept; a delete sends '1' for that slot.
    void onlineChangeAndDeleteReachTheUnit()
    {
        TF_User3 *w = openUser3(QStringLiteral("00002"), true);
        QVERIFY(w);
        QVERIFY(w->isOnline());
        // The code "9876" is stored as "987600", as in saveRules, and the floor "4" goes into the
        // slot as "04".
        type(w, QStringLiteral("E_CODIGO"), QStringLiteral("9876"));
        type(w, QStringLiteral("E_PISO_USR"), QStringLiteral("4"));
        QVERIFY(w->navigator()->trigger(TableNavigator::Save));
        QCOMPARE(user(QStringLiteral("00002")).value("MEM_POS_RELATIVA"), QStringLiteral("1"));
        QCOMPARE(user(QStringLiteral("00002")).value("CODIGO"), QStringLiteral("987600"));
        // Slot bytes are compared as hex text so that a mismatch prints readably. Only slot 2
        // changes; slot 1's user 7 stays byte for byte.
        QCOMPARE(m_unit->slot(2).toHex(' '),
                 record({"NAME=BOB", "FLOOR=04", "CODE=987600", "LEVEL=003", "USER=2"}).toHex(' '));
        QCOMPARE(m_unit->slot(1).toHex(' '), record({"NAME=ZED", "CODE=777777", "USER=7"}).toHex(' '));

        // Delete: the question names the user and the mode.
        m_dialogs->queueConfirm(true);
        QVERIFY(w->navigator()->trigger(TableNavigator::Delete));
        // The question must name the user as number and name, and end with the mode.
        QVERIFY(m_dialogs->calls().last().text.contains(QStringLiteral("00002 Bob")));
        QVERIFY(m_dialogs->calls().last().text.endsWith(QStringLiteral("Mode : ON-Line")));
        QVERIFY(user(QStringLiteral("00002")).isEmpty());
        // The delete removes the row and empties slot 2 while slot 1 stays filled.
        QVERIFY(SimCentralUnit::slotEmpty(m_unit->slot(2)));
        QVERIFY(!SimCentralUnit::slotEmpty(m_unit->slot(1)));
        QCOMPARE(m_unit->loginLevel(), char(0));
        QCOMPARE(m_dialogs->unexpected(), 0);
    }

    // On line, a user without a memory position meets the on-line warning
    // (the entry set by the warning's window): "Ok" saves it off line,
    // "Cancel" refuses the save.
    void onlineWarningForAUserNotInTheUnit_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("ok") << true;
        QTest::newRow("cancel") << false;
    }
    void onlineWarningForAUserNotInTheUnit()
    {
        QFETCH(bool, ok);
        int warnings = 0;
        int unitCu = -1;
        // The installed warning counts its calls, records the unit it was shown for, and answers
        // with the row's choice.
        UserWindowParts::entries().onlineWarning = [&](QWidget *, const UserUnit &unit, const QString &) {
            ++warnings;
            unitCu = unit.cu;
            return ok;
        };
        // Snapshot of the unit's memory; the unit must be unchanged whichever answer is given.
        const QByteArray memory = m_unit->userMemory();
        TF_User3 *w = openUser3(QStringLiteral("00001"), true);
        QVERIFY(w);
        type(w, QStringLiteral("E_NOMBRE"), QStringLiteral("Anna"));
        QCOMPARE(w->navigator()->trigger(TableNavigator::Save), ok);
        QCOMPARE(warnings, 1);
        // The warning is shown for the unit of block North.
        QCOMPARE(unitCu, kCu);
        QCOMPARE(user(QStringLiteral("00001")).value("NOMBRE"), ok ? QStringLiteral("Anna") : QStringLiteral("Ann"));
        // Ann has no position before the save and still has none afterwards, because Ok saves her
        // off line.
        QCOMPARE(user(QStringLiteral("00001")).value("MEM_POS_RELATIVA"), QString());
        QCOMPARE(m_unit->userMemory(), memory);
        if (!ok)
            w->table()->cancel();
    }

    // The tree: the block, "Defined Profiles" with the defined profiles and
    // their users by name; a user whose profile does not exist is left out.
    // Dragging Ann onto "Guests" saves her with profile 5; a drop the rules
    // refuse leaves user and node where they were.
    void treeAndDragToAnotherProfile()
    {
        // Zoe is written straight into the table, since the management window refuses 65335 on
        // save.
        put(QStringLiteral("_Users"), {{"N_USUARIO", "65335"}, {"NOMBRE", "Zoe"}, {"PERFIL", 3}});
        TF_User4 w(m_state, context());
        w.start();
        w.setOnline(false);
        QCOMPARE(w.tree()->topLevelItemCount(), 1);
        QTreeWidgetItem *north = w.tree()->topLevelItem(0);
        const QString tree = nodeTexts(north);
        // startsWith is used because more nodes may follow the empty "Guests". Cy's profile 9 has
        // no node, so Cy is not listed.
        QVERIFY2(tree.startsWith(QStringLiteral("North\n  Defined Profiles\n    Staff\n      00001 Ann\n"
                                                "      00002 Bob\n      65335 Zoe\n    Guests\n")),
                 qPrintable(tree));
        QVERIFY(!tree.contains(QStringLiteral("Cy")));

        QTreeWidgetItem *ann = findNode(north, QStringLiteral("00001 Ann"));
        QTreeWidgetItem *guests = findNode(north, QStringLiteral("Guests"));
        // The drop saves Ann with profile 5, moves her node under Guests and makes it the current
        // item.
        QVERIFY(w.dropUser(ann, guests));
        QCOMPARE(user(QStringLiteral("00001")).value("PERFIL"), QStringLiteral("5"));
        QCOMPARE(findNode(north, QStringLiteral("00001 Ann"))->parent()->text(0), QStringLiteral("Guests"));
        QCOMPARE(w.tree()->currentItem()->text(0), QStringLiteral("00001 Ann"));

        QTreeWidgetItem *zoe = findNode(north, QStringLiteral("65335 Zoe"));
        // Guests is looked up again after the first drop instead of reusing the earlier pointer.
        guests = findNode(north, QStringLiteral("Guests"));
        // Saving Zoe under the new profile hits the management window's number check, with the
        // same text as in saveRules. Her profile and node stay where they were, and the form
        // returns to Browse.
        QVERIFY(!w.dropUser(zoe, guests));
        QCOMPARE(m_dialogs->calls().last().text,
                 QStringLiteral("Insert :\n") + Lang::text(QStringLiteral("F_User4_MENSA10")));
        QCOMPARE(user(QStringLiteral("65335")).value("PERFIL"), QStringLiteral("3"));
        QCOMPARE(findNode(north, QStringLiteral("65335 Zoe"))->parent()->text(0), QStringLiteral("Staff"));
        QCOMPARE(w.userForm()->table()->state(), Table::State::Browse);

        // Selecting a user node puts the form on that user.
        w.tree()->setCurrentItem(findNode(north, QStringLiteral("00002 Bob")));
        QCOMPARE(w.userForm()->table()->text(QStringLiteral("N_USUARIO")), QStringLiteral("00002"));
        // The form's first page is the user's own page.
        QCOMPARE(w.pages()->widget(0)->objectName(), QStringLiteral("TS_USER"));
    }

    // The buttons of the other users windows are there only when those
    // windows registered their entries, and call them with this window's
    // installation; their pages follow the user's own, and a page's
    // usersChanged reloads the tree. "Insert by proximity reader" puts the
    // card read into the current user and saves it with the rules.
    void entriesPagesAndTheReader()
    {
        // The entries are global, so they are copied here and restored by the scope guard on every
        // exit, including an early return from a failed check.
        UserWindowParts::Entries saved = UserWindowParts::entries();
        auto restore = qScopeGuard([saved] {
            UserWindowParts::entries() = saved;
            // The test's page is made no more (a page without a maker is left out).
            UserWindowParts::addPage({QStringLiteral("TS_TEST_TOOL"), QString(), nullptr});
        });
        // A null entry hides its button and a set entry shows it, as the two checks below show.
        UserWindowParts::entries().openFind = nullptr;
        QString findInstallation;
        UserWindowParts::entries().openLocator = [&](const UserWindowContext &c, QWidget *) {
            findInstallation = c.installation;
        };
        // readCard returns whatever card holds when it is called; clearing card later makes the
        // next read come back empty.
        QString card = QStringLiteral("00AB12CD34");
        UserWindowParts::entries().readCard = [&](QWidget *) { return card; };
        UserWindowContext pageContext;
        // The page has the id TS_TEST_TOOL and the caption key F_User4_TS_DATA. Its maker keeps
        // the context it is given, so the test can call usersChanged later.
        UserWindowParts::addPage({QStringLiteral("TS_TEST_TOOL"), QStringLiteral("F_User4_TS_DATA"),
                                  [&](const UserWindowContext &c, QWidget *parent) {
                                      pageContext = c;
                                      return new QWidget(parent);
                                  }});

        TF_User4 w(m_state, context());
        w.start();
        w.setOnline(false);
        QVERIFY(!w.action(QStringLiteral("A_FIND"))->isVisible());
        QVERIFY(w.action(QStringLiteral("A_LOCATOR"))->isVisible());
        w.action(QStringLiteral("A_LOCATOR"))->trigger();
        QCOMPARE(findInstallation, QStringLiteral("Site"));
        QStringList tabs;
        for (int i = 0; i < w.pages()->count(); ++i)
            tabs << w.pages()->widget(i)->objectName();
        // The user's own three pages come first, in this order; a registered page can only follow
        // them.
        QCOMPARE(tabs.mid(0, 3), (QStringList{"TS_USER", "TS_DATA", "TS_ACCESS"}));
        QVERIFY(tabs.indexOf(QStringLiteral("TS_TEST_TOOL")) >= 3);

        // A user added behind the window shows after the page says so.
        put(QStringLiteral("_Users"), {{"N_USUARIO", "00004"}, {"NOMBRE", "Dan"}, {"PERFIL", 5}});
        QVERIFY(pageContext.usersChanged);
        pageContext.usersChanged();
        QVERIFY(findNode(w.blockNode(QStringLiteral("North")), QStringLiteral("00004 Dan")));

        QVERIFY(w.selectUser(QStringLiteral("North"), QStringLiteral("00001"), QStringLiteral("Ann")));
        w.action(QStringLiteral("A_PROX"))->trigger();
        // A ten-character card is stored exactly as read, with no zeros added, and the type
        // becomes Proximity CARD.
        QCOMPARE(user(QStringLiteral("00001")).value("CODIGO"), card);
        QCOMPARE(user(QStringLiteral("00001")).value("TIPO_USR"), QStringLiteral("Proximity CARD"));
        // A stopped read changes nothing.
        card.clear();
        w.action(QStringLiteral("A_PROX"))->trigger();
        // An empty read leaves the stored code alone and does not leave the form in edit.
        QCOMPARE(user(QStringLiteral("00001")).value("CODIGO"), QStringLiteral("00AB12CD34"));
        QCOMPARE(w.userForm()->table()->state(), Table::State::Browse);
        QCOMPARE(m_dialogs->unexpected(), 0);
    }

    // "No assign license" takes the licence away; "Door/PIN" explains the
    // PIN and its link shows the access point read-only on its "Access
    // Control" page.
    void licenceAndDoorCaption()
    {
        // Licence 2 and access point 4 are the only rows in their tables; the checks below expect
        // their descriptions.
        put(QStringLiteral("_License"), {{"NUMERO", 2}, {"DESCRIPCION", "All floors"}});
        put(QStringLiteral("_Access"), {{"NUMERO", 4}, {"TIPO", "Keypad"}, {"DESCRIPCION", "Gate"}});
        {
            // The braces end t's life before the window is opened.
            Table t(m_harness->workDir(), m_harness->context().tableFile(QStringLiteral("_Users")));
            t.open();
            QVERIFY(t.locate({QStringLiteral("N_USUARIO")}, {QStringLiteral("00001")}));
            t.edit();
            // Ann is given licence 2, so the combo shows "All floors" when the window opens.
            t.setInteger(QStringLiteral("ASCENSOR"), 2);
            t.post();
        }
        TF_User3 *w = openUser3(QStringLiteral("00001"), false);
        QVERIFY(w);
        auto *licence = w->findChild<QComboBox *>(QStringLiteral("C_ASCENSOR"));
        QCOMPARE(licence->currentText(), QStringLiteral("All floors"));
        w->findChild<QPushButton *>(QStringLiteral("B_NO_LICENSE"))->click();
        // The button clears the combo's selection, and the save stores the licence as null.
        QCOMPARE(licence->currentIndex(), -1);
        QVERIFY(w->navigator()->trigger(TableNavigator::Save));
        QCOMPARE(user(QStringLiteral("00001")).value("ASCENSOR"), QString());

        w->findChild<QPushButton *>(QStringLiteral("B_DOOR"))->click();
        QWidget *info = w->findChild<QWidget *>(QStringLiteral("TInfo"));
        QVERIFY(info && info->isVisible());
        QCOMPARE(info->windowTitle(), QStringLiteral("Info"));
        // B_VIEW_PIN opens the access window inside the info window, read-only, on its "Access
        // Control" page, showing the only access point, "Gate".
        info->findChild<QPushButton *>(QStringLiteral("B_VIEW_PIN"))->click();
        TF_Accesos *access = info->findChild<TF_Accesos *>();
        QVERIFY(access && access->isVisible());
        QVERIFY(access->isReadOnly());
        QCOMPARE(access->pages()->currentWidget()->objectName(), QStringLiteral("TS_CONTROL"));
        QCOMPARE(access->table()->text(QStringLiteral("DESCRIPCION")), QStringLiteral("Gate"));
        QCOMPARE(m_dialogs->unexpected(), 0);
    }

    // A level 2 operator: the licence captions disabled, no profiles button.
    void levelTwoOperator()
    {
        UserWindowContext c = context();
        c.operatorLevel = 2;
        TF_User4 w(m_state, c);
        w.start();
        QWidget *pages = w.pages();
        // The licence and floor buttons are disabled and the profiles button is hidden, while the
        // door button stays enabled.
        QVERIFY(!pages->findChild<QPushButton *>(QStringLiteral("B_LICENSES"))->isEnabled());
        QVERIFY(!pages->findChild<QPushButton *>(QStringLiteral("B_FLOOR"))->isEnabled());
        QVERIFY(pages->findChild<QPushButton *>(QStringLiteral("B_PROFILES"))->isHidden());
        QVERIFY(pages->findChild<QPushButton *>(QStringLiteral("B_DOOR"))->isEnabled());
    }

    // The item list's Edit on a user opens the single-user window on it;
    // "Users Management" opens the User Management window on the
    // installation.
    void openedFromTheInstallationWindow()
    {
        TF_Principal window(m_state);
        // Opens the harness's installation file "Site.axo" from the work folder.
        QVERIFY(window.openInstallation(m_harness->workDir() + QStringLiteral("Site.axo")));
        // This path must reach the users list, which the next check confirms by its kind.
        window.selectPath({0, 7, 1});
        QCOMPARE(window.currentKind(), int(ItemLists::KindUSR));
        auto *list = window.findChild<QTreeWidget *>(QStringLiteral("Lista_Principal"));
        QVERIFY(list);
        QTreeWidgetItem *bob = nullptr;
        // The row is found by the name in column 1; if several rows match, the last one wins.
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(1) == QLatin1String("Bob"))
                bob = list->topLevelItem(i);
        QVERIFY(bob);
        list->setCurrentItem(bob);
        window.command(QStringLiteral("B_EDIT"))->trigger();
        TF_User3 *editor = nullptr;
        // The editor is found as the visible TF_User3 among the top-level windows.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *e = qobject_cast<TF_User3 *>(w); e && e->isVisible())
                editor = e;
        QVERIFY(editor);
        QCOMPARE(editor->windowTitle(), QStringLiteral("User"));
        QCOMPARE(editor->table()->text(QStringLiteral("N_USUARIO")), QStringLiteral("00002"));
        QCOMPARE(editor->table()->text(QStringLiteral("NOMBRE")), QStringLiteral("Bob"));
        QVERIFY(editor->close());

        QVERIFY(window.command(QStringLiteral("B_ADVANCED"))->isEnabled());
        window.command(QStringLiteral("B_ADVANCED"))->trigger();
        TF_User4 *management = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *e = qobject_cast<TF_User4 *>(w); e && e->isVisible())
                management = e;
        QVERIFY(management);
        QCOMPARE(management->windowTitle(), QStringLiteral("User Management"));
        QCOMPARE(management->context().installation, QStringLiteral("Site"));
        QVERIFY(findNode(management->blockNode(QStringLiteral("North")), QStringLiteral("00002 Bob")));
        // A second time the same window comes to the front.
        window.command(QStringLiteral("B_ADVANCED"))->trigger();
        int shown = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            shown += qobject_cast<TF_User4 *>(w) && w->isVisible() ? 1 : 0;
        QCOMPARE(shown, 1);
        QVERIFY(management->close());
    }

    // The incidence window's "Show data user" on a row naming user 00002 of
    // central unit 1 opens the single-user window on Bob in block North.
    void incidenceRowOpensTheUser()
    {
        // The monitor uses the same simulated link and commands, and maps central unit 1 to block
        // North.
        IncidenceMonitor monitor(m_line->link, m_line->commands);
        QVERIFY(monitor.setInstallation(m_harness->workDir(), Paths::systemDir(), QStringLiteral("Site"),
                                        {{kCu, QStringLiteral("North")}}));
        IncidenceWindows windows(m_state, monitor, nullptr);
        attachIncidenceUserOpener(windows, m_state);
        IncidenceRow row;
        row.link = Lang::message(QStringLiteral("INC_user"));
        row.code = QStringLiteral("00002");
        row.userCu = kCu;
        // The row is emitted as if the monitor had reported it; being the first row, it is row 0.
        emit monitor.rowAdded(row);
        windows.incidenceWindow()->showUserOfRow(0);
        // The editor is a child of the incidence window, not a top-level window, so it is found
        // with findChild.
        TF_User3 *editor = windows.incidenceWindow()->findChild<TF_User3 *>();
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(editor->block(), QStringLiteral("North"));
        QCOMPARE(editor->table()->text(QStringLiteral("NOMBRE")), QStringLiteral("Bob"));
        QVERIFY(editor->close());
    }

    // "Update CU" → "Update users list" on a block node sends the block's
    // users at once: the unit holds them and the rows their positions.
    void updateUsersListSendsTheBlocksUsers()
    {
        TF_User4 w(m_state, context());
        w.start();
        w.tree()->setCurrentItem(w.blockNode(QStringLiteral("North")));
        // The menu entry is looked up by name in the block node's menu.
        QAction *update = w.blockMenu()->findChild<QAction *>(QStringLiteral("M_UPDATE_USERS"));
        QVERIFY(update);
        ModalScript script;
        // The dialog named F_User_ORD must appear once and is answered with B_OK. remaining() of 0
        // shows it appeared, and an empty unexpected() shows nothing else did.
        script.expect(QStringLiteral("F_User_ORD"), [](QDialog *d) { ModalScript::click(d, QStringLiteral("B_OK")); });
        update->trigger();
        QCOMPARE(script.remaining(), 0);
        QVERIFY(script.unexpected().isEmpty());
        // The wizard keeps its last result; its first kind must be the users, marked as sent.
        TF_Asist01 *wizard = TF_Asist01::instance(m_state);
        QVERIFY(wizard);
        QVERIFY(!wizard->lastResult().kinds.isEmpty());
        QCOMPARE(wizard->lastResult().kinds.first().key, QStringLiteral("USR"));
        QVERIFY(wizard->lastResult().kinds.first().sent);
        // Ann had no position before the update and has position 0 afterwards; Bob keeps position
        // 1.
        QCOMPARE(user(QStringLiteral("00001")).value("MEM_POS_RELATIVA"), QStringLiteral("0"));
        QCOMPARE(user(QStringLiteral("00002")).value("MEM_POS_RELATIVA"), QStringLiteral("1"));
        QVERIFY(!SimCentralUnit::slotEmpty(m_unit->slot(3)));
    }
};

// The windows need a full QApplication, unlike the GUI-less tools test.
QTEST_MAIN(TestUserWindows)
#include "tst_user_windows.moc"
