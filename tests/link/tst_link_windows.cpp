// "Serial Ports" with its dialogs, "Installation connection" and the
// failure window, driven by object name.

#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "link/InstallationConnection.h"
#include "link/ui/F_Mensaje_nocu.h"
#include "link/ui/F_Ports.h"
#include "link/ui/F_Tipo_Conex.h"
#include "platform/Paths.h"
#include "platform/ProfileFile.h"
#include "store/InstallationStore.h"
#include "store/engine/Table.h"
#include "support/ModalScript.h"
#include "support/ScriptedDialogs.h"
#include "support/TestPaths.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

// Qt Test fixture for the link windows: init() and cleanup() run around every test slot, so each
// slot gets fresh folders, a fresh dialog recorder, a newly created installation "Tower" and a
// reset ProgramState, and no slot depends on another's order.
class TstLinkWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolders> m_folders;
    // The tests read back its kinds() and calls() to check which message boxes the windows raised
    // and with what text. queueConfirm() supplies a confirmation answer before the window asks. It
    // is recreated in init(), so its records start empty in each slot.
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    // Handed by reference to every window under test. The windows write into it, so tests read the
    // outcome straight from its settings.
    ProgramState m_state;
    // Installation file names are appended to it directly, as in installationFile, so the work
    // folder path is expected to end with a separator.
    QString m_work;

    // Returns the text of column col for each top-level item, in list order. Child items are not
    // visited.
    static QStringList column(QTreeWidget *list, int col)
    {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(col);
        return out;
    }
    // Returns the port names whose first column carries an icon. The port windows mark the chosen
    // system or proximity port this way, so for one-choice lists the result has a single name.
    static QStringList marked(QTreeWidget *list)
    {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->data(0, Qt::DecorationRole).userType() == QMetaType::QIcon)
                out << list->topLevelItem(i)->text(0);
        return out;
    }
    // Requires exactly one exact match in column 0. A failed QCOMPARE only returns from this
    // helper: the calling test is then marked failed, but its remaining lines still run.
    static void choose(QTreeWidget *list, const QString &port)
    {
        const auto found = list->findItems(port, Qt::MatchExactly, 0);
        QCOMPARE(found.size(), 1);
        list->setCurrentItem(found.first());
    }

private slots:
    // Opens the English language file so the texts compared below match. It also creates the
    // installation "Tower" with a Local connection and port COM1, which readPort and
    // readConnection later read back.
    void init()
    {
        m_folders = std::make_unique<TestFolders>();
        QVERIFY2(m_folders->isValid(), qPrintable(m_folders->error()));
        QVERIFY(Lang::open(Lang::filePath(), QStringLiteral("ENGLISH")));
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_work = m_folders->workDir();
        QVERIFY(InstallationStore::createInstallation(m_work, QStringLiteral("Tower"), InstallationStore::Connection::Local,
                                                      QString(), QStringLiteral("COM1"))
                    .ok);
        // Settings are indexed from zero, so index n holds COM(n+1). Index 1 is COM2, which the
        // lists show with "USB adapter", and index 11 is COM12.
        m_state = ProgramState();
        m_state.workFolder = m_work;
        m_state.installationFile = m_work + QStringLiteral("Tower.axo");
        m_state.settings.ports.fill(QString());
        m_state.settings.portsDesc.fill(QString());
        m_state.settings.ports[1] = QStringLiteral("Include");
        m_state.settings.portsDesc[1] = QStringLiteral("USB adapter");
        // Neither the system port COM3 nor the proximity port COM1 is marked "Include" in the
        // ports array, which is the case serialPortsLists checks.
        m_state.settings.sysPort = QStringLiteral("COM3");
        m_state.settings.proxPort = QStringLiteral("COM1");
    }
    void cleanup()
    {
        m_dialogs.reset();
        m_folders.reset();
    }

    void serialPortsLists()
    {
        TF_Ports w(m_state);
        w.show();
        auto *l1 = w.findChild<QTreeWidget *>(QStringLiteral("Lista1"));
        auto *l2 = w.findChild<QTreeWidget *>(QStringLiteral("Lista2"));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("L_INST"))->text(), QStringLiteral("Tower"));
        // The system port COM3 and proximity port COM1 are listed though not marked "Include".
        QCOMPARE(column(l1, 0), (QStringList{"COM1", "COM2", "COM3"}));
        QCOMPARE(column(l1, 1), (QStringList{"", "USB adapter", ""}));
        // Constructing the window writes "Include" into the system port's slot (index 2 for COM3),
        // so the window changes the settings just by opening.
        QCOMPARE(m_state.settings.ports[2], QStringLiteral("Include"));
        QCOMPARE(marked(l1), QStringList{"COM3"});
        QCOMPARE(marked(l2), QStringList{"COM1"});

        // Proximity port: no installation table changes.
        choose(l2, QStringLiteral("COM2"));
        // The action applies to the current item of the proximity list. It changes only the
        // settings and the mark, not the installation's stored port.
        w.findChild<QAction *>(QStringLiteral("Stablishproximityport1"))->trigger();
        QCOMPARE(m_state.settings.proxPort, QStringLiteral("COM2"));
        QCOMPARE(marked(l2), QStringList{"COM2"});
        QCOMPARE(InstallationConnection::readPort(m_work, QStringLiteral("Tower")), QStringLiteral("COM1"));

        // System port: the installation's PUERTO follows.
        choose(l1, QStringLiteral("COM2"));
        // Unlike the proximity action, this one also writes the installation's port, read back
        // through InstallationConnection::readPort.
        w.findChild<QAction *>(QStringLiteral("Stablishsystemport1"))->trigger();
        QCOMPARE(m_state.settings.sysPort, QStringLiteral("COM2"));
        QCOMPARE(marked(l1), QStringList{"COM2"});
        QCOMPARE(InstallationConnection::readPort(m_work, QStringLiteral("Tower")), QStringLiteral("COM2"));
    }

    void serialPortsEdits()
    {
        TF_Ports w(m_state);
        w.show();
        auto *l1 = w.findChild<QTreeWidget *>(QStringLiteral("Lista1"));
        // Each expect() binds a handler to the object name of the next modal dialog. remaining()
        // counts handlers not yet used, and unexpected() lists dialogs that opened without one.
        ModalScript script;
        // Add COM12; OK without a number keeps the dialog open.
        script.expect(QStringLiteral("F_Ports_New"), [](QDialog *d) {
            ModalScript::click(d, QStringLiteral("B_OK"));
            QVERIFY(d->isVisible());
            // Combo index 11 is COM12, the same index as its settings slot checked below.
            d->findChild<QComboBox *>(QStringLiteral("CB_COM"))->setCurrentIndex(11);
            ModalScript::type(d, QStringLiteral("E_DESC"), QStringLiteral("Bus B"));
            ModalScript::click(d, QStringLiteral("B_OK"));
        });
        // The click returns only after the modal dialog closes, so the list and settings are
        // already updated when the next lines compare them.
        w.findChild<QPushButton *>(QStringLiteral("B_ADD"))->click();
        QCOMPARE(column(l1, 0), (QStringList{"COM1", "COM2", "COM3", "COM12"}));
        QCOMPARE(m_state.settings.portsDesc[11], QStringLiteral("Bus B"));

        // Change description: Cancel keeps the old text, OK takes the new.
        choose(l1, QStringLiteral("COM2"));
        script.expect(QStringLiteral("F_Ports_Edit"), [](QDialog *d) {
            ModalScript::type(d, QStringLiteral("E_DESC"), QStringLiteral("thrown away"));
            ModalScript::click(d, QStringLiteral("B_CANCEL"));
        });
        // The action edits the current item of the system list, so COM2 is selected before each
        // trigger.
        w.findChild<QAction *>(QStringLiteral("Changedescription1"))->trigger();
        QCOMPARE(m_state.settings.portsDesc[1], QStringLiteral("USB adapter"));
        choose(l1, QStringLiteral("COM2"));
        script.expect(QStringLiteral("F_Ports_Edit"), [](QDialog *d) {
            ModalScript::type(d, QStringLiteral("E_DESC"), QStringLiteral("Front door line"));
            ModalScript::click(d, QStringLiteral("B_OK"));
        });
        w.findChild<QAction *>(QStringLiteral("Changedescription1"))->trigger();
        QCOMPARE(m_state.settings.portsDesc[1], QStringLiteral("Front door line"));

        // Erase: the system port is refused; COM12 is asked about and erased.
        m_dialogs->queueConfirm(true);
        script.expect(QStringLiteral("F_Ports_Erase"), [](QDialog *d) {
            auto *list = d->findChild<QTreeWidget *>(QStringLiteral("Lista1"));
            choose(list, QStringLiteral("COM3"));
            ModalScript::click(d, QStringLiteral("B_ERASE"));
            choose(list, QStringLiteral("COM12"));
            ModalScript::click(d, QStringLiteral("B_ERASE"));
            // The erase dialog's own list drops COM12 at once, while the refused COM3 stays.
            QCOMPARE(column(list, 0), (QStringList{"COM1", "COM2", "COM3"}));
            ModalScript::click(d, QStringLiteral("B_CLOSE"));
        });
        w.findChild<QPushButton *>(QStringLiteral("B_ERASE"))->click();
        QCOMPARE(script.remaining(), 0);
        QVERIFY(script.unexpected().isEmpty());
        QCOMPARE(m_dialogs->kinds(), (QStringList{"warning", "confirm"}));
        QCOMPARE(m_dialogs->calls().at(0).text, Lang::text(QStringLiteral("F_Ports_Erase_MENSA00")));
        // The question joins the port name and its description with a hyphen.
        QCOMPARE(m_dialogs->calls().at(1).text, QStringLiteral("Erase the port COM12-Bus B?"));
        // Erasing clears both the "Include" mark and the description in the port's slot.
        QVERIFY(m_state.settings.ports[11].isEmpty());
        QVERIFY(m_state.settings.portsDesc[11].isEmpty());
        QCOMPARE(column(l1, 0), (QStringList{"COM1", "COM2", "COM3"}));
    }

    // Closing "Serial Ports", by its button or by the window's own close,
    // writes what was added, erased and chosen to the settings file.
    void serialPortsSavedOnClose_data()
    {
        QTest::addColumn<bool>("byButton");
        QTest::newRow("Close button") << true;
        QTest::newRow("window closed") << false;
    }
    void serialPortsSavedOnClose()
    {
        QFETCH(bool, byButton);
        // The settings file is removed first, so its existence after closing proves that closing
        // wrote it.
        const QString ini = Paths::configDir() + QStringLiteral("VELTRONA.INI");
        QFile::remove(ini);
        TF_Ports w(m_state);
        w.show();
        ModalScript script;
        script.expect(QStringLiteral("F_Ports_New"), [](QDialog *d) {
            d->findChild<QComboBox *>(QStringLiteral("CB_COM"))->setCurrentIndex(11);
            ModalScript::type(d, QStringLiteral("E_DESC"), QStringLiteral("Bus B"));
            ModalScript::click(d, QStringLiteral("B_OK"));
        });
        w.findChild<QPushButton *>(QStringLiteral("B_ADD"))->click();
        // COM2 is the port marked "Include" in init(). The queued answer confirms its erasure.
        m_dialogs->queueConfirm(true);
        script.expect(QStringLiteral("F_Ports_Erase"), [](QDialog *d) {
            choose(d->findChild<QTreeWidget *>(QStringLiteral("Lista1")), QStringLiteral("COM2"));
            ModalScript::click(d, QStringLiteral("B_ERASE"));
            ModalScript::click(d, QStringLiteral("B_CLOSE"));
        });
        w.findChild<QPushButton *>(QStringLiteral("B_ERASE"))->click();
        // The proximity list offers COM12, which was added moments earlier in the same window.
        choose(w.findChild<QTreeWidget *>(QStringLiteral("Lista2")), QStringLiteral("COM12"));
        w.findChild<QAction *>(QStringLiteral("Stablishproximityport1"))->trigger();
        QCOMPARE(script.remaining(), 0);
        QVERIFY2(!QFile::exists(ini), "written before the window closed");

        // Both the Close button and a plain close() must lead to the same save.
        if (byButton)
            ModalScript::click(&w, QStringLiteral("B_CLOSE"));
        else
            w.close();
        QVERIFY(!w.isVisible());
        ProfileFile written(ini);
        QVERIFY(written.exists());
        // Each port is a key named after the port in the "Ports" and "Ports_Desc" sections. An
        // erased port reads as an empty string, and Sys_Port keeps COM3 because only the proximity
        // port was changed.
        QCOMPARE(written.readString(QStringLiteral("Ports"), QStringLiteral("COM12")), QStringLiteral("Include"));
        QCOMPARE(written.readString(QStringLiteral("Ports_Desc"), QStringLiteral("COM12")), QStringLiteral("Bus B"));
        QCOMPARE(written.readString(QStringLiteral("Ports"), QStringLiteral("COM2")), QString());
        QCOMPARE(written.readString(QStringLiteral("Ports_Desc"), QStringLiteral("COM2")), QString());
        QCOMPARE(written.readString(QStringLiteral("General"), QStringLiteral("Prox_Port")), QStringLiteral("COM12"));
        QCOMPARE(written.readString(QStringLiteral("General"), QStringLiteral("Sys_Port")), QStringLiteral("COM3"));
        QCOMPARE(m_dialogs->count(QStringLiteral("warning")), 0);
    }

    // Each row sets the connection type as spelled in the table, whether the dialog should show it
    // as modem, and whether a modem call is in progress.
    void connectionWindow_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("modemShown");
        QTest::addColumn<bool>("callRunning");
        QTest::newRow("LOCAL") << "LOCAL" << false << false;
        QTest::newRow("modem lower case") << "modem" << true << false;
        QTest::newRow("during a call") << "MODEM" << true << true;
    }
    void connectionWindow()
    {
        QFETCH(QString, stored);
        QFETCH(bool, modemShown);
        QFETCH(bool, callRunning);
        // Writes a connection with phone "555 0101". The block below then overwrites TIPO_CONEXION
        // in the table directly, so the stored spelling is exactly the row's value.
        InstallationConnection::writeConnection(m_work, QStringLiteral("Tower"), true, QStringLiteral("555 0101"));
        {
            // The stored spelling as some older installation has it.
            Table t(m_work, QStringLiteral("Tower_connec.db"));
            // edit() must come before setText() and post() commits the change. The block ends the
            // Table's lifetime before the window opens.
            t.open();
            t.first();
            t.edit();
            t.setText(QStringLiteral("TIPO_CONEXION"), stored);
            t.post();
        }
        m_state.modemInstallation = modemShown;
        m_state.modemCallActive = callRunning;
        TF_Tipo_Conex w(m_state, nullptr);
        ModalScript script;
        // Captures by reference, which holds because exec() runs the handler before this function
        // returns.
        script.expect(QStringLiteral("F_Tipo_Conex"), [&](QDialog *d) {
            QCOMPARE(d->findChild<QLabel *>(QStringLiteral("L_INST"))->text(), QStringLiteral("Tower"));
            QCOMPARE(d->findChild<QRadioButton *>(QStringLiteral("RB_MODEM"))->isChecked(), modemShown);
            QCOMPARE(d->findChild<QRadioButton *>(QStringLiteral("RB_LOCAL"))->isChecked(), !modemShown);
            QCOMPARE(d->findChild<QLineEdit *>(QStringLiteral("E_TELEFONO"))->text(), QStringLiteral("555 0101"));
            // Switch to the other type with a new number.
            d->findChild<QRadioButton *>(modemShown ? QStringLiteral("RB_LOCAL") : QStringLiteral("RB_MODEM"))->setChecked(true);
            ModalScript::type(d, QStringLiteral("E_TELEFONO"), QStringLiteral("999"));
            ModalScript::click(d, QStringLiteral("B_OK"));
            // During a call, OK is refused: the dialog stays open and raises a warning, and Cancel
            // then closes it. Otherwise OK closes the dialog.
            QCOMPARE(d->isVisible(), callRunning);
            if (callRunning)
                ModalScript::click(d, QStringLiteral("B_CANCEL"));
        });
        // Blocks until the dialog closes. The scripted handler runs inside this call.
        w.exec();
        QCOMPARE(script.remaining(), 0);
        const auto c = InstallationConnection::readConnection(m_work, QStringLiteral("Tower"));
        if (callRunning) {
            QCOMPARE(m_dialogs->kinds(), QStringList{"warning"});
            QCOMPARE(m_dialogs->calls().at(0).text, QStringLiteral("Operation not enabled. Calling is runing..."));
            // A refused change leaves the stored spelling as it was (lower-case "modem" is not
            // rewritten), the old phone and the state flag. Otherwise the type is written as
            // upper-case LOCAL or MODEM and modemInstallation flips.
            QCOMPARE(c.type, stored);
            QCOMPARE(c.phone, QStringLiteral("555 0101"));
            QCOMPARE(m_state.modemInstallation, modemShown);
        } else {
            QVERIFY(m_dialogs->kinds().isEmpty());
            QCOMPARE(c.type, modemShown ? QStringLiteral("LOCAL") : QStringLiteral("MODEM"));
            QCOMPARE(c.phone, QStringLiteral("999"));
            QCOMPARE(m_state.modemInstallation, !modemShown);
        }
    }

    void failureWindow_data()
    {
        // The failure kind is stored as an int and cast back to CuFailure::Kind in the test.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("directLine");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not detected, direct line")
            << int(CuFailure::Kind::NotDetected) << true
            << "The Central Unit is OFF-Line or\nthe application did not detect it.";
        QTest::newRow("login refused, modem")
            << int(CuFailure::Kind::LoginRefused) << false << "The application could not access in program mode.";
    }
    void failureWindow()
    {
        QFETCH(int, kind);
        QFETCH(bool, directLine);
        QFETCH(QString, reason);
        CuFailure f;
        f.kind = CuFailure::Kind(kind);
        f.installation = QStringLiteral("Tower");
        f.cu = 5;
        f.blockName = QStringLiteral("North");
        TF_Mensaje_nocu w;
        w.setFailure(f, directLine);
        w.show();
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("L_INST"))->text(), QStringLiteral("Tower"));
        // The central unit number is zero-padded to two digits and followed by two spaces and the
        // block name, so 5 with "North" shows "05  North".
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("L_CU"))->text(), QStringLiteral("05  North"));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("L_REASON"))->text(), reason);
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("L_COMMON"))->text(),
                 QStringLiteral("This situation may produce problems to connect with other central units."));
        auto *link = w.findChild<QPushButton *>(QStringLiteral("L_TEST"));
        // Checked after show(), because isVisible() is false for any widget whose window is
        // hidden.
        QCOMPARE(link->isVisible(), directLine);
        if (directLine) {
            // Clicking the test link emits testRequested with the central unit number, here 5, and
            // hides the window.
            QSignalSpy spy(&w, &TF_Mensaje_nocu::testRequested);
            link->click();
            QCOMPARE(spy.size(), 1);
            QCOMPARE(spy.at(0).at(0).toInt(), 5);
            QVERIFY(!w.isVisible());
        }
    }
};

// QTEST_MAIN builds an application object able to show widgets, which these windows need.
QTEST_MAIN(TstLinkWindows)
#include "tst_link_windows.moc"
