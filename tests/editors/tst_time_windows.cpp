// The time editors' windows: the timetable editor typed into as an operator
// does, the scheduler's held save, the holiday editor's two tables, and the
// update prompt when an editor closes.
#include "editors/ui/DayButtons.h"
#include "editors/ui/F_Holiday_Per_Days.h"
#include "editors/ui/F_Periodo1.h"
#include "editors/ui/F_Scheduler.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "link/CuCommands.h"
#include "link/Link.h"
#include "link/LinkConfig.h"
#include "store/InstallationStore.h"
#include "store/engine/Table.h"
#include "store/ui/TableNavigator.h"
#include "support/ScriptedDialogs.h"
#include "support/TestPaths.h"
#include "transfer/ui/F_Asist01.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace {

// Installation name that init creates and every editor opens; file() assumes it together with the
// block "North" that init adds, so renaming either means changing file() as well.
const char *kInst = "Tower";

// Types `text` into a line edit and leaves it, as the operator does.
void type(QLineEdit *edit, const QString &text)
{
    // Focus and select-all make the typed text replace the field's content instead of being
    // appended to it, so typing "1330" over "2530" leaves "1330".
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    // Return stands in for the operator leaving the field; the holiday test checks that it never
    // triggers the close prompt.
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace

// init builds fresh folders, dialogs and link before each test, and cleanup drops them, so no
// table rows or open windows carry over from one test to the next.
class TstTimeWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolders> m_folders;
    // Records the dialogs the editors raise, read back through kinds() and count(), and supplies
    // the queued answer to each update prompt.
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<Link> m_link;
    std::unique_ptr<CuCommands> m_commands;
    // Passed to every editor and to TF_Asist01::instance; init resets it so the work folder and
    // installation name come only from the current test.
    ProgramState m_state;

    // Maps a table suffix to its file in the work folder, e.g. "Timetables" gives
    // "Tower_North_Timetables.db".
    QString file(const char *suffix) const { return QStringLiteral("Tower_North_%1.db").arg(QLatin1String(suffix)); }

    // Reopens the table from disk, so it sees only what the editor has posted and not what is on
    // screen. Each row becomes its fields joined by '|', with a null field empty: NUMERO 2 with D1
    // set reads "2|True", and row 0 with D1 null reads "0|".
    QStringList rows(const char *suffix, const QStringList &fields) const
    {
        QStringList out;
        Table t(m_folders->workDir(), file(suffix));
        t.open();
        for (t.first(); !t.eof(); t.next()) {
            QStringList cells;
            for (const QString &f : fields)
                cells << (t.isNull(f) ? QString() : t.text(f));
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

private slots:
    void init()
    {
        m_folders = std::make_unique<TestFolders>();
        QVERIFY2(m_folders->isValid(), qPrintable(m_folders->error()));
        // English texts are needed because the checks compare shown words such as "Mon" and
        // "Timetables".
        QVERIFY(Lang::open(Lang::filePath(), QStringLiteral("ENGLISH")));
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_state = ProgramState();
        m_state.workFolder = m_folders->workDir();
        m_state.installationName = QLatin1String(kInst);
        const QString folder = m_folders->workDir();
        QDir().mkpath(folder);
        QVERIFY(InstallationStore::createInstallation(folder, QLatin1String(kInst), InstallationStore::Connection::Local,
                                                      QString(), QStringLiteral("COM3")));
        InstallationStore::NewBlock north{QStringLiteral("North"), 5, 1, {true, true, true, true, true, true, true, true}};
        QVERIFY(InstallationStore::addBlock(folder, QLatin1String(kInst), north));
        // Emptied so that only rows written by the test are present; the scheduler test depends on
        // its table starting with no rows.
        for (const char *emptied : {"Hday", "Hper", "Scheduler", "Who_Item", "Rele"}) {
            Table e(folder, file(emptied));
            e.open();
            e.emptyTable();
        }
        Table t(folder, file("Timetables"));
        t.open();
        t.emptyTable();
        // Only numbers 0 and 2 exist, which leaves 1 as the lowest free number that the New step
        // expects to see as "01".
        for (const auto &[n, name] : {std::pair{0, "Day"}, std::pair{2, "Night"}}) {
            t.append();
            t.setInteger(QStringLiteral("NUMERO"), n);
            t.setText(QStringLiteral("NOMBRE"), QString::fromLatin1(name));
            t.post();
        }
        // A program link, so that the update prompt's OK reaches the send wizard.
        m_link = std::make_unique<Link>();
        m_commands = std::make_unique<CuCommands>(*m_link);
        // cleanup installs nullptr again before it resets the commands and the link, so the
        // program link never points at freed objects.
        ProgramLink::install(m_link.get(), m_commands.get());
    }
    void cleanup()
    {
        // The wizard opened by the update prompt's OK outlives the editor, so it is deleted here
        // rather than left for the next test to find.
        delete TF_Asist01::instance(m_state);
        ProgramLink::install(nullptr, nullptr);
        m_commands.reset();
        m_link.reset();
        m_dialogs.reset();
        m_folders.reset();
    }

    void timetableEditorAsTheOperatorUsesIt()
    {
        // Held in a QPointer so that the last check can see the editor freed after close. Number 2
        // opens the "Night" row.
        QPointer<TF_Periodo1> editor = TF_Periodo1::open(m_state, QLatin1String(kInst), QStringLiteral("North"), 2, nullptr);
        QVERIFY(editor);
        QCOMPARE(editor->windowTitle(), QStringLiteral("Timetables"));
        auto *name = editor->findChild<QLineEdit *>(QStringLiteral("NOMBRE"));
        QCOMPARE(name->text(), QStringLiteral("Night"));
        QCOMPARE(editor->numberList()->currentText(), QStringLiteral("02"));
        // The number can only be chosen for a new record: it is enabled after New and disabled
        // again once Save succeeds.
        QVERIFY(!editor->numberList()->isEnabled());

        // A day button toggles its day and its check box, and is blue while set.
        QPushButton *monday = editor->days()->button(1);
        QCOMPARE(monday->text(), QStringLiteral("Mon"));
        monday->click();
        QVERIFY(editor->findChild<QCheckBox *>(QStringLiteral("D1"))->isChecked());
        QVERIFY(monday->property("selected").toBool());
        // Only row 2 gets D1 set; row 0's D1 stays null and reads as empty.
        QVERIFY(editor->navigator()->trigger(TableNavigator::Save));
        QCOMPARE(rows("Timetables", {"NUMERO", "D1"}), (QStringList{"0|", "2|True"}));
        monday->click();
        QVERIFY(!monday->property("selected").toBool());
        QVERIFY(!editor->findChild<QCheckBox *>(QStringLiteral("D1"))->isChecked());
        // Cancel discards the unsaved click, so Monday returns to the saved, selected state.
        QVERIFY(editor->navigator()->trigger(TableNavigator::Cancel));
        QVERIFY(monday->property("selected").toBool());

        // A new timetable: the number list opens on the lowest free number.
        QVERIFY(editor->navigator()->trigger(TableNavigator::New));
        QVERIFY(editor->numberList()->isEnabled());
        QCOMPARE(editor->numberList()->currentText(), QStringLiteral("01"));
        type(name, QStringLiteral("Lunch"));
        // An out-of-range time makes Save fail with one information dialog and no row written;
        // typing a valid time over it lets the next Save succeed.
        type(editor->timeEdit(QStringLiteral("HORA_INI1")), QStringLiteral("2530"));
        QVERIFY(!editor->navigator()->trigger(TableNavigator::Save));
        QCOMPARE(m_dialogs->kinds(), QStringList{"information"});
        type(editor->timeEdit(QStringLiteral("HORA_INI1")), QStringLiteral("1330"));
        QVERIFY(editor->navigator()->trigger(TableNavigator::Save));
        QVERIFY(!editor->numberList()->isEnabled());
        // The new row 1 is read back between rows 0 and 2, and the fields that were never typed
        // stay null.
        QCOMPARE(rows("Timetables", {"NUMERO", "NOMBRE", "HORA_INI1"}), (QStringList{"0|Day|", "1|Lunch|1330", "2|Night|"}));

        // Closing asks the update prompt; OK fills the send wizard with the timetables.
        m_dialogs->queueUpdateAnswer(true);
        QVERIFY(editor->close());
        QCOMPARE(m_dialogs->count(QStringLiteral("updatePrompt")), 1);
        TF_Asist01 *wizard = TF_Asist01::instance(m_state);
        QVERIFY(wizard && wizard->isVisible());
        QCOMPARE(wizard->findChild<QLabel *>(QStringLiteral("L_TABLA"))->text(), Lang::word(QStringLiteral("TIM")));
        // QTRY_VERIFY keeps processing events while it polls, which gives a deferred delete time
        // to run.
        QTRY_VERIFY(editor.isNull()); // freed on close
    }

    // A device typed as 7 shows "007" and is saved by the second Save.
    void schedulerHoldsAZeroFilledDevice()
    {
        TF_Scheduler *editor = TF_Scheduler::open(m_state, QLatin1String(kInst), QStringLiteral("North"), {}, nullptr);
        QVERIFY(editor);
        QVERIFY(editor->navigator()->trigger(TableNavigator::New));
        editor->kindList()->setCurrentIndex(editor->kindList()->findText(QStringLiteral("Relays")));
        type(editor->deviceEdit(), QStringLiteral("7"));
        // The first Save only zero-fills "7" to "007" and returns false. The check on the next
        // line proves that nothing was posted until the second Save.
        QVERIFY(!editor->navigator()->trigger(TableNavigator::Save));
        QCOMPARE(editor->deviceEdit()->text(), QStringLiteral("007"));
        QVERIFY(rows("Scheduler", {"NUMERO"}).isEmpty());
        QVERIFY(editor->navigator()->trigger(TableNavigator::Save));
        QCOMPARE(rows("Scheduler", {"NUMERO", "TIPO_DISPOSITIVO", "DISPOSITIVO"}), QStringList{"0|Relays|007"});
        // The scheduler's use of relay 007 is stored as usage kind 3, the kind the usage listing
        // shows as SCHEDULER, with WHO 0 for the new scheduler row 0.
        QCOMPARE(rows("Who_Item", {"DEVICE", "ITEM", "WHO"}), QStringList{"007|3|0"});
        // Group 0 is not defined.
        QCOMPARE(editor->statusLine(2)->text(), QStringLiteral("Group not defined"));
        // Declining the update prompt still lets the window close, and no warning is raised on the
        // way.
        m_dialogs->queueUpdateAnswer(false);
        QVERIFY(editor->close());
        QCOMPARE(m_dialogs->count(QStringLiteral("updatePrompt")), 1);
        QCOMPARE(m_dialogs->count(QStringLiteral("warning")), 0);
    }

    // Closing the holiday editor posts what is pending on both pages.
    void holidayEditorPostsBothTablesOnClose()
    {
        TF_Holiday_Per_Days *editor = TF_Holiday_Per_Days::open(m_state, QLatin1String(kInst), QStringLiteral("North"),
                                                                TF_Holiday_Per_Days::Page::Periods, nullptr);
        QVERIFY(editor);
        // Opening on Page::Periods shows the second tab (index 1), yet the days navigator still
        // accepts New.
        QCOMPARE(editor->pages()->currentIndex(), 1);
        QVERIFY(editor->daysNavigator()->trigger(TableNavigator::New));
        type(editor->findChild<QLineEdit *>(QStringLiteral("P_DAYS_DIA")), QStringLiteral("2512"));
        QVERIFY(editor->periodsNavigator()->trigger(TableNavigator::New));
        type(editor->findChild<QLineEdit *>(QStringLiteral("P_PERIODS_START")), QStringLiteral("0108"));
        type(editor->findChild<QLineEdit *>(QStringLiteral("P_PERIODS_END")), QStringLiteral("3108"));
        QCOMPARE(m_dialogs->count(QStringLiteral("updatePrompt")), 0); // Return closes nothing
        m_dialogs->queueUpdateAnswer(false);
        // Close itself posts both pending records; neither navigator's Save was triggered.
        QVERIFY(editor->close());
        QCOMPARE(rows("Hday", {"DIA"}), QStringList{"2512"});
        QCOMPARE(rows("Hper", {"START", "END"}), QStringList{"0108|3108"});
        QCOMPARE(m_dialogs->count(QStringLiteral("updatePrompt")), 1);
    }
};

QTEST_MAIN(TstTimeWindows)
#include "tst_time_windows.moc"
