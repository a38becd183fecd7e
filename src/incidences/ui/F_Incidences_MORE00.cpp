/*
 * Implements the incidence viewer: a table model that reads straight from an IncidenceLogView, and
 * the window that owns that view and drives it. The model keeps no copy of the rows, so after each
 * change to the view (open, order, filter, close) the model is reset, either directly or through
 * showFromTop, before the grid is read again. Toolbar actions, the two combo boxes and the value
 * field lead to slots that call the view inside a try block and report any EngineError through
 * Dialogs. The grid's current row decides what the memo shows, and closing the window also closes
 * the table.
 */
#include "incidences/ui/F_Incidences_MORE00.h"

#include "common/ui/Icons.h"
#include "exchange/ExchangeTexts.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "platform/Dialogs.h"
#include "platform/Spreadsheet.h"
#include "store/engine/EngineError.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// Looks up the interface text for a key through Lang; every caption, hint and title here comes
// from it.
QString T(const char *key) { return Lang::text(QLatin1String(key)); }
} // namespace

// --- the grid ------------------------------------------------------------------------

IncidenceLogModel::IncidenceLogModel(IncidenceLogView &view, QObject *parent) : QAbstractTableModel(parent), m_view(view)
{
    // Six titles give columnCount() its value of 6, and data() uses the column number directly as
    // the index into a row's cells.
    m_titles = {T("F_Incidences_MORE00_COL0"), T("F_Incidences_MORE00_COL1"), T("F_Incidences_MORE00_COL2"),
                T("F_Incidences_MORE00_COL3"), T("F_Incidences_MORE00_COL4"), T("F_Incidences_MORE00_COL5")};
}

// Nothing changes between begin and end: the reset only tells attached views to ask m_view again
// for the count and the cells.
void IncidenceLogModel::reset()
{
    beginResetModel();
    endResetModel();
}

// The table is flat, so only the invisible root has children.
int IncidenceLogModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_view.count(); }

int IncidenceLogModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_titles.size()); }

QVariant IncidenceLogModel::data(const QModelIndex &index, int role) const
{
    // Only display text is given, and rows past the view's current count return nothing rather
    // than reading m_view.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_view.count())
        return QVariant();
    // The six columns are the table's first six fields.
    return m_view.row(index.row()).cells[index.column()];
}

QVariant IncidenceLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    // Row numbers are not supplied; the constructor also hides the vertical header.
    if (orientation == Qt::Vertical)
        return QVariant();
    return section >= 0 && section < m_titles.size() ? QVariant(m_titles.at(section)) : QVariant();
}

// --- the window ------------------------------------------------------------------------

TF_Incidences_MORE00::TF_Incidences_MORE00(ProgramState &state, QWidget *parent) : QMainWindow(parent), m_state(state)
{
    setObjectName(QStringLiteral("F_Incidences_MORE00"));
    setWindowTitle(T("F_Incidences_MORE00_Caption"));
    setWindowIcon(Icons::icon(QStringLiteral("status")));

    auto *bar = addToolBar(T("F_Incidences_MORE00_Caption"));
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setIconSize(QSize(18, 18));
    // Builds one toolbar action from an icon name and text keys, and gives it an object name so
    // command lookups and tests can find it.
    auto action = [this, bar](const char *name, const char *icon, const char *caption, const char *hint) {
        QAction *a = bar->addAction(Icons::icon(QLatin1String(icon)), T(caption));
        a->setObjectName(QLatin1String(name));
        a->setToolTip(T(hint));
        return a;
    };
    connect(action("B_OPEN", "open", "F_Incidences_MORE00_B_OPEN_Caption", "F_Incidences_MORE00_B_OPEN_Hint"),
            &QAction::triggered, this, &TF_Incidences_MORE00::B_OPENClick);
    connect(action("B_CLOSE", "close", "F_Incidences_MORE00_B_CLOSE_Caption", "F_Incidences_MORE00_B_CLOSE_Hint"),
            &QAction::triggered, this, &TF_Incidences_MORE00::B_CLOSEClick);
    bar->addSeparator();
    connect(action("B_FIND", "user", "F_Incidences_MORE00_B_FIND_Caption", "F_Incidences_MORE00_B_FIND_Caption"),
            &QAction::triggered, this, &TF_Incidences_MORE00::B_FINDClick);
    m_export = action("B_EXPORT", "copy", "F_Incidences_MORE00_B_EXPORT_Caption", "F_Incidences_MORE00_B_EXPORT_Hint");
    connect(m_export, &QAction::triggered, this, &TF_Incidences_MORE00::B_EXPORTClick);
    bar->addSeparator();
    // Exit goes through close(), so closeEvent also closes the open table.
    connect(action("B_EXIT", "exit", "F_Incidences_MORE00_B_EXIT_Caption", "F_Incidences_MORE00_B_EXIT_Caption"),
            &QAction::triggered, this, &QWidget::close);

    auto *central = new QWidget(this);
    auto *fileLine = new QHBoxLayout;
    fileLine->addWidget(new QLabel(T("F_Incidences_MORE00_Label1_Caption"), central));
    m_file = new QLabel(central);
    m_file->setObjectName(QStringLiteral("L_FILE"));
    QFont bold = m_file->font();
    bold.setBold(true);
    m_file->setFont(bold);
    fileLine->addWidget(m_file, 1);

    // Ordered by / Filtered by
    m_order = new QComboBox(central);
    m_order->setObjectName(QStringLiteral("C_ORDER"));
    // The five entries map by position to the orders array in setOrder; the first four reuse
    // column titles.
    m_order->addItems({T("F_Incidences_MORE00_COL0"), T("F_Incidences_MORE00_COL1"), T("F_Incidences_MORE00_COL2"),
                       T("F_Incidences_MORE00_COL3"), T("F_Incidences_MORE00_ORDER4")});
    // activated is emitted only on a user's choice, so openTable resetting the index to 0 does not
    // call setOrder.
    connect(m_order, &QComboBox::activated, this, &TF_Incidences_MORE00::setOrder);
    m_field = new QComboBox(central);
    m_field->setObjectName(QStringLiteral("C_FIELD"));
    // The entries map by position to the fields array in B_APPLYClick; entry 0 is Field::All.
    m_field->addItems({T("F_Incidences_MORE00_FIELD0"), T("F_Incidences_MORE00_COL1"), T("F_Incidences_MORE00_COL2"),
                       T("F_Incidences_MORE00_COL3"), T("F_Incidences_MORE00_COL4")});
    m_value = new QLineEdit(central);
    m_value->setObjectName(QStringLiteral("E_VALUE"));
    auto *apply = new QPushButton(T("F_Incidences_MORE00_B_APPLY_Caption"), central);
    apply->setObjectName(QStringLiteral("B_APPLY"));
    connect(apply, &QPushButton::clicked, this, &TF_Incidences_MORE00::B_APPLYClick);
    // Pressing Enter in the value field applies the filter just as the button does.
    connect(m_value, &QLineEdit::returnPressed, this, &TF_Incidences_MORE00::B_APPLYClick);
    auto *choices = new QHBoxLayout;
    choices->addWidget(new QLabel(T("F_Incidences_MORE00_Label2_Caption"), central));
    choices->addWidget(m_order);
    choices->addSpacing(24);
    choices->addWidget(new QLabel(T("F_Incidences_MORE00_Label3_Caption"), central));
    choices->addWidget(new QLabel(T("F_Incidences_MORE00_Label4_Caption"), central));
    choices->addWidget(m_field);
    choices->addWidget(new QLabel(T("F_Incidences_MORE00_Label5_Caption"), central));
    choices->addWidget(m_value, 1);
    choices->addWidget(apply);

    m_model = new IncidenceLogModel(m_view, this);
    m_grid = new QTableView(central);
    m_grid->setObjectName(QStringLiteral("Lista_T"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    // Rows are the font height plus 6 pixels tall.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // These widths are read back by B_EXPORTClick for the first six spreadsheet columns, so
    // resizing a column also changes the export.
    const int widths[] = {60, 150, 180, 260, 200, 70};
    for (int c = 0; c < 6; ++c)
        m_grid->setColumnWidth(c, widths[c]);
    // Any change of current row, from a click, findNext or showFromTop, refreshes the memo.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TF_Incidences_MORE00::showCurrent);
    m_memo = new QPlainTextEdit(central);
    m_memo->setObjectName(QStringLiteral("DBMemo1"));
    m_memo->setReadOnly(true);
    m_memo->setMaximumHeight(90);

    auto *layout = new QVBoxLayout(central);
    layout->addLayout(fileLine);
    layout->addLayout(choices);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_memo);
    setCentralWidget(central);
    resize(1000, 640);
}

TF_Incidences_MORE00::~TF_Incidences_MORE00() = default;

void TF_Incidences_MORE00::reportError(const QString &text) { Dialogs::instance().warning(text); }

void TF_Incidences_MORE00::openOn(const QString &table)
{
    // An empty or missing path opens nothing, and whatever table is already open stays as it was;
    // the window is shown either way.
    if (!table.isEmpty() && QFileInfo::exists(table))
        openTable(table);
    showMaximized();
    raise();
    activateWindow();
}

bool TF_Incidences_MORE00::openTable(const QString &path)
{
    // On failure the view is closed before the model reset, so the grid reads a count from the
    // closed view and the file label is emptied; the error text goes to a warning.
    try {
        m_view.open(path);
    } catch (const EngineError &e) {
        m_view.close();
        m_model->reset();
        m_file->clear();
        reportError(e.text());
        return false;
    }
    // A new table starts with the order and field boxes on their first entries and no filter
    // value; these are display resets only and call neither setOrder nor B_APPLYClick.
    m_order->setCurrentIndex(0);
    m_field->setCurrentIndex(0);
    m_value->clear();
    m_file->setText(QFileInfo(path).fileName());
    showFromTop();
    return true;
}

void TF_Incidences_MORE00::B_OPENClick()
{
    // workFolder is joined without a separator, so it must already end with one; mkpath makes sure
    // the dialog can start in Rec.
    const QString folder = m_state.workFolder + QStringLiteral("Rec/");
    QDir().mkpath(folder);
    const QString path = Dialogs::instance().openFile(T("F_Incidences_MORE00_B_OPEN_Hint"), folder,
                                                      T("F_Incidences_MORE00_FILTER_DB") + QStringLiteral("|*.db"));
    if (!path.isEmpty())
        openTable(path);
}

void TF_Incidences_MORE00::B_CLOSEClick()
{
    m_view.close();
    m_model->reset();
    m_file->clear();
    m_memo->clear();
}

void TF_Incidences_MORE00::setOrder(int index)
{
    // With no table open, a choice in the box changes nothing.
    if (!m_view.isOpen())
        return;
    static const IncidenceLogView::Order orders[] = {IncidenceLogView::Order::Orden, IncidenceLogView::Order::Fecha,
                                                     IncidenceLogView::Order::Evento, IncidenceLogView::Order::Info,
                                                     IncidenceLogView::Order::Desc};
    try {
        // qBound clamps the index to 0..4, so for example 7 picks Desc and -1 picks Orden.
        m_view.setOrder(orders[qBound(0, index, 4)]);
    } catch (const EngineError &e) {
        reportError(e.text());
    }
    // Runs even after an error, and the first row becomes current again, so the previous position
    // is lost.
    showFromTop();
}

void TF_Incidences_MORE00::B_APPLYClick()
{
    if (!m_view.isOpen())
        return;
    static const IncidenceLogView::Field fields[] = {IncidenceLogView::Field::All, IncidenceLogView::Field::Fecha,
                                                     IncidenceLogView::Field::Evento, IncidenceLogView::Field::Info,
                                                     IncidenceLogView::Field::Desc};
    try {
        // The field index is clamped like the order index, and the value text is passed as typed.
        m_view.setFilter(fields[qBound(0, m_field->currentIndex(), 4)], m_value->text());
    } catch (const EngineError &e) {
        reportError(e.text());
    }
    showFromTop();
}

int TF_Incidences_MORE00::currentRow() const
{
    const QModelIndex current = m_grid->currentIndex();
    // -1 means there is no current row.
    return current.isValid() ? current.row() : -1;
}

bool TF_Incidences_MORE00::findNext(const QString &text, bool down)
{
    if (text.isEmpty() || !m_view.isOpen())
        return false;
    // With no current row the start lies just outside the rows on the side the search comes from:
    // -1 going down, or count() going up (for example 10 for 10 rows).
    const int from = currentRow() < 0 ? (down ? -1 : m_view.count()) : currentRow();
    const int found = m_view.find(from, text, down);
    // When nothing is found the grid and the memo keep their current state.
    if (found < 0)
        return false;
    const QModelIndex index = m_model->index(found, 0);
    // Making the found row current triggers currentRowChanged, which updates the memo.
    m_grid->setCurrentIndex(index);
    m_grid->scrollTo(index);
    return true;
}

void TF_Incidences_MORE00::B_FINDClick()
{
    // The find dialog: a text, up or down (down at first), "Find Next".
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("FindDialog1"));
    dialog.setWindowTitle(T("F_Incidences_MORE00_B_FIND_Caption"));
    // The field starts with the last text searched, which is kept for the window's lifetime.
    auto *text = new QLineEdit(m_lastFind, &dialog);
    text->setObjectName(QStringLiteral("E_FIND"));
    auto *up = new QRadioButton(T("F_Incidences_MORE00_FIND_UP"), &dialog);
    auto *down = new QRadioButton(T("F_Incidences_MORE00_FIND_DOWN"), &dialog);
    down->setChecked(true);
    auto *next = new QPushButton(T("F_Incidences_MORE00_FIND_NEXT"), &dialog);
    next->setDefault(true);
    auto *cancel = new QPushButton(Lang::message(QStringLiteral("STAN_CANC")), &dialog);
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    // The lambda captures locals by reference, which holds because it can only run during
    // dialog.exec(); the dialog stays open, so pressing Find Next again moves on to the next
    // match.
    connect(next, &QPushButton::clicked, &dialog, [&] {
        m_lastFind = text->text();
        findNext(m_lastFind, down->isChecked());
    });
    auto *row = new QHBoxLayout;
    row->addWidget(text, 1);
    row->addWidget(next);
    auto *directions = new QHBoxLayout;
    directions->addWidget(up);
    directions->addWidget(down);
    directions->addStretch(1);
    directions->addWidget(cancel);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addLayout(row);
    layout->addLayout(directions);
    dialog.exec();
}

void TF_Incidences_MORE00::B_EXPORTClick()
{
    if (!m_view.isOpen())
        return;
    // Unlike Open, Save starts in the work folder itself, not in Rec.
    const QString chosen = Dialogs::instance().saveFile(T("F_Incidences_MORE00_B_EXPORT_Hint"), m_state.workFolder,
                                                        T("F_Incidences_MORE00_FILTER_XLS") + QStringLiteral("|*.xlsx"));
    if (chosen.isEmpty())
        return;
    Spreadsheet::List list;
    list.rows = m_view.exportRows();
    // No row: nothing is written and nothing is said.
    if (list.rows.isEmpty())
        return;
    for (int c = 0; c < IncidenceLogView::kColumns; ++c)
        list.widths << (c < 6 ? m_grid->columnWidth(c) : 300);
    try {
        Spreadsheet::writeList(Spreadsheet::xlsxFileName(chosen), list);
    } catch (const Spreadsheet::Error &e) {
        // Spreadsheet failures are turned into readable text by ExchangeTexts before being shown.
        reportError(ExchangeTexts::spreadsheetError(e));
    }
}

void TF_Incidences_MORE00::showFromTop()
{
    // The reset comes first so that index (0, 0) is checked against the new count; an empty view
    // gets no current row, and the memo is cleared.
    m_model->reset();
    if (m_view.count() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 0));
    showCurrent();
}

void TF_Incidences_MORE00::showCurrent()
{
    const int row = currentRow();
    // The memo shows the guard's note cell of the current row, or nothing when no row is current.
    m_memo->setPlainText(row >= 0 && row < m_view.count() ? m_view.row(row).cells[IncidenceLogView::ColGuard] : QString());
}

void TF_Incidences_MORE00::closeEvent(QCloseEvent *event)
{
    // Closing clears the table, label and memo, so a reopened window is empty unless openOn is
    // given a table.
    B_CLOSEClick();
    QMainWindow::closeEvent(event);
}
