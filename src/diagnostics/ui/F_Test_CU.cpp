/*
 * Tests central units over the link and lists one row per unit, with its number, name and state.
 * The three start buttons only differ in which rows they build: B_START1Click takes the units of
 * the chosen installation file's blocks, B_START2Click takes the one unit typed in the field, and
 * B_START3Click takes units 0 to CuCommands::kCuCount - 1. runRows then walks those rows through a
 * CuTest on a port of its own and records in BlockFlags whether each unit answered. Stop only sets
 * m_stopRequested, which runRows checks before each row. Closing the dialog in any way stops the
 * test and writes the "no test" box back to the settings.
 */
#include "diagnostics/ui/F_Test_CU.h"

#include "common/ui/Icons.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "link/BlockFlags.h"
#include "link/CuCommands.h"
#include "link/CuTest.h"
#include "link/InstallationConnection.h"
#include "link/Link.h"
#include "platform/Dialogs.h"
#include "store/InstallationFile.h"
#include "store/InstallationStore.h"
#include "store/StoreError.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
QString T(const char *key) { return Lang::text(QLatin1String(key)); }
// Zero-padded to at least two digits: 7 gives "07" and 63 gives "63". The width is a minimum, so
// 123 stays "123".
QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }
} // namespace

TF_Test_CU::TF_Test_CU(ProgramState &state, Link &link, CuCommands &commands, QWidget *parent)
    : QDialog(parent), m_state(state), m_link(link), m_commands(commands)
{
    setObjectName(QStringLiteral("F_Test_CU"));
    setWindowTitle(Lang::text(QStringLiteral("MainForm_Caption")));
    setWindowIcon(Icons::icon(QStringLiteral("test")));

    auto label = [this](const char *name, const QString &text = QString()) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto button = [this](const char *name, const QString &text, const char *icon) {
        auto *b = new QPushButton(Icons::icon(QLatin1String(icon)), text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false); // Enter in the CU field starts that CU's test only
        return b;
    };

    // Heading
    auto *icon = label("Image1");
    icon->setPixmap(Icons::pixmap(QStringLiteral("test"), 48));
    QLabel *title = label("Label1", T("F_Test_CU_Label1_Caption"));
    QFont big = title->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    title->setFont(big);
    QLabel *subtitle = label("Label2", T("F_Test_CU_Label2_Caption"));
    auto *titles = new QVBoxLayout;
    titles->addWidget(title);
    titles->addWidget(subtitle);
    m_animation = new QProgressBar(this);
    m_animation->setObjectName(QStringLiteral("Animate1"));
    // A range of 0..0 turns the bar into a busy indicator. setRunning shows it only while a test
    // runs.
    m_animation->setRange(0, 0);
    m_animation->setTextVisible(false);
    m_animation->setFixedWidth(120);
    m_animation->setVisible(false);
    auto *head = new QHBoxLayout;
    head->addWidget(icon);
    head->addLayout(titles, 1);
    head->addWidget(m_animation);

    // Installation
    m_installation = label("L_INST");
    QFont bold = m_installation->font();
    bold.setBold(true);
    m_installation->setFont(bold);
    m_folder = label("L_FOLDER");
    m_folder->setStyleSheet(QStringLiteral("color: #555;"));
    QPushButton *select = button("B_SELECT", T("F_Test_CU_B_SELECT_Caption"), "open");
    connect(select, &QPushButton::clicked, this, &TF_Test_CU::B_SELECTClick);

    m_cu = new QLineEdit(this);
    m_cu->setObjectName(QStringLiteral("E_CU"));
    m_cu->setMaxLength(2);
    m_cu->setFixedWidth(48);
    // The validator also lets the field be empty. B_START2Click rejects an empty field because
    // toInt fails on it.
    m_cu->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), m_cu));
    // Enter in the field runs the same single-unit test as the B_START2 button.
    connect(m_cu, &QLineEdit::returnPressed, this, &TF_Test_CU::B_START2Click);

    QPushButton *start1 = button("B_START1", T("F_Test_CU_B_START_Caption"), "test");
    QPushButton *start2 = button("B_START2", T("F_Test_CU_B_START_Caption"), "test");
    QPushButton *start3 = button("B_START3", T("F_Test_CU_B_START_Caption"), "test");
    QPushButton *stop1 = button("B_STOP1", T("F_Test_CU_B_STOP_Caption"), "close");
    QPushButton *stop3 = button("B_STOP3", T("F_Test_CU_B_STOP_Caption"), "close");
    connect(start1, &QPushButton::clicked, this, &TF_Test_CU::B_START1Click);
    connect(start2, &QPushButton::clicked, this, &TF_Test_CU::B_START2Click);
    connect(start3, &QPushButton::clicked, this, &TF_Test_CU::B_START3Click);
    connect(stop1, &QPushButton::clicked, this, &TF_Test_CU::B_STOPClick);
    connect(stop3, &QPushButton::clicked, this, &TF_Test_CU::B_STOPClick);
    // setRunning disables every button in m_startButtons and enables every one in m_stopButtons
    // while a test runs. The Close button joins the first list below.
    m_startButtons = {select, start1, start2, start3};
    m_stopButtons = {stop1, stop3};

    auto *box = new QGroupBox(this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto *grid = new QGridLayout(box);
    grid->addWidget(label("Label6", T("F_Test_CU_Label6_Caption")), 0, 0);
    auto *inst = new QVBoxLayout;
    inst->addWidget(m_installation);
    inst->addWidget(m_folder);
    grid->addLayout(inst, 0, 1, 1, 2);
    grid->addWidget(select, 0, 3, 1, 2);
    grid->addWidget(label("Label3", T("F_Test_CU_Label3_Caption")), 1, 0, 1, 3);
    grid->addWidget(start1, 1, 3);
    grid->addWidget(stop1, 1, 4);
    grid->addWidget(label("Label4", T("F_Test_CU_Label4_Caption")), 2, 0);
    grid->addWidget(m_cu, 2, 1);
    grid->addWidget(start2, 2, 3);
    grid->addWidget(label("Label5", T("F_Test_CU_Label5_Caption")), 3, 0, 1, 3);
    grid->addWidget(start3, 3, 3);
    grid->addWidget(stop3, 3, 4);
    grid->setColumnStretch(2, 1);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("Lista"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({T("F_Test_CU_Lista_COL00"), T("F_Test_CU_Lista_COL01"), T("F_Test_CU_Lista_COL02")});
    m_list->header()->resizeSection(0, 70);
    m_list->header()->resizeSection(1, 240);
    m_list->setMinimumHeight(220);

    m_noTest = new QCheckBox(T("F_Test_CU_CB_NOTEST_Caption"), this);
    m_noTest->setObjectName(QStringLiteral("CB_NOTEST"));
    auto *close = new QPushButton(Lang::message(QStringLiteral("STAN_CLOSE")), this);
    close->setObjectName(QStringLiteral("B_CLOSE"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    m_startButtons << close;
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_noTest);
    bottom->addStretch(1);
    bottom->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(box);
    layout->addWidget(m_list, 1);
    layout->addLayout(bottom);
    resize(640, 560);
    // Sets the idle state at once, so both stop buttons start disabled and the busy bar hidden.
    setRunning(false);
}

TF_Test_CU::~TF_Test_CU() = default;

void TF_Test_CU::showEvent(QShowEvent *event)
{
    // The program's current installation is taken only while no file has been chosen here, so a
    // file picked earlier survives reopening the window.
    if (m_file.isEmpty()) {
        QString folder, name;
        if (InstallationConnection::current(m_state, &folder, &name))
            setInstallationFile(m_state.installationFile);
    }
    // The box shows the inverse of the auto-test setting each time the window opens. applyNoTest
    // writes it back only when it is checked.
    m_noTest->setChecked(!m_state.settings.autoTestOn());
    QDialog::showEvent(event);
}

void TF_Test_CU::setInstallationFile(const QString &path)
{
    m_file = path;
    const QFileInfo info(path);
    // The folder keeps a trailing "/", because B_START1Click rebuilds the same folder-plus-name
    // pair to open the installation file.
    m_installation->setText(InstallationStore::installationNameOf(info.fileName()));
    m_folder->setText(info.absolutePath() + QLatin1Char('/'));
}

void TF_Test_CU::setCu(int cu)
{
    // Out-of-range values clear the field: setCu(5) shows "05" and setCu(64) shows nothing.
    m_cu->setText(cu >= 0 && cu <= 63 ? two(cu) : QString());
}

void TF_Test_CU::B_SELECTClick()
{
    const QString path = Dialogs::instance().openFile(T("F_Test_CU_B_SELECT_Caption"), m_state.workFolder,
                                                      T("F_Tipo_Conex_Filter"));
    // A cancelled file dialog returns an empty path and keeps the current file.
    if (!path.isEmpty())
        setInstallationFile(path);
}

QTreeWidgetItem *TF_Test_CU::addRow(int cu, const QString &block)
{
    // The unit number is stored in UserRole as well, so runRows reads it back without parsing the
    // "07"-style text.
    auto *item = new QTreeWidgetItem(m_list, {two(cu), block, T("F_Test_CU_MENSA00")});
    item->setData(0, Qt::UserRole, cu);
    return item;
}

void TF_Test_CU::B_START1Click()
{
    // A second start while a test runs is ignored.
    if (m_running)
        return;
    if (m_file.isEmpty()) {
        Dialogs::instance().warning(T("F_Test_CU_MENSA02"));
        return;
    }
    const QFileInfo info(m_file);
    QList<BlockRecord> blocks;
    try {
        // The blocks are read before the list is cleared, so a file that cannot be read leaves the
        // last results on screen.
        blocks = InstallationFile(info.absolutePath() + QLatin1Char('/'),
                                  InstallationStore::installationNameOf(info.fileName()))
                     .readBlocks();
    } catch (const StoreError &e) {
        Dialogs::instance().warning(T("F_Test_CU_MENSA05") + QLatin1Char(' ') + e.text());
        return;
    }
    m_list->clear();
    QList<QTreeWidgetItem *> rows;
    for (const BlockRecord &b : blocks) {
        if (b.code() < 0 || b.code() > 63)
            continue; // a record with a damaged code cannot be addressed
        rows << addRow(b.code(), b.name().left(50));
        // The full block name is kept in the commands' per-unit record, so later single-unit or
        // all-unit runs show it. The row shows only its first 50 characters.
        m_commands.cu(b.code()).name = b.name();
    }
    runRows(rows);
}

void TF_Test_CU::B_START2Click()
{
    if (m_running)
        return;
    bool ok = false;
    // "07" gives 7; an empty field fails the conversion, and 64 fails the range check. Both show
    // the warning.
    const int cu = m_cu->text().toInt(&ok);
    if (!ok || cu < 0 || cu > 63) {
        Dialogs::instance().warning(T("F_Test_CU_MENSA03"));
        return;
    }
    m_list->clear();
    // The row's name comes from the commands' record, so it stays empty until some installation
    // run has filled it.
    runRows({addRow(cu, m_commands.cu(cu).name)});
}

void TF_Test_CU::B_START3Click()
{
    if (m_running)
        return;
    m_list->clear();
    QList<QTreeWidgetItem *> rows;
    // Every unit gets a row whether or not any installation block names it.
    for (int cu = 0; cu < CuCommands::kCuCount; ++cu)
        rows << addRow(cu, m_commands.cu(cu).name);
    runRows(rows);
}

void TF_Test_CU::B_STOPClick()
{
    // The flag is set even when nothing runs. runRows clears it at the start of each run, so a
    // stale stop cannot cut the next run short.
    m_stopRequested = true;
    if (m_test)
        m_test->stop();
}

void TF_Test_CU::setRunning(bool on)
{
    m_running = on;
    for (QPushButton *b : std::as_const(m_startButtons))
        b->setEnabled(!on);
    for (QPushButton *b : std::as_const(m_stopButtons))
        b->setEnabled(on);
    m_cu->setEnabled(!on);
    m_animation->setVisible(on);
}

void TF_Test_CU::runRows(const QList<QTreeWidgetItem *> &rows)
{
    // With no rows, for example an installation whose block codes are all out of range, the link
    // is not touched.
    if (rows.isEmpty())
        return;
    if (m_link.busy() || m_link.operationUnderWay()) {
        Dialogs::instance().warning(T("F_Test_CU_MENSA06"));
        return;
    }
    m_stopRequested = false;
    setRunning(true);
    // The test has a port of its own on the same line: the link's system
    // port is closed meanwhile and given back afterwards.
    const bool registering = m_state.registeringActive;
    // The registering state and the link's current unit are captured before the system port
    // closes, so the same unit can be restored afterwards.
    const uint8_t currentCu = m_link.currentCu();
    m_link.closeSystemPort();
    m_test = std::make_unique<CuTest>(m_link, m_commands);
    QString error;
    // When the port fails to open, the warning is shown and the code still falls through to the
    // close and port restore below.
    if (!m_test->open(&error)) {
        Dialogs::instance().warning(T("F_Test_CU_MENSA04") + QLatin1Char(' ') + error);
    } else {
        for (QTreeWidgetItem *row : rows) {
            // A stop takes effect between units: the unit already under test finishes first.
            if (m_stopRequested)
                break;
            const int cu = row->data(0, Qt::UserRole).toInt();
            m_list->setCurrentItem(row);
            m_list->scrollToItem(row);
            // The row is marked as under test before the call to testCu, which blocks until that
            // unit's result returns.
            row->setText(2, T("F_Test_CU_MENSA01"));
            row->setIcon(0, Icons::icon(QStringLiteral("test")));
            const CuTest::Result r = m_test->testCu(cu);
            // The answered flag of every tested unit is recorded in BlockFlags, failures included.
            BlockFlags::setAnswered(cu, r.answered);
            if (!r.answered)
                row->setIcon(0, Icons::icon(QStringLiteral("failure")));
            else {
                row->setText(2, Lang::message(QStringLiteral("VALOR_ACEP")));
                // Answered rows show the accepted text. Only a reply code of 0x06 gets the "ok"
                // icon; other codes keep the test icon. Unanswered rows keep the "testing" text
                // with the failure icon.
                row->setIcon(0, Icons::icon(r.code == 0x06 ? QStringLiteral("ok") : QStringLiteral("test")));
            }
        }
    }
    m_test->close();
    m_test.reset();
    // The system port is reopened only when registering was active at the start. Otherwise it
    // stays closed after the test.
    if (registering) {
        m_link.setCurrentCu(currentCu);
        m_link.setSystemParityFromSettings();
        m_link.openSystemPort();
    }
    setRunning(false);
}

void TF_Test_CU::applyNoTest()
{
    // Only switches automatic testing off. An unchecked box leaves the setting as it was.
    if (m_noTest->isChecked())
        m_state.settings.autoTest = QStringLiteral("False");
}

void TF_Test_CU::closeEvent(QCloseEvent *event)
{
    // Closing from the title bar stops a running test just as done does.
    B_STOPClick();
    QDialog::closeEvent(event);
}

void TF_Test_CU::done(int result)
{
    // Closing stops a running test (it ends before its next CU).
    B_STOPClick();
    // The setting is written on every way out: the Close button, Escape or a reject.
    applyNoTest();
    QDialog::done(result);
}
