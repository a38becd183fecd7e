/*
 * Builds the timetable editor form on EditorWindow: a two-digit number list, a name field, day
 * buttons and four time fields, each bound to its table field, plus a Close button. The number
 * list is locked except while the table is inserting a row, so an existing timetable's number
 * cannot be changed. open() is the usual entry: it creates the editor, opens its table, optionally
 * positions on a timetable and refreshes the day buttons before showing it.
 */
#include "editors/ui/F_Periodo1.h"

#include "editors/TimetableRules.h"
#include "editors/ui/DayButtons.h"
#include "frame/Lang.h"
#include "store/SharedTables.h"
#include "store/engine/Table.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QLabel *label(const QString &name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

} // namespace

TF_Periodo1::TF_Periodo1(ProgramState &state, const QString &installation, const QString &block, QWidget *parent)
    : EditorWindow(state, installation, block,
                   Setup{QStringLiteral("F_Periodo1"), QStringLiteral("_Timetables"), QStringLiteral("TIM")}, parent)
{
    setWindowTitle(QStringLiteral("Timetables"));
    setRules(std::make_unique<TimetableRules>(context()));

    auto *grid = new QGridLayout(form());
    grid->addWidget(label(QStringLiteral("L_NUMERO"), QStringLiteral("Number :"), form()), 0, 0);
    m_number = new QComboBox(form());
    m_number->setObjectName(QStringLiteral("NUMERO"));
    // Every number from 0 through TimetableRules::kLastNumber is listed, shown zero-filled to two
    // digits with the number itself as item data; 7, for example, is shown as "07".
    for (int n = 0; n <= TimetableRules::kLastNumber; ++n)
        m_number->addItem(SharedTables::zeroFill(QString::number(n), 2), n);
    // Starts disabled; the stateChanged connection below enables it only while the table is in
    // Insert state.
    m_number->setEnabled(false);
    bindLookup(m_number, QStringLiteral("NUMERO"));
    grid->addWidget(m_number, 0, 1);

    grid->addWidget(label(QStringLiteral("L_NOMBRE"), QStringLiteral("Description/Name :"), form()), 1, 0);
    auto *name = new QLineEdit(form());
    name->setObjectName(QStringLiteral("NOMBRE"));
    bind(name, QStringLiteral("NOMBRE"));
    grid->addWidget(name, 1, 1, 1, 3);

    m_days = new DayButtons(this, {"D0", "D1", "D2", "D3", "D4", "D5", "D6"}, form());
    grid->addWidget(m_days, 2, 0, 1, 4);

    const QStringList rows{QStringLiteral("L_TIME_A"), QStringLiteral("L_TIME_B")};
    const QStringList defaults{QStringLiteral("Time A :"), QStringLiteral("Time B :")};
    // Two rows of two edits: edit k of row r takes entry 2*r+k of TimetableRules::timeFields(), so
    // row A takes entries 0 and 1 and row B takes entries 2 and 3.
    for (int r = 0; r < 2; ++r) {
        grid->addWidget(label(rows[r], defaults[r], form()), 3 + r, 0);
        for (int k = 0; k < 2; ++k) {
            auto *edit = new QLineEdit(form());
            edit->setObjectName(TimetableRules::timeFields()[2 * r + k]);
            bindTime(edit, edit->objectName());
            grid->addWidget(edit, 3 + r, 1 + k);
            m_times << edit;
        }
    }
    auto *close = new QPushButton(QStringLiteral("Close"), form());
    close->setObjectName(QStringLiteral("B_CLOSE"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    grid->addWidget(close, 5, 3);

    // The number is chosen only for a new timetable and locked again after.
    connect(table(), &Table::stateChanged, this,
            [this] { m_number->setEnabled(table()->state() == Table::State::Insert); });
    // Called after every widget of the form exists, so that each of them gets its text.
    applyTexts();
    // Return in a field ends the field; it presses no button of the form.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);
}

// Linear search of the four time edits by object name; nullptr when `field` names none of them.
QLineEdit *TF_Periodo1::timeEdit(const QString &field) const
{
    for (QLineEdit *edit : m_times)
        if (edit->objectName() == field)
            return edit;
    return nullptr;
}

TF_Periodo1 *TF_Periodo1::open(ProgramState &state, const QString &installation, const QString &block,
                               std::optional<int> number, QWidget *parent)
{
    auto *editor = new TF_Periodo1(state, installation, block, parent);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    // The editor has not been shown, so close-time deletion will never happen; it is deleted here
    // and nullptr tells the caller nothing opened.
    if (!editor->openTable()) {
        delete editor;
        return nullptr;
    }
    // Positions on the row whose NUMERO equals `number`; without a number the table keeps the
    // position openTable left it on.
    if (number)
        editor->positionOn({QStringLiteral("NUMERO")}, {*number});
    // Refreshed only after opening and positioning, so it runs against the row the editor ends up
    // on.
    editor->days()->refresh();
    editor->show();
    return editor;
}
