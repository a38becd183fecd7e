/*
 * Builds the incidence windows on a simulated bus that holds unit 0 only, and drives them through
 * their commands and click handlers. The checks cover the widgets, the list model, the log table,
 * and the settings and spreadsheets written. init shares one ProgramState and one IncidenceMonitor
 * between IncidenceWindows and the tests, and answers every password request with a fixed code.
 * ScriptedDialogs counts message windows and serves queued file choices. BlockFlags is global, so
 * init and cleanup both clear it, and no test sees flags left by another. cleanup deletes the
 * windows that IncidenceWindows hands out before deleting IncidenceWindows itself, then the
 * simulator.
 */
#include "common/FactoryCodes.h"
#include "frame/ProgramState.h"
#include "incidences/IncidenceMonitor.h"
#include "incidences/ui/F_Evento2.h"
#include "incidences/ui/F_INCID.h"
#include "incidences/ui/F_Incidences_MORE00.h"
#include "incidences/ui/F_Incidencias_M.h"
#include "incidences/ui/IncidenceListModel.h"
#include "incidences/ui/IncidenceWindows.h"
#include "link/BlockFlags.h"
#include "link/CuCommands.h"
#include "link/Link.h"
#include "platform/Spreadsheet.h"
#include "platform/SimulatedPort.h"
#include "sim/SimBus.h"
#include "sim/SimCentralUnit.h"
#include "store/ui/TableNavigator.h"
#include "support/IncidenceFixture.h"
#include "support/SimRegistering.h"
#include "support/ScriptedDialogs.h"
#include "support/TestPaths.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

using namespace IncidenceFixture;

namespace {
// The same user-access record as in the monitor tests, expected to show as a user row for ALICE
// SMITH.
const QByteArray kAliceAccess = QByteArray::fromHex("0308062614050102" "00002A");
} // namespace

// The incidence windows under the offscreen platform, on the simulated bus.
class TestIncidenceWindows : public QObject {
    Q_OBJECT
private:
    TestFolders *m_folders = nullptr;
    ScriptedDialogs *m_dialogs = nullptr;
    ProgramState *m_state = nullptr;
    SimRegistering *m_sim = nullptr;
    SimBus *m_bus = nullptr;
    IncidenceMonitor *m_monitor = nullptr;
    IncidenceWindows *m_windows = nullptr;

    QString work() const { return m_folders->workDir(); }

private slots:
    void init()
    {
        m_folders = new TestFolders;
        QVERIFY2(m_folders->isValid(), qPrintable(m_folders->error()));
        create(work());
        m_dialogs = new ScriptedDialogs;
        m_state = new ProgramState;
        m_state->workFolder = work();
        m_state->systemFolder = Paths::systemDir();
        // Only unit 0 is on the bus; the test expects unit 01 in the offline tree.
        m_sim = new SimRegistering(work(), {0});
        m_bus = &m_sim->bus;
        m_monitor = &m_sim->monitor;
        m_windows = new IncidenceWindows(*m_state, *m_monitor, nullptr);
        // Returns the factory registering code at once instead of showing a prompt.
        m_windows->setPasswordAsker([] { return std::optional<QString>(QString::fromLatin1(FactoryCodes::kRegistering)); });
        BlockFlags::clearAll();
        // Marks unit 0 as having answered, after clearAll has reset every flag.
        BlockFlags::setAnswered(0, true);
    }
    void cleanup()
    {
        // Deleted here, while IncidenceWindows, which hands them out, still exists.
        for (TF_Incidencias_M *w : m_windows->warningWindows())
            delete w;
        delete m_windows->incidenceWindow();
        delete m_windows->viewer();
        delete m_windows;
        delete m_sim;
        delete m_state;
        delete m_dialogs;
        delete m_folders;
        m_folders = nullptr;
        BlockFlags::clearAll();
    }

    // The trees, PC-ON from the root, a pushed incidence becoming the
    // selected row, closing while registering, PC-OFF.
    void registeringWindow()
    {
        m_windows->showIncidences(work(), kInstallation);
        TF_INCID *w = m_windows->incidenceWindow();
        QCOMPARE(w->tree()->topLevelItem(0)->text(0), kInstallation);
        QCOMPARE(w->tree()->topLevelItem(0)->childCount(), 1);
        QCOMPARE(w->tree()->topLevelItem(0)->child(0)->text(0), QStringLiteral("00 North"));
        QCOMPARE(w->offlineTree()->topLevelItem(0)->text(0), QStringLiteral("OFFLine-Tower"));
        QCOMPARE(w->offlineTree()->topLevelItem(0)->child(0)->text(0), QStringLiteral("01 South"));
        // The offline tree has a fixed height of 90.
        QCOMPARE(w->offlineTree()->height(), 90);
        // With no unit selected, the per-unit command is disabled.
        QCOMPARE(w->selectedCu(), -1);
        QVERIFY(!w->command(QStringLiteral("CentralPC1"))->isEnabled());

        // PC-ON triggered with the root selected registers the whole installation and sets the
        // shared registeringActive flag.
        w->command(QStringLiteral("B_PCON"))->trigger();
        QVERIFY(m_monitor->registering());
        QVERIFY(m_state->registeringActive);
        QCOMPARE(w->statusLabel()->text(), QStringLiteral("Connected"));
        QVERIFY(!w->command(QStringLiteral("B_PCON"))->isEnabled());
        QVERIFY(w->command(QStringLiteral("B_PCOFF"))->isEnabled());
        QCOMPARE(w->model()->rowCount(), 1);
        QCOMPARE(w->model()->row(0).event, QStringLiteral("OK PC-ON"));

        m_bus->unit(0)->addIncidence(kAliceAccess);
        QTRY_COMPARE(w->model()->rowCount(), 2);
        // Each new incidence becomes the current row of the list.
        QCOMPARE(w->list()->currentIndex().row(), 1);
        QCOMPARE(w->model()->data(w->model()->index(1, IncidenceListModel::ColDesc)).toString(), QStringLiteral("ALICE SMITH"));
        QVERIFY(w->list()->isColumnHidden(IncidenceListModel::ColLink));

        // Closing while registering only hides the window, after one message; registering goes on.
        w->close();
        QVERIFY(!w->isVisible());
        QCOMPARE(m_dialogs->count(QStringLiteral("messageWindow")), 1);
        QVERIFY(m_monitor->registering());

        // This button empties the list, so the PC-OFF row below becomes row 0.
        w->command(QStringLiteral("ToolbarButton971"))->trigger();
        QCOMPARE(w->model()->rowCount(), 0);
        w->command(QStringLiteral("B_PCOFF"))->trigger();
        QVERIFY(!m_monitor->registering());
        QVERIFY(!m_state->registeringActive);
        QCOMPARE(w->statusLabel()->text(), QStringLiteral("No Connected"));
        QCOMPARE(w->model()->row(0).event, QStringLiteral("OK PC-OFF"));
    }

    // A fired rule opens a warning window; OK stores the guard's note and
    // the mark in the log row.
    void warningWindowAcknowledges()
    {
        // The rule is of kind 2 with mail switched off, and fires on the ALICE access.
        addRule(work(), {QStringLiteral("Alice is in"), {}, {}, QStringLiteral("ALICE"), {}, false, {}, 2});
        m_windows->showIncidences(work(), kInstallation);
        QVERIFY(m_monitor->pcOn(-1));
        m_bus->unit(0)->addIncidence(kAliceAccess);
        QTRY_COMPARE(m_windows->warningWindows().size(), 1);
        TF_Incidencias_M *warning = m_windows->warningWindows().first();
        QCOMPARE(warning->messageLabel()->text(), QStringLiteral("Alice is in"));
        QCOMPARE(warning->lineLabel()->text(), QStringLiteral("08/06/26 14:05 User access 01/02 User 00/00042 ALICE SMITH"));
        QVERIFY(warning->isVisible());
        // The warning is not modal, so registering and the other windows go on while it is open.
        QVERIFY(!warning->isModal());
        warning->memo()->setPlainText(QStringLiteral("Called her.\nAll right."));
        const qint64 row = warning->warning().logRow;
        QVERIFY(row > 0);
        // The OK click stores the memo and the mark on the log row, closes the window, and removes
        // it from warningWindows.
        warning->BitBtn1Click();
        QTRY_COMPARE(m_windows->warningWindows().size(), 0);
        // stop closes the log before the table is opened and read here.
        m_monitor->stop();
        Table t(m_monitor->log().recFolder(), m_monitor->log().tableName());
        t.open();
        // The row is found by ORDEN, equal to the warning's logRow.
        QVERIFY(t.locate({QStringLiteral("ORDEN")}, {row}));
        QCOMPARE(t.text(QStringLiteral("SPECIAL_MESSAGE")), QStringLiteral("X"));
        // The memo's line breaks are stored as CR LF.
        QCOMPARE(t.text(QStringLiteral("GUARD_TEXT")), QStringLiteral("Called her.\r\nAll right."));
    }

    // The rule editor: a new rule with an event from the list and a kind;
    // the summary shows it; closing writes the sound settings.
    void ruleEditor()
    {
        TF_Evento2 editor(*m_state, work(), kInstallation);
        // A new rule record is started through the navigator, as the New button would do.
        QVERIFY(editor.navigator()->trigger(TableNavigator::New));
        editor.rules()->setText(QStringLiteral("Nombre"), QStringLiteral("Forced door"));
        editor.setEvent(QStringLiteral("Door forced"));
        // The kind is chosen by its item data 2, not by its position in the combo box.
        editor.kind()->setCurrentIndex(editor.kind()->findData(2));
        editor.rules()->setBoolean(QStringLiteral("EMAIL"), true);
        QVERIFY(editor.navigator()->trigger(TableNavigator::Save));
        // The summary does not follow the table by itself; it is refreshed explicitly before being
        // read.
        editor.refreshSummary();
        QCOMPARE(editor.summary()->topLevelItemCount(), 1);
        QCOMPARE(editor.summary()->topLevelItem(0)->text(0), QStringLiteral("Forced door"));
        QCOMPARE(editor.summary()->topLevelItem(0)->text(3), QStringLiteral("Door forced"));
        QCOMPARE(editor.rules()->integer(QStringLiteral("TYPE_EVENT")), qint64(2));

        // The sound length is enabled only while the sound box is ticked.
        QVERIFY(!editor.soundLength()->isEnabled());
        editor.soundBox()->setChecked(true);
        QVERIFY(editor.soundLength()->isEnabled());
        editor.soundLength()->setCurrentIndex(2);
        editor.soundBox()->setChecked(false);
        // Unticking resets the length to index 0.
        QCOMPARE(editor.soundLength()->currentIndex(), 0);
        editor.soundBox()->setChecked(true);
        editor.soundLength()->setCurrentIndex(1);
        // Closing writes the chosen index, 1, as the text "1" into the shared state and into the
        // settings file.
        editor.B_CLOSEClick();
        QVERIFY(m_state->settings.riSpecialEventSounded);
        QCOMPARE(m_state->settings.riSpecialEventSoundedType, QStringLiteral("1"));
        Settings written;
        written.load(Settings::filePath());
        QVERIFY(written.riSpecialEventSounded);
        QCOMPARE(written.riSpecialEventSoundedType, QStringLiteral("1"));

        // A fresh WarningRules reads the table back, showing the rule was saved with its event.
        WarningRules rules;
        rules.setTable(work(), kInstallation);
        QCOMPARE(rules.rules().size(), 1);
        QCOMPARE(rules.rules().first().event, QStringLiteral("Door forced"));
    }

    // The viewer: order, filter in any case, find down and up, the memo of
    // the current row, export of the rows shown.
    void viewer()
    {
        // The log is written directly, with rows out of time order: +120 s, +0 s, +60 s.
        IncidenceLog log;
        log.setFolders(work(), Paths::systemDir());
        QVERIFY(log.open(IncidenceLog::Registering));
        const QDateTime at(QDate(2026, 6, 8), QTime(14, 5));
        log.insertRow(at.addSecs(120), QStringLiteral("Door forced"), QStringLiteral("01/02"), QStringLiteral("Garage"));
        // insertRow returns the row's ORDEN, which acknowledge uses to find it.
        const qint64 second = log.insertRow(at, QStringLiteral("User access"), QStringLiteral("01/03"), QStringLiteral("ALICE"));
        log.insertRow(at.addSecs(60), QStringLiteral("door opened"), QStringLiteral("01/04"), QString());
        log.close();
        // Writes the memo text "seen" on the second row.
        WarningRules::acknowledge(log.tablePath(), second, QStringLiteral("seen"));

        TF_Incidences_MORE00 *v = m_windows->viewer();
        QVERIFY(v->openTable(log.tablePath()));
        QCOMPARE(v->fileLabel()->text(), log.tableName());
        QCOMPARE(v->grid()->model()->rowCount(), 3);
        // Ordering by date and time puts the second row, the earliest, first and makes it current,
        // so the memo shows its text.
        v->setOrder(1); // DateTime
        QCOMPARE(v->grid()->model()->index(0, 2).data().toString(), QStringLiteral("User access"));
        QCOMPARE(v->memo()->toPlainText(), QStringLiteral("seen"));
        v->fieldBox()->setCurrentIndex(2); // Event
        // Upper-case "DOOR" keeps both "Door forced" and "door opened", so matching ignores case.
        v->valueEdit()->setText(QStringLiteral("DOOR"));
        v->B_APPLYClick();
        QCOMPARE(v->grid()->model()->rowCount(), 2);
        QCOMPARE(v->grid()->model()->index(0, 2).data().toString(), QStringLiteral("door opened"));
        // The search from row 0 downward finds "Garage" in row 1 despite the case; a second search
        // downward finds nothing more.
        QVERIFY(v->findNext(QStringLiteral("garage")));
        QCOMPARE(v->currentRow(), 1);
        QVERIFY(!v->findNext(QStringLiteral("garage")));
        // false searches upward from row 1, back to row 0.
        QVERIFY(v->findNext(QStringLiteral("01/04"), false));
        QCOMPARE(v->currentRow(), 0);

        // Export: the rows shown, in the order shown, every field as text.
        m_dialogs->queueChoice(work() + QStringLiteral("out.xls"));
        v->B_EXPORTClick();
        const Spreadsheet::List written = Spreadsheet::readList(work() + QStringLiteral("out.xlsx"));
        QCOMPARE(written.rows.size(), 2);
        // Trailing empty cells are not written; the row ends at DESC, the fifth cell.
        QCOMPARE(written.rows.first().size(), 5); // up to the last cell with text: DESC
        QCOMPARE(written.rows.first().at(2), QStringLiteral("door opened"));
        QCOMPARE(written.rows.at(1).at(4), QStringLiteral("Garage"));
        // Nothing passes the filter: nothing written.
        v->valueEdit()->setText(QStringLiteral("nothing like it"));
        v->B_APPLYClick();
        m_dialogs->queueChoice(work() + QStringLiteral("none.xlsx"));
        v->B_EXPORTClick();
        // With no rows shown, export creates no file at all.
        QVERIFY(!QFile::exists(work() + QStringLiteral("none.xlsx")));

        v->B_CLOSEClick();
        // Closing the table empties the grid and clears the file label.
        QCOMPARE(v->grid()->model()->rowCount(), 0);
        QVERIFY(v->fileLabel()->text().isEmpty());
    }
};

// The windows need a full QApplication, unlike the monitor test.
QTEST_MAIN(TestIncidenceWindows)
#include "tst_incidence_windows.moc"
