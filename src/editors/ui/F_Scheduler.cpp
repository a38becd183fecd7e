/*
 * Edits a block's scheduler plans in the _Scheduler table. The number, description, device kind
 * and device, start and end times, days, holidays flag and SINCRO flag are each bound to a table
 * field. Five status labels are recomputed through SchedulerRules::status when the table's state
 * or current row changes, and when the kind or device field is left. kindChanged keeps the device
 * validator and the Relays Management button matched to the kind. The number combo is enabled only
 * while a row is being inserted. open() creates a window that deletes itself on close, opens the
 * table, positions it and shows it, or returns null when the table cannot be opened.
 */
#include "editors/ui/F_Scheduler.h"

#include "editors/ui/DayButtons.h"
#include "editors/ui/F_Holiday_Per_Days.h"
#include "frame/Lang.h"
#include "platform/Dialogs.h"
#include "store/SharedTables.h"
#include "store/engine/EngineError.h"
#include "store/engine/Table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

QLabel *label(const QString &name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

// Plain, and any tone not listed, gives an empty style sheet, which clears a colour set earlier.
QString colourOf(SchedulerRules::Tone tone)
{
    switch (tone) {
    case SchedulerRules::Tone::Blue:
        return QStringLiteral("color: blue;");
    case SchedulerRules::Tone::Red:
        return QStringLiteral("color: red;");
    case SchedulerRules::Tone::Plain:
        break;
    }
    return QString();
}

} // namespace

TF_Scheduler::TF_Scheduler(ProgramState &state, const QString &installation, const QString &block, QWidget *parent)
    : EditorWindow(state, installation, block,
                   Setup{QStringLiteral("F_Scheduler"), QStringLiteral("_Scheduler"), QStringLiteral("SCH"), true},
                   parent)
{
    setWindowTitle(QStringLiteral("Scheduler"));
    setRules(std::make_unique<SchedulerRules>(context()));

    auto *grid = new QGridLayout(form());
    auto *note = label(QStringLiteral("L_NOTE"),
                       Lang::text(QStringLiteral("F_Scheduler_NOTE1"),
                                  QStringLiteral("There is a maximun of 32 schedule plans, in which it can define"))
                           + QLatin1Char('\n')
                           + Lang::text(QStringLiteral("F_Scheduler_NOTE2"),
                                        QStringLiteral("relay activation/deactivation and sensor arming/disarming")),
                       form());
    grid->addWidget(note, 0, 0, 1, 4);

    grid->addWidget(label(QStringLiteral("L_NUMERO"), QStringLiteral("Number :"), form()), 1, 0);
    m_number = new QComboBox(form());
    m_number->setObjectName(QStringLiteral("NUMERO"));
    // Lists 0 through kLastNumber, zero-filled to two digits, with the integer as item data for
    // bindLookup. For example, 7 shows as "07".
    for (int n = 0; n <= SchedulerRules::kLastNumber; ++n)
        m_number->addItem(SharedTables::zeroFill(QString::number(n), 2), n);
    // Starts disabled. The stateChanged handler enables it only in Insert, so the number of a
    // stored plan cannot be changed.
    m_number->setEnabled(false);
    bindLookup(m_number, QStringLiteral("NUMERO"));
    grid->addWidget(m_number, 1, 1);

    grid->addWidget(label(QStringLiteral("L_DESC"), QStringLiteral("Desc :"), form()), 2, 0);
    auto *desc = new QLineEdit(form());
    desc->setObjectName(QStringLiteral("DESCRIPCION"));
    bind(desc, QStringLiteral("DESCRIPCION"));
    grid->addWidget(desc, 2, 1, 1, 3);

    m_kind = new QComboBox(form());
    m_kind->setObjectName(QStringLiteral("TIPO_DISPOSITIVO"));
    m_kind->addItem(SchedulerRules::deviceKindWord(SchedulerRules::DeviceKind::Relay));
    m_kind->addItem(SchedulerRules::deviceKindWord(SchedulerRules::DeviceKind::Sensor));
    bind(m_kind, QStringLiteral("TIPO_DISPOSITIVO"));
    grid->addWidget(m_kind, 3, 0);
    grid->addWidget(label(QStringLiteral("L_DEVICE"), QStringLiteral("Device :"), form()), 3, 1);
    m_device = new QLineEdit(form());
    m_device->setObjectName(QStringLiteral("DISPOSITIVO"));
    bind(m_device, QStringLiteral("DISPOSITIVO"));
    grid->addWidget(m_device, 3, 2);
    // The order of m_status matters: 0 used, 1 timed, 2 group, 3 start state, 4 end state.
    // showStatus fills it by index in that order.
    m_status << label(QStringLiteral("L_USED"), QString(), form());
    grid->addWidget(m_status.last(), 3, 3);

    const QStringList times{QStringLiteral("START"), QStringLiteral("END")};
    const QStringList captions{QStringLiteral("Start :"), QStringLiteral("End :")};
    // The timed and group labels are created before the loop so they take indexes 1 and 2, but
    // they are placed on row 6 after it.
    m_status << label(QStringLiteral("L_TIMED"), QString(), form());
    m_status << label(QStringLiteral("L_GROUP"), QString(), form());
    for (int r = 0; r < 2; ++r) {
        grid->addWidget(label(QStringLiteral("L_") + times[r], captions[r], form()), 4 + r, 0);
        auto *edit = new QLineEdit(form());
        edit->setObjectName(times[r]);
        bindTime(edit, times[r]);
        grid->addWidget(edit, 4 + r, 1);
        m_status << label(QStringLiteral("L_") + times[r] + QStringLiteral("_STATE"), QString(), form());
        grid->addWidget(m_status.last(), 4 + r, 2, 1, 2);
    }
    grid->addWidget(m_status[1], 6, 0, 1, 2);
    grid->addWidget(m_status[2], 6, 2, 1, 2);

    // DayButtons gets the seven day field names and the window itself.
    m_days = new DayButtons(this, {"DO", "LU", "MA", "MI", "JU", "VI", "SA"}, form());
    grid->addWidget(m_days, 7, 0, 1, 4);

    auto *holidays = new QCheckBox(form());
    holidays->setObjectName(QStringLiteral("HOLIDAYS"));
    bind(holidays, QStringLiteral("HOLIDAYS"));
    auto *holidaysCaption = new QLabel(form());
    holidaysCaption->setObjectName(QStringLiteral("L_HOLIDAYS"));
    // The caption is a link. The translated text is HTML-escaped, so characters such as < or &
    // show as typed.
    holidaysCaption->setText(QStringLiteral("<a href=\"holidays\">%1</a>")
                                 .arg(Lang::text(QStringLiteral("F_Scheduler_L_HOLIDAYS"),
                                                 QStringLiteral("Not active in Holidays"))
                                          .toHtmlEscaped()));
    // The caption opens the block's holidays.
    connect(holidaysCaption, &QLabel::linkActivated, this, [this] {
        // Opens the days page of the holidays for the same installation and block.
        TF_Holiday_Per_Days::open(this->state(), this->installation(), this->block(),
                                  TF_Holiday_Per_Days::Page::Days, this);
    });
    auto *holidaysRow = new QHBoxLayout;
    holidaysRow->addWidget(holidays);
    holidaysRow->addWidget(holidaysCaption, 1);
    grid->addLayout(holidaysRow, 8, 0, 1, 2);
    auto *sincro = new QCheckBox(QStringLiteral("Synchronize after reset"), form());
    sincro->setObjectName(QStringLiteral("SINCRO"));
    bind(sincro, QStringLiteral("SINCRO"));
    grid->addWidget(sincro, 8, 2, 1, 2);

    m_relays = new QPushButton(QStringLiteral("Relays Management"), form());
    m_relays->setObjectName(QStringLiteral("B_RELAYS"));
    // Does nothing unless m_openRelays holds a function and the kind combo currently shows the
    // relay word.
    connect(m_relays, &QPushButton::clicked, this, [this] {
        if (m_openRelays
            && SchedulerRules::deviceKind(m_kind->currentText()) == SchedulerRules::DeviceKind::Relay)
            m_openRelays();
    });
    grid->addWidget(m_relays, 9, 0, 1, 2);
    auto *close = new QPushButton(QStringLiteral("Close"), form());
    close->setObjectName(QStringLiteral("B_CLOSE"));
    // Closes the widget rather than accepting it. A window made by open() is then deleted through
    // WA_DeleteOnClose.
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    grid->addWidget(close, 9, 3);

    // A state change turns the number combo on or off and refreshes the validator, the relay
    // button and the status.
    connect(table(), &Table::stateChanged, this, [this] {
        m_number->setEnabled(table()->state() == Table::State::Insert);
        kindChanged();
        showStatus();
    });
    // Moving to another row refreshes the kind-dependent controls and the status.
    connect(table(), &Table::currentChanged, this, [this] {
        kindChanged();
        showStatus();
    });
    applyTexts();
    kindChanged();
    // Return in a field ends the field; it presses no button of the form.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);
}

void TF_Scheduler::kindChanged()
{
    QString kind;
    try {
        // The kind is read from the table, not the combo. A closed table or an engine error leaves
        // it empty.
        kind = table()->isOpen() ? table()->text(QStringLiteral("TIPO_DISPOSITIVO")) : QString();
    } catch (const EngineError &) {
    }
    // Only figures in the device field; a sensor also takes "F".
    const bool sensor = SchedulerRules::deviceKind(kind) == SchedulerRules::DeviceKind::Sensor;
    // Allows at most three characters. For a sensor "F12" is accepted; for a relay only figures
    // such as "123".
    m_device->setValidator(new QRegularExpressionValidator(
        QRegularExpression(sensor ? QStringLiteral("[0-9Ff]{0,3}") : QStringLiteral("[0-9]{0,3}")), m_device));
    // The relay button is enabled only when the stored kind is a relay.
    m_relays->setEnabled(SchedulerRules::deviceKind(kind) == SchedulerRules::DeviceKind::Relay);
}

void TF_Scheduler::fieldLeft(const QString &field)
{
    if (field == QLatin1String("TIPO_DISPOSITIVO"))
        kindChanged();
    // The status follows the kind and device fields as soon as either is left.
    if (field == QLatin1String("TIPO_DISPOSITIVO") || field == QLatin1String("DISPOSITIVO")) {
        showStatus();
        // The operator chose a relay of a timed group: the plan cannot hold it.
        try {
            const SchedulerRules::Status s = SchedulerRules::status(
                context(), int(table()->integer(QStringLiteral("NUMERO"))),
                table()->text(QStringLiteral("TIPO_DISPOSITIVO")), table()->text(QStringLiteral("DISPOSITIVO")),
                table()->isEmpty());
            // The timed-group warning appears only on leaving the device field, so changing the
            // kind alone never shows it. Engine errors are dropped without a message.
            if (s.timedWarning && field == QLatin1String("DISPOSITIVO"))
                Dialogs::instance().warning(SchedulerRules::timedWarningText());
        } catch (const EngineError &) {
        }
    }
}

void TF_Scheduler::showStatus()
{
    SchedulerRules::Status s;
    try {
        // The status is computed only on an open table that has a row, or that is empty but not in
        // Browse (for example, the first insert). Otherwise, or on an engine error, the default
        // Status clears all five labels.
        if (table()->isOpen() && !(table()->isEmpty() && table()->state() == Table::State::Browse))
            s = SchedulerRules::status(context(), int(table()->integer(QStringLiteral("NUMERO"))),
                                       table()->text(QStringLiteral("TIPO_DISPOSITIVO")),
                                       table()->text(QStringLiteral("DISPOSITIVO")), table()->isEmpty());
    } catch (const EngineError &) {
    }
    // The order matches m_status: used, timed, group, start, end.
    const SchedulerRules::Line lines[5] = {s.used, s.timed, s.group, s.start, s.end};
    for (int i = 0; i < 5; ++i) {
        m_status[i]->setText(lines[i].text);
        m_status[i]->setStyleSheet(colourOf(lines[i].tone));
    }
}

TF_Scheduler *TF_Scheduler::open(ProgramState &state, const QString &installation, const QString &block,
                                 std::optional<int> number, QWidget *parent)
{
    auto *editor = new TF_Scheduler(state, installation, block, parent);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    // A window whose table cannot be opened is deleted directly, because it was never shown and so
    // never closed.
    if (!editor->openTable()) {
        delete editor;
        return nullptr;
    }
    // The window is positioned on the plan number only when one is given.
    if (number)
        editor->positionOn({QStringLiteral("NUMERO")}, {*number});
    // The days, the kind-dependent controls and the status are refreshed for the row the window
    // opens on, before it is shown.
    editor->days()->refresh();
    editor->kindChanged();
    editor->showStatus();
    editor->show();
    return editor;
}
