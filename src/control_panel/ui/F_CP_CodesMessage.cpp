/*
 * Reads a small part of each control unit's memory into an editable grid and writes it back, with
 * one window for the four access codes and one for the two-line display message, both built on a
 * shared grid window whose virtual hooks they fill in. Connect either opens a held connection to
 * the selected unit through connectSelected(), which adds that unit's row, or asks one code and
 * runs readAll() on every unit. Send checks every row with cellsError() and then writes rows
 * through sendRow(), over the held connection or after loginForSend() on each unit. The grid's
 * rows are mirrored into the installation's table on connect, send and disconnect. Every key typed
 * in a cell passes through keyText() and is limited to cellLength() characters.
 */
#include "control_panel/ui/F_CP_CodesMessage.h"

#include "common/ui/FormKit.h"
#include "frame/Lang.h"
#include "link/CuCommands.h"
#include "link/LinkConfig.h"
#include "platform/Dialogs.h"
#include "store/engine/Table.h"
#include "transfer/SendSession.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Returns Lang::text for the key, with the second argument passed as the fallback text.
QString T(const char *key, const char *fallback) { return Lang::text(QLatin1String(key), QLatin1String(fallback)); }

// Creates a push button owned by `parent` and gives it an object name, so callers can look the
// button up by that name.
QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// The cell editor of the grids: each key typed goes through the window's
// filter; a key the filter does not let pass ends the edit as Enter does.
class KeyFilterDelegate : public QStyledItemDelegate {
public:
    using Filter = std::function<std::optional<QString>(int column, const QString &typed)>;
    using Length = std::function<int(int column)>;

    // Both callables take the cell's column: `filter` decides what a typed key inserts, and
    // `length` gives the editor's maximum length.
    KeyFilterDelegate(Filter filter, Length length, QObject *parent)
        : QStyledItemDelegate(parent), m_filter(std::move(filter)), m_length(std::move(length))
    {
    }

    // The column is stored as a dynamic property because eventFilter() sees only the QLineEdit and
    // not the model index. The delegate installs itself as the editor's event filter, which needs
    // a const_cast because createEditor() is const.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        auto *edit = new QLineEdit(parent);
        edit->setMaxLength(m_length(index.column()));
        edit->setProperty("column", index.column());
        edit->installEventFilter(const_cast<KeyFilterDelegate *>(this));
        return edit;
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *edit = qobject_cast<QLineEdit *>(object);
        if (edit && event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            const QString typed = key->text();
            // These keys skip the filter and go to the base handling unchanged: Backspace, Tab,
            // Return, Enter, a newline, and keys with no text such as arrows or modifiers.
            const bool control = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Return
                                 || key->key() == Qt::Key_Enter || typed.isEmpty() || typed == QLatin1String("\n");
            if (!control) {
                // No value from the filter commits the cell and closes the editor, and the key
                // itself is swallowed. For example, typing '-' in a code cell ends the edit as
                // Enter would.
                const std::optional<QString> text = m_filter(edit->property("column").toInt(), typed);
                if (!text) {
                    emit const_cast<KeyFilterDelegate *>(this)->commitData(edit);
                    emit const_cast<KeyFilterDelegate *>(this)->closeEditor(edit, QAbstractItemDelegate::SubmitModelCache);
                    return true;
                }
                // A different text, such as the upper-cased "A" for a typed "a" in the codes grid,
                // is inserted here and the original key is dropped. When the text is unchanged,
                // the key falls through to normal handling.
                if (*text != typed) {
                    edit->insert(*text);
                    return true;
                }
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    Filter m_filter;
    Length m_length;
};

// True only for the ASCII digits '0' to '9'.
bool figure(QChar ch) { return ch >= QLatin1Char('0') && ch <= QLatin1Char('9'); }

// Wraps one typed code into a CodeOf that returns that same code for every target, so a single
// code serves all units in "All" mode.
PanelCommands::CodeOf fixed(const QString &code)
{
    return [code](const PanelTarget &) { return code; };
}

} // namespace

// --- the grid window
// ---------------------------------------------------------------------

TF_CP_GridWindow::TF_CP_GridWindow(const QString &objectName, const QString &title, const QString &tableSuffix,
                                   const QStringList &fields, const QStringList &titles, QWidget *parent)
    : TF_CP_Window(objectName, title, true, parent), m_tableSuffix(tableSuffix), m_fields(fields)
{
    // The grid gets one column per table field, and column 0 holds the block text that addRow()
    // makes read-only.
    m_grid = new QTableWidget(0, int(fields.size()), this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setHorizontalHeaderLabels(titles);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The delegate is owned by the grid. Its lambdas forward to the subclass's keyText() and
    // cellLength().
    m_grid->setItemDelegate(new KeyFilterDelegate([this](int column, const QString &typed) { return keyText(column, typed); },
                                                  [this](int column) { return cellLength(column); }, m_grid));
    m_connect = button(this, "B_CONECT", T("F_CP_B_CONECT", "Connect"));
    m_disconnect = button(this, "B_DISC", T("F_CP_B_DISC", "Disconnect"));
    m_send = button(this, "B_ENVIO", T("F_CP_B_ENVIO", "Send"));
    QPushButton *close = button(this, "B_CLOSE", T("F_CP_B_CLOSE", "Close"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_connect, m_disconnect, m_send, close})
        buttons->addWidget(b);
    body()->addWidget(m_grid, 1);
    body()->addLayout(buttons);
    connect(m_connect, &QPushButton::clicked, this, &TF_CP_GridWindow::connectClick);
    connect(m_disconnect, &QPushButton::clicked, this, &TF_CP_GridWindow::disconnectClick);
    connect(m_send, &QPushButton::clicked, this, &TF_CP_GridWindow::sendClick);
    // Close goes through reject(), so an open held connection is released before the window
    // closes.
    connect(close, &QPushButton::clicked, this, &TF_CP_GridWindow::reject);
    resize(900, 420);
}

// Returns null when the link has no commands. connectClick() checks this first, so the held
// connection it creates is never null.
std::unique_ptr<PanelHeldConnection> TF_CP_GridWindow::makeHeld()
{
    CuCommands *commands = ProgramLink::commands();
    if (!commands)
        return nullptr;
    return std::make_unique<PanelHeldConnection>(*commands, connectionOpenFlag(), SendSession::programMonitor());
}

// Empties the grid and puts the buttons back in the disconnected state.
void TF_CP_GridWindow::resetControls()
{
    m_grid->setRowCount(0);
    setConnected(false);
}

// While connected, Connect and the Selected/All choice are disabled, so the mode cannot change in
// the middle of a session. Disconnect and Send are enabled only while connected. The choice
// buttons may not exist, hence the null check.
void TF_CP_GridWindow::setConnected(bool on)
{
    m_connected = on;
    m_connect->setEnabled(!on);
    if (choiceSelected()) {
        choiceSelected()->setEnabled(!on);
        choiceAll()->setEnabled(!on);
    }
    m_disconnect->setEnabled(on);
    m_send->setEnabled(on);
}

// Column 0 gets the target text cut to 19 characters and is not editable. The cells fill columns 1
// onward, and any cells beyond the last column are dropped. For example, with 6 columns and 5
// cells, the cells fill columns 1 to 5.
void TF_CP_GridWindow::addRow(const PanelTarget &target, const QStringList &cells)
{
    const int row = m_grid->rowCount();
    m_grid->insertRow(row);
    auto *block = new QTableWidgetItem(target.text().left(19));
    block->setFlags(block->flags() & ~Qt::ItemIsEditable);
    m_grid->setItem(row, 0, block);
    for (int c = 0; c < cells.size() && c + 1 < m_grid->columnCount(); ++c)
        m_grid->setItem(row, c + 1, new QTableWidgetItem(cells[c]));
}

// Returns every row with all of its columns, including the block in column 0. Cells without an
// item read as empty strings.
QList<QStringList> TF_CP_GridWindow::rows() const
{
    QList<QStringList> out;
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m_grid->columnCount(); ++c)
            cells << (m_grid->item(r, c) ? m_grid->item(r, c)->text() : QString());
        out << cells;
    }
    return out;
}

// Does nothing without a work folder. The table is named after the installation plus the window's
// suffix, for example installation + "_Codes.db". Any exception is swallowed.
void TF_CP_GridWindow::emptyTable()
{
    if (workFolder().isEmpty())
        return;
    try {
        Table table(workFolder(), installation() + m_tableSuffix);
        table.open();
        table.emptyTable();
    } catch (const std::exception &) {
        // A missing table keeps nothing to empty.
    }
}

// Rewrites the table from the grid: it empties the table, then appends one record per row,
// matching cells to m_fields by position. N_DIGITS is stored as an integer, so text that is not a
// number is stored as 0. Errors are reported rather than thrown.
void TF_CP_GridWindow::storeRows()
{
    if (workFolder().isEmpty())
        return;
    try {
        Table table(workFolder(), installation() + m_tableSuffix);
        table.open();
        table.emptyTable();
        for (const QStringList &cells : rows()) {
            table.append();
            for (int c = 0; c < cells.size() && c < m_fields.size(); ++c) {
                if (m_fields[c] == QLatin1String("N_DIGITS"))
                    table.setValue(m_fields[c], cells[c].toInt());
                else
                    table.setValue(m_fields[c], cells[c]);
            }
            table.post();
        }
    } catch (const std::exception &e) {
        FormKit::reportError(e);
    }
}

void TF_CP_GridWindow::connectClick()
{
    CuCommands *commands = ProgramLink::commands();
    if (!commands)
        return;
    // Old results, rows and stored records are cleared before any unit is read, even if the read
    // is then cancelled.
    clearResults();
    m_grid->setRowCount(0);
    emptyTable();
    if (!allChosen()) {
        const std::optional<PanelTarget> target = selectedCu();
        if (!target)
            return;
        m_held = makeHeld();
        setStatus(target->text());
        // On success the connection is held until Disconnect. On failure it is dropped and the
        // status reset. The rows are stored in both cases.
        if (connectSelected(*m_held, *target)) {
            m_held->hold();
            setConnected(true);
        } else {
            m_held.reset();
            setStatusRest();
        }
        storeRows();
        return;
    }
    // In "All" mode one code is asked once for every unit, and cancelling leaves the window
    // disconnected with an empty grid.
    const std::optional<QString> code = askCode();
    if (!code)
        return;
    // The typed code is kept for sendClick(), which logs into each unit again with it.
    m_typedCode = *code;
    runWork(allCus(), readAll(*code));
    storeRows();
    // Connected is set whatever the per-unit outcomes were. A unit whose read failed simply has no
    // row.
    setConnected(true);
}

void TF_CP_GridWindow::sendClick()
{
    CuCommands *commands = ProgramLink::commands();
    if (!commands || !m_connected)
        return;
    // A cell being edited is committed first: leaving the current cell
    // commits its editor.
    m_grid->setCurrentIndex(QModelIndex());
    // Every row is checked before anything is sent or stored. The first invalid row shows a
    // warning prefixed with its block text and ends the send.
    const QList<QStringList> all = rows();
    for (const QStringList &cells : all) {
        const QString error = cellsError(cells.mid(1));
        if (!error.isEmpty()) {
            Dialogs::instance().warning(cells.value(0) + QStringLiteral(": ") + error);
            return;
        }
    }
    storeRows();
    clearResults();
    if (!allChosen()) {
        // In "Selected" mode only the first row is sent, over the held connection. Its block is
        // column 0 without its first three characters.
        if (!m_held || all.isEmpty())
            return;
        PanelTarget target;
        target.cu = m_held->cu();
        target.block = all.first().value(0).mid(3);
        PanelResult r;
        r.target = target;
        setStatus(target.text());
        sendRow(*commands, all.first().mid(1), r);
        addResult(target, r.ok, r.reason);
        return;
    }
    QList<PanelTarget> targets;
    QHash<int, QStringList> byCu;
    for (const QStringList &cells : all) {
        // The unit number is parsed from the first two characters of column 0, for example "03…"
        // gives 3. If two rows share a unit, byCu keeps the last row's cells and that unit appears
        // twice in `targets`.
        const int cu = cells.value(0).left(2).toInt();
        targets << PanelTarget{cu, cells.value(0).mid(3)};
        byCu.insert(cu, cells.mid(1));
    }
    const QString code = m_typedCode;
    // Each unit logs in with the typed code, sends its row only when the login succeeds, and is
    // always logged out.
    runWork(targets, [this, code, byCu](CuCommands &c, PanelResult &r) {
        if (loginForSend(c, code, r))
            sendRow(c, byCu.value(r.target.cu), r);
        c.Cu_Logout();
    });
    setStatusRest();
    // After an "All" send the window returns to the disconnected state, while the "Selected" path
    // stays connected.
    setConnected(false);
}

// Releases the held connection, if any, and clears both the grid and the stored table.
void TF_CP_GridWindow::disconnectClick()
{
    if (m_held)
        m_held->release();
    m_held.reset();
    setStatusRest();
    m_grid->setRowCount(0);
    emptyTable();
    setConnected(false);
}

void TF_CP_GridWindow::reject()
{
    disconnectClick();
    TF_CP_Window::reject();
}

// --- codes
// ---------------------------------------------------------------------------------------

TF_CP_CODES::TF_CP_CODES(QWidget *parent)
    : TF_CP_GridWindow(QStringLiteral("F_CP_CODES"), T("F_CP_CODES_Caption", "Codes"), QStringLiteral("_Codes.db"),
                       {QStringLiteral("BLOQUE"), QStringLiteral("C_LECTURA"), QStringLiteral("C_ESCRITURA"),
                        QStringLiteral("C_PROGR"), QStringLiteral("C_INCID"), QStringLiteral("N_DIGITS")},
                       {T("F_CP_CODES_Col0", "Block/Central Unit"), T("F_CP_CODES_Col1", "Read"),
                        T("F_CP_CODES_Col2", "Read/Write"), T("F_CP_CODES_Col3", "Programming"),
                        T("F_CP_CODES_Col4", "Incidences"), T("F_CP_CODES_Col5", "Digits")},
                       parent)
{
}

// Builds the four codes and the digit count from the unit's user header, returned in that order
// after the block column.
QStringList TF_CP_CODES::rowFromUnit(CuCommands &c)
{
    const PanelCodes::CodesRow row = PanelCodes::rowFromHeader(c.userHeader());
    return {row.codes[0], row.codes[1], row.codes[2], row.codes[3], QString::number(row.digits)};
}

bool TF_CP_CODES::connectSelected(PanelHeldConnection &held, const PanelTarget &target)
{
    // OtherUnit shows a message. Failed shows the link's last failure only when one was recorded.
    // Reused and Opened go on to the checks below.
    switch (held.connect(installation(), target.cu, cuNumbers())) {
    case PanelHeldConnection::Outcome::OtherUnit:
        Dialogs::instance().messageWindow(T("F_CP_ANOTHER_CU", "Another C.U. is connected"),
                                          T("F_CP_CLOSE_CONNECTION", "close connection"));
        return false;
    case PanelHeldConnection::Outcome::Failed:
        if (CuCommands *c = ProgramLink::commands(); c && c->lastFailure().kind != CuFailure::Kind::None)
            ProgramLink::showFailure(c->lastFailure());
        return false;
    case PanelHeldConnection::Outcome::Reused:
    case PanelHeldConnection::Outcome::Opened: break;
    }
    CuCommands &c = *ProgramLink::commands();
    // Any login level other than 'E' releases the connection and gives no row.
    if (c.loginLevel() != 'E') {
        held.release();
        return false;
    }
    // Only a reused connection re-reads the user header before the row is built.
    if (held.reused())
        c.Read_User_Header();
    addRow(target, rowFromUnit(c));
    return true;
}

PanelFrame::Work TF_CP_CODES::readAll(const QString &code)
{
    // Reads the codes with the typed code on each unit, and adds a row only when that read
    // succeeded.
    return [this, code](CuCommands &c, PanelResult &r) {
        PanelCodes::readCodes(fixed(code))(c, r);
        if (r.ok)
            addRow(r.target, rowFromUnit(c));
    };
}

QString TF_CP_CODES::cellsError(const QStringList &cells) const
{
    // Only the four code cells are checked, and the first error found is returned. The digits cell
    // is not checked here.
    for (int i = 0; i < 4; ++i) {
        const QString error = PanelCodes::codeError(cells.value(i));
        if (!error.isEmpty())
            return error;
    }
    return QString();
}

namespace {
PanelCodes::CodesRow codesRow(const QStringList &cells)
{
    PanelCodes::CodesRow row;
    for (int i = 0; i < 4; ++i)
        row.codes[size_t(i)] = cells.value(i);
    // An empty or unreadable number of digits goes out as 6.
    row.digits = cells.value(4).toInt();
    return row;
}
} // namespace

bool TF_CP_CODES::sendRow(CuCommands &c, const QStringList &cells, PanelResult &r)
{
    return PanelCodes::sendCodes(c, codesRow(cells), r);
}

// After a successful login the user header is read before sendRow() runs.
bool TF_CP_CODES::loginForSend(CuCommands &c, const QString &code, PanelResult &r)
{
    if (!PanelCommands::loginFor(c, fixed(code), r))
        return false;
    c.Read_User_Header();
    return true;
}

// Upper-cases the typed text, then accepts digits only in column 5 (digits), and digits, A–Z and
// space in the other columns. For example, 'b' in column 2 gives "B", while 'b' in column 5 ends
// the edit.
std::optional<QString> TF_CP_CODES::keyText(int column, const QString &typed) const
{
    const QString upper = typed.toUpper();
    for (QChar ch : upper) {
        const bool letter = ch >= QLatin1Char('A') && ch <= QLatin1Char('Z');
        if (!(figure(ch) || (column != 5 && (letter || ch == QLatin1Char(' ')))))
            return std::nullopt;
    }
    return upper;
}

// --- message
// -------------------------------------------------------------------------------------

TF_CP_MESS::TF_CP_MESS(QWidget *parent)
    : TF_CP_GridWindow(QStringLiteral("F_CP_MESS"), T("F_CP_MESS_Caption", "Message"), QStringLiteral("_Mess.db"),
                       {QStringLiteral("BLOQUE"), QStringLiteral("LINE1"), QStringLiteral("LINE2")},
                       {T("F_CP_MESS_Col0", "Block"), T("F_CP_MESS_Col1", "First line"), T("F_CP_MESS_Col2", "Second line")},
                       parent)
{
}

// The two display lines are decoded from the header's display message.
QStringList TF_CP_MESS::rowFromUnit(CuCommands &c)
{
    const PanelMessage::MessageRow row = PanelMessage::decodeRecord(c.userHeader().displayMessage);
    return {row.line1, row.line2};
}

bool TF_CP_MESS::connectSelected(PanelHeldConnection &held, const PanelTarget &target)
{
    // The code is asked before logging in, and a cancel gives no connection and no row.
    const std::optional<QString> code = askCode();
    if (!code)
        return false;
    switch (held.login(target.cu, *code)) {
    case PanelHeldConnection::Outcome::OtherUnit:
        Dialogs::instance().messageWindow(T("F_CP_ANOTHER_CU", "Another C.U. is connected"),
                                          T("F_CP_CLOSE_CONNECTION", "close connection"));
        return false;
    // A failed login is shown as a result line with the connection's failure text, not as a
    // dialog.
    case PanelHeldConnection::Outcome::Failed: addResult(target, false, held.failureText()); return false;
    case PanelHeldConnection::Outcome::Reused:
    case PanelHeldConnection::Outcome::Opened: break;
    }
    CuCommands &c = *ProgramLink::commands();
    // A header that cannot be read, or one whose display message was not read, releases the
    // connection and reports the reason.
    if (!c.Read_User_Header() || !c.userHeader().displayRead) {
        addResult(target, false, QStringLiteral("the message was not read"));
        held.release();
        return false;
    }
    addRow(target, rowFromUnit(c));
    return true;
}

PanelFrame::Work TF_CP_MESS::readAll(const QString &code)
{
    return [this, code](CuCommands &c, PanelResult &r) {
        PanelMessage::readMessage(fixed(code))(c, r);
        if (r.ok)
            addRow(r.target, rowFromUnit(c));
    };
}

QString TF_CP_MESS::cellsError(const QStringList &cells) const
{
    // Both lines are checked, and the first line's error wins.
    for (int i = 0; i < 2; ++i) {
        const QString error = PanelMessage::lineError(cells.value(i));
        if (!error.isEmpty())
            return error;
    }
    return QString();
}

bool TF_CP_MESS::sendRow(CuCommands &c, const QStringList &cells, PanelResult &r)
{
    return PanelMessage::sendMessage(c, {cells.value(0), cells.value(1)}, r);
}

// Unlike the codes window, no user header is read after the login. The fourth argument of
// loginFor() is false here.
bool TF_CP_MESS::loginForSend(CuCommands &c, const QString &code, PanelResult &r)
{
    return PanelCommands::loginFor(c, fixed(code), r, false);
}

// Keeps the case and ignores the column. ASCII letters, digits and space pass unchanged and go to
// normal key handling, and anything else ends the edit.
std::optional<QString> TF_CP_MESS::keyText(int, const QString &typed) const
{
    for (QChar ch : typed) {
        const bool letter =
            (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')) || (ch >= QLatin1Char('a') && ch <= QLatin1Char('z'));
        if (!(figure(ch) || letter || ch == QLatin1Char(' ')))
            return std::nullopt;
    }
    return typed;
}
