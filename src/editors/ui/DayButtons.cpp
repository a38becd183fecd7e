/*
 * Builds the week widget: check boxes bound to the day fields through the editor, and day buttons
 * coloured from the current record. The table's currentChanged, stateChanged and dataChanged
 * signals all rerun refresh, so the colours follow moves, edits and cancels. toggle puts a
 * browsing table into edit, flips one day field, then has the editor redisplay its fields and
 * recolours the buttons.
 */
#include "editors/ui/DayButtons.h"

#include "common/ui/FormKit.h"
#include "editors/ui/EditorWindow.h"
#include "frame/Lang.h"
#include "store/engine/EngineError.h"
#include "store/engine/Table.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>

namespace {

const char *const kShort[7] = {"DAYS_SUN", "DAYS_MON", "DAYS_TUE", "DAYS_WED", "DAYS_THU", "DAYS_FRI", "DAYS_SAT"};
const char *const kShortDefault[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char *const kLong[7] = {"DAYS_SUNDAY", "DAYS_MONDAY", "DAYS_TUESDAY", "DAYS_WEDNESDAY",
                              "DAYS_THURSDAY", "DAYS_FRIDAY", "DAYS_SATURDAY"};
const char *const kLongDefault[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// A null field counts as off, and an EngineError from reading without a current record also counts
// as off, so refresh never throws.
bool dayOn(const Table &table, const QString &field)
{
    try {
        return !table.isNull(field) && table.boolean(field);
    } catch (const EngineError &) {
        return false; // no current record
    }
}

} // namespace

DayButtons::DayButtons(EditorWindow *editor, const QStringList &fields, QWidget *parent)
    : QWidget(parent), m_editor(editor), m_fields(fields)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    const QString hint = QStringList{Lang::text(QStringLiteral("DAYS_HINT1"), QStringLiteral("Click to Select / Unselect")),
                                     Lang::text(QStringLiteral("DAYS_HINT2"), QStringLiteral("Select --> blue")),
                                     Lang::text(QStringLiteral("DAYS_HINT3"), QStringLiteral("Unselect --> no color"))}
                             .join(QLatin1Char('\n'));
    // Check boxes Monday .. Saturday, then Sunday; buttons Sun .. Sat.
    for (int i = 0; i < 7; ++i) {
        // i = 0 gives day 1 (Monday) and i = 6 gives day 0 (Sunday), so the boxes run Monday to
        // Sunday from left to right.
        const int day = (i + 1) % 7;
        auto *box = new QCheckBox(Lang::text(QLatin1String(kLong[day]), QLatin1String(kLongDefault[day])), this);
        box->setObjectName(fields[day]);
        grid->addWidget(box, 0, i);
        m_boxes << box;
        editor->bind(box, fields[day]);
    }
    for (int day = 0; day < 7; ++day) {
        auto *button = new QPushButton(Lang::text(QLatin1String(kShort[day]), QLatin1String(kShortDefault[day])), this);
        button->setObjectName(QStringLiteral("B_") + fields[day]);
        button->setToolTip(hint);
        button->setAutoFillBackground(true);
        // The column (day + 6) % 7 puts Monday (1) in column 0 and Sunday (0) in column 6, so each
        // button sits under the check box of its own day.
        grid->addWidget(button, 1, (day + 6) % 7);
        m_buttons << button;
        connect(button, &QPushButton::clicked, this, [this, day] { toggle(day); });
    }
    Table *table = editor->table();
    connect(table, &Table::currentChanged, this, &DayButtons::refresh);
    connect(table, &Table::stateChanged, this, &DayButtons::refresh);
    connect(table, &Table::dataChanged, this, &DayButtons::refresh);
}

void DayButtons::refresh()
{
    // m_editor is a QPointer, so after the editor window is destroyed it reads null and the
    // buttons stop updating.
    if (!m_editor)
        return;
    const Table &table = *m_editor->table();
    for (int day = 0; day < 7; ++day) {
        // A closed table leaves every button uncoloured.
        const bool on = table.isOpen() && dayOn(table, m_fields[day]);
        m_buttons[day]->setStyleSheet(on ? QStringLiteral("background-color: blue; color: white;") : QString());
        m_buttons[day]->setProperty("selected", on);
    }
}

void DayButtons::toggle(int day)
{
    if (!m_editor || m_editor->isReadOnly())
        return;
    Table &table = *m_editor->table();
    try {
        // An empty table in browse state has no record to edit, but an empty table already
        // inserting can be toggled.
        if (!table.isOpen() || (table.isEmpty() && table.state() == Table::State::Browse))
            return;
        const bool on = dayOn(table, m_fields[day]);
        // Only a browsing table is put into edit; in insert or edit state the field is set
        // directly.
        if (table.state() == Table::State::Browse)
            table.edit();
        table.setBoolean(m_fields[day], !on);
    } catch (const Abort &) {
    } catch (const EngineError &e) {
        FormKit::reportError(e);
    }
    m_editor->showFields();
    refresh();
}
