/*
 * Builds a two-page holiday editor on top of EditorWindow. The editor's own table holds the
 * individual days, and a second table, opened from the "_Hper" file, holds the periods; each table
 * has its own HolidayRules of kind Days or Periods. gridPage builds each page by tying a
 * QTableView, a TableNavigator and one line edit per field to the same table, so the grid
 * selection, the table cursor and the edits follow each other. open builds the window, opens both
 * tables through openTables and only then shows it. Before the window closes or finishes,
 * settlePeriods posts any pending period edit, and if that fails the window stays open on the
 * Periods page.
 */
#include "editors/ui/F_Holiday_Per_Days.h"

#include "common/ui/FormKit.h"
#include "editors/HolidayRules.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "store/engine/EngineError.h"
#include "store/engine/Table.h"
#include "store/ui/FieldBinding.h"
#include "store/ui/TableModel.h"
#include "store/ui/TableNavigator.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Passes the English text to Lang::text as the fallback, so every caption has a text even without
// a key entry.
QString T(const char *key, const char *fallback) { return Lang::text(QLatin1String(key), QString::fromUtf8(fallback)); }

} // namespace

TF_Holiday_Per_Days::TF_Holiday_Per_Days(ProgramState &state, const QString &installation, const QString &block,
                                         QWidget *parent)
    : EditorWindow(state, installation, block,
                   Setup{QStringLiteral("F_Holiday_Per_Days"), QStringLiteral("_Hday"), QStringLiteral("HOL"), true},
                   parent)
{
    setWindowTitle(QStringLiteral("Holidays"));
    // The base class only takes rules for its own table. The period table's rules are therefore
    // held in m_periodRules and attached by hand, and the destructor detaches them.
    setRules(std::make_unique<HolidayRules>(context(), HolidayRules::Kind::Days));
    // Parented to the window, so Qt deletes the Table object with it. Its file name comes from the
    // same context as the day table.
    m_periods = new Table(state.workFolder, context().tableFile(QStringLiteral("_Hper")), this);
    m_periodRules = std::make_unique<HolidayRules>(context(), HolidayRules::Kind::Periods);
    m_periodRules->attach(*m_periods);

    // Each page has its own buttons; the editor's own navigator stands aside.
    navigator()->hide();
    m_daysNavigator = new TableNavigator(table(), this);
    m_daysNavigator->setObjectName(QStringLiteral("NAV_DAYS"));
    m_periodsNavigator = new TableNavigator(m_periods, this);
    m_periodsNavigator->setObjectName(QStringLiteral("NAV_PERIODS"));

    auto *layout = new QVBoxLayout(form());
    auto *note = new QLabel(T("F_Holiday_Per_Days_NOTE1", "Define the days you want to restrict access for all users")
                                + QLatin1Char('\n') + T("F_Holiday_Per_Days_NOTE2", "except Superusers"),
                            form());
    note->setObjectName(QStringLiteral("L_NOTE"));
    layout->addWidget(note);
    m_pages = new QTabWidget(form());
    m_pages->setObjectName(QStringLiteral("PAGES"));
    // The description title is shared by both pages, so it is looked up once.
    const QString description = T("F_Holiday_Per_Days_COL_DESC", "Description");
    // gridPage pairs fields and titles by index, so each titles list must have at least as many
    // entries as its fields list.
    m_pages->addTab(gridPage(QStringLiteral("P_DAYS"), table(), m_daysNavigator,
                             {QStringLiteral("DESCRIPCION"), QStringLiteral("DIA")},
                             {description, T("F_Holiday_Per_Days_COL_DAY", "Day")}),
                    T("F_Holiday_Per_Days_P_DAYS", "Individual Days"));
    m_pages->addTab(gridPage(QStringLiteral("P_PERIODS"), m_periods, m_periodsNavigator,
                             {QStringLiteral("DESCRIPCION"), QStringLiteral("START"), QStringLiteral("END")},
                             {description, T("F_Holiday_Per_Days_COL_START", "Start Day"),
                              T("F_Holiday_Per_Days_COL_END", "End Day")}),
                    T("F_Holiday_Per_Days_P_PERIODS", "Periods"));
    // Stretch factor 1 gives the tabs all spare height, which keeps the note and the Close button
    // at their natural size.
    layout->addWidget(m_pages, 1);
    auto *close = new QPushButton(QStringLiteral("Close"), form());
    close->setObjectName(QStringLiteral("B_CLOSE"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    layout->addWidget(close, 0, Qt::AlignRight);
    applyTexts();
    // Return in a field ends the field; it presses no button of the form.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);
}

TF_Holiday_Per_Days::~TF_Holiday_Per_Days()
{
    // The body runs before the QObject base deletes the child Table, so the rules are detached
    // while the table still exists.
    if (m_periods)
        m_periodRules->detach(*m_periods);
}

QWidget *TF_Holiday_Per_Days::gridPage(const QString &name, Table *pageTable, TableNavigator *navigator,
                                       const QStringList &fields, const QStringList &titles)
{
    // m_pages must already exist, because it becomes the page's parent.
    auto *page = new QWidget(m_pages);
    page->setObjectName(name);
    auto *layout = new QGridLayout(page);
    // Row 0 holds the navigator, spanning both columns; the grid is in row 1, and the field rows
    // start at 2.
    layout->addWidget(navigator, 0, 0, 1, 2);
    auto *model = new TableModel(pageTable, page);
    model->setColumns(fields, titles);
    auto *grid = new QTableView(page);
    grid->setObjectName(name + QStringLiteral("_GRID"));
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->horizontalHeader()->setStretchLastSection(true);
    // Grid to table: a row picked in the grid moves the model's current row only while the table
    // is browsing. This keeps a click from moving off a row that is being edited or inserted.
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [model, pageTable](const QModelIndex &current) {
                if (current.isValid() && pageTable->state() == Table::State::Browse)
                    model->setCurrentRow(current.row());
            });
    // Table to grid: the grid's current index follows the model. The row comparison stops the two
    // connections from feeding each other, and -1 (no row) leaves the grid as it is.
    connect(model, &TableModel::currentRowChanged, grid, [grid, model](int row) {
        if (row >= 0 && grid->currentIndex().row() != row)
            grid->setCurrentIndex(model->index(row, 0));
    });
    layout->addWidget(grid, 1, 0, 1, 2);
    // The fields of the current row below the grid.
    for (int i = 0; i < fields.size(); ++i) {
        auto *caption = new QLabel(titles[i] + QStringLiteral(" :"), page);
        layout->addWidget(caption, 2 + i, 0);
        auto *edit = new QLineEdit(page);
        edit->setObjectName(name + QLatin1Char('_') + fields[i]);
        // Only DESCRIPCION is bound as plain text; every other field goes through
        // FieldBinding::date, so DIA, START and END are handled as dates.
        FieldBinding *binding = fields[i] == QLatin1String("DESCRIPCION")
                                    ? new FieldBinding(pageTable, fields[i], edit, this)
                                    : FieldBinding::date(pageTable, fields[i], edit, this);
        // The binding is also the connection's context, so the connection ends when the binding is
        // deleted.
        connect(binding, &FieldBinding::left, binding, [binding] { binding->show(); });
        layout->addWidget(edit, 2 + i, 1);
    }
    return page;
}

// The day table is opened through the base first, and if that fails the period table is never
// touched. A false result makes open delete the window.
bool TF_Holiday_Per_Days::openTables()
{
    if (!openTable())
        return false;
    try {
        m_periods->open();
        // Puts the period table on its first row, so the grid and the bound edits start with a
        // current row.
        m_periods->first();
    } catch (const EngineError &e) {
        FormKit::reportError(e);
        return false;
    }
    return true;
}

// Index 0 is the day page and 1 the period page, matching the order of addTab in the constructor.
void TF_Holiday_Per_Days::showPage(Page page) { m_pages->setCurrentIndex(page == Page::Days ? 0 : 1); }

// Returns true without doing anything when the editor is read-only or the period table is closed.
// A browsing, non-empty table is put into edit first, so post runs through the period rules for
// the current row even when nothing was typed. An empty browsing table has no row to edit, so it
// is left alone. An Abort gives false with no message from here; an EngineError is reported first.
bool TF_Holiday_Per_Days::settlePeriods()
{
    if (isReadOnly() || !m_periods->isOpen())
        return true;
    try {
        if (m_periods->state() == Table::State::Browse && !m_periods->isEmpty())
            m_periods->edit();
        if (m_periods->state() != Table::State::Browse)
            m_periods->post();
    } catch (const Abort &) {
        return false;
    } catch (const EngineError &e) {
        FormKit::reportError(e);
        return false;
    }
    return true;
}

void TF_Holiday_Per_Days::closeEvent(QCloseEvent *event)
{
    // On failure the close is ignored and the Periods page is brought forward, so the operator
    // sees the period that could not be posted.
    if (!settlePeriods()) {
        showPage(Page::Periods);
        event->ignore();
        return;
    }
    EditorWindow::closeEvent(event);
}

void TF_Holiday_Per_Days::done(int result)
{
    // Guarded the same way as closeEvent, so both ways out of the window post the periods first.
    // On failure the call returns without finishing.
    if (!settlePeriods()) {
        showPage(Page::Periods);
        return;
    }
    EditorWindow::done(result);
}

TF_Holiday_Per_Days *TF_Holiday_Per_Days::open(ProgramState &state, const QString &installation, const QString &block,
                                               Page page, QWidget *parent)
{
    auto *editor = new TF_Holiday_Per_Days(state, installation, block, parent);
    // The window deletes itself when closed, because the caller only receives a pointer.
    editor->setAttribute(Qt::WA_DeleteOnClose);
    // The window has not been shown yet, so on failure it is deleted here and nullptr returned;
    // callers must check for nullptr.
    if (!editor->openTables()) {
        delete editor;
        return nullptr;
    }
    editor->showPage(page);
    editor->show();
    return editor;
}
