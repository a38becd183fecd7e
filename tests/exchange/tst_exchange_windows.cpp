// The export window and the two users import/export windows, driven by
// object name with scripted dialogs, and their commands in the
// installation window.
#include "app/Main.h"
#include "app/Program.h"
#include "editors/ui/F_Princ.h"
#include "exchange/UsersExchange.h"
#include "exchange/ui/F_Exp_Exc.h"
#include "exchange/ui/F_Users_IO.h"
#include "exchange/ui/F_Users_IO_XLS.h"
#include "frame/ProgramState.h"
#include "platform/PythonPeer.h"
#include "platform/Spreadsheet.h"
#include "support/ModalScript.h"
#include "support/ScriptedDialogs.h"
#include "support/TestPaths.h"
#include "support/TransferFixture.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

// The slots share one work folder and run in declaration order. userSpreadsheetWindow leaves 2
// users and out.xlsx. userFileWindow then expects those 2 users, and 4 after its import, and reads
// out.xlsx as a non-users file.
class TestExchangeWindows : public QObject {
    Q_OBJECT

    TestFolders m_folders;
    QString m_work;
    // Work folder and table prefix of the North block. It is passed to both users windows and to
    // UsersExchange::userCount.
    UsersExchange::Block m_block;

    static QTreeWidgetItem *reportItem(QTreeWidget *tree, const QString &key)
    {
        // Searches groups and then their reports, matching the shown text against Lang::text(key),
        // since the tree displays translated titles. An absent key returns nullptr.
        for (int g = 0; g < tree->topLevelItemCount(); ++g)
            for (int r = 0; r < tree->topLevelItem(g)->childCount(); ++r)
                if (tree->topLevelItem(g)->child(r)->text(0) == Lang::text(key))
                    return tree->topLevelItem(g)->child(r);
        return nullptr;
    }

    static QStringList column(QTreeWidget *list, int c)
    {
        // Collects column c of each top-level item, top to bottom.
        QStringList cells;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            cells << list->topLevelItem(i)->text(c);
        return cells;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_folders.isValid(), qPrintable(m_folders.error()));
        m_work = m_folders.workDir();
        TransferFixture::createBlock(m_work);
        // Twelve users, so the RES1 list below shows 12 rows.
        TransferFixture::fillBlock(m_work, 12);
        // Set only after the block exists, since the windows read it through this value.
        m_block = UsersExchange::Block{m_work, TransferFixture::prefix()};
    }

    void exportWindow()
    {
        // Answers the file and question dialogs from its queue and records each call. The slot
        // ends by requiring unexpected() to be 0.
        ScriptedDialogs dialogs;
        TF_Exp_Exc w;
        // Level 1 shows seven groups. The block combo starts with no selection (-1), so the first
        // report chosen has nothing to list.
        w.prepare(m_work, QStringLiteral("Tower"), {QStringLiteral("North")}, 1);
        auto *tree = w.findChild<QTreeWidget *>(QStringLiteral("Arbol"));
        auto *blocks = w.findChild<QComboBox *>(QStringLiteral("CB_BLOCK"));
        auto *list = w.findChild<QTreeWidget *>(QStringLiteral("Lista"));
        QCOMPARE(tree->topLevelItemCount(), 7);
        QVERIFY(tree->topLevelItem(6)->isExpanded());
        QCOMPARE(blocks->currentIndex(), -1);

        // A report without a block shows nothing; with the block, its rows.
        tree->setCurrentItem(reportItem(tree, QStringLiteral("RES1")));
        // Without a block the list stays empty, and exporting opens no save dialog.
        QCOMPARE(list->topLevelItemCount(), 0);
        w.exportList();
        QCOMPARE(dialogs.count(QStringLiteral("saveFile")), 0);
        // Choosing the block lists RES1: 12 users in 18 columns, numbered from "00001".
        blocks->setCurrentIndex(0);
        QCOMPARE(list->topLevelItemCount(), 12);
        QCOMPARE(list->columnCount(), 18);
        QCOMPARE(list->headerItem()->text(4), QStringLiteral("Profile"));
        QCOMPARE(column(list, 0).first(), QStringLiteral("00001"));

        // A group node clears the report and leaves the list.
        tree->setCurrentItem(tree->topLevelItem(0));
        // A group node clears the chosen report but keeps the list. Exporting still asks for no
        // file name.
        QCOMPARE(w.chosenReport(), QString());
        QCOMPARE(list->topLevelItemCount(), 12);
        w.exportList();
        QCOMPARE(dialogs.count(QStringLiteral("saveFile")), 0);

        // Export: a name given with .xls is written as .xlsx, and the window says so.
        tree->setCurrentItem(reportItem(tree, QStringLiteral("RES6")));
        QCOMPARE(list->topLevelItemCount(), 20);
        // The queued .xls name answers the save dialog. The window writes .xlsx, names it in an
        // information box, and the file holds the rows shown.
        dialogs.queueChoice(m_work + QStringLiteral("holidays.xls"));
        w.findChild<QPushButton *>(QStringLiteral("B_XLS"))->click();
        QCOMPARE(dialogs.calls().last().kind, QStringLiteral("information"));
        QVERIFY(dialogs.calls().last().text.contains(m_work + QStringLiteral("holidays.xlsx")));
        QCOMPARE(Spreadsheet::readList(m_work + QStringLiteral("holidays.xlsx")).rows, w.shown().rows);
        QCOMPARE(dialogs.unexpected(), 0);
    }

    void exportWindowForLevel2()
    {
        // At level 2 only one group is offered, holding RES1 alone, matching
        // Reports::groupsForLevel(2).
        TF_Exp_Exc w;
        w.prepare(m_work, QStringLiteral("Tower"), {QStringLiteral("North")}, 2);
        auto *tree = w.findChild<QTreeWidget *>(QStringLiteral("Arbol"));
        QCOMPARE(tree->topLevelItemCount(), 1);
        QCOMPARE(tree->topLevelItem(0)->childCount(), 1);
        QCOMPARE(tree->topLevelItem(0)->child(0)->text(0), Lang::text(QStringLiteral("RES1")));
    }

    void userSpreadsheetWindow()
    {
        ScriptedDialogs dialogs;
        // Heap-allocated because closing this window deletes it. The QPointer turns null once that
        // happens.
        auto *w = new TF_Users_IO_XLS(m_block, m_work);
        QPointer<TF_Users_IO_XLS> alive(w);
        w->show();
        // Before anything is read the window is compact, under 140 high, with its pages hidden.
        QVERIFY(w->height() < 140);
        QVERIFY(!w->findChild<QTabWidget *>(QStringLiteral("PageControl1"))->isVisibleTo(w));

        const QString sheet = m_work + QStringLiteral("tenants.xlsx");
        // Ann has no number and profile 3. Bob has number 42 and profile 99, which the block
        // lacks.
        const PythonPeer::Result made = PythonPeer::workbook(sheet, QStringLiteral(R"py(
ws.append(['N', 'Name', 'Code', 'Profile', 'Lift', 'Floor', 'Door'])
ws.append([None, 'ann', 1234, 3])
ws.append([42, 'bob', 12345678, 99])
)py"));
        QVERIFY2(made.ok(), qPrintable(made.err));
        dialogs.queueChoice(sheet);
        w->findChild<QPushButton *>(QStringLiteral("B_IMPORT"))->click();
        QCOMPARE(w->usersList()->topLevelItemCount(), 2);
        // The window grows to 600 by 440 once rows are read. QTRY_COMPARE lets the event loop run
        // until the resize is seen.
        QTRY_COMPARE(w->height(), 440);
        QCOMPARE(w->width(), 600);

        // Rows without a number: the question; Yes numbers them after the highest.
        dialogs.queueConfirm(true);
        w->findChild<QRadioButton *>(QStringLiteral("RB_DELETE"))->setChecked(true);
        w->findChild<QPushButton *>(QStringLiteral("B_CONFIRM"))->click();
        QCOMPARE(dialogs.count(QStringLiteral("confirm")), 1);
        QVERIFY(dialogs.calls().last().text.contains(QLatin1Char('\r')));
        // Yes gives Ann the number after the highest read, 42 + 1 = 43. Rows are reported in sheet
        // order.
        QCOMPARE(column(w->reportList(), 0), (QStringList{"00043", "00042"}));
        QCOMPARE(column(w->reportList(), 3),
                 (QStringList{UsersExchange::resultText(UsersExchange::Result::Ok),
                              UsersExchange::resultText(UsersExchange::Result::ProfileUnknown)}));
        QCOMPARE(w->status(), Lang::text(QStringLiteral("F_Users_IO_XLS_FINISHED")));
        // Deleting first left only the two imported users out of the twelve.
        QCOMPARE(UsersExchange::userCount(m_block), 2);

        // Export writes the users under their heading row.
        dialogs.queueChoice(m_work + QStringLiteral("out"));
        w->findChild<QPushButton *>(QStringLiteral("B_EXPORT"))->click();
        QCOMPARE(Spreadsheet::readList(m_work + QStringLiteral("out.xlsx")).rows.size(), 3);
        QCOMPARE(dialogs.unexpected(), 0);

        // Confirm with nothing read closes the window, which frees itself.
        w->findChild<QPushButton *>(QStringLiteral("B_CANCEL"))->click();
        w->findChild<QPushButton *>(QStringLiteral("B_CONFIRM"))->click();
        QTRY_VERIFY(alive.isNull());
    }

    void userFileWindow()
    {
        ScriptedDialogs dialogs;
        TF_Users_IO w(m_block, m_work);
        // The window lives on the stack, so delete-on-close is turned off to keep close() from
        // deleting it.
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        // Export: the name chosen without an extension gets ".axu".
        dialogs.queueChoice(m_work + QStringLiteral("saved"));
        // The export writes the 2 users left by userSpreadsheetWindow.
        w.findChild<QPushButton *>(QStringLiteral("B_EXPORT"))->click();
        QVERIFY(QFile::exists(m_work + QStringLiteral("saved.axu")));

        dialogs.queueChoice(m_work + QStringLiteral("saved.axu"));
        w.findChild<QPushButton *>(QStringLiteral("B_IMPORT"))->click();
        QCOMPARE(w.usersList()->topLevelItemCount(), 2);
        QCOMPARE(w.usersList()->columnCount(), 8);
        // Bob's profile 99 does not exist in the block: flagged on the Users page.
        QVERIFY(w.usersList()->topLevelItem(0)->icon(4).isNull());
        QVERIFY(!w.usersList()->topLevelItem(1)->icon(4).isNull());
        QVERIFY(!w.deleteExisting());
        // deleteExisting() is false, so the two users read are added to the two present, making 4.
        w.findChild<QPushButton *>(QStringLiteral("B_CONFIRM"))->click();
        QCOMPARE(w.reportList()->topLevelItemCount(), 2);
        QCOMPARE(w.status(), Lang::text(QStringLiteral("F_Users_IO_FINISHED")));
        QCOMPARE(UsersExchange::userCount(m_block), 4);

        // A file that is no users file: a warning naming it, nothing listed.
        dialogs.queueChoice(m_work + QStringLiteral("out.xlsx"));
        w.findChild<QPushButton *>(QStringLiteral("B_IMPORT"))->click();
        QCOMPARE(dialogs.calls().last().kind, QStringLiteral("warning"));
        QVERIFY(dialogs.calls().last().text.startsWith(m_work + QStringLiteral("out.xlsx")));
        QCOMPARE(UsersExchange::userCount(m_block), 4);
    }

    // The installation window opens them: "Export" always, "I/E" and
    // "Im./Ex." for the apartments node's block.
    void commandsOfInstallationWindow()
    {
        ScriptedDialogs dialogs;
        // The main form opens Tower.axo from the shared work folder. The queued path answers its
        // open dialog.
        ProgramState state;
        state.workFolder = m_work;
        TMainForm form(state);
        Program::attachInstallationWindow(form);
        dialogs.queueChoice(m_work + QStringLiteral("Tower.axo"));
        form.command(QStringLiteral("FileOpenItem"))->trigger();
        const QList<QMdiSubWindow *> subs = form.mdiArea()->subWindowList();
        QVERIFY(!subs.isEmpty());
        // The installation window is expected as the last MDI subwindow after the open.
        auto *w = qobject_cast<TF_Principal *>(subs.last()->widget());
        QVERIFY(w);
        const QString notYet = Lang::text(QStringLiteral("MainForm_NotAvailable"));
        // {0, 1} selects North's apartments node, where all three commands must be usable. A "not
        // available" tooltip would mean the command is only a placeholder.
        w->selectPath({0, 1}); // North's apartments
        for (const char *name : {"B_EXPORT", "B_IMEX", "B_IE"}) {
            QAction *a = w->command(QLatin1String(name));
            QVERIFY2(a->isVisible() && a->isEnabled() && a->toolTip() != notYet, name);
        }
        // B_IE and B_IMEX open their windows as children of the installation window. The windows
        // are found by type and closed before the modal export.
        w->command(QStringLiteral("B_IE"))->trigger();
        TF_Users_IO *files = w->findChild<TF_Users_IO *>();
        QVERIFY(files && files->isVisible());
        files->close();
        w->command(QStringLiteral("B_IMEX"))->trigger();
        TF_Users_IO_XLS *sheets = w->findChild<TF_Users_IO_XLS *>();
        QVERIFY(sheets && sheets->isVisible());
        sheets->close();

        ModalScript script;
        int reports = 0;
        // The export window runs modally, so the script inspects it while it is open. It counts
        // the groups, then clicks Close to end the modal loop.
        script.expect(QStringLiteral("F_Exp_Exc"), [&reports](QDialog *d) {
            reports = d->findChild<QTreeWidget *>(QStringLiteral("Arbol"))->topLevelItemCount();
            ModalScript::click(d, QStringLiteral("B_CLOSE"));
        });
        w->command(QStringLiteral("B_EXPORT"))->trigger();
        QCOMPARE(script.seen(), QStringList{QStringLiteral("F_Exp_Exc")});
        // Seven groups, the same count exportWindow sees at level 1.
        QCOMPARE(reports, 7);
        QCOMPARE(dialogs.unexpected(), 0);
    }
};

QTEST_MAIN(TestExchangeWindows)
#include "tst_exchange_windows.moc"
