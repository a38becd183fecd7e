/*
 * Implements three control-panel windows for user data. TF_Info_Get_USR is a fixed dialog listing
 * the user fields that the central unit and the database both hold and those only the database
 * holds. TF_CP_Extract_USR asks for confirmation and opens a CuBracket on the unit of the selected
 * tree node. It then runs Receive::extractUsers, whose progress callbacks drive its counters and
 * bar, and closes the bracket before reporting. TF_CP_User_Mem reads the selected unit's memory
 * counts through runWork and shows them as numbers and as two bars scaled to kCapacity. Its reject
 * sends a logout before closing.
 */
#include "control_panel/ui/F_CP_Receive.h"

#include "common/ui/FormKit.h"
#include "frame/Lang.h"
#include "link/CuCommands.h"
#include "link/LinkConfig.h"
#include "platform/Dialogs.h"
#include "transfer/CuBracket.h"
#include "transfer/Receive.h"
#include "transfer/SendSession.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString T(const char *key, const char *fallback) { return Lang::text(QLatin1String(key), QLatin1String(fallback)); }

// Creates a counter label that starts at "0"; the Extract_USR getters parse this text back with
// toInt.
QLabel *value(QWidget *parent, const char *name)
{
    auto *l = new QLabel(QStringLiteral("0"), parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// Creates a plain coloured block used as a bar. Its height is fixed at 14, and its width starts at
// 0 until showCounts sets it.
QWidget *bar(QWidget *parent, const char *name, const QColor &colour)
{
    auto *w = new QWidget(parent);
    w->setObjectName(QLatin1String(name));
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
    w->setFixedSize(0, 14);
    return w;
}

} // namespace

// --- information
// -------------------------------------------------------------------------------

TF_Info_Get_USR::TF_Info_Get_USR(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Info_Get_USR"));
    setWindowTitle(T("F_Info_Get_USR_Caption", "Info"));
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(T("F_Info_Get_USR_Label1", "Warning : user data"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    layout->addWidget(new QLabel(T("F_Info_Get_USR_Label2", "There is some user information that only "
                                                            "exists in the computer database."),
                                 this));
    layout->addWidget(new QLabel(T("F_Info_Get_USR_Label3", "These tables show central unit and database data."), this));
    // Adds a caption label followed by a list widget named name that holds rows.
    const auto list = [this, layout](const char *name, const QString &title, const QStringList &rows) {
        layout->addWidget(new QLabel(title, this));
        auto *l = new QListWidget(this);
        l->setObjectName(QLatin1String(name));
        l->addItems(rows);
        layout->addWidget(l);
    };
    list("Listbox1", T("F_Info_Get_USR_Both", "Database and central unit fields"),
         {T("F_Info_Get_USR_Listbox1_00", "Number"), T("F_Info_Get_USR_Listbox1_01", "Name"),
          T("F_Info_Get_USR_Listbox1_02", "Code"), T("F_Info_Get_USR_Listbox1_03", "Door/PIN"),
          T("F_Info_Get_USR_Listbox1_04", "Floor"), T("F_Info_Get_USR_Listbox1_05", "Profile"),
          T("F_Info_Get_USR_Listbox1_06", "Lift license"), T("F_Info_Get_USR_Listbox1_07", "Device to toggle"),
          T("F_Info_Get_USR_Listbox1_08", "User can activate trades")});
    list("Listbox2", T("F_Info_Get_USR_Only", "Only database fields"),
         {T("F_Info_Get_USR_Listbox2_00", "User photo"), T("F_Info_Get_USR_Listbox2_01", "Personal Data"),
          T("F_Info_Get_USR_Listbox2_02", "Ident"), T("F_Info_Get_USR_Listbox2_03", "Phone"),
          T("F_Info_Get_USR_Listbox2_04", "E-mail"), T("F_Info_Get_USR_Listbox2_05", "Company Data"),
          T("F_Info_Get_USR_Listbox2_06", "Ident"), T("F_Info_Get_USR_Listbox2_07", "Phone"),
          T("F_Info_Get_USR_Listbox2_08", "E-mail")});
    layout->addWidget(new QLabel(T("F_Info_Get_USR_Note", "Only database fields will be null if user list "
                                                          "from central unit is got."),
                                 this));
    auto *ok = new QPushButton(T("F_CP_B_CLOSE", "Close"), this);
    ok->setObjectName(QStringLiteral("B_CLOSE"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok);
}

// --- extract users
// ---------------------------------------------------------------------------

TF_CP_Extract_USR::TF_CP_Extract_USR(QWidget *parent)
    : TF_CP_Window(QStringLiteral("F_CP_Extract_USR"), T("F_CP_Extract_USR_Caption", "Extract users from CU"), false, parent)
{
    // The result list is hidden because this window reports through its own counters and message
    // boxes.
    resultList()->hide();
    auto *warning = new QLabel(T("F_CP_Extract_USR_Warn1", "This action will extract all the central "
                                                           "unit users and will overwrite users")
                                   + QLatin1Char('\n')
                                   + T("F_CP_Extract_USR_Warn2", "data from database (computer). There are some information that "
                                                                 "will be deleted."),
                               this);
    warning->setWordWrap(true);
    auto *more = new QLabel(
        QStringLiteral("<a href=\"info\">%1</a>").arg(T("F_CP_Extract_USR_More", "Click here for more information")), this);
    more->setObjectName(QStringLiteral("L_MORE"));
    connect(more, &QLabel::linkActivated, this, &TF_CP_Extract_USR::showInfo);
    auto *go = new QPushButton(T("F_CP_Extract_USR_B_GO", "Go!"), this);
    go->setObjectName(QStringLiteral("B_GO"));
    connect(go, &QPushButton::clicked, this, &TF_CP_Extract_USR::goClick);
    m_users = value(this, "L_USERS");
    m_holes = value(this, "L_HOLES");
    m_total = value(this, "L_TOTAL");
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("L_CAPTION"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("Barra"));
    auto *counts = new QFormLayout;
    counts->addRow(T("F_CP_Extract_USR_Users", "Users :"), m_users);
    counts->addRow(T("F_CP_Extract_USR_Holes", "Holes :"), m_holes);
    counts->addRow(T("F_CP_Extract_USR_Total", "Total :"), m_total);
    body()->addWidget(warning);
    body()->addWidget(more);
    body()->addWidget(new QLabel(T("F_CP_Extract_USR_Select", "Select block to import :"), this));
    body()->addWidget(go);
    body()->addLayout(counts);
    body()->addWidget(m_caption);
    body()->addWidget(m_progress);
    body()->addStretch();
}

// Parses the label text, so each getter returns the value last shown, and 0 for non-numeric text.
int TF_CP_Extract_USR::users() const { return m_users->text().toInt(); }
int TF_CP_Extract_USR::holes() const { return m_holes->text().toInt(); }
int TF_CP_Extract_USR::total() const { return m_total->text().toInt(); }

void TF_CP_Extract_USR::resetControls()
{
    for (QLabel *l : {m_users, m_holes, m_total})
        l->setText(QStringLiteral("0"));
    m_caption->clear();
    m_progress->reset();
}

// The info dialog is created once, on first use, as a child of this window, and is reused modally
// afterwards.
void TF_CP_Extract_USR::showInfo()
{
    if (!m_info)
        m_info = new TF_Info_Get_USR(this);
    m_info->exec();
}

void TF_CP_Extract_USR::goClick()
{
    CuCommands *commands = ProgramLink::commands();
    // The node is checked before the link, so without a link the user still sees the prompt and
    // the confirmation, and then nothing happens.
    QTreeWidgetItem *node = cuTree()->currentItem();
    if (!node) {
        Dialogs::instance().information(T("SELEC_BLOCK", "Select a block"));
        return;
    }
    const QString text = node->text(0);
    // Expects the node text to be a two-digit unit number, a separator and the block name; for
    // example "03 Tower" gives cu 3 and block "Tower". A non-numeric prefix gives 0.
    const int cu = text.left(2).toInt();
    const QString block = text.mid(3);
    if (!Dialogs::instance().confirm(T("F_CP_Extract_USR_MEN00", "The users of the block will be replaced "
                                                                 "by those of its central unit:")
                                     + QLatin1Char('\n') + block + QStringLiteral(" ?")))
        return;
    if (!commands)
        return;
    resetControls();
    CuBracket bracket(*commands);
    setStatus(text);
    // If opening fails, the link's recorded failure is shown when there is one, otherwise the
    // bracket's own failure text.
    if (!bracket.open(installation(), cu, cuNumbers())) {
        if (commands->lastFailure().kind != CuFailure::Kind::None)
            ProgramLink::showFailure(commands->lastFailure());
        else
            Dialogs::instance().warning(bracket.failureText());
        setStatusRest();
        return;
    }
    Receive::ExtractResult result;
    {
        FormKit::WaitCursor wait;
        m_caption->setText(T("MEN_IMP_00", "Reading the users of the central unit..."));
        Receive::ExtractProgress progress;
        // qMax keeps the range from becoming 0..0, which a QProgressBar shows as a busy indicator
        // instead of progress.
        progress.started = [this](int maximum) { m_progress->setRange(0, qMax(maximum, 1)); };
        progress.slot = [this](int users, int holes, int total, const QString &name, const QString &number, const QString &code) {
            m_users->setText(QString::number(users));
            m_holes->setText(QString::number(holes));
            m_total->setText(QString::number(total));
            // The caption changes only when a name or number is given, so empty slots leave the
            // previous caption in place.
            if (!name.isEmpty() || !number.isEmpty())
                m_caption->setText(name + QLatin1Char(' ') + number + QLatin1Char(' ') + code);
            // Clamps the value to the bar's maximum. processEvents without user input repaints the
            // counters but lets no clicks in during the extraction.
            m_progress->setValue(qMin(total, m_progress->maximum()));
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
        try {
            // The target table name is the installation and the block joined by '_'. An exception
            // becomes a failed result with its message, so the bracket is still closed below.
            result = Receive::extractUsers(*commands, workFolder(), installation() + QLatin1Char('_') + block, progress);
        } catch (const std::exception &e) {
            result.ok = false;
            result.message = FormKit::errorText(e);
        }
        // The final counts from the result overwrite the last values shown by the progress
        // callbacks.
        m_users->setText(QString::number(result.users));
        m_holes->setText(QString::number(result.holes));
        m_total->setText(QString::number(result.total));
    }
    bracket.close();
    m_caption->clear();
    setStatusRest();
    if (result.ok)
        Dialogs::instance().information(T("MEN_IMP_01", "The users of the central unit were imported.") + QLatin1Char('\n')
                                        + T("MEN_IMP_02", "Only database fields are empty."));
    else
        Dialogs::instance().warning(result.message);
}

// --- user memory
// -------------------------------------------------------------------------------

TF_CP_User_Mem::TF_CP_User_Mem(QWidget *parent)
    : TF_CP_Window(QStringLiteral("F_CP_User_Mem"), T("F_CP_User_Mem_Caption", "System user memory"), false, parent)
{
    // No result list is shown; the counts and bars are this window's only output.
    resultList()->hide();
    auto *get = new QPushButton(T("F_CP_User_Mem_B_CONECT", "Get values from CU"), this);
    get->setObjectName(QStringLiteral("B_CONECT"));
    connect(get, &QPushButton::clicked, this, &TF_CP_User_Mem::getClick);
    m_used = value(this, "L_USED");
    m_users = value(this, "L_USERS");
    m_holes = value(this, "L_HOLES");
    m_usersBar = bar(this, "Bar_USERS", QColor(0, 128, 0));
    m_holesBar = bar(this, "Bar_HOLES", QColor(200, 0, 0));
    auto *form = new QFormLayout;
    form->addRow(T("F_CP_User_Mem_Used", "Total memory used :"), m_used);
    form->addRow(T("F_CP_User_Mem_Users", "Users :"), m_users);
    form->addRow(QString(), m_usersBar);
    form->addRow(T("F_CP_User_Mem_Holes", "Holes :"), m_holes);
    form->addRow(QString(), m_holesBar);
    body()->addWidget(new QLabel(T("F_CP_User_Mem_Select", "Select block :"), this));
    body()->addWidget(get);
    body()->addLayout(form);
    body()->addWidget(new QLabel(T("F_CP_User_Mem_Max", "Max. capacity 1022 (central unit)."), this));
    body()->addStretch();
}

QString TF_CP_User_Mem::usedText() const { return m_used->text(); }
QString TF_CP_User_Mem::usersText() const { return m_users->text(); }
QString TF_CP_User_Mem::holesText() const { return m_holes->text(); }
int TF_CP_User_Mem::usersBarWidth() const { return m_usersBar->maximumWidth(); }
int TF_CP_User_Mem::holesBarWidth() const { return m_holesBar->maximumWidth(); }

void TF_CP_User_Mem::resetControls() { showCounts(0, 0, 0, true); }

void TF_CP_User_Mem::showCounts(int users, int holes, int used, bool answered)
{
    const QString unknown = QStringLiteral("??");
    m_used->setText(answered ? QString::number(used) : unknown);
    m_users->setText(answered ? QString::number(users) : unknown);
    m_holes->setText(answered ? QString::number(holes) : unknown);
    m_usersBar->setFixedWidth(answered ? qBound(0, users * kBarWidth / kCapacity, kBarWidth) : 0);
    m_holesBar->setFixedWidth(answered ? qBound(0, holes * kBarWidth / kCapacity, kBarWidth) : 0);
}

void TF_CP_User_Mem::getClick()
{
    const std::optional<PanelTarget> cu = selectedCu();
    if (!cu)
        return;
    std::optional<Receive::MemoryCounts> counts;
    // Runs on the single selected unit. The lambda stores the counts, which are captured by
    // reference and read after runWork returns, and marks the result ok only when counts came
    // back.
    runWork({*cu}, [&counts](CuCommands &c, PanelResult &r) {
        counts = Receive::userMemory(c);
        r.ok = counts.has_value();
    });
    // "Total memory used" shows the occupied slot count, and the holes value comes from
    // MemoryCounts::holes().
    if (counts)
        showCounts(counts->users, counts->holes(), counts->occupied, true);
    else
        showCounts(0, 0, 0, false);
}

void TF_CP_User_Mem::reject()
{
    // Closing logs out from every unit; not while registering holds the line.
    IncidenceMonitorHooks *monitor = SendSession::programMonitor();
    CuCommands *c = ProgramLink::commands();
    if (c && !(monitor && monitor->registering())) {
        Link &link = c->link();
        // The current unit is saved and then restored whether or not the logout ran.
        const uint8_t saved = link.currentCu();
        QString error;
        // Logs out only over a modem connection or the system port, opening the port from the
        // settings if needed; any error from opening it is ignored.
        if (link.modemConnection() || link.systemPort() || link.openSystemPort(link.settings().Sys_Port, &error)) {
            // The logout is sent with the current unit set to 0x80.
            link.setCurrentCu(0x80);
            c->Cu_Logout();
        }
        link.setCurrentCu(saved);
    }
    TF_CP_Window::reject();
}
