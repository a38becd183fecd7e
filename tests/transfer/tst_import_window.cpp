// The "Import" window of the installation window's command "Receive
// Configuration from  AXO", driven against the in-process simulated bus:
// the confirmation, the scheduler entries and relay groups received into
// the block, and the refusal while incidence registering is on.
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "link/CuCommands.h"
#include "link/Link.h"
#include "link/LinkConfig.h"
#include "platform/SimulatedPort.h"
#include "sim/SimBus.h"
#include "sim/SimCentralUnit.h"
#include "store/engine/Table.h"
#include "transfer/ui/F_Import.h"

#include "support/ModalScript.h"
#include "support/ScriptedDialogs.h"
#include "support/TestPaths.h"
#include "support/TransferFixture.h"

#include <QtTest>

namespace {

// Start of the scheduler records in the unit's configuration, 25 bytes apart: a 16-byte name, 8
// bytes and one more byte, as the records built in initTestCase show.
constexpr int kSchedulerBase = 5775;
// Start of the relay group records, 19 bytes apart: one byte, a 16-byte name and two bytes.
constexpr int kRelayBase = 5585;

// The rows of a table as "key|description|third field", for before/after
// comparisons.
QStringList rows(const QString &folder, const QString &suffix, const char *key,
                 const char *third) {
  // Reads every row in table order, so the lists compare as before/after snapshots.
  Table t(folder, TransferFixture::file(suffix));
  t.open();
  QStringList out;
  for (t.first(); !t.eof(); t.next())
    out << t.text(QLatin1String(key)) + QLatin1Char('|') +
               t.text(QStringLiteral("DESCRIPCION")) + QLatin1Char('|') +
               t.text(QLatin1String(third));
  return out;
}

} // namespace

class TestImportWindow : public QObject {
  Q_OBJECT

  TestFolders m_folders;
  // Shared by every test function and data row: the unit's configuration set in initTestCase
  // persists, and the window test changes it again.
  SimBus m_bus;
  Link m_link;
  CuCommands m_commands{m_link};
  ScriptedDialogs m_dialogs;
  ProgramState m_state;

  // The single unit added in initTestCase.
  SimCentralUnit *unit() { return m_bus.unit(TransferFixture::kCu); }
  QStringList schedulerRows() {
    return rows(m_folders.workDir(), "_Scheduler", "NUMERO", "DISPOSITIVO");
  }
  QStringList relayRows() {
    return rows(m_folders.workDir(), "_Rele", "GRUPO", "TIEMPO");
  }

private slots:
  void initTestCase() {
    QVERIFY2(m_folders.isValid(), qPrintable(m_folders.error()));
    TransferFixture::createBlock(m_folders.workDir());
    Lang::loadMessages();
    m_state.workFolder = m_folders.workDir();
    // The unit's code "777" is saved below with trailing spaces, and setAskCode(false) makes the
    // link log in with the saved code instead of asking.
    m_bus.addUnit(TransferFixture::kCu)->setProgrammingCode("777");
    m_link.settings().Sys_Port = QStringLiteral("sim");
    m_link.settings().Vel_Trama = 100;
    m_link.setPortFactory([this](const QString &) {
      return std::make_unique<SimulatedPort>(&m_bus);
    });
    m_commands.setAskCode(false);
    m_commands.setSavedProgrammingCode("777  ");
    m_commands.setDetected(TransferFixture::kCu, true);
    // Makes this link and these commands the ones the windows use; cleanupTestCase installs null
    // again.
    ProgramLink::install(&m_link, &m_commands);

    // Plan 31 toggles relay 012 with a start that is no time; plan 4
    // toggles sensor 005 from 08:00 to 17:00. Group 3 holds 12 s and
    // starts on; group 2 has no time (255) and is not imported.
    unit()->setConfig(kSchedulerBase + 25 * 31,
                      QByteArray("Night           ", 16) +
                          QByteArray::fromHex("2500180002b01200") + char(0x3C));
    unit()->setConfig(kSchedulerBase + 25 * 4,
                      QByteArray("Day             ", 16) +
                          QByteArray::fromHex("0800170004a00500") + char(0x3C));
    QByteArray group =
        char(0x3C) + QByteArray("Garage          ", 16) + char(0xFF) + char(1);
    // Group 2 keeps the 255 time byte and is not imported.
    unit()->setConfig(kRelayBase + 19 * 2, group);
    // Index 17 is the byte after the leading byte and the 16-byte name, so group 3 gets the time
    // 12 in place of 255.
    group[17] = char(12);
    unit()->setConfig(kRelayBase + 19 * 3, group);
  }
  void cleanupTestCase() { ProgramLink::install(nullptr, nullptr); }
  // Each data row starts with no dialogs recorded, no session open and registering off; only
  // "registering: refused" turns registering on.
  void init() {
    m_dialogs.clear();
    m_state.cuSessionOpen = false;
    m_state.registeringActive = false;
  }

  // The command as the installation window runs it: while registering it
  // refuses with the message window and shows nothing; otherwise the
  // window asks, and only "Confirm" receives.
  void command_data() {
    QTest::addColumn<bool>("registering");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("received");
    QTest::newRow("registering: refused") << true << QString() << false;
    QTest::newRow("Cancel") << false << QStringLiteral("B_CANCEL") << false;
    QTest::newRow("Confirm") << false << QStringLiteral("B_CONFIRM") << true;
  }
  void command() {
    QFETCH(bool, registering);
    QFETCH(QString, button);
    QFETCH(bool, received);
    const QStringList plansBefore = schedulerRows();
    const QStringList groupsBefore = relayRows();
    // Group 3 must not already be in _Rele, so the Confirm row shows a real import; the rows
    // before it must leave this so.
    QVERIFY(!groupsBefore.contains(QStringLiteral("3|Garage|12")));
    m_state.registeringActive = registering;

    ModalScript script;
    // With no button, no dialog is expected, and remaining() and unexpected() below prove the
    // window never opened.
    if (!button.isEmpty())
      script.expect(QStringLiteral("F_Import"), [button](QDialog *d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Import"));
        ModalScript::click(d, button);
      });
    const bool ok = TF_Import::run(m_state, TransferFixture::kInstallation,
                                   TransferFixture::kBlock);

    QCOMPARE(ok, received);
    QCOMPARE(script.remaining(), 0);
    QVERIFY(script.unexpected().isEmpty());
    // The refusal is one message window with two keyed texts, and no warning.
    QCOMPARE(m_dialogs.count("messageWindow"), registering ? 1 : 0);
    if (registering) {
      QCOMPARE(m_dialogs.calls().first().text, Lang::text("F_INCID_ENA00"));
      QCOMPARE(m_dialogs.calls().first().extra, Lang::text("F_INCID_ENA01"));
    }
    QCOMPARE(m_dialogs.count("warning"), 0);
    if (!received) {
      QCOMPARE(schedulerRows(), plansBefore);
      QCOMPARE(relayRows(), groupsBefore);
      return;
    }
    const QStringList plans = schedulerRows();
    QVERIFY2(plans.contains(QStringLiteral("31|Night|012")),
             qPrintable(plans.join(", ")));
    QVERIFY2(plans.contains(QStringLiteral("4|Day|005")),
             qPrintable(plans.join(", ")));
    const QStringList groups = relayRows();
    QVERIFY2(groups.contains(QStringLiteral("3|Garage|12")),
             qPrintable(groups.join(", ")));
    QVERIFY(!groups.contains(QStringLiteral("2|Garage|")));

    Table plan(m_folders.workDir(), TransferFixture::file("_Scheduler"));
    plan.open();
    QVERIFY(plan.locate({"NUMERO"}, {31}));
    // Plan 31's start was not a time, so START is null while END is "1800".
    QVERIFY(plan.isNull("START"));
    QCOMPARE(plan.text("END"), QStringLiteral("1800"));
    // The device kind is stored as the language's word, REL for plan 31 and SEN for plan 4.
    QCOMPARE(plan.text("TIPO_DISPOSITIVO"), Lang::word("REL"));
    QVERIFY(plan.locate({"NUMERO"}, {4}));
    QCOMPARE(plan.text("START"), QStringLiteral("0800"));
    QCOMPARE(plan.text("TIPO_DISPOSITIVO"), Lang::word("SEN"));
    Table rel(m_folders.workDir(), TransferFixture::file("_Rele"));
    rel.open();
    QVERIFY(rel.locate({"GRUPO"}, {3}));
    QCOMPARE(rel.text("ESTADO"), QStringLiteral("On"));
  }

  // The window itself: two steps under "Receiving :" and the kind's
  // caption. A unit whose relay groups give no answer leaves `_Rele` as it
  // was and says so; the scheduler entries that came are kept.
  void window_data() {
    QTest::addColumn<bool>("relaysSilent");
    QTest::newRow("every record answered") << false;
    QTest::newRow("relay groups silent") << true;
  }
  void window() {
    QFETCH(bool, relaysSilent);
    unit()->clearRequestFaults();
    if (relaysSilent) {
      // Puts new data on group 3 and makes the unit ignore reads over all ten relay records (19 ×
      // 10 bytes from kRelayBase), so nothing new can reach _Rele.
      unit()->setConfig(kRelayBase + 19 * 3,
                        char(0x3C) + QByteArray("Changed         ", 16) +
                            char(40) + char(0));
      unit()->ignoreReads(0, 0x4000 + kRelayBase,
                          0x4000 + kRelayBase + 19 * 10 - 1);
    }
    const QStringList groupsBefore = relayRows();
    TF_Import w(m_state, TransferFixture::kInstallation,
                TransferFixture::kBlock, TransferFixture::kCu,
                {TransferFixture::kCu});
    QCOMPARE(w.progressValue(), 0);
    // Runs the whole receive as the Confirm button would, without a modal dialog.
    const bool ok = w.confirmClick();
    // Clears the ignored reads again, so the unit answers in whatever runs next.
    unit()->clearRequestFaults();

    QCOMPARE(ok, !relaysSilent);
    // All 32 scheduler records are read in either case; relay groups are read as 10, or 0 when
    // silent.
    QCOMPARE(w.result().schedulerRead, 32);
    QCOMPARE(w.result().relaysRead, relaysSilent ? 0 : 10);
    // Both steps have run, scheduler then relays, so the caption ends on the relay word.
    QCOMPARE(w.progressValue(), 2);
    QCOMPARE(w.receivingText(),
             QStringLiteral("Receiving : ") + Lang::word("REL"));
    QCOMPARE(w.isVisible(), false);
    QCOMPARE(m_dialogs.count("warning"), relaysSilent ? 1 : 0);
    if (relaysSilent)
      QCOMPARE(relayRows(), groupsBefore);
    QVERIFY(schedulerRows().contains(QStringLiteral("31|Night|012")));
  }
};

QTEST_MAIN(TestImportWindow)
#include "tst_import_window.moc"
