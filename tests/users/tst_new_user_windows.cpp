// The new-user wizard, the card read window, the on-line warning, the user
// memory window and the batch enrolment page, on their own link to the
// in-process simulated bus (central unit 1 and the enrolment reader).
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "store/InstallationFile.h"
#include "store/engine/Table.h"
#include "support/EditorHarness.h"
#include "support/ScriptedDialogs.h"
#include "support/UserUnitBus.h"
#include "users/ui/BatchEnrolmentPage.h"
#include "users/ui/CardReadDialog.h"
#include "users/ui/F_User4_InfoONL.h"
#include "users/ui/F_User4_MEMUS.h"
#include "users/ui/F_User4_New2.h"
#include "users/ui/F_Usr_PROX_Prop.h"
#include "users/ui/UserWindowParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// Each test drives one users window (the new-user wizard, the card read dialog, the on-line
// warning, the memory window or the batch enrolment pages) against a fresh EditorHarness work
// folder and its own UserUnitBus. init seeds profile 5 "Staff" and licence 2 "Tower", builds the
// simulated bus and caches pointers to its unit, link, commands and bus. Windows get a
// UserWindowContext whose usersChanged callback counts into m_changed, so tests can see whether
// the users windows were told. Card reads run inside blocking calls, so single-shot timers present
// a card, press a button or close the window while the read loop is running.
constexpr int kCu = UserUnitBus::kCu; // the harness's block North

// Finds a widget by object name; a missing name aborts the whole run through qFatal instead of
// returning null, so a renamed widget fails loudly.
template <typename W> W *child(QWidget *parent, const char *name) {
  W *w = parent->findChild<W *>(QLatin1String(name));
  if (!w)
    qFatal("no child %s", name);
  return w;
}

// Sets the text directly, so no keystroke or editingFinished signal happens; tests that need the
// wizard's leave handling call leaveNumber or leaveCode themselves.
void type(QWidget *parent, const char *name, const QString &text) {
  child<QLineEdit>(parent, name)->setText(text);
}

} // namespace

class TestNewUserWindows : public QObject {
  Q_OBJECT

  std::unique_ptr<EditorHarness> m_harness;
  // Owns the simulated bus; m_unit, m_link, m_commands and m_bus point into it, are refreshed in
  // init and dangle once cleanup resets it.
  std::unique_ptr<UserUnitBus> m_sim;
  SimCentralUnit *m_unit = nullptr;
  Link *m_link = nullptr;
  CuCommands *m_commands = nullptr;
  SimBus *m_bus = nullptr;
  // Reset in init so a flag set by one test, such as cuSessionOpen, does not reach the next.
  ProgramState m_state;
  // Number of usersChanged calls made by the window under test since init.
  int m_changed = 0;

  // Folder from the harness, installation "Site", operator level 0, and only block North unless a
  // test passes more blocks.
  UserWindowContext context(const QStringList &blocks = {"North"}) {
    UserWindowContext c;
    c.state = &m_state;
    c.folder = m_harness->workDir();
    c.installation = QStringLiteral("Site");
    c.blocks = blocks;
    c.operatorLevel = 0;
    c.usersChanged = [this] { ++m_changed; };
    return c;
  }

  // The North block on central unit kCu, as both its own unit and the one-entry unit list; used to
  // build expected records and to open the memory and warning windows.
  UserUnit unit() const {
    return UserUnit{m_harness->workDir(), QStringLiteral("Site"),
                    QStringLiteral("North"), kCu, {kCu}};
  }

  // The table file is "Site_North" plus the suffix, so "_Profiles.db" opens
  // Site_North_Profiles.db; one row is appended, each field set, then posted.
  void addRow(const QString &suffix, const QVariantMap &fields) {
    Table t(m_harness->workDir(), QStringLiteral("Site_North") + suffix);
    t.open();
    t.append();
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
      t.setValue(it.key(), it.value());
    t.post();
  }

  // The wizard filled for user Ann (profile Staff, licence Tower, relay 5)
  // and standing on its last step.
  std::unique_ptr<TF_User4_New2> filledWizard(bool online) {
    auto w = std::make_unique<TF_User4_New2>(context(), nullptr, m_link,
                                             m_commands);
    type(w.get(), "E_NOMBRE", "Ann");
    auto *profile = child<QComboBox>(w.get(), "C_PERFIL");
    // Picks the entry whose data is 5, the Staff profile seeded in init.
    profile->setCurrentIndex(profile->findData(5));
    w->next();
    type(w.get(), "E_CODIGO", "4321");
    w->next();
    type(w.get(), "E_PUERTA", "7");
    auto *kind = child<QComboBox>(w.get(), "C_TIPO_DISP");
    // Selects the relay device kind by its enum value, stored later as "Relays".
    kind->setCurrentIndex(kind->findData(int(NewUser::DeviceKind::Relay)));
    type(w.get(), "E_DISPOSITIVO", "5");
    child<QCheckBox>(w.get(), "CB_DESB")->setChecked(true);
    w->next();
    child<QRadioButton>(w.get(), "RB_LIFT_YES")->setChecked(true);
    auto *licence = child<QComboBox>(w.get(), "C_LICENCIA");
    // Data 2 is the Tower licence seeded in init.
    licence->setCurrentIndex(licence->findData(2));
    type(w.get(), "E_PISO", "3");
    w->next();
    // Steps past the following step without filling anything in it.
    w->next();
    type(w.get(), "E_DNI", "12345678Z");
    type(w.get(), "E_EMAIL", "ann@example.org");
    type(w.get(), "E_EMP_NOMBRE", "Acme");
    w->next();
    // This choice decides whether create also writes the user to the central unit.
    child<QRadioButton>(w.get(), online ? "RB_ONLINE" : "RB_OFFLINE")
        ->setChecked(true);
    return w;
  }

private slots:
  // English texts are loaded once; tests compare against Lang::text and against English strings.
  void initTestCase() {
    QVERIFY(Lang::open(TestPaths::sourceDir() +
                           QStringLiteral("/lang/VELTRONA_LANG.ini"),
                       QStringLiteral("ENGLISH")));
  }

  void init() {
    m_harness = std::make_unique<EditorHarness>();
    QVERIFY2(m_harness->isValid(), qPrintable(m_harness->error()));
    addRow("_Profiles.db", {{"NUMERO_PERFIL", 5}, {"DESCRIPCION", "Staff"}});
    addRow("_License.db", {{"NUMERO", 2}, {"DESCRIPCION", "Tower"}});
    m_sim = std::make_unique<UserUnitBus>();
    m_unit = m_sim->unit;
    m_link = &m_sim->link;
    m_commands = &m_sim->commands;
    m_bus = &m_sim->bus;
    m_state = ProgramState();
    m_changed = 0;
  }

  void cleanup() {
    // The warning entry is shared by every window, and fullUnitWarns installs a lambda that
    // captures its locals by reference, so it is cleared before the next test can call it.
    UserWindowParts::entries().onlineWarning = {};
    m_sim.reset();
    m_harness.reset();
  }

  // ">>" waits for a block; the number is proposed from the block and
  // capped; a short code becomes a keypad code.
  void wizardSteps() {
    // With the last user at 65534 the next number would be 65535, and the wizard caps the proposal
    // at 65534.
    addRow("_Users.db", {{"N_USUARIO", "65534"}, {"NOMBRE", "Last"}});
    TF_User4_New2 w(context({"North", "South"}), nullptr, m_link,
                    m_commands);
    // No block is chosen yet, so ">>" stays on the Names step.
    w.next();
    QCOMPARE(w.step(), int(TF_User4_New2::Names));
    QVERIFY(w.chooseBlock("North"));
    // The block type read from the installation file selects the label text TIPO_INS1 to
    // TIPO_INS3.
    const int blockType = InstallationFile(m_harness->workDir(), QStringLiteral("Site"))
                              .blockType(QStringLiteral("North"));
    QVERIFY(blockType >= 1 && blockType <= 3);
    QCOMPARE(child<QLabel>(&w, "L_TIPO_VALUE")->text(),
             Lang::text(QStringLiteral("TIPO_INS%1").arg(blockType)));
    // No profile is preselected when the block is chosen.
    QCOMPARE(child<QComboBox>(&w, "C_PERFIL")->currentIndex(), -1);
    w.next();
    QCOMPARE(w.step(), int(TF_User4_New2::Code));
    auto *number = child<QLineEdit>(&w, "E_NUMERO");
    QCOMPARE(number->text(), QStringLiteral("65534"));
    number->setText(QStringLiteral("65535"));
    // Called explicitly because setText fires no editingFinished; a typed 65535 is capped back to
    // 65534.
    w.leaveNumber();
    QCOMPARE(number->text(), QStringLiteral("65534"));
    // A number under the cap is kept exactly as typed, without zero-filling.
    number->setText(QStringLiteral("12"));
    w.leaveNumber();
    QCOMPARE(number->text(), QStringLiteral("12"));
    type(&w, "E_CODIGO", "4321");
    // Four digits are padded with zeros to six ("4321" to "432100") and the code becomes a keypad
    // code.
    w.leaveCode();
    QCOMPARE(child<QLineEdit>(&w, "E_CODIGO")->text(), QStringLiteral("432100"));
    QCOMPARE(child<QComboBox>(&w, "C_TIPO_CODE")->currentText(),
             QStringLiteral("KeyPad"));
    // Seven digits are padded to ten ("1234567" to "1234567000") and the code becomes a proximity
    // card.
    type(&w, "E_CODIGO", "1234567");
    w.leaveCode();
    QCOMPARE(child<QLineEdit>(&w, "E_CODIGO")->text(), QStringLiteral("1234567000"));
    QCOMPARE(child<QComboBox>(&w, "C_TIPO_CODE")->currentText(),
             QStringLiteral("Proximity CARD"));
    // "Create" only on the last step; "<<" never below the first.
    QVERIFY(!child<QPushButton>(&w, "B_CREATE")->isEnabled());
    // Ten presses are more than the wizard's steps, so ">>" stops on Finally and "<<" stops on
    // Names.
    for (int i = 0; i < 10; ++i)
      w.next();
    QCOMPARE(w.step(), int(TF_User4_New2::Finally));
    QVERIFY(child<QPushButton>(&w, "B_CREATE")->isEnabled());
    for (int i = 0; i < 10; ++i)
      w.back();
    QCOMPARE(w.step(), int(TF_User4_New2::Names));
    // The door is zero-filled when its step is entered again.
    w.next();
    // Names, then Code, then the door step.
    w.next();
    type(&w, "E_PUERTA", "7");
    w.back();
    // Leaving and entering the door step again zero-fills "7" to four digits.
    w.next();
    QCOMPARE(child<QLineEdit>(&w, "E_PUERTA")->text(), QStringLiteral("0007"));
  }

  // At operator level 2 the profiles button is hidden and the licence and floor labels stay
  // disabled, even after lift "yes" enables the floor edit itself.
  void levelTwoOperator() {
    UserWindowContext c = context();
    c.operatorLevel = 2;
    TF_User4_New2 w(c, nullptr, m_link, m_commands);
    QVERIFY(child<QPushButton>(&w, "B_PERFILES")->isHidden());
    QVERIFY(!child<QLabel>(&w, "L_LICENCIA")->isEnabled());
    QVERIFY(!child<QLabel>(&w, "L_PISO")->isEnabled());
    child<QRadioButton>(&w, "RB_LIFT_YES")->setChecked(true);
    QVERIFY(!child<QLabel>(&w, "L_PISO")->isEnabled());
    QVERIFY(child<QLineEdit>(&w, "E_PISO")->isEnabled());
  }

  // Off line: the row with every field of the steps; the wizard starts
  // again, cleared, with the next number proposed.
  void wizardCreatesOffLine() {
    // Answers any dialog the window opens; the off-line path is expected to open none.
    ScriptedDialogs dialogs;
    auto w = filledWizard(false);
    const NewUser::Outcome o = w->create();
    QVERIFY2(o.result == NewUser::Result::Inserted, qPrintable(o.error));
    const QMap<QString, QString> r = m_harness->row("Users", "1");
    // No number was typed, so the proposal for an empty table, 00001, is stored.
    QCOMPARE(r.value("N_USUARIO"), QStringLiteral("00001"));
    QCOMPARE(r.value("NOMBRE"), QStringLiteral("Ann"));
    // The code is stored padded and typed as keypad even though the test never called leaveCode.
    QCOMPARE(r.value("CODIGO"), QStringLiteral("432100"));
    QCOMPARE(r.value("TIPO_USR"), QStringLiteral("KeyPad"));
    QCOMPARE(r.value("PERFIL"), QStringLiteral("5"));
    // ASCENSOR holds the licence's data value, 2 for Tower.
    QCOMPARE(r.value("ASCENSOR"), QStringLiteral("2"));
    // Floor "3", door "7" and device "5" are stored zero-filled to two, four and three digits.
    QCOMPARE(r.value("PISO_USR"), QStringLiteral("03"));
    QCOMPARE(r.value("PTA_PIN"), QStringLiteral("0007"));
    QCOMPARE(r.value("DESB"), QStringLiteral("true"));
    QCOMPARE(r.value("TIPO_DISPOSITIVO"), QStringLiteral("Relays"));
    QCOMPARE(r.value("DISPOSITIVO"), QStringLiteral("005"));
    QCOMPARE(r.value("USR_DNI"), QStringLiteral("12345678Z"));
    QCOMPARE(r.value("USR_EMAIL"), QStringLiteral("ann@example.org"));
    QCOMPARE(r.value("EMP_NOMBRE"), QStringLiteral("Acme"));
    QCOMPARE(r.value("ES_USR"), QStringLiteral("true"));
    // Off line no memory position is kept.
    QCOMPARE(r.value("MEM_POS_RELATIVA"), QString());
    // One usage entry is recorded for device 005 and user 00001.
    QCOMPARE(m_harness->usage("B"), QStringList{"005 4 00001"});
    QCOMPARE(m_changed, 1);
    // After an insert the wizard returns to Names, clears its entries, proposes 00002 and resets
    // the lift choice to "no".
    QCOMPARE(w->step(), int(TF_User4_New2::Names));
    QCOMPARE(child<QLineEdit>(w.get(), "E_NOMBRE")->text(), QString());
    QCOMPARE(child<QLineEdit>(w.get(), "E_NUMERO")->text(), QStringLiteral("00002"));
    QVERIFY(child<QRadioButton>(w.get(), "RB_LIFT_NO")->isChecked());
    QCOMPARE(dialogs.calls().size(), 0);
  }

  // On line: the unit holds the record the user compile makes of the row,
  // at the insert position the row keeps.
  void wizardCreatesOnLine() {
    ScriptedDialogs dialogs;
    // With three slots taken the new user gets position 3 and lands in slot 4, one past its
    // zero-based position.
    m_unit->setOccupiedSlots(3);
    auto w = filledWizard(true);
    const NewUser::Outcome o = w->create();
    QVERIFY2(o.result == NewUser::Result::Inserted, qPrintable(o.error));
    QCOMPARE(m_harness->row("Users", "1").value("MEM_POS_RELATIVA"),
             QStringLiteral("3"));
    // The row is read back through Table to build the expected bytes with UserOnline::record, so
    // the unit must hold exactly what compiling the stored row gives.
    Table t(m_harness->workDir(), QStringLiteral("Site_North_Users.db"));
    t.open();
    QVariantMap row;
    for (const QString &f : t.fieldNames())
      row.insert(f, t.value(f));
    QString error;
    const QByteArray want = UserOnline::record(unit(), row, &error);
    QVERIFY2(!want.isEmpty(), qPrintable(error));
    QCOMPARE(m_unit->slot(4).toHex(' '), want.toHex(' '));
    // The wizard logs out of the unit after writing.
    QCOMPARE(m_unit->loginLevel(), char(0));
  }

  // A full unit: the on-line warning (the entry other windows set too);
  // "Cancel" inserts nothing, "Ok" inserts without position.
  void fullUnitWarns_data() {
    QTest::addColumn<bool>("answer");
    QTest::newRow("cancel") << false;
    QTest::newRow("ok") << true;
  }
  void fullUnitWarns() {
    QFETCH(bool, answer);
    ScriptedDialogs dialogs;
    // 1020 occupied slots make the unit full, which raises the on-line warning.
    m_unit->setOccupiedSlots(1020);
    QString reason;
    int cu = -1;
    // Replaces the warning window: records the reason and the unit and returns the row's answer
    // (true "Ok", false "Cancel").
    UserWindowParts::entries().onlineWarning =
        [&](QWidget *, const UserUnit &u, const QString &why) {
          reason = why;
          cu = u.cu;
          return answer;
        };
    auto w = filledWizard(true);
    const NewUser::Outcome o = w->create();
    QVERIFY2(reason.startsWith("The central unit is full: 1020"),
             qPrintable(reason));
    QCOMPARE(cu, kCu);
    if (answer) {
      QVERIFY(o.result == NewUser::Result::Inserted);
      // "Ok" inserts the row off line, without a position, and restarts the wizard.
      QCOMPARE(m_harness->row("Users", "1").value("MEM_POS_RELATIVA"), QString());
      QCOMPARE(w->step(), int(TF_User4_New2::Names));
    } else {
      QVERIFY(o.result == NewUser::Result::Cancelled);
      QVERIFY(m_harness->rows("Users").isEmpty());
      // "Cancel" keeps the wizard on its last step with its entries, so the user can try again.
      QCOMPARE(w->step(), int(TF_User4_New2::Finally));
      QCOMPARE(child<QLineEdit>(w.get(), "E_NOMBRE")->text(), QStringLiteral("Ann"));
    }
  }

  // The installation window's connection is open to another unit.
  void sessionForAnotherUnit() {
    ScriptedDialogs dialogs;
    m_state.cuSessionOpen = true;
    // The open session belongs to a different unit, so the wizard inserts off line, shows one
    // message and leaves the unit's memory untouched.
    m_link->setCurrentCu(kCu + 2);
    const QByteArray before = m_unit->userMemory();
    auto w = filledWizard(true);
    const NewUser::Outcome o = w->create();
    QVERIFY(o.result == NewUser::Result::Inserted);
    QCOMPARE(dialogs.kinds(), QStringList{"messageWindow"});
    QCOMPARE(dialogs.calls().first().extra,
             QStringLiteral("ON-Line not enabled.User inserted OFF-Line"));
    QCOMPARE(m_unit->userMemory(), before);
    QCOMPARE(m_harness->row("Users", "1").value("MEM_POS_RELATIVA"), QString());
  }

  // "Read card" on the code step: a card from the simulated reader fills
  // the code as a proximity card; "Stop" ends a read without one.
  void wizardReadsACard() {
    TF_User4_New2 w(context(), nullptr, m_link, m_commands);
    // The read buttons live on the Code step.
    w.next();
    auto *start = child<QPushButton>(&w, "B_LEER");
    auto *stop = child<QPushButton>(&w, "B_PARAR");
    bool stopEnabled = false;
    // startReading returns only when the read ends, so this timer runs inside it; it notes the
    // button states during the read and then presents the card.
    QTimer::singleShot(50, m_bus, [&] {
      stopEnabled = stop->isEnabled() && !start->isEnabled();
      m_bus->enrolmentReader()->presentCard(QStringLiteral("00A1B2C3D4"));
    });
    w.startReading();
    QVERIFY(stopEnabled);
    QVERIFY(start->isEnabled() && !stop->isEnabled());
    QCOMPARE(child<QLineEdit>(&w, "E_CODIGO")->text(), QStringLiteral("00A1B2C3D4"));
    QCOMPARE(child<QComboBox>(&w, "C_TIPO_CODE")->currentText(),
             QStringLiteral("Proximity CARD"));
    // The link is free again once the read has ended.
    QVERIFY(!m_link->operationUnderWay());

    type(&w, "E_CODIGO", QString());
    // Pressing "Stop" ends the read with no card, leaving the code empty.
    QTimer::singleShot(50, stop, &QPushButton::click);
    w.startReading();
    QCOMPARE(child<QLineEdit>(&w, "E_CODIGO")->text(), QString());
    QVERIFY(!w.reading());

    // Closing the window during a read ends the read first, then closes.
    w.show();
    // A close during a read ends the read first and then hides the window, leaving the link free.
    QTimer::singleShot(50, &w, [&w] { w.close(); });
    w.startReading();
    QVERIFY(!w.reading());
    QVERIFY(!w.isVisible());
    QVERIFY(!m_link->operationUnderWay());
  }

  // The card read window of the User Management window.
  void cardReadWindow() {
    // read() blocks until a card arrives, returning its text, or until "Stop", returning an empty
    // string.
    CardReadDialog dialog(*m_link);
    QTimer::singleShot(50, m_bus, [this] {
      m_bus->enrolmentReader()->presentCard(QStringLiteral("FFEEDDCCBB"));
    });
    QCOMPARE(dialog.read(), QStringLiteral("FFEEDDCCBB"));
    QTimer::singleShot(50, &dialog, [&dialog] {
      child<QPushButton>(&dialog, "B_PARAR")->click();
    });
    QCOMPARE(dialog.read(), QString());
    QVERIFY(!m_link->operationUnderWay());
  }

  // Each row sets whether the unit stays silent and the three texts shown: occupied slots, users
  // and holes.
  void memoryWindow_data() {
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QStringList>("shown"); // occupied, users, holes
    QTest::newRow("counts") << false << QStringList{"7", "5", "2"};
    QTest::newRow("silent unit") << true << QStringList{"??", "??", "??"};
  }
  void memoryWindow() {
    QFETCH(bool, silent);
    QFETCH(QStringList, shown);
    // Seven slots taken, two of them holes.
    for (int slot : {1, 2, 5, 6, 7})
      m_unit->setSlot(slot, QByteArray(32, 'A'));
    if (silent)
      m_unit->setFault(SimCentralUnit::Fault::Silent);
    TF_User4_MEMUS window(unit(), m_commands);
    QCOMPARE(window.query(), !silent);
    QCOMPARE((QStringList{window.occupiedText(), window.usersText(),
                          window.holesText()}),
             shown);
  }

  void warningWindow() {
    TF_User4_InfoONL warning(unit(), QStringLiteral("The central unit did not answer."));
    QCOMPARE(warning.windowTitle(), QStringLiteral("Warning"));
    QVERIFY(warning.text().startsWith(
        "An error has happened while updating the user iformation in the system."));
    QVERIFY(warning.text().contains("- There is not communication with UC."));
    int opened = -1;
    // The memory link calls this hook with the warning's unit instead of opening the memory
    // window.
    warning.memoryOpener = [&](const UserUnit &u) { opened = u.cu; };
    auto *link = child<QLabel>(&warning, "L_MEMORY");
    QVERIFY(link->text().contains("Press here to see the number of free users and holes."));
    emit link->linkActivated(QStringLiteral("memory"));
    QCOMPARE(opened, kCu);
    // A zero-delay timer clicks "Ok" once exec's event loop is running, so exec returns Accepted.
    QTimer::singleShot(0, &warning, [&warning] {
      child<QPushButton>(&warning, "B_OK")->click();
    });
    QCOMPARE(warning.exec(), int(QDialog::Accepted));
  }

  // Start value 100, three cards, names asked: 00100, 00101, 00102, the
  // start moves to 103, profile 127 without one chosen; confirm inserts
  // them all and tells the users windows.
  void batchEnrolment() {
    ScriptedDialogs dialogs;
    BatchEnrolmentPage page(context({"North", "South"}), nullptr, m_link);
    // Confirm with an empty list opens no dialog.
    page.confirm();
    QCOMPARE(dialogs.kinds(), QStringList{});
    // Before any block is chosen, editing the values only shows the information text
    // F_User4_MENSA04.
    page.editValues();
    QCOMPARE(dialogs.kinds(), QStringList{"information"});
    QCOMPARE(dialogs.calls().first().text, Lang::text(QStringLiteral("F_User4_MENSA04")));
    dialogs.clear();
    QVERIFY(page.chooseBlock("North"));

    BatchSettings settings = page.settings();
    settings.values.start = 100;
    page.setSettings(settings);
    // One queued name answers each card's textInput dialog, in the order the cards arrive.
    for (const char *name : {"Ann", "Bob", "Cy"})
      dialogs.queueText(QLatin1String(name));
    const QStringList cards{"00000000A1", "00000000A2", "00000000A3"};
    bool othersDisabled = false;
    // Cards are presented at 60, 120 and 180 ms; each timer first records that confirm and
    // properties are disabled and "end" is enabled while the run lasts.
    for (int i = 0; i < cards.size(); ++i)
      QTimer::singleShot(60 * (i + 1), m_bus, [this, &page, &othersDisabled, card = cards[i]] {
        othersDisabled = !child<QPushButton>(&page, "B_CONFIRMAR")->isEnabled() &&
                         !child<QPushButton>(&page, "B_PROP")->isEnabled() &&
                         child<QPushButton>(&page, "B_FIN")->isEnabled();
        m_bus->enrolmentReader()->presentCard(card);
      });
    // Stops the run at 300 ms, after the last card; start() returns only then.
    QTimer::singleShot(60 * (cards.size() + 2), &page, [&page] { page.stop(); });
    page.start();
    QVERIFY(othersDisabled);
    QVERIFY(!m_link->operationUnderWay());
    QTreeWidget *list = page.list();
    QCOMPARE(list->topLevelItemCount(), 3);
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("00100"));
    QCOMPARE(list->topLevelItem(2)->text(0), QStringLiteral("00102"));
    QCOMPARE(list->topLevelItem(1)->text(1), QStringLiteral("00000000A2"));
    QCOMPARE(list->topLevelItem(1)->text(2), QStringLiteral("Bob"));
    // No profile was chosen, so each row gets the system profile 127 with its text.
    QCOMPARE(list->topLevelItem(1)->text(3), QStringLiteral("127"));
    QCOMPARE(list->topLevelItem(1)->text(4), Lang::text(QStringLiteral("PRF_SYS_127")));
    QCOMPARE(page.batch().values().start, 103);
    QCOMPARE(dialogs.count("textInput"), 3);

    // Confirm inserts every row, empties the list and calls usersChanged once for the whole batch.
    QVERIFY(page.confirm());
    QCOMPARE(list->topLevelItemCount(), 0);
    QCOMPARE(m_changed, 1);
    QCOMPARE(m_harness->rows("Users").size(), 3);
    const QMap<QString, QString> bob = m_harness->row("Users", "2");
    QCOMPARE(bob.value("N_USUARIO"), QStringLiteral("00101"));
    QCOMPARE(bob.value("NOMBRE"), QStringLiteral("Bob"));
    QCOMPARE(bob.value("PERFIL"), QStringLiteral("127"));
    QCOMPARE(bob.value("TIPO_USR"), QStringLiteral("Proximity CARD"));
  }

  // The batch values: the start proposed, an empty start taken as 0, a
  // profile and licence of the block chosen, the questions asked.
  void batchValuesWindow() {
    BatchSettings current;
    // Built from default settings, the Site_North profiles and licences, and 42 as the proposed
    // start.
    TF_Usr_PROX_Prop window(current, NewUser::profiles(m_harness->workDir(), "Site_North"),
                            NewUser::licences(m_harness->workDir(), "Site_North"), 42);
    BatchSettings s = window.settings();
    QVERIFY(s.values.numbered);
    QCOMPARE(s.values.start, 42);
    QCOMPARE(s.values.profile, 127);
    QCOMPARE(s.profileText, Lang::text(QStringLiteral("PRF_SYS_127")));
    QVERIFY(s.values.licence.isNull());
    QVERIFY(s.askName && !s.askDoor && !s.askFloor);

    // An empty start is read as 0.
    type(&window, "E_START", QString());
    // With one seeded row each, choosing the value radios gives profile 5 "Staff" and licence 2
    // "Tower".
    child<QRadioButton>(&window, "RB_PROFILE_VALUE")->setChecked(true);
    child<QRadioButton>(&window, "RB_LICENCE_VALUE")->setChecked(true);
    child<QRadioButton>(&window, "RB_NAME_NO")->setChecked(true);
    child<QRadioButton>(&window, "RB_DOOR_YES")->setChecked(true);
    s = window.settings();
    QCOMPARE(s.values.start, 0);
    QCOMPARE(s.values.profile, 5);
    QCOMPARE(s.profileText, QStringLiteral("Staff"));
    QCOMPARE(s.values.licence, QVariant(2));
    QCOMPARE(s.licenceText, QStringLiteral("Tower"));
    QVERIFY(!s.askName && s.askDoor && !s.askFloor);
    // The zero radio turns numbering off.
    child<QRadioButton>(&window, "RB_ZERO")->setChecked(true);
    QVERIFY(!window.settings().values.numbered);
  }

  // A database error at confirm: nothing inserted, the list kept.
  void batchConfirmFailureKeepsTheList() {
    ScriptedDialogs dialogs;
    BatchEnrolmentPage page(context(), nullptr, m_link);
    BatchSettings settings = page.settings();
    settings.values.start = 1;
    page.setSettings(settings);
    dialogs.queueText(QStringLiteral("Ann"));
    QTimer::singleShot(60, m_bus, [this] {
      m_bus->enrolmentReader()->presentCard(QStringLiteral("00000000B1"));
    });
    QTimer::singleShot(300, &page, [&page] { page.stop(); });
    page.start();
    QCOMPARE(page.list()->topLevelItemCount(), 1);
    // The users table is damaged under the window.
    QFile users(m_harness->workDir() + QStringLiteral("Site_North_Users.db"));
    QVERIFY(users.open(QIODevice::WriteOnly | QIODevice::Truncate));
    users.write(QByteArray(4096, 'x'));
    users.close();
    // A failed confirm returns false, shows one warning and keeps both the list and the batch
    // rows, without calling usersChanged.
    QVERIFY(!page.confirm());
    QCOMPARE(dialogs.count("warning"), 1);
    QCOMPARE(page.list()->topLevelItemCount(), 1);
    QCOMPARE(page.batch().rows().size(), 1);
    QCOMPARE(m_changed, 0);
  }
};

// A full application is needed because the tests build and show widgets.
QTEST_MAIN(TestNewUserWindows)
#include "tst_new_user_windows.moc"
