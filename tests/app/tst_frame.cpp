// The main window's start-up, first showing and shutdown, driven through its
// real windows with scripted answers.
#include "app/F_Lang.h"
#include "app/F_Login.h"
#include "app/F_Sel_Ini.h"
#include "app/F_System.h"
#include "app/F_Valores_Generales.h"
#include "app/Main.h"
#include "app/RunningLanguage.h"
#include "editors/ui/F_Componente.h"
#include "frame/Lang.h"
#include "frame/Operators.h"
#include "frame/ProgramState.h"
#include "frame/SessionLog.h"
#include "platform/Paths.h"
#include "platform/ProfileFile.h"
#include "support/ModalScript.h"
#include "support/ScriptedDialogs.h"
#include "support/TestPaths.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <memory>

// Drives TMainForm through start-up, login, closing, language change, options and commands. Before
// each test, init creates fresh folders, scripted message boxes and three operators of levels 0, 1
// and 2. Afterwards, cleanup restores English and drops the folders and message boxes.
class TstFrame : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolders> m_folders;
    // Records every message box the form shows (its kind, text and extra text) and answers the
    // queued confirmations, so the tests can check what the operator was told.
    std::unique_ptr<ScriptedDialogs> m_dialogs;

    // One operator per level; the login rows type these names and passwords, sometimes in upper
    // case.
    void addOperators()
    {
        const QString file = Operators::filePath(Paths::systemDir());
        QString error;
        QCOMPARE(Operators::addOperator(file, QStringLiteral("Chief"), QStringLiteral("pw0"), 0, &error), Operators::AddResult::Ok);
        QCOMPARE(Operators::addOperator(file, QStringLiteral("oper"), QStringLiteral("pw1"), 1, &error), Operators::AddResult::Ok);
        QCOMPARE(Operators::addOperator(file, QStringLiteral("users"), QStringLiteral("pw2"), 2, &error), Operators::AddResult::Ok);
    }
    void writeSettings(const QString &section, const QString &key, const QString &value)
    {
        // Each write opens the settings file, writes one key and saves it at once, so a form built
        // afterwards finds the value.
        ProfileFile profile(Paths::configDir() + QStringLiteral("VELTRONA.INI"));
        QVERIFY(profile.writeString(section, key, value));
        QVERIFY(profile.save());
    }
    QString readSettings(const QString &key)
    {
        ProfileFile profile(Paths::configDir() + QStringLiteral("VELTRONA.INI"));
        // Reads one key of the General section; the tests take an empty result to mean the key was
        // not written.
        return profile.readString(QStringLiteral("General"), key);
    }
    static void login(ModalScript &script, const QString &name, const QString &password)
    {
        // Queues the answer for the next F_Login window: name, password, then OK. The lambda
        // captures copies because it runs later, inside the modal loop.
        script.expect(QStringLiteral("F_Login"), [name, password](QDialog *d) {
            ModalScript::type(d, QStringLiteral("E_LOGIN"), name);
            ModalScript::type(d, QStringLiteral("E_PASSWORD"), password);
            ModalScript::click(d, QStringLiteral("B_OK"));
        });
    }

private slots:
    void init()
    {
        // Made again for each test, so settings, operators and work files never carry over from
        // one test to the next.
        m_folders = std::make_unique<TestFolders>();
        QVERIFY2(m_folders->isValid(), qPrintable(m_folders->error()));
        m_dialogs = std::make_unique<ScriptedDialogs>();
        addOperators();
    }
    void cleanup()
    {
        // Every test starts in English, whatever the one before switched to.
        RunningLanguage::switchTo(QStringLiteral("ENGLISH"));
        // Dropped in the reverse of the order init made them in.
        m_dialogs.reset();
        m_folders.reset();
    }

    // The first showing for each level, with and without a last installation.
    void firstShowing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("hasLast");
        QTest::addColumn<QString>("checked");   // the preselected choice, empty: refused entry
        QTest::addColumn<bool>("newEnabled");
        QTest::addColumn<bool>("lastEnabled");
        QTest::addColumn<bool>("frameHidden");  // menu and toolbar hidden

        // A name typed in upper case is taken in lower case.
        QTest::newRow("level 0, first run") << "CHIEF" << "PW0" << false << "R3" << true << false << false;
        // With a last installation, R2 (reopen it) is preselected; level 0 may also create a new
        // one, so R3 stays enabled.
        QTest::newRow("level 0, last installation") << "chief" << "pw0" << true << "R2" << true << true << false;
        QTest::newRow("level 1, last installation") << "oper" << "pw1" << true << "R2" << false << true << false;
        // Level 1 may not create installations and has none to reopen, so R1 is preselected and
        // neither R2 nor R3 is enabled.
        QTest::newRow("level 1, first run") << "oper" << "pw1" << false << "R1" << false << false << false;
        QTest::newRow("level 2, last installation") << "users" << "pw2" << true << "R2" << false << true << true;
        // Level 2 with nothing to reopen is refused entry: the opening choice never appears, and
        // the form says why.
        QTest::newRow("level 2, first run") << "users" << "pw2" << false << "" << false << false << true;
    }
    void firstShowing()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(bool, hasLast);
        QFETCH(QString, checked);
        QFETCH(bool, newEnabled);
        QFETCH(bool, lastEnabled);
        QFETCH(bool, frameHidden);

        // Written before the form exists, so the value is already in the settings file when the
        // form loads it.
        if (hasLast)
            writeSettings(QStringLiteral("General"), QStringLiteral("Ultima_inst"), m_folders->workDir() + QStringLiteral("Tower.axo"));

        ProgramState state;
        TMainForm form(state);
        if (!hasLast) // a first run: no settings file, the defaults
            QCOMPARE(state.workFolder, Paths::defaultWorkFolder());

        ModalScript script;
        login(script, name, password);
        QMap<QString, bool> seenChecked, seenEnabled;
        if (!checked.isEmpty()) {
            // Records the checked and enabled state of the three choices as the window shows them,
            // then cancels; the comparisons run after firstShowing returns, outside the modal
            // loop.
            script.expect(QStringLiteral("F_Sel_Ini"), [&](QDialog *d) {
                for (const char *r : {"R1", "R2", "R3"}) {
                    auto *b = d->findChild<QRadioButton *>(QLatin1String(r));
                    seenChecked[QLatin1String(r)] = b->isChecked();
                    seenEnabled[QLatin1String(r)] = b->isEnabled();
                }
                ModalScript::click(d, QStringLiteral("B_CANCEL"));
            });
        }
        const QString refusal = Lang::text(QStringLiteral("MainForm_MENSA00"));
        // Runs the login and the opening choice modally and returns false when the operator may
        // not go on.
        const bool goesOn = form.firstShowing();
        QCOMPARE(script.unexpected(), QStringList());
        QCOMPARE(script.remaining(), 0);
        // The logged-in name is stored in lower case whatever was typed, and a session is opened
        // even for the refused level-2 entry.
        QCOMPARE(state.operatorName, name.toLower());
        QVERIFY(state.sessionId > 0);

        if (checked.isEmpty()) {
            QVERIFY(!goesOn);
            // After a refused entry shutDown is true, because the program ends, and the only
            // message shown is the refusal notice.
            QVERIFY(form.shutDown());
            QCOMPARE(m_dialogs->kinds(), QStringList{QStringLiteral("information")});
            QCOMPARE(m_dialogs->calls().at(0).text, refusal);
            return;
        }
        QVERIFY(goesOn);
        // A form that goes on does not shut down, and it has shown no message box.
        QVERIFY(!form.shutDown());
        QCOMPARE(m_dialogs->calls().size(), 0);
        // Joins the caption and the lower-cased login; for example, chief gives [(caption)\login :
        // chief].
        QCOMPARE(form.windowTitle(), QStringLiteral("[(") + Lang::text(QStringLiteral("MainForm_Caption"))
                                         + QStringLiteral(")\\login : ") + name.toLower() + QLatin1Char(']'));
        for (const char *r : {"R1", "R2", "R3"})
            QCOMPARE(seenChecked.value(QLatin1String(r)), checked == QLatin1String(r));
        QCOMPARE(seenEnabled.value(QStringLiteral("R3")), newEnabled);
        QCOMPARE(seenEnabled.value(QStringLiteral("R2")), lastEnabled);
        // Cancelling the opening choice leaves it at NOTHING.
        QCOMPARE(form.openingChoiceWindow()->choice(), QStringLiteral("NOTHING"));
        // A hidden frame means the menu bar is hidden or holds no menus at all, and the toolbar is
        // hidden.
        QCOMPARE(form.menuBar()->isHidden() || form.menuBar()->actions().isEmpty(), frameHidden);
        QCOMPARE(form.mainToolBar()->isHidden(), frameHidden);
    }

    // Wrong passwords: the third failure of the run ends the program and
    // says so. One try per press of OK or of Enter in a field.
    void loginAttempts_data()
    {
        QTest::addColumn<QStringList>("passwords");
        QTest::addColumn<QString>("press"); // B_OK, or the field Enter is pressed in
        QTest::addColumn<bool>("loggedIn");
        QTest::newRow("right at once") << QStringList{"pw0"} << "B_OK" << true;
        QTest::newRow("two wrong, then right") << QStringList{"x", "y", "pw0"} << "B_OK" << true;
        QTest::newRow("three wrong") << QStringList{"x", "y", "z"} << "B_OK" << false;
        QTest::newRow("Enter: two wrong, then right") << QStringList{"x", "y", "pw0"} << "E_PASSWORD" << true;
        QTest::newRow("Enter in the name field") << QStringList{"x", "pw0"} << "E_LOGIN" << true;
        QTest::newRow("Enter: three wrong") << QStringList{"x", "y", "z"} << "E_PASSWORD" << false;
    }
    void loginAttempts()
    {
        QFETCH(QStringList, passwords);
        QFETCH(QString, press);
        QFETCH(bool, loggedIn);
        ProgramState state;
        TMainForm form(state);
        const QString closing = Lang::text(QStringLiteral("F_Login_MENSA01")); // the language file closes with the program
        ModalScript script;
        QList<int> failuresAfterEachTry;
        // Every try is made in the same F_Login window, and the failure count is read after each
        // press to show that each press counts exactly once.
        script.expect(QStringLiteral("F_Login"), [&](QDialog *d) {
            auto *login = qobject_cast<TF_Login *>(d);
            for (const QString &pw : passwords) {
                ModalScript::type(d, QStringLiteral("E_LOGIN"), QStringLiteral("chief"));
                ModalScript::type(d, QStringLiteral("E_PASSWORD"), pw);
                if (press == QLatin1String("B_OK"))
                    ModalScript::click(d, press);
                else
                    QTest::keyClick(d->findChild<QLineEdit *>(press), Qt::Key_Return);
                failuresAfterEachTry << login->failures();
            }
        });
        // Only a successful login reaches the opening choice, and cancelling it ends the start-up
        // there.
        if (loggedIn)
            script.expect(QStringLiteral("F_Sel_Ini"), [](QDialog *d) { ModalScript::click(d, QStringLiteral("B_CANCEL")); });
        QCOMPARE(form.firstShowing(), loggedIn);
        QCOMPARE(script.unexpected(), QStringList());
        QCOMPARE(form.shutDown(), !loggedIn);
        QCOMPARE(state.loggedIn(), loggedIn);
        // The successful try, if there is one, is the last and is not a failure: for x, y and then
        // the right password, that gives 3 - 1 = 2.
        const int failures = int(passwords.size()) - (loggedIn ? 1 : 0);
        QCOMPARE(form.loginWindow()->failures(), failures);
        QList<int> expected;
        // The count rises by one for each wrong try and then holds: for x, y and then the right
        // password, the list is 1, 2, 2.
        for (int i = 1; i <= int(passwords.size()); ++i)
            expected << qMin(i, failures);
        QCOMPARE(failuresAfterEachTry, expected);
        // The program does not vanish silently: the operator is told why.
        if (loggedIn) {
            QCOMPARE(m_dialogs->count(QStringLiteral("warning")), 0);
        } else {
            QCOMPARE(m_dialogs->kinds(), QStringList{QStringLiteral("warning")});
            QCOMPARE(m_dialogs->calls().at(0).text, closing);
        }
    }

    // Closing while a send holds the link is refused before anything is
    // ended: the session and the call stay up under the running send.
    void closeRefusedWhileAnOperationHoldsTheLink()
    {
        ProgramState state;
        state.workFolder = m_folders->workDir();
        TMainForm form(state);
        int hangUps = 0, cuEnds = 0;
        QString holding = QStringLiteral("send");
        // The hang-up, the CU-session end and the operation query are replaced by counters and a
        // held name, so the test can see whether closing reached them.
        form.setHangUpModem([&] { ++hangUps; });
        form.setEndCuSession([&] { ++cuEnds; });
        form.setOperationUnderWay([&] { return holding; });
        state.modemCallActive = true;
        state.cuSessionOpen = true;

        // With an operation under way, close is refused before the hang-up or the session end
        // runs, and the warning names the operation in brackets.
        QVERIFY(!form.close());
        QVERIFY(!form.shutDown());
        QCOMPARE(hangUps, 0);
        QCOMPARE(cuEnds, 0);
        QVERIFY(state.modemCallActive);
        QCOMPARE(m_dialogs->kinds(), QStringList{QStringLiteral("warning")});
        QVERIFY(m_dialogs->calls().at(0).text.contains(QStringLiteral("(send)")));

        // An empty name means nothing holds the link, so the same close now goes through and ends
        // the call and the session once each.
        holding.clear();
        QVERIFY(form.close());
        QCOMPARE(hangUps, 1);
        QCOMPARE(cuEnds, 1);
    }

    // Closing while registering is refused, and an active modem call is
    // hung up all the same.
    void closeRefusedWhileRegistering()
    {
        ProgramState state;
        TMainForm form(state);
        int hangUps = 0, cuEnds = 0;
        form.setHangUpModem([&] { ++hangUps; });
        form.setEndCuSession([&] { ++cuEnds; });
        state.registeringActive = true;
        state.modemCallActive = true;
        state.cuSessionOpen = true;
        // Removed, so that any settings written by the refused close would show up as the file
        // reappearing.
        QFile::remove(Paths::configDir() + QStringLiteral("VELTRONA.INI"));

        // Registering refuses the close, yet the modem call and the CU session are ended all the
        // same, and a message window gives the reason with its extra text.
        QVERIFY(!form.close());
        QVERIFY(!form.shutDown());
        QCOMPARE(hangUps, 1);
        QCOMPARE(cuEnds, 1);
        QVERIFY(!state.modemCallActive);
        QCOMPARE(m_dialogs->kinds(), QStringList{QStringLiteral("messageWindow")});
        QCOMPARE(m_dialogs->calls().at(0).text, Lang::message(QStringLiteral("F_INCID_ENA00")));
        QCOMPARE(m_dialogs->calls().at(0).extra, Lang::message(QStringLiteral("F_INCID_ENA01")));
        QVERIFY2(!QFile::exists(Paths::configDir() + QStringLiteral("VELTRONA.INI")), "settings written on a refused close");

        // Once registering stops, close succeeds. The call was already hung up, so the count stays
        // at 1, and the settings are saved with the work folder and the version.
        state.registeringActive = false;
        state.workFolder = m_folders->workDir();
        QVERIFY(form.close());
        QVERIFY(form.shutDown());
        QCOMPARE(hangUps, 1);
        QCOMPARE(readSettings(QStringLiteral("Senda")), m_folders->workDir());
        QCOMPARE(readSettings(QStringLiteral("Version")), QStringLiteral("1.0.8"));
    }

    // The language chooser: with and without restart, the current language,
    // and No to the first question.
    void languageChange_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QString>("idioma");       // in the settings file afterwards ("" = not written)
        QTest::addColumn<bool>("mainClosed");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QString>("running"); // the language of windows opened afterwards
        QTest::newRow("change and restart") << "SPANISH" << QList<bool>{true, true} << "SPANISH" << true << 2 << "SPANISH";
        QTest::newRow("change, no restart") << "SPANISH" << QList<bool>{true, false} << "SPANISH" << false << 2 << "SPANISH";
        QTest::newRow("No to the change") << "SPANISH" << QList<bool>{false} << "" << false << 1 << "ENGLISH";
        QTest::newRow("the current language") << "ENGLISH" << QList<bool>{} << "" << false << 0 << "ENGLISH";
    }
    void languageChange()
    {
        QFETCH(QString, chosen);
        QFETCH(QList<bool>, answers);
        QFETCH(QString, idioma);
        QFETCH(bool, mainClosed);
        QFETCH(int, questions);
        QFETCH(QString, running);
        // Each answer is used for one confirmation in turn: the first for the change itself, the
        // second for the restart.
        for (bool a : answers)
            m_dialogs->queueConfirm(a);

        ProgramState state;
        TMainForm form(state);
        ModalScript script;
        script.expect(QStringLiteral("F_Lang"), [&](QDialog *d) {
            auto *list = d->findChild<QTreeWidget *>(QStringLiteral("Listaa"));
            const auto found = list->findItems(chosen, Qt::MatchExactly);
            QCOMPARE(found.size(), 1);
            list->setCurrentItem(found.first());
            ModalScript::click(d, QStringLiteral("B_OK"));
            // When OK leaves the chooser open, Cancel closes it so that the trigger call returns.
            if (d->isVisible()) // stays open when nothing changed or the change was refused
                ModalScript::click(d, QStringLiteral("B_CANCEL"));
        });
        // For SPANISH the question is the F_Lang_00 text followed by " ENGLISH --> SPANISH?",
        // going from the running language to the chosen one.
        const QString question = Lang::text(QStringLiteral("F_Lang_00")) + QStringLiteral(" ENGLISH --> ") + chosen + QLatin1Char('?');
        form.command(QStringLiteral("Language1"))->trigger();
        QCOMPARE(script.unexpected(), QStringList());
        QCOMPARE(m_dialogs->count(QStringLiteral("confirm")), questions);
        if (questions > 0)
            QCOMPARE(m_dialogs->calls().at(0).text, question);
        // The new language is written only once the change is accepted, whether or not the program
        // restarts.
        QCOMPARE(readSettings(QStringLiteral("Idioma")), idioma);
        // shutDown reports whether the form closed; only a yes to the restart question closes it.
        QCOMPARE(form.shutDown(), mainClosed);
        // The running program keeps its texts: the menus stay in English.
        QCOMPARE(form.command(QStringLiteral("Settings1"))->text(), QStringLiteral("Application"));

        if (mainClosed)
            return; // the program has ended
        // A window opened afterwards speaks the running language: its own
        // texts, the shared words and Qt's own buttons and prompts.
        const bool spanish = running == QLatin1String("SPANISH");
        // The expected texts are read from the language file for the running language, so the same
        // checks hold for either language.
        QCOMPARE(Lang::language(), running);
        TF_Componente chooser(TF_Componente::Add);
        QCOMPARE(chooser.windowTitle(), Lang::file().text(running, QStringLiteral("F_NewComp_caption"), QString()));
        QCOMPARE(chooser.list()->item(0)->text(), Lang::file().text(running, QStringLiteral("ACC"), QString()));
        // The ampersand is removed before comparing, since a translation may add a mnemonic to the
        // button text.
        QDialogButtonBox box(QDialogButtonBox::Cancel);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')),
                 spanish ? QStringLiteral("Cancelar") : QStringLiteral("Cancel"));
        const QString replace = QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?");
        QCOMPARE(replace.contains(QStringLiteral("reemplazar")), spanish);
    }

    // The PC information window reports this machine's memory as the
    // kernel gives it.
    void pcInformationMemory()
    {
        // Skipped where the kernel offers no /proc/meminfo.
        if (!QFile::exists(QStringLiteral("/proc/meminfo")))
            QSKIP("no /proc/meminfo here");
        const QStringList report = TF_System::buildReport(Paths::systemDir()).split(QLatin1Char('\n'));
        const int memory = int(report.indexOf(QStringLiteral("[Memory]")));
        QVERIFY(memory >= 0);
        // Matches an indented line such as "  Total : 2048 MB", in whole megabytes only.
        const QRegularExpression megabytes(QStringLiteral(R"(^\s+(Total|Available)\s*: \d+ MB$)"));
        QStringList shown;
        // Only the three lines after the [Memory] heading are checked, and each matching line adds
        // its first word, so the list must be exactly Total followed by Available.
        for (const QString &line : report.mid(memory + 1, 3))
            if (megabytes.match(line).hasMatch())
                shown << line.trimmed().section(QLatin1Char(' '), 0, 0);
        QCOMPARE(shown, (QStringList{QStringLiteral("Total"), QStringLiteral("Available")}));
    }

    // The Options dialog shows the in-memory options and AutoTest; OK stores
    // them, Cancel does not; opening an installation switches the two
    // editing options on again.
    void optionsDialog_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void optionsDialog()
    {
        QFETCH(bool, ok);
        ProgramState state;
        TMainForm form(state);
        // The three options start off, on and off, so each shows a state the dialog must reflect.
        state.askUpdateAfterEdit = false;
        state.askConfirmDelete = true;
        state.settings.autoTest = QStringLiteral("False");

        ModalScript script;
        QList<bool> shown;
        script.expect(QStringLiteral("F_Valores_Generales"), [&](QDialog *d) {
            auto *list = d->findChild<QListWidget *>(QStringLiteral("Lista_CHECK"));
            // Records the first three items and then inverts them, so OK must store the inverse
            // and Cancel must keep the start values.
            for (int i = 0; i < 3; ++i) {
                shown << (list->item(i)->checkState() == Qt::Checked);
                list->item(i)->setCheckState(list->item(i)->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            }
            ModalScript::click(d, ok ? QStringLiteral("B_OK") : QStringLiteral("B_CANCEL"));
        });
        form.command(QStringLiteral("Settings1"))->trigger();
        // The dialog lists askUpdateAfterEdit, askConfirmDelete and then AutoTest, which matches
        // the false, true and false set above.
        QCOMPARE(shown, (QList<bool>{false, true, false}));
        QCOMPARE(state.askUpdateAfterEdit, ok);
        QCOMPARE(state.askConfirmDelete, !ok);
        QCOMPARE(state.settings.autoTest, ok ? QStringLiteral("True") : QStringLiteral("False"));

        // An installation window created afterwards switches both on again;
        // its folder becomes the work folder and the settings record it.
        const QString elsewhere = m_folders->root() + QStringLiteral("other/");
        QDir().mkpath(elsewhere);
        // The opener is replaced by one that only adds an empty MDI window titled with the path,
        // so the form's handling after a successful open is tested without reading a real
        // installation.
        form.setInstallationOpener([](TMainForm &f, const QString &path) {
            f.mdiArea()->addSubWindow(new QWidget)->setWindowTitle(path);
            return true;
        });
        QVERIFY(form.openInstallationFile(elsewhere + QStringLiteral("Tower.axo")));
        QVERIFY(state.askUpdateAfterEdit);
        QVERIFY(state.askConfirmDelete);
        QCOMPARE(state.workFolder, elsewhere);
        QCOMPARE(readSettings(QStringLiteral("Senda")), elsewhere);
        QCOMPARE(readSettings(QStringLiteral("Ultima_inst")), elsewhere + QStringLiteral("Tower.axo"));
        // The installation name is the file name without its .axo extension.
        QCOMPARE(form.currentInstallationName(), QStringLiteral("Tower"));
    }

    // Commands of windows that are not part of the program yet are shown
    // disabled with a hint; giving them their work enables them.
    void commands()
    {
        ProgramState state;
        TMainForm form(state);
        const QString notYet = Lang::text(QStringLiteral("MainForm_NotAvailable"));
        // A failing check reports the command's name; each command must exist, be disabled and
        // carry the not-available hint as its tooltip.
        for (const char *name : {"FileNewItem", "B_NUEVA", "FileOpenItem", "B_ABRIR", "SerialPorts1", "Installationconnection1",
                                 "Status1", "TestDetectcentralunits1"}) {
            QAction *a = form.command(QLatin1String(name));
            QVERIFY2(a && !a->isEnabled() && a->toolTip() == notYet, name);
        }
        // These commands have their work from the start and are enabled.
        for (const char *name : {"FileCloseItem", "WorkFolder1", "FileExitItem", "Settings1", "Language1", "HelpAboutItem", "B_PC", "B_DIRECT"})
            QVERIFY2(form.command(QLatin1String(name))->isEnabled(), name);

        const QList<QPair<const char *, const char *>> shortcuts{{"FileNewItem", "Ctrl+N"}, {"FileOpenItem", "Ctrl+O"},
                                                                  {"CutItem", "Ctrl+X"},     {"CopyItem", "Ctrl+C"},
                                                                  {"PasteItem", "Ctrl+V"},   {"Status1", "Ctrl+Alt+F"}};
        // Each pair is unpacked into a name and a key text, and QKeySequence parses the portable
        // text, for example Ctrl+Alt+F.
        for (const auto &[name, keys] : shortcuts)
            QCOMPARE(form.command(QLatin1String(name))->shortcut(), QKeySequence(QLatin1String(keys)));
        QCOMPARE(form.command(QStringLiteral("VersionItem"))->text(), QStringLiteral("v1.0.8"));
        QCOMPARE(form.mainToolBar()->objectName(), QStringLiteral("Toolbar971"));
        QCOMPARE(form.mainToolBar()->windowTitle(), QStringLiteral("Main"));

        int runs = 0;
        // Giving FileNewItem its work also enables B_NUEVA and sets its tooltip to the two hint
        // texts joined by a carriage return; triggering B_NUEVA then runs the work once.
        form.setCommand(QStringLiteral("FileNewItem"), [&] { ++runs; });
        QVERIFY(form.command(QStringLiteral("B_NUEVA"))->isEnabled());
        QCOMPARE(form.command(QStringLiteral("B_NUEVA"))->toolTip(),
                 Lang::text(QStringLiteral("MainForm_B_NUEVA_Hint1")) + QLatin1Char('\r') + Lang::text(QStringLiteral("MainForm_B_NUEVA_Hint2")));
        form.command(QStringLiteral("B_NUEVA"))->trigger();
        QCOMPARE(runs, 1);
    }
};

QTEST_MAIN(TstFrame)
#include "tst_frame.moc"
