/*
 * Gives the shared users window its spreadsheet work. Export writes the block's users to a file
 * whose name the spreadsheet layer may change, and tells the operator the name written. Confirm
 * imports in two steps: the rows read are prepared and listed as they would go in, then, once the
 * operator has answered whether users without a number get one, imported and listed again as done.
 */
#include "exchange/ui/F_Users_IO_XLS.h"

#include "exchange/ui/ExchangeWork.h"
#include "frame/Lang.h"
#include "platform/Dialogs.h"
#include "platform/Spreadsheet.h"

using namespace UsersExchange;

namespace {
QString T(const char *key) { return Lang::text(QLatin1String(key)); }

QStringList userColumns()
{
    QStringList columns;
    // One column per cell of a sheet row.
    for (int c = 0; c < UserSheet::kCells; ++c)
        columns << Lang::text(QStringLiteral("F_Users_IO_XLS_Lista_USR_Columns%1").arg(c));
    return columns;
}
} // namespace

TF_Users_IO_XLS::TF_Users_IO_XLS(const Block &block, const QString &workFolder, QWidget *parent)
    : UsersIoWindow(block, workFolder, QStringLiteral("F_Users_IO_XLS_"), userColumns(), parent)
{
    setObjectName(QStringLiteral("F_Users_IO_XLS"));
}

TF_Users_IO_XLS *TF_Users_IO_XLS::open(QWidget *parent, const QString &workFolder, const QString &installation,
                                       const QString &block)
{
    if (block.isEmpty())
        return nullptr;
    auto *window = new TF_Users_IO_XLS(blockOf(workFolder, installation, block), workFolder, parent);
    window->show();
    return window;
}

void TF_Users_IO_XLS::exportUsers()
{
    QString chosen;
    const QString file = exportWith(
        Spreadsheet::saveFilter(),
        [&chosen](const QString &name) {
            // Keeps the name as chosen so it can be compared with the name the file is written
            // under.
            chosen = name;
            return Spreadsheet::xlsxFileName(name);
        },
        [this](const QString &name) { UserSheet::exportTo(m_block, name); });
    // A name given with ".xls" is written as ".xlsx" beside it.
    if (!file.isEmpty() && file != chosen)
        Dialogs::instance().information(T("Exchange_WrittenAs").arg(file));
}

void TF_Users_IO_XLS::readForImport()
{
    const QString file = chooseImport(Spreadsheet::openFilter());
    if (file.isEmpty())
        return;
    UserSheet::Content content;
    if (!succeeded(ExchangeWork::attempt([&] { content = UserSheet::read(file); })))
        return;
    m_read = content;
    clearUsers();
    clearReport();
    for (const UserSheet::Row &row : m_read.rows)
        addUser(row.cells, false, 0);
    showFile(file, int(m_read.rows.size()));
    showImport(true);
}

void TF_Users_IO_XLS::confirm()
{
    clearReport();
    showReportPage();
    // With nothing read, Confirm closes the window, which frees itself when closed.
    if (m_read.rows.isEmpty()) {
        close();
        return;
    }
    UserSheet::Prepared prepared;
    // A failing prepare stops before anything is written; its text stays on the status line.
    if (!succeeded(ExchangeWork::attempt([&] { prepared = UserSheet::prepare(m_block, m_read); })))
        return;
    for (const UserSheet::User &u : prepared.users) {
        const ReportLine line = UserSheet::reportLine(u);
        addReportLine(line);
        setStatus(statusOf(line, true));
    }
    UserSheet::Numbering numbering;
    // numbering.on is set from the operator's answer, asked only when prepare found rows without a
    // user number.
    if (prepared.withoutNumber > 0)
        numbering.on = Dialogs::instance().confirm(T("F_USers_IO_XLS_MENSA01") + QLatin1Char('\r')
                                                   + T("F_USers_IO_XLS_MENSA02"));
    ImportReport report;
    const QString failure =
        ExchangeWork::attempt([&] { report = UserSheet::import(m_block, prepared, deleteExisting(), numbering); });
    // The preview lines from prepare are cleared before the outcome is shown, and also when the
    // import failed.
    clearReport();
    if (!succeeded(failure))
        return;
    // The report shows what was done: the numbers given and the rows the
    // full users table left out.
    for (const ReportLine &line : report.lines)
        addReportLine(line);
    // A full users table is also told in a message, besides the lines marked not imported.
    if (report.limitReached)
        Dialogs::instance().warning(limitText());
    setStatus(T("F_Users_IO_XLS_FINISHED"));
}
