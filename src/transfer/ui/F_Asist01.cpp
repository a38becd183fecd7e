/*
 * Runs the send wizard dialog. The widgets are built once. prepare() fills the labels from the
 * block's record in the installation file. On confirm, the labels are read back into a SendRequest
 * for the SendSession, so prepare() must succeed before a confirm is useful. The session's
 * listener callbacks drive the compile and write bars and their result pictures. finishSend() then
 * picks one outcome: a refusal dialog, a red status line, accept(), or the warning window listing
 * the failed kinds. While the session runs, cancel, Esc and window close all become stop requests.
 * instance() keeps one shared wizard in a static QPointer.
 */
#include "transfer/ui/F_Asist01.h"

#include "common/ui/BusyAnimation.h"
#include "common/ui/Icons.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "link/CuCommands.h"
#include "link/LinkConfig.h"
#include "platform/Dialogs.h"
#include "store/InstallationFile.h"
#include "transfer/ui/F_Assit01_WARNING.h"
#include "transfer/ui/F_User_ORD.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Looks up a user-visible text by its key in Lang.
QString T(const char *key) { return Lang::text(QLatin1String(key)); }

// Gives each label the object name it is known by, with optional initial text.
QLabel *named(const char *name, QWidget *parent, const QString &text = QString())
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// The wait cursor for the length of a send, given back while a dialog asks.
class WaitCursor {
public:
    // Pushes the override cursor here and pops it in the destructor, so leaving the scope by any
    // path, an exception included, restores the cursor.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// The session is built over the same CuCommands the wizard keeps, so instance() can compare links
// by address.
TF_Asist01::TF_Asist01(ProgramState &state, CuCommands &commands, QWidget *parent)
    : QDialog(parent), m_state(state), m_commands(commands), m_session(commands)
{
    setObjectName(QStringLiteral("F_Asist01"));
    setWindowTitle(T("F_Asist01_Caption"));
    buildWidgets();
    // With a parent, the warning window is a sibling and not a child, so it outlives the wizard's
    // hide. Without a parent it is owned by the wizard.
    m_warning = new TF_Assit01_WARNING(parent ? parent : this);
    // The bars, their captions and pictures stay hidden until a confirm.
    showProgress(false);
}

TF_Asist01::~TF_Asist01()
{
    // Deletes the warning window only when the wizard does not own it; Qt deletes child widgets
    // itself. m_warning is a QPointer, so it is null if the window was already destroyed
    // elsewhere.
    if (m_warning && m_warning->parent() != this)
        delete m_warning;
}

TF_Assit01_WARNING *TF_Asist01::warningWindow() const { return m_warning; }

void TF_Asist01::buildWidgets()
{
    auto *layout = new QVBoxLayout(this);

    m_heading = named("L_CABECERA", this);
    m_heading->setStyleSheet(QStringLiteral(
        "QLabel{background:#25466e;color:white;font-weight:bold;padding:6px 10px;border-radius:2px;}"));
    layout->addWidget(m_heading);

    auto *place = new QGroupBox(T("F_Asist01_GB_INST_Caption"), this);
    place->setObjectName(QStringLiteral("GB_INST"));
    auto *pg = new QGridLayout(place);
    m_insta = named("L_INSTA", place);
    m_block = named("L_BLOCK", place);
    pg->addWidget(new QLabel(T("F_Asist01_L_INSTA_Caption"), place), 0, 0);
    pg->addWidget(m_insta, 0, 1);
    pg->addWidget(new QLabel(T("F_Asist01_L_BLOCK_Caption"), place), 1, 0);
    pg->addWidget(m_block, 1, 1);
    pg->setColumnStretch(1, 1);
    layout->addWidget(place);
    // The block prefix and the CU number travel hidden.
    m_link = named("L_ENLACE", this);
    m_link->hide();
    m_central = named("L_CENTRAL", this);
    m_central->hide();

    auto *icon = new QLabel(this);
    icon->setPixmap(Icons::pixmap(QStringLiteral("central_unit"), 40));
    icon->setAlignment(Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    auto *overwrite = named("Label1", this, T("F_Asist01_Label1_Caption"));
    overwrite->setWordWrap(true);
    texts->addWidget(overwrite);
    m_kind = named("L_TABLA", this);
    // The kind caption is drawn bold at 1.2 times the base size, for example 9 pt becomes 10.8 pt.
    QFont big = m_kind->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.2);
    m_kind->setFont(big);
    texts->addWidget(m_kind);
    texts->addWidget(named("Label2", this, T("F_Asist01_Label2_Caption")));
    auto *note = named("Label3", this, T("F_Asist01_Label3_Caption"));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color:#6b6b6b;"));
    texts->addWidget(note);
    auto *top = new QHBoxLayout;
    top->addWidget(icon);
    top->addLayout(texts, 1);
    layout->addLayout(top);

    auto *progress = new QGridLayout;
    m_prepCaption = named("L_PREP", this, T("F_Asist01_L_PREP_Caption"));
    m_sendCaption = named("L_SEND", this, T("F_Asist01_L_SEND_Caption"));
    m_bar1 = new QProgressBar(this);
    m_bar1->setObjectName(QStringLiteral("Barra1"));
    m_bar2 = new QProgressBar(this);
    m_bar2->setObjectName(QStringLiteral("Barra2"));
    m_prep = named("I_PREP", this);
    m_send = named("I_SEND", this);
    // The fixed size keeps the picture column the same width whether a picture is set or cleared.
    for (QLabel *picture : {m_prep, m_send})
        picture->setFixedSize(20, 20);
    // The two pictures the results show.
    m_yes = named("I_YES", this);
    m_yes->setPixmap(Icons::pixmap(QStringLiteral("ok"), 20));
    // m_yes and m_no are never shown; they only hold the pixmaps that setPicture copies.
    m_yes->hide();
    m_no = named("I_NO", this);
    m_no->setPixmap(Icons::pixmap(QStringLiteral("failure"), 20));
    m_no->hide();
    progress->addWidget(m_prepCaption, 0, 0);
    progress->addWidget(m_bar1, 0, 1);
    progress->addWidget(m_prep, 0, 2);
    progress->addWidget(m_sendCaption, 1, 0);
    progress->addWidget(m_bar2, 1, 1);
    progress->addWidget(m_send, 1, 2);
    progress->setColumnStretch(1, 1);
    layout->addLayout(progress);

    m_status = named("L_STATUS", this);
    m_status->setWordWrap(true);
    m_status->hide();
    layout->addWidget(m_status);

    auto *buttons = new QHBoxLayout;
    m_animation = new BusyAnimation(this);
    m_animation->setObjectName(QStringLiteral("AN1"));
    buttons->addWidget(m_animation);
    buttons->addStretch();
    m_confirm = new QPushButton(Icons::icon(QStringLiteral("ok")), T("F_Asist01_B_CONFIRM_Caption"), this);
    m_confirm->setObjectName(QStringLiteral("B_CONFIRM"));
    m_stop = new QPushButton(Icons::icon(QStringLiteral("unavailable")), T("F_Asist01_B_STOP_Caption"), this);
    m_stop->setObjectName(QStringLiteral("B_STOP"));
    // Stop is shown only while a send runs; finishSend hides it again.
    m_stop->hide();
    m_cancel = new QPushButton(Icons::icon(QStringLiteral("close")), T("F_Asist01_B_CANCEL_Caption"), this);
    m_cancel->setObjectName(QStringLiteral("B_CANCEL"));
    buttons->addWidget(m_confirm);
    buttons->addWidget(m_stop);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    connect(m_confirm, &QPushButton::clicked, this, &TF_Asist01::B_CONFIRMClick);
    connect(m_cancel, &QPushButton::clicked, this, &TF_Asist01::B_CANCELClick);
    connect(m_stop, &QPushButton::clicked, this, &TF_Asist01::B_STOPClick);
    setMinimumWidth(520);
}

// An exception from the installation file and a block missing from it both end in a warning and
// false, and leave the labels as they were.
bool TF_Asist01::prepare(const QString &installation, const QString &block, const QString &kindKey)
{
    std::optional<BlockRecord> record;
    try {
        record = InstallationFile(m_state.workFolder, installation).blockRecord(block);
    } catch (const std::exception &e) {
        Dialogs::instance().warning(QString::fromStdString(e.what()));
        return false;
    }
    if (!record) {
        Dialogs::instance().warning(Lang::text(QStringLiteral("F_Asist01_NoBlock")) + QLatin1Char(' ') + block);
        return false;
    }
    // The caption is kept apart because kindStarted overwrites L_TABLA during a send and
    // finishSend puts this value back.
    m_kindCaption = Lang::word(kindKey);
    m_kind->setText(m_kindCaption);
    m_heading->setText(installation + QStringLiteral(" \\ ") + block);
    m_link->setText(installation + QLatin1Char('_') + block);
    // The CU code is stored as decimal text; confirm reads it back with toInt.
    m_central->setText(QString::number(record->code()));
    m_insta->setText(installation);
    m_block->setText(block);
    m_status->hide();
    return true;
}

void TF_Asist01::showProgress(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_prepCaption, m_sendCaption, m_bar1, m_bar2, m_prep, m_send})
        w->setVisible(on);
    // The window grows to hold the bars without squeezing its texts.
    if (on && isVisible() && height() < heightForWidth(width()))
        resize(width(), heightForWidth(width()));
}

// Copies the pixmap held by the hidden ok or failure label.
void TF_Asist01::setPicture(QLabel *target, bool ok) { target->setPixmap(ok ? m_yes->pixmap() : m_no->pixmap()); }

void TF_Asist01::yieldNow()
{
    // A long compile gives the windows their turn now and then, as the
    // exchanges with the unit do while they wait.
    if (m_sinceYield.elapsed() < kYieldEveryMs)
        return;
    // The send runs synchronously inside the confirm handler, so repaints and Stop clicks are
    // handled during it through calls like this. A call within 15 ms of the last yield returns
    // early.
    QCoreApplication::processEvents();
    m_sinceYield.restart();
}

void TF_Asist01::B_CONFIRMClick()
{
    // Events processed during a send can reach this handler again; a running session makes a
    // second confirm do nothing.
    if (m_session.running())
        return;
    // Clean slate: the warning window's list, the pictures, both bars shown.
    m_warning->clearList();
    m_result = SendResult{};
    m_prep->clear();
    m_send->clear();
    // Both bars start empty at 0 of 1 until the session reports a real maximum.
    m_bar1->setRange(0, 1);
    m_bar1->setValue(0);
    m_bar2->setRange(0, 1);
    m_bar2->setValue(0);
    m_status->hide();
    showProgress(true);
    m_confirm->setEnabled(false);
    m_cancel->setEnabled(false);
    m_stop->setEnabled(true);
    m_stop->show();
    m_animation->start();

    SendListener listener;
    listener.kindStarted = [this](const QString &caption) {
        m_kind->setText(caption);
        m_prep->clear();
        m_send->clear();
    };
    listener.compileStarted = [this](int maximum) {
        // A reported maximum of 0 is clamped to 1, because a QProgressBar with range 0..0 shows a
        // busy indicator instead of a bar.
        m_bar1->setRange(0, std::max(maximum, 1));
        m_bar1->setValue(0);
        // The yield timer starts again with each kind's compile, so the first step never yields at
        // once.
        m_sinceYield.restart();
    };
    listener.compileStep = [this](int position) {
        m_bar1->setValue(position);
        yieldNow();
    };
    listener.compileDone = [this](bool ok) {
        // On a failed compile the bar is filled so it does not stop part way.
        if (!ok)
            m_bar1->setValue(m_bar1->maximum());
        setPicture(m_prep, ok);
    };
    listener.writeStarted = [this](int maximum) {
        m_bar2->setRange(0, std::max(maximum, 1));
        m_bar2->setValue(0);
    };
    listener.writeStep = [this](int position) { m_bar2->setValue(position); };
    listener.writeDone = [this](bool ok) { setPicture(m_send, ok); };
    listener.tableWork = [this] { yieldNow(); };
    m_session.setListener(listener);
    // The wait cursor is lifted while the user-sort dialog asks and pushed back afterwards. This
    // keeps the override stack balanced for WaitCursor's restore.
    m_session.setSortChooser([this] {
        QApplication::restoreOverrideCursor();
        const UserSort sort = TF_User_ORD::ask(this);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return sort;
    });
    // Tells the session whether a general CU connection is already open in the program state.
    m_session.setGeneralConnectionOpen(m_state.cuSessionOpen);

    SendRequest request;
    request.folder = m_state.workFolder;
    request.installation = m_insta->text();
    request.block = m_block->text();
    request.cu = m_central->text().trimmed().toInt(); // 0 when empty
    request.kindCaption = m_kindCaption;
    {
        // The inner scope restores the cursor before finishSend can show any dialog.
        WaitCursor wait;
        m_sinceYield.start();
        m_result = m_session.run(request);
    }
    finishSend();
}

void TF_Asist01::finishSend()
{
    m_animation->stop();
    // Puts back the caption that kindStarted replaced during the send.
    m_kind->setText(m_kindCaption);
    m_stop->hide();
    m_confirm->setEnabled(true);
    m_cancel->setEnabled(true);

    // A refusal only shows the message; the status line and the warning window are left untouched.
    if (m_result.refused) {
        Dialogs::instance().warning(m_result.connectionMessage);
        return;
    }
    if (!m_result.connected) {
        // Nothing was sent; the wizard stays open to try again.
        m_status->setText(m_result.connectionMessage);
        m_status->setStyleSheet(QStringLiteral("color:#b00020;"));
        m_status->show();
        return;
    }
    const QStringList failed = m_result.failedCaptions();
    // A send with no failed kinds closes the wizard as accepted, even after a stop.
    if (failed.isEmpty()) {
        accept();
        return;
    }
    // The stopped note appears only when at least one kind failed.
    if (m_result.stopped) {
        m_status->setText(T("F_Asist01_Stopped"));
        m_status->setStyleSheet(QStringLiteral("color:#b00020;"));
        m_status->show();
    }
    for (const QString &caption : failed)
        m_warning->addTable(caption);
    m_warning->setPlace(m_insta->text(), m_block->text());
    // The warning window opens without blocking, beside the wizard, which stays open.
    m_warning->show();
    m_warning->raise();
}

void TF_Asist01::B_STOPClick()
{
    if (!m_session.running())
        return;
    // The session is only asked to stop; the send ends later inside run(), and finishSend restores
    // the buttons.
    m_session.requestStop();
    m_stop->setEnabled(false);
    m_status->setText(T("F_Asist01_Stopping"));
    // The empty stylesheet clears the red colour a previous failure may have left.
    m_status->setStyleSheet(QString());
    m_status->show();
}

void TF_Asist01::B_CANCELClick()
{
    // Cancel during a send is ignored; the button is also disabled then.
    if (!m_session.running())
        reject();
}

void TF_Asist01::reject()
{
    // While a send runs the wizard stays: closing it asks the send to stop.
    if (m_session.running()) {
        // Esc also reaches reject(), so it too becomes a stop request during a send.
        B_STOPClick();
        return;
    }
    QDialog::reject();
}

void TF_Asist01::closeEvent(QCloseEvent *event)
{
    if (m_session.running()) {
        B_STOPClick();
        // Ignoring the event keeps the window open until the send ends.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TF_Asist01::hideEvent(QHideEvent *event)
{
    // Closing: the bars and their captions hidden, both buttons enabled.
    showProgress(false);
    m_status->hide();
    // The buttons are re-enabled on hide so a later show starts usable.
    m_confirm->setEnabled(true);
    m_cancel->setEnabled(true);
    QDialog::hideEvent(event);
}

TF_Asist01 *TF_Asist01::instance(ProgramState &state, QWidget *parent)
{
    // The QPointer becomes null if the wizard is deleted elsewhere, so a new one is created on the
    // next call.
    static QPointer<TF_Asist01> wizard;
    CuCommands *commands = ProgramLink::commands();
    // With no program link, no wizard is created.
    if (!commands)
        return nullptr;
    // A new program state or link (a test's) gets a wizard of its own.
    if (wizard && !wizard->sending() && (&wizard->m_state != &state || &wizard->m_commands != commands))
        delete wizard;
    if (!wizard)
        wizard = new TF_Asist01(state, *commands, parent);
    return wizard;
}
