// The editor base: opening on a block table, positioning, and the closing
// steps (record settled, close rules, update prompt) that every editor shares.

#include "editors/ui/EditorWindow.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "store/InstallationStore.h"
#include "store/engine/EngineError.h"
#include "store/engine/Table.h"
#include "store/ui/TableNavigator.h"
#include "support/ScriptedDialogs.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QTest>

#include <memory>

namespace {

// Used both as the installation name in the state and as the first part of the timetables file
// name.
const char *kInst = "Tower";

// An editor of the timetables whose close rules count their runs and whose
// save rule refuses the name "Bad".
class CountingEditor : public EditorWindow {
public:
    using EditorWindow::EditorWindow;
    // Counts closeRules runs, so tests can see whether the closing steps ran and how often.
    int closeRuns = 0;

protected:
    void closeRules() override { ++closeRuns; }
};

} // namespace

class TstEditorWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolders> m_folders;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    ProgramState m_state;

    // The installation, block and table suffix joined into the file name that an editor on Tower,
    // block North, opens for _Timetables.
    QString timetables() const { return QStringLiteral("Tower_North_Timetables.db"); }

    void addTimetable(int number, const QString &name)
    {
        Table t(m_folders->workDir(), timetables());
        t.open();
        t.append();
        t.setInteger(QStringLiteral("NUMERO"), number);
        t.setText(QStringLiteral("NOMBRE"), name);
        t.post();
    }

    QString storedName(int number)
    {
        Table t(m_folders->workDir(), timetables());
        t.open();
        if (!t.locate({QStringLiteral("NUMERO")}, {number}))
            return QStringLiteral("<none>");
        return t.text(QStringLiteral("NOMBRE"));
    }

    std::unique_ptr<CountingEditor> makeEditor()
    {
        auto editor = std::make_unique<CountingEditor>(
            m_state, QLatin1String(kInst), QStringLiteral("North"),
            EditorWindow::Setup{QStringLiteral("F_Horarios"), QStringLiteral("_Timetables"), QStringLiteral("TIM")});
        // Refusing the name "Bad" shows a warning and throws Abort; closing() shows that this
        // keeps the window open and the record in edit.
        editor->table()->beforePost = [](Table &t) {
            if (t.text(QStringLiteral("NOMBRE")) == QLatin1String("Bad")) {
                Dialogs::instance().warning(QStringLiteral("refused"));
                throw Abort();
            }
        };
        return editor;
    }

private slots:
    void init()
    {
        m_folders = std::make_unique<TestFolders>();
        QVERIFY2(m_folders->isValid(), qPrintable(m_folders->error()));
        QVERIFY(Lang::open(Lang::filePath(), QStringLiteral("ENGLISH")));
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_state = ProgramState();
        m_state.workFolder = m_folders->workDir();
        m_state.installationName = QLatin1String(kInst);
        const QString folder = m_folders->workDir();
        // The work folder is created before the installation and its North block, and both exist
        // before addTimetable opens the block's timetables file.
        QDir().mkpath(folder);
        QVERIFY(InstallationStore::createInstallation(folder, QLatin1String(kInst),
                                                      InstallationStore::Connection::Local, QString(),
                                                      QStringLiteral("COM3")));
        InstallationStore::NewBlock north{QStringLiteral("North"), 5, 1, {true, true, true, true, true, true, true, true}};
        QVERIFY(InstallationStore::addBlock(folder, QLatin1String(kInst), north));
        addTimetable(1, QStringLiteral("Day"));
        addTimetable(2, QStringLiteral("Night"));
    }
    void cleanup()
    {
        m_dialogs.reset();
        m_folders.reset();
    }

    void opensOnTheBlockTableAndPositions()
    {
        auto editor = makeEditor();
        // On failure, the text of the first dialog shown is used as the reason.
        QVERIFY2(editor->openTable(), qPrintable(m_dialogs->calls().value(0).text));
        // Opening positions on the first stored row, timetable 1.
        QCOMPARE(editor->table()->text(QStringLiteral("NOMBRE")), QStringLiteral("Day"));
        QVERIFY(editor->positionOn({QStringLiteral("NUMERO")}, {2}));
        QCOMPARE(editor->table()->text(QStringLiteral("NOMBRE")), QStringLiteral("Night"));
        // A key that is not there leaves the cursor where it was.
        QVERIFY(!editor->positionOn({QStringLiteral("NUMERO")}, {9}));
        QCOMPARE(editor->table()->text(QStringLiteral("NOMBRE")), QStringLiteral("Night"));
        QCOMPARE(m_dialogs->count(QStringLiteral("warning")), 0);
    }

    void aMissingTableIsReported()
    {
        EditorWindow editor(m_state, QLatin1String(kInst), QStringLiteral("Nowhere"),
                            EditorWindow::Setup{QStringLiteral("F_Horarios"), QStringLiteral("_Timetables"), QString()});
        QVERIFY(!editor.openTable());
        QCOMPARE(m_dialogs->count(QStringLiteral("warning")), 1);
    }

    // What closing does with the record in each state.
    void closing_data()
    {
        QTest::addColumn<QString>("typed");     // the name typed before closing; empty: nothing typed
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("stored");    // the name of timetable 2 afterwards
        QTest::addColumn<int>("closeRuns");
        QTest::addColumn<int>("prompts");

        // Nothing typed: the row is posted unchanged, and the close rules and the prompt each run
        // once.
        QTest::newRow("nothing pending: current row posted again")
            << QString() << false << true << "Night" << 1 << 1;
        QTest::newRow("pending edit posted") << "Late" << false << true << "Late" << 1 << 1;
        // The beforePost refusal stops the close: the window stays visible, the stored name stays
        // "Night", and neither the close rules nor the prompt run.
        QTest::newRow("refused save keeps the window open and the row in edit")
            << "Bad" << false << false << "Night" << 0 << 0;
        QTest::newRow("read-only skips every step") << QString() << true << true << "Night" << 0 << 0;
    }
    void closing()
    {
        QFETCH(QString, typed);
        QFETCH(bool, readOnly);
        QFETCH(bool, closes);
        QFETCH(QString, stored);
        QFETCH(int, closeRuns);
        QFETCH(int, prompts);

        auto editor = makeEditor();
        QVERIFY(editor->openTable());
        QVERIFY(editor->positionOn({QStringLiteral("NUMERO")}, {2}));
        editor->setReadOnly(readOnly);
        if (!typed.isEmpty()) {
            editor->table()->edit();
            editor->table()->setText(QStringLiteral("NOMBRE"), typed);
        }
        m_dialogs->queueUpdateAnswer(false);
        // The editor is shown first, so isVisible can tell whether close really hid it.
        editor->show();
        QCOMPARE(editor->close(), closes);
        QCOMPARE(editor->isVisible(), !closes);
        QCOMPARE(storedName(2), stored);
        QCOMPARE(editor->closeRuns, closeRuns);
        QCOMPARE(m_dialogs->count(QStringLiteral("updatePrompt")), prompts);
        if (!closes) {
            // The refused record is still in edit, so Cancel is needed before the close can
            // succeed.
            QCOMPARE(editor->table()->state(), Table::State::Edit);
            // Cancel, then the close goes through.
            QVERIFY(editor->navigator()->trigger(TableNavigator::Cancel));
            QVERIFY(editor->close());
            // The close rules run only on the close that succeeds, never on the refused one.
            QCOMPARE(editor->closeRuns, 1);
        }
    }

    // A second close (done() after closeEvent) does not run the steps again,
    // and an editor opened only for its close rules asks nothing.
    void closeStepsRunOnceAndPromptCanBeSuppressed()
    {
        auto editor = makeEditor();
        QVERIFY(editor->openTable());
        editor->setUpdatePromptShown(false);
        // finishEditing runs the closing steps once; the close that follows must not run them
        // again, so closeRuns stays at 1.
        QVERIFY(editor->finishEditing());
        editor->show();
        QVERIFY(editor->close());
        QCOMPARE(editor->closeRuns, 1);
        QCOMPARE(m_dialogs->count(QStringLiteral("updatePrompt")), 0);
    }
};

QTEST_MAIN(TstEditorWindow)
#include "tst_editorwindow.moc"
