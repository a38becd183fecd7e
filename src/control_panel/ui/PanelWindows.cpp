/*
 * Implements the command windows built on TF_CP_Window: date and time, daylight saving change,
 * versions, audio timing, resets and statistics. Each adds its controls to body() and, on a button
 * press, picks targets: every CU, the selected one, or the R1/R2 choice. Most then ask the code
 * through askCode() and pass a work built by the PanelCommands factories to runWork(), which adds
 * the result rows. Their resetControls() runs on each open(). Blank numeric fields use the spin
 * box minimum, set one below the valid range and shown as a space.
 */
#include "control_panel/ui/PanelWindows.h"

#include "control_panel/PanelCommands.h"
#include "control_panel/PanelStatistics.h"
#include "frame/Lang.h"
#include "link/CuCommands.h"
#include "link/LinkConfig.h"
#include "platform/Dialogs.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace PanelCommands;

namespace {

QString T(const char *key, const char *fallback) { return Lang::text(QLatin1String(key), QLatin1String(fallback)); }

// Also sets the object name and tooltip; an empty hint leaves the tooltip empty.
QPushButton *button(QWidget *parent, const char *name, const QString &text, const QString &hint = QString())
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    return b;
}

// Gives a CodeOf that returns the one code the user typed, the same for every target.
CodeOf fixed(const QString &code)
{
    return [code](const PanelTarget &) { return code; };
}

} // namespace

// --- date and time --------------------------------------------------------------------

TF_CP_DT::TF_CP_DT(QWidget *parent) : TF_CP_Window(QStringLiteral("F_CP_DT"), T("F_CP_DT_Caption", "Date and Time"), false, parent)
{
    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("DAT"));
    m_date->setCalendarPopup(true);
    // The date edit refuses dates outside 2000-01-01 to 2099-12-31.
    m_date->setDateRange(QDate(2000, 1, 1), QDate(2099, 12, 31));
    m_time = new QTimeEdit(this);
    m_time->setObjectName(QStringLiteral("TIM"));
    m_time->setDisplayFormat(QStringLiteral("HH:mm"));
    QPushButton *now = button(this, "B_CONECT", T("F_CP_DT_B_CONECT", "get from computer"));
    QPushButton *send = button(this, "B_ENVIO", T("F_CP_DT_B_ENVIO", "Update to all central units."));
    body()->addWidget(m_date);
    body()->addWidget(m_time);
    body()->addWidget(now);
    body()->addWidget(send);
    body()->addStretch();
    // The button reuses resetControls(), which copies the computer's current date and time into
    // the fields.
    connect(now, &QPushButton::clicked, this, [this] { resetControls(); });
    connect(send, &QPushButton::clicked, this, &TF_CP_DT::send);
}

void TF_CP_DT::resetControls()
{
    const QDateTime now = QDateTime::currentDateTime();
    m_date->setDate(now.date());
    m_time->setTime(now.time());
}

void TF_CP_DT::send()
{
    const std::optional<QString> code = askCode();
    // Cancelling the code dialog sends nothing and leaves the previous results in place.
    if (!code)
        return;
    clearResults();
    // Sent to every CU of the installation, since this window has no R1/R2 choice.
    runWork(allCus(), setDateTime(fixed(*code), QDateTime(m_date->date(), m_time->time())));
}

// --- summer/winter change ---------------------------------------------------------------

QSpinBox *TF_CP_CAMBIO_H::spin(const char *name, int low, int high)
{
    // The value below the range stands for an empty field.
    auto *s = new QSpinBox(this);
    s->setObjectName(QLatin1String(name));
    // The range starts one below low, and that value displays as a space. A day field runs 0..31
    // with 0 meaning empty; an hour field runs -1..23.
    s->setRange(low - 1, high);
    s->setSpecialValueText(QStringLiteral(" "));
    return s;
}

TF_CP_CAMBIO_H::TF_CP_CAMBIO_H(QWidget *parent)
    : TF_CP_Window(QStringLiteral("F_CP_CAMBIO_H"), T("F_CP_CAMBIO_H_Caption", "Automaticly timetable change"), false, parent)
{
    const char *names[8] = {"Sp_day1", "Sp_month1", "Sp_hora1", "Sp_min1", "Sp_day2", "Sp_month2", "Sp_hora2", "Sp_min2"};
    const int low[4] = {1, 1, 0, 0}, high[4] = {31, 12, 23, 59};
    // i % 4 picks the day, month, hour or minute limits, so fields 0-3 are the beginning and 4-7
    // the ending.
    for (int i = 0; i < 8; ++i)
        m_fields[i] = spin(names[i], low[i % 4], high[i % 4]);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(T("F_CP_CAMBIO_H_Begin", "Begining  :"), this), 0, 0);
    grid->addWidget(new QLabel(T("F_CP_CAMBIO_H_End", "Ending :"), this), 1, 0);
    for (int i = 0; i < 8; ++i)
        grid->addWidget(m_fields[i], i / 4, 1 + i % 4);
    QPushButton *get = button(this, "B_CONECT", T("F_CP_CAMBIO_H_B_CONECT", "Get value from selected cu"));
    QPushButton *send = button(this, "B_ENVIO", T("F_CP_CAMBIO_H_B_ENVIO", "Get values from selected cu. Update to all."));
    body()->addLayout(grid);
    body()->addWidget(get);
    body()->addWidget(send);
    body()->addStretch();
    connect(get, &QPushButton::clicked, this, &TF_CP_CAMBIO_H::getFromSelected);
    connect(send, &QPushButton::clicked, this, &TF_CP_CAMBIO_H::send);
}

void TF_CP_CAMBIO_H::resetControls()
{
    for (QSpinBox *s : m_fields)
        s->setValue(s->minimum());
}

void TF_CP_CAMBIO_H::getFromSelected()
{
    const std::optional<PanelTarget> cu = selectedCu();
    if (!cu)
        return;
    // Blanking first means a failed read leaves every field empty rather than showing older
    // values.
    resetControls();
    DstRecord read;
    // readDst fills read through the pointer during runWork(), which returns the frame's results
    // only after it has run.
    const QList<PanelResult> r = runWork({*cu}, readDst(&read));
    if (r.isEmpty() || !r.first().ok)
        return;
    const int values[8] = {read.begin.day, read.begin.month, read.begin.hour, read.begin.minute,
                           read.end.day,   read.end.month,   read.end.hour,   read.end.minute};
    for (int i = 0; i < 8; ++i)
        m_fields[i]->setValue(values[i] < 0 ? m_fields[i]->minimum() : values[i]);
}

void TF_CP_CAMBIO_H::send()
{
    // A blank field goes into the record as -1. For example, with the beginning month empty its
    // spin box sits at minimum 0, so the record gets -1.
    const auto value = [this](int i) { return m_fields[i]->value() == m_fields[i]->minimum() ? -1 : m_fields[i]->value(); };
    const DstRecord record{{value(0), value(1), value(2), value(3)}, {value(4), value(5), value(6), value(7)}};
    const std::optional<QString> code = askCode();
    if (!code)
        return;
    clearResults();
    // The record is written to every CU of the installation with the same code.
    runWork(allCus(), writeDst(fixed(*code), record));
}

// --- versions ---------------------------------------------------------------------------

TF_CP_Ver::TF_CP_Ver(QWidget *parent) : TF_CP_Window(QStringLiteral("F_CP_Ver"), T("F_CP_Ver_Caption", "Version"), true, parent)
{
    QPushButton *go = button(this, "B_CONECT", T("F_CP_Ver_B_CONECT", "Connect"));
    body()->addWidget(go);
    body()->addStretch();
    connect(go, &QPushButton::clicked, this, &TF_CP_Ver::connectCus);
}

void TF_CP_Ver::connectCus()
{
    // The list is cleared even when the selection or the code dialog then stops the run.
    clearResults();
    // Targets come before the code, so with R1 and no selected node only the prompt is shown.
    const QList<PanelTarget> cus = chosenCus();
    if (cus.isEmpty())
        return;
    const std::optional<QString> code = askCode();
    if (!code)
        return;
    runWork(cus, readVersion(fixed(*code)));
}

// --- audio timing ---------------------------------------------------------------------

TF_CP_AUDIO_T::TF_CP_AUDIO_T(QWidget *parent)
    : TF_CP_Window(QStringLiteral("F_CP_AUDIO_T"), T("F_CP_AUDIO_T_Caption", "Audio timing"), false, parent)
{
    // Uses the same blank scheme as the daylight saving fields: one below the low limit displays
    // as a space.
    auto make = [this](const char *name, int low, int high) {
        auto *s = new QSpinBox(this);
        s->setObjectName(QLatin1String(name));
        s->setRange(low - 1, high);
        s->setSpecialValueText(QStringLiteral(" "));
        return s;
    };
    m_minimum = make("Sp_min", kAudioMinimumLow, kAudioMinimumHigh);
    m_conversation = make("Sp_conv", kAudioConversationLow, kAudioConversationHigh);
    auto *form = new QFormLayout;
    form->addRow(new QLabel(T("F_CP_AUDIO_T_Title", "Define minimum and conversation time"), this));
    form->addRow(T("F_CP_AUDIO_T_Min", "Minimum"), m_minimum);
    form->addRow(T("F_CP_AUDIO_T_Conv", "Conversation"), m_conversation);
    QPushButton *get = button(this, "B_CONECT", T("F_CP_CAMBIO_H_B_CONECT", "Get value from selected cu"));
    QPushButton *send = button(this, "B_ENVIO", T("F_CP_AUDIO_T_B_ENVIO", "Send"));
    body()->addLayout(form);
    body()->addWidget(get);
    body()->addWidget(send);
    body()->addStretch();
    connect(get, &QPushButton::clicked, this, &TF_CP_AUDIO_T::getFromSelected);
    connect(send, &QPushButton::clicked, this, &TF_CP_AUDIO_T::send);
}

void TF_CP_AUDIO_T::resetControls()
{
    m_minimum->setValue(m_minimum->minimum());
    m_conversation->setValue(m_conversation->minimum());
}

void TF_CP_AUDIO_T::getFromSelected()
{
    const std::optional<PanelTarget> cu = selectedCu();
    if (!cu)
        return;
    // Fields are blanked first. A value still equal to kAudioUnset after the read is not applied,
    // so that field stays blank.
    resetControls();
    uint8_t minimum = kAudioUnset, conversation = kAudioUnset;
    // The work captures the two locals by reference and fills them within runWork(); r.ok carries
    // the command's own success.
    runWork({*cu}, [&minimum, &conversation](CuCommands &c, PanelResult &r) {
        r.ok = c.readAudioTiming(&minimum, &conversation);
    });
    if (minimum != kAudioUnset)
        m_minimum->setValue(minimum);
    if (conversation != kAudioUnset)
        m_conversation->setValue(conversation);
}

void TF_CP_AUDIO_T::send()
{
    const std::optional<PanelTarget> cu = selectedCu();
    // Sends only to the selected CU. It returns silently when either field is blank, before the
    // code is asked.
    if (!cu || m_minimum->value() == m_minimum->minimum() || m_conversation->value() == m_conversation->minimum())
        return;
    const std::optional<QString> code = askCode();
    if (!code)
        return;
    clearResults();
    runWork({*cu}, writeAudio(fixed(*code), m_minimum->value(), m_conversation->value()));
}

// --- resets -----------------------------------------------------------------------------

TF_CP_RESET::TF_CP_RESET(QWidget *parent)
    : TF_CP_Window(QStringLiteral("F_CP_RESET"), T("F_CP_RESET_Caption", "Reset"), true, parent)
{
    body()->addWidget(new QLabel(T("F_CP_RESET_Title", "Reset codes, message and central units"), this));
    struct Entry {
        const char *name;
        QString text;
        QString hint;
        Reset kind;
    };
    const Entry entries[] = {
        {"B_RE_COD", T("F_CP_RESET_B_RE_COD", "Codes"), T("F_CP_RESET_B_RE_COD_Hint", "Reset system codes"), Reset::Codes},
        {"B_RE_MES", T("F_CP_RESET_B_RE_MES", "Messages"), T("F_CP_RESET_B_RE_MES_Hint", "Reset first and second line"),
         Reset::Messages},
        {"B_RE_CU", T("F_CP_RESET_B_RE_CU", "Restart CU"), T("F_CP_RESET_B_RE_CU_Hint", "Restart central unit"), Reset::Restart},
        {"B_RESET_FICHAS", T("F_CP_RESET_B_RESET_FICHAS", "User list"), T("F_CP_RESET_B_RESET_FICHAS_Hint", "Reset user llist"),
         Reset::Users},
        {"B_RESET_CONFIG", T("F_CP_RESET_B_RESET_CONFIG", "Configuration"),
         T("F_CP_RESET_B_RESET_CONFIG_Hint", "Reset configuration (profiles, areas, zones ...)"), Reset::Config},
    };
    for (const Entry &e : entries) {
        QPushButton *b = button(this, e.name, e.text, e.hint);
        body()->addWidget(b);
        // Copied so that each button's lambda keeps its own reset kind.
        const Reset kind = e.kind;
        connect(b, &QPushButton::clicked, this, [this, kind] {
            // R1/R2 decides which CUs are reset, but the command is given the numbers of all CUs
            // of the installation.
            const QList<PanelTarget> cus = chosenCus();
            if (cus.isEmpty())
                return;
            clearResults();
            QList<int> numbers;
            for (const PanelTarget &t : allCus())
                numbers << t.cu;
            const QList<PanelResult> results = runWork(cus, reset(kind, installation(), numbers));
            // A refused connection shows the failure window.
            if (CuCommands *c = ProgramLink::commands())
                for (const PanelResult &r : results)
                    if (!r.ok && c->lastFailure().kind != CuFailure::Kind::None)
                        ProgramLink::showFailure(c->lastFailure());
        });
    }
    body()->addStretch();
}

void TF_CP_RESET::resetControls()
{
    // Runs on every open(), so this warning appears each time the reset window is opened, before
    // it is shown.
    Dialogs::instance().warning(Lang::text(QStringLiteral("F_Control_Mens00"), QStringLiteral("Resets act at once on the central units."))
                                + QLatin1Char('\n')
                                + Lang::text(QStringLiteral("F_Control_Mens01"), QStringLiteral("What they erase cannot be recovered.")));
}

// --- statistics ---------------------------------------------------------------------------

TF_CP_STAD::TF_CP_STAD(const QString &workFolder, QWidget *parent)
    : TF_CP_Window(QStringLiteral("F_CP_STAD"), T("F_CP_STAD_Caption", "Stadistics"), false, parent), m_workFolder(workFolder)
{
    // Made non-modal after the base set it modal. openRow() shows this window rather than calling
    // exec().
    setModal(false);
    body()->addWidget(new QLabel(T("F_CP_STAD_Title", "Statistics from central units"), this));
    m_block = new QLabel(this);
    m_block->setObjectName(QStringLiteral("L_Block"));
    body()->addWidget(m_block);
    auto *grid = new QGridLayout;
    for (int i = 0; i < 8; ++i) {
        auto *caption = new QLabel(this);
        auto *gauge = new QProgressBar(this);
        // Eight caption and gauge pairs, G1 to G8; each bar's text reads value / maximum.
        gauge->setObjectName(QStringLiteral("G%1").arg(i + 1));
        gauge->setFormat(QStringLiteral("%v / %m"));
        grid->addWidget(caption, i, 0);
        grid->addWidget(gauge, i, 1);
        m_captions << caption;
        m_gauges << gauge;
    }
    body()->addLayout(grid);
    body()->addStretch();
    // Looks up the base's CU tree by its object name. Changing the current node refreshes the
    // gauges.
    auto *tree = findChild<QTreeWidget *>(QStringLiteral("Arbol_CU"));
    connect(tree, &QTreeWidget::currentItemChanged, this, [this] { showSelected(); });
}

void TF_CP_STAD::resetControls()
{
    m_block->clear();
    // Captions keep their last text; only the block label and the gauge values are cleared.
    for (QProgressBar *g : m_gauges)
        g->reset();
}

void TF_CP_STAD::showSelected()
{
    auto *tree = findChild<QTreeWidget *>(QStringLiteral("Arbol_CU"));
    const int row = tree->currentItem() ? tree->indexOfTopLevelItem(tree->currentItem()) : -1;
    // The tree index maps to allCus() because open() builds the nodes in that order. With no
    // current node, nothing changes.
    if (row < 0 || row >= allCus().size())
        return;
    const PanelTarget t = allCus().at(row);
    m_block->setText(t.block);
    const QList<PanelStatistics::Gauge> gauges = PanelStatistics::count(m_workFolder, installation(), t.block);
    // Only as many gauges as both lists hold are set; gauges beyond the eighth are ignored.
    for (qsizetype i = 0; i < gauges.size() && i < m_gauges.size(); ++i) {
        const PanelStatistics::Gauge &g = gauges.at(i);
        m_captions[i]->setText(Lang::text(g.key, g.caption));
        m_gauges[i]->setRange(0, g.maximum);
        // The value is capped at the maximum: a count of 120 with a maximum of 100 shows 100 /
        // 100.
        m_gauges[i]->setValue(qMin(g.count, g.maximum));
    }
}
