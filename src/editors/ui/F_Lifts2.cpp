/*
 * Builds the lift editor on EditorWindow, plus two helper dialogs built around a shared list
 * widget, AccessLines. Each lift row has a flag field per access-point number from 0 to 31. The
 * window's list shows the access points whose flag is set and which exist in the block's access
 * table, read into m_access. A point is added by dragging a line from the non-modal TF_Lift2_ADD
 * list onto the window's list, which emits dropped, and removed by deleting the selected line.
 * Both paths then write all 32 flags back from the list into the lift row. TF_Lift_CHANGE edits an
 * access point's user and visit flags directly in the access table, and each move to another lift
 * rebuilds the list through load.
 */
#include "editors/ui/F_Lifts2.h"

#include "editors/LicenseRules.h"
#include "editors/LiftRules.h"
#include "editors/RelayStatusLines.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "platform/Dialogs.h"
#include "store/TableFamilies.h"
#include "store/engine/EngineError.h"
#include "store/engine/Table.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

QString T(const char *key) { return Lang::text(QLatin1String(key)); }

// "Yes" in blue bold, "No" in red bold.
void setYesNo(QTreeWidgetItem *item, int column, bool yes)
{
    item->setText(column, yes ? T("F_Lifts2_Yes") : T("F_Lifts2_No"));
    item->setForeground(column, yes ? QColor(Qt::blue) : QColor(Qt::red));
    // Starts from the column's current font, so only the weight changes.
    QFont font = item->font(column);
    font.setBold(true);
    item->setFont(column, font);
}

// Turns each carriage return into a newline ("a\rb" becomes "a\nb") so the label breaks lines. The
// parameter is a copy, so the caller's string is unchanged.
QString lineBreaks(QString text) { return text.replace(QLatin1Char('\r'), QLatin1Char('\n')); }

} // namespace

// --- the access point lines -------------------------------------------------------

AccessLines::AccessLines(QWidget *parent) : QTreeWidget(parent)
{
    // A flat list with no tree branches.
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHeaderLabels({T("F_Lifts2_ColAccess"), T("F_Lifts2_ColDesc"), T("F_Lifts2_ColType"), T("F_Lifts2_ColSec"),
                     T("F_Lifts2_ColUser"), T("F_Lifts2_ColVisit")});
}

// The number is stored both as text and in Qt::UserRole. numbers and selectedNumber read the role,
// not the text.
void AccessLines::addLine(int number, const QString &description, const QString &type, const QString &secondary,
                          bool user, bool visit)
{
    auto *item = new QTreeWidgetItem(this);
    item->setText(0, QString::number(number));
    item->setData(0, Qt::UserRole, number);
    item->setText(1, description);
    item->setText(2, type);
    item->setText(3, secondary);
    setYesNo(item, 4, user);
    setYesNo(item, 5, visit);
}

// Numbers in the list's display order.
QList<int> AccessLines::numbers() const
{
    QList<int> list;
    for (int i = 0; i < topLevelItemCount(); ++i)
        list << topLevelItem(i)->data(0, Qt::UserRole).toInt();
    return list;
}

int AccessLines::selectedNumber() const
{
    const QTreeWidgetItem *item = currentItem();
    // -1 means no current line.
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

void AccessLines::dragEnterEvent(QDragEnterEvent *event)
{
    // Only drags that start in another AccessLines are accepted. A drag from the same list or from
    // any other widget is ignored, so a list can receive lines but not reorder its own.
    if (qobject_cast<AccessLines *>(event->source()) && event->source() != this)
        event->acceptProposedAction();
    else
        event->ignore();
}

void AccessLines::dragMoveEvent(QDragMoveEvent *event)
{
    // Same test while the drag moves, so the cursor shows a refusal over a list that would not
    // take the drop.
    if (qobject_cast<AccessLines *>(event->source()) && event->source() != this)
        event->acceptProposedAction();
    else
        event->ignore();
}

void AccessLines::dropEvent(QDropEvent *event)
{
    // The number is not read from the drag data but from the source list's current line. The drop
    // is accepted even when the source has no current line, but dropped is emitted only for a
    // number of 0 or more.
    auto *source = qobject_cast<AccessLines *>(event->source());
    if (!source || source == this) {
        event->ignore();
        return;
    }
    const int number = source->selectedNumber();
    event->acceptProposedAction();
    if (number >= 0)
        emit dropped(number);
}

// --- the two dialogs -------------------------------------------------------------------

TF_Lift2_ADD::TF_Lift2_ADD(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Lift2_ADD"));
    setWindowTitle(T("F_Lift2_ADD_caption"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(T("F_Lift2_ADD_Label"), this));
    m_lines = new AccessLines(this);
    m_lines->setObjectName(QStringLiteral("Lista"));
    // Drag-only, so this list is only a source; the lift window's list is drop-only.
    m_lines->setDragEnabled(true);
    m_lines->setDragDropMode(QAbstractItemView::DragOnly);
    layout->addWidget(m_lines);
}

TF_Lift_CHANGE::TF_Lift_CHANGE(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Lift_CHANGE"));
    setWindowTitle(T("F_Lift_CHANGE_caption"));
    auto *layout = new QVBoxLayout(this);
    m_user = new QCheckBox(T("F_Lifts2_ColUser"), this);
    m_user->setObjectName(QStringLiteral("CB_USER"));
    m_visit = new QCheckBox(T("F_Lifts2_ColVisit"), this);
    m_visit->setObjectName(QStringLiteral("CB_VISIT"));
    layout->addWidget(m_user);
    layout->addWidget(m_visit);
    // Only this button accepts. Closing the dialog any other way makes exec return something other
    // than Accepted, which editSelected treats as a cancel.
    auto *ok = new QPushButton(Lang::text(QStringLiteral("VALOR_ACEP")), this);
    ok->setObjectName(QStringLiteral("B_OK"));
    layout->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// --- the lift editor ---------------------------------------------------------------------

TF_Lifts2::TF_Lifts2(ProgramState &state, const QString &installation, const QString &block, QWidget *parent)
    : EditorWindow(state, installation, block,
                   Setup{QStringLiteral("F_Lifts2"), QStringLiteral("_Lift"), QStringLiteral("LIF")}, parent)
{
    setWindowTitle(T("F_Lifts2_caption"));
    setRules(std::make_unique<LiftRules>(context()));
    auto *layout = new QVBoxLayout(form());
    layout->setContentsMargins(0, 0, 0, 0);
    auto *fields = new QFormLayout;
    layout->addLayout(fields);
    // Each edit allows empty or up to three characters that are figures or spaces; the validator
    // is parented to the edit.
    const auto numberEdit = [this](const char *name) {
        auto *edit = new QLineEdit(form());
        edit->setObjectName(QLatin1String(name));
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]{0,3}")), edit));
        return edit;
    };
    auto *number = new QLineEdit(form());
    number->setObjectName(QStringLiteral("E_NUMERO"));
    number->setReadOnly(true);
    fields->addRow(T("F_Lifts2_Number"), number);
    bind(number, QStringLiteral("NUMERO"));
    QLineEdit *offset = numberEdit("E_OFFSET");
    fields->addRow(T("F_Lifts2_Offset"), offset);
    bind(offset, QStringLiteral("OFFSET"));
    auto *description = new QLineEdit(form());
    description->setObjectName(QStringLiteral("E_DESCRIPCION"));
    fields->addRow(T("F_Lifts2_Desc"), description);
    bind(description, QStringLiteral("DESCRIPCION"));
    auto *floors = new QHBoxLayout;
    QLineEdit *first = numberEdit("E_PLANTA_START");
    QLineEdit *last = numberEdit("E_PLANTA_END");
    floors->addWidget(first);
    floors->addWidget(new QLabel(T("F_Lifts2_To"), form()));
    floors->addWidget(last);
    floors->addWidget(new QLabel(T("F_Lifts2_Floors"), form()));
    fields->addRow(T("F_Lifts2_From"), floors);
    bind(first, QStringLiteral("PLANTA_START"));
    bind(last, QStringLiteral("PLANTA_END"));
    m_used = new QLabel(form());
    m_used->setObjectName(QStringLiteral("L_USED"));
    m_used->setStyleSheet(QStringLiteral("color: red;"));
    m_status = new QLabel(form());
    m_status->setObjectName(QStringLiteral("L_STATUS"));
    fields->addRow(m_used);
    fields->addRow(m_status);

    layout->addWidget(new QLabel(T("F_Lifts2_ListNote0") + QLatin1Char('\n') + T("F_Lifts2_ListNote1"), form()));
    m_list = new AccessLines(form());
    m_list->setObjectName(QStringLiteral("Lista"));
    m_list->setAcceptDrops(true);
    m_list->setDragDropMode(QAbstractItemView::DropOnly);
    layout->addWidget(m_list, 1);
    auto *buttons = new QHBoxLayout;
    // Pairs of object name and Lang key. made keeps each button by name, so the connections below
    // can find it.
    const QList<QPair<const char *, const char *>> named{{"B_ADD", "F_Lifts2_Add"}, {"B_EDIT", "F_Lifts2_Edit"},
                                                         {"B_DELETE", "F_Lifts2_Delete"}, {"B_INFO", "F_Lifts2_Info"},
                                                         {"B_CLOSE", "F_Devices_Close"}};
    QHash<QString, QPushButton *> made;
    for (const auto &[name, key] : named) {
        auto *button = new QPushButton(T(key), form());
        button->setObjectName(QLatin1String(name));
        buttons->addWidget(button);
        made.insert(QLatin1String(name), button);
    }
    layout->addLayout(buttons);
    connect(made.value(QStringLiteral("B_ADD")), &QPushButton::clicked, this, &TF_Lifts2::openAdd);
    connect(made.value(QStringLiteral("B_EDIT")), &QPushButton::clicked, this, &TF_Lifts2::editSelected);
    connect(made.value(QStringLiteral("B_DELETE")), &QPushButton::clicked, this, &TF_Lifts2::removeSelected);
    connect(made.value(QStringLiteral("B_INFO")), &QPushButton::clicked, this,
            [] { Dialogs::instance().information(Lang::lines(QStringLiteral("F_Info_Lift_C_L"), 0, 3)); });
    connect(made.value(QStringLiteral("B_CLOSE")), &QPushButton::clicked, this, &QWidget::close);
    // A drop from the add dialog becomes addAccess with the dragged number.
    connect(m_list, &AccessLines::dropped, this, &TF_Lifts2::addAccess);
    // Every move of the lift table's current row rebuilds the list and the status lines.
    connect(table(), &Table::currentChanged, this, &TF_Lifts2::load);
    // The helper dialogs are closed when this dialog finishes, so the non-modal add list does not
    // stay open on its own.
    connect(this, &QDialog::finished, this, [this] {
        if (m_add)
            m_add->close();
        if (m_change)
            m_change->close();
    });
}

TF_Lifts2::~TF_Lifts2() = default;

QString TF_Lifts2::prefix() const { return TableFamilies::blockPrefix(installation(), block()); }

// Calls load directly after opening, so the list is filled for the first row without waiting for a
// currentChanged signal.
bool TF_Lifts2::start()
{
    if (!openTable())
        return false;
    load();
    return true;
}

void TF_Lifts2::readAccess()
{
    // Rereads the whole access table into m_access, keyed by NUMERO. If a number occurs twice,
    // insert keeps the last row read.
    m_access.clear();
    Table access(state().workFolder, prefix() + QStringLiteral("_Access.db"));
    access.open();
    for (access.first(); !access.eof(); access.next())
        m_access.insert(int(access.integer(QStringLiteral("NUMERO"))),
                        AccessRow{access.text(QStringLiteral("DESCRIPCION")), access.text(QStringLiteral("TIPO")),
                                  access.text(QStringLiteral("LECTOR_SECUNDARIO")), access.boolean(QStringLiteral("LIFT_USR")),
                                  access.boolean(QStringLiteral("LIFT_VISIT"))});
}

void TF_Lifts2::fillLine(AccessLines *lines, int number) const
{
    // For a number not in m_access, value gives a default-constructed AccessRow.
    const AccessRow row = m_access.value(number);
    lines->addLine(number, row.description, row.type, row.secondary, row.user, row.visit);
}

// Every move to a lift: the offset's status, flags of access points that are
// gone cleared (and saved), the list rebuilt from the flags.
void TF_Lifts2::load()
{
    // Re-entry guard: clearing missing flags can write to the lift table, and if that fires
    // currentChanged, load would run again inside itself.
    if (m_loading)
        return;
    m_loading = true;
    try {
        readAccess();
        Table &lift = *table();
        // Flags are cleaned only while browsing, so a row being edited or inserted is not touched.
        if (lift.state() == Table::State::Browse)
            LiftRules::clearMissingAccessFlags(lift, state().workFolder, prefix());
        m_list->clear();
        // A set flag gives a line only if the access point still exists. For example, flag 5 set
        // with no access row 5 shows nothing.
        if (lift.isOpen() && !lift.isEmpty() && !lift.eof())
            for (int n = 0; n < 32; ++n)
                if (lift.boolean(LiftRules::flagField(n)) && m_access.contains(n))
                    fillLine(m_list, n);
        showStatus();
    } catch (const Abort &) {
    } catch (const EngineError &e) {
        Dialogs::instance().warning(e.text());
    }
    // Reached after either catch as well as on success, so the guard is always released.
    m_loading = false;
}

void TF_Lifts2::showStatus()
{
    const Table &lift = *table();
    const bool onRow = lift.isOpen() && !lift.isEmpty() && !lift.eof();
    // With no current row an empty RelayStatusLines is used, which clears both labels.
    const RelayStatusLines lines = onRow ? RelayStatusLines::of(state().workFolder, prefix(), lift.text(QStringLiteral("OFFSET")),
                                                                lift.text(QStringLiteral("NUMERO")),
                                                                QLatin1String(LiftRules::kUsageKind))
                                         : RelayStatusLines{};
    m_used->setText(lines.used);
    QStringList status;
    // The warning has its carriage returns turned into newlines. Timed, warning and group lines
    // are joined one per line, skipping empty ones.
    for (const QString &line : {lines.timed, lineBreaks(lines.warning), lines.group})
        if (!line.isEmpty())
            status << line;
    m_status->setText(status.join(QLatin1Char('\n')));
}

QString TF_Lifts2::statusText() const
{
    QStringList all;
    // The text of both labels, joined by a newline, leaving out any that is empty.
    for (const QString &line : {m_used->text(), m_status->text()})
        if (!line.isEmpty())
            all << line;
    return all.join(QLatin1Char('\n'));
}

void TF_Lifts2::writeFlags()
{
    // Copies the list into the lift row: flag n is set exactly when n is listed, for n from 0 to
    // 31. A browsing row is put into edit first, and nothing happens without a current row. No
    // post is made here.
    Table &lift = *table();
    if (!lift.isOpen())
        return;
    try {
        if (lift.state() == Table::State::Browse) {
            if (lift.isEmpty() || lift.eof())
                return;
            lift.edit();
        }
        const QList<int> listed = m_list->numbers();
        for (int n = 0; n < 32; ++n)
            lift.setBoolean(LiftRules::flagField(n), listed.contains(n));
    } catch (const Abort &) {
    } catch (const EngineError &e) {
        Dialogs::instance().warning(e.text());
    }
}

void TF_Lifts2::addAccess(int number)
{
    // Ignores a number that is already listed, and one for which flagField gives no field name.
    if (m_list->numbers().contains(number) || LiftRules::flagField(number).isEmpty())
        return;
    // A number missing from m_access may have been added to the access table since the last read,
    // so the table is read again.
    if (!m_access.contains(number))
        readAccess();
    fillLine(m_list, number);
    writeFlags();
}

void TF_Lifts2::removeSelected()
{
    QTreeWidgetItem *item = m_list->currentItem();
    if (!item)
        return;
    // Deleting the item removes it from the list. The flags are then rewritten from the lines that
    // remain.
    delete item;
    writeFlags();
}

void TF_Lifts2::openAdd()
{
    // Created once and reused. Each opening rereads the access table and lists every access point
    // sorted by number, including ones already on the lift.
    if (!m_add)
        m_add = new TF_Lift2_ADD(this);
    readAccess();
    m_add->lines()->clear();
    QList<int> numbers = m_access.keys();
    std::sort(numbers.begin(), numbers.end());
    for (int n : numbers)
        fillLine(m_add->lines(), n);
    // Shown with show, not exec, so the operator can drag between both windows.
    m_add->show();
    m_add->raise();
}

// "Edit": the user and visit flags of the selected access point.
void TF_Lifts2::editSelected()
{
    const int number = m_list->selectedNumber();
    if (number < 0)
        return;
    if (!m_change)
        m_change = new TF_Lift_CHANGE(this);
    try {
        Table access(state().workFolder, prefix() + QStringLiteral("_Access.db"));
        access.open();
        // An access point that is no longer in the table is skipped without a message.
        if (!access.locate({QStringLiteral("NUMERO")}, {number}))
            return;
        m_change->user()->setChecked(access.boolean(QStringLiteral("LIFT_USR")));
        m_change->visit()->setChecked(access.boolean(QStringLiteral("LIFT_VISIT")));
        // On cancel nothing is written.
        if (m_change->exec() != QDialog::Accepted)
            return;
        access.edit();
        access.setBoolean(QStringLiteral("LIFT_USR"), m_change->user()->isChecked());
        access.setBoolean(QStringLiteral("LIFT_VISIT"), m_change->visit()->isChecked());
        access.post();
    } catch (const EngineError &e) {
        Dialogs::instance().warning(e.text());
        return;
    }
    // After the post, the cache and every listed line are rebuilt in their old order, so the
    // Yes/No columns show the new flags.
    readAccess();
    const QList<int> listed = m_list->numbers();
    m_list->clear();
    for (int n : listed)
        fillLine(m_list, n);
}

void TF_Lifts2::closeRules()
{
    // Same warning as the licence editor, read from the block's lift-time files.
    if (LiftTimeRules::bothTimesZero(state().workFolder, prefix()))
        Dialogs::instance().warning(Lang::lines(QStringLiteral("F_Lifts2_MENSA0"), 0, 1));
}
