/*
 * A non-modal window lists the link's trace entries in six columns: time, direction, destination,
 * source, code and frame bytes. It first shows the entries the trace already holds, then receives
 * new ones through an observer installed on the trace, and the destructor removes that observer.
 * Start and Stop switch the trace's enabled flag, and updateButtons keeps only the matching button
 * clickable. Clear empties both the trace and the list. Save asks the Dialogs service for a path
 * and hands the writing to the trace.
 */
#include "link/ui/F_Trace.h"

#include "common/ui/Icons.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "link/FrameCodec.h"
#include "link/Link.h"
#include "platform/Dialogs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Looks up a window text by its key through Lang.
QString T(const char *key) { return Lang::text(QLatin1String(key)); }
// Pads to two upper-case hex digits, so 10 gives "0A" and 255 gives "FF".
QString hex2(uint8_t v) { return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper(); }
} // namespace

TF_Trace::TF_Trace(ProgramState &state, Link &link, QWidget *parent) : QDialog(parent), m_state(state), m_link(link)
{
    setObjectName(QStringLiteral("F_Trace"));
    setWindowTitle(T("F_Trace_Caption"));
    setModal(false);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("Lista"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAlternatingRowColors(true);
    m_list->setHeaderLabels({T("F_Trace_COL00"), T("F_Trace_COL01"), T("F_Trace_COL02"), T("F_Trace_COL03"),
                             T("F_Trace_COL04"), T("F_Trace_COL05")});
    // The first five columns fit their contents, and the last column (the frame bytes) takes the
    // remaining width.
    for (int c : {0, 1, 2, 3, 4})
        m_list->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    m_list->header()->setStretchLastSection(true);
    QFont mono(QStringLiteral("monospace"));
    m_list->setFont(mono);

    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("L_COUNT"));
    m_start = new QPushButton(Icons::icon(QStringLiteral("ok")), T("F_Trace_B_START_Caption"), this);
    m_start->setObjectName(QStringLiteral("B_START"));
    m_stop = new QPushButton(Icons::icon(QStringLiteral("unavailable")), T("F_Trace_B_STOP_Caption"), this);
    m_stop->setObjectName(QStringLiteral("B_STOP"));
    auto *clear = new QPushButton(Icons::icon(QStringLiteral("nav_delete")), T("F_Trace_B_CLEAR_Caption"), this);
    clear->setObjectName(QStringLiteral("B_CLEAR"));
    auto *save = new QPushButton(Icons::icon(QStringLiteral("nav_save")), T("F_Trace_B_SAVE_Caption"), this);
    save->setObjectName(QStringLiteral("B_SAVE"));
    auto *close = new QPushButton(Icons::icon(QStringLiteral("close")), Lang::message(QStringLiteral("STAN_CLOSE")), this);
    close->setObjectName(QStringLiteral("B_CLOSE"));
    connect(m_start, &QPushButton::clicked, this, &TF_Trace::B_STARTClick);
    connect(m_stop, &QPushButton::clicked, this, &TF_Trace::B_STOPClick);
    connect(clear, &QPushButton::clicked, this, &TF_Trace::B_CLEARClick);
    connect(save, &QPushButton::clicked, this, &TF_Trace::B_SAVEClick);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_count, 1);
    for (QPushButton *b : {m_start, m_stop, clear, save, close})
        buttons->addWidget(b);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    resize(860, 420);

    // Already recorded entries are shown before the observer is installed, so the list holds the
    // earlier entries as well as the later ones.
    for (const LinkTrace::Entry &e : m_link.trace().entries())
        add(e);
    m_link.trace().setObserver([this](const LinkTrace::Entry &e) { add(e); });
    updateButtons();
}

// An empty observer stops the trace from calling add on a dialog that no longer exists.
TF_Trace::~TF_Trace() { m_link.trace().setObserver({}); }

void TF_Trace::add(const LinkTrace::Entry &e)
{
    // Follows the newest entry unless the operator scrolled away from it.
    QScrollBar *bar = m_list->verticalScrollBar();
    // This is measured before the row is inserted, because the insertion raises the maximum and a
    // scroll bar at the bottom would then read as scrolled away.
    const bool atEnd = bar->value() >= bar->maximum();
    const bool sent = e.direction == LinkTrace::Direction::Sent;
    // The item is created with the list as its parent, so it is appended as a top-level row and
    // owned by the list.
    auto *item = new QTreeWidgetItem(m_list, QStringList{e.time.toString(QStringLiteral("HH:mm:ss.zzz")),
                                                         sent ? T("F_Trace_SENT") : T("F_Trace_RECEIVED"),
                                                         hex2(e.destination), hex2(e.source), hex2(e.code),
                                                         FrameCodec::hex(e.bytes)});
    // Column 1 gets one colour for sent frames and another for received ones.
    item->setForeground(1, sent ? QColor(0x25, 0x46, 0x6e) : QColor(0x2e, 0x7d, 0x32));
    if (atEnd)
        m_list->scrollToBottom();
    m_count->setText(QString::number(m_list->topLevelItemCount()));
}

int TF_Trace::rowCount() const { return m_list->topLevelItemCount(); }

void TF_Trace::updateButtons()
{
    // The buttons follow the trace's own flag, so the window also shows the right state when
    // tracing was already on at opening.
    const bool on = m_link.trace().enabled();
    m_start->setEnabled(!on);
    m_stop->setEnabled(on);
    m_count->setText(QString::number(m_list->topLevelItemCount()));
}

void TF_Trace::B_STARTClick()
{
    m_link.trace().setEnabled(true);
    updateButtons();
}

void TF_Trace::B_STOPClick()
{
    m_link.trace().setEnabled(false);
    updateButtons();
}

void TF_Trace::B_CLEARClick()
{
    // The trace's entries are cleared as well as the shown rows, so a later Save no longer writes
    // them.
    m_link.trace().clear();
    m_list->clear();
    updateButtons();
}

bool TF_Trace::B_SAVEClick()
{
    // An empty path means the choice was cancelled. The non-interactive service always returns
    // one, so there Save ends with false.
    const QString path = Dialogs::instance().saveFile(T("F_Trace_B_SAVE_Caption"), m_state.workFolder,
                                                      QStringLiteral("Text files|*.txt"));
    if (path.isEmpty())
        return false;
    QString error;
    // The trace fills in the error text, which is shown as a warning.
    if (!m_link.trace().save(path, &error)) {
        Dialogs::instance().warning(error);
        return false;
    }
    return true;
}
