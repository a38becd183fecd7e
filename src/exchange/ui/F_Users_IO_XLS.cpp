#include "exchange/ui/F_Users_IO_XLS.h"

#include "exchange/ExchangeError.h"
#include "exchange/ui/WaitCursor.h"
#include "frame/Lang.h"
#include "platform/Dialogs.h"
#include "platform/Spreadsheet.h"
#include "store/TableFamilies.h"
#include "store/engine/EngineError.h"

using namespace UsersExchange;

namespace {
QString T(const char *key) { return Lang::text(QLatin1String(key)); }

QStringList userColumns()
{
    QStringList columns;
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
    auto *window =
        new TF_Users_IO_XLS(Block{workFolder, TableFamilies::blockPrefix(installation, block)}, workFolder, parent);
    window->show();
    return window;
}

void TF_Users_IO_XLS::exportUsers()
{
    try {
        // An empty users table exports nothing.
        if (userCount(m_block) == 0)
            return;
    } catch (const EngineError &e) {
        Dialogs::instance().warning(e.text());
        return;
    }
    const QString chosen = Dialogs::instance().saveFile(text("B_EXPORT_Caption").remove(QLatin1Char('&')), m_workFolder,
                                                        Spreadsheet::saveFilter());
    if (chosen.isEmpty())
        return;
    const QString file = Spreadsheet::xlsxFileName(chosen);
    QString failure;
    {
        const WaitCursor wait;
        try {
            UserSheet::exportTo(m_block, file);
        } catch (const ExchangeError &e) {
            failure = e.text();
        } catch (const EngineError &e) {
            failure = e.text();
        }
    }
    if (!failure.isEmpty())
        Dialogs::instance().warning(failure);
    else if (file != chosen)
        Dialogs::instance().information(T("Exchange_WrittenAs").arg(file));
}

void TF_Users_IO_XLS::readForImport()
{
    const QString file = Dialogs::instance().openFile(text("B_IMPORT_Caption").remove(QLatin1Char('&')), m_workFolder,
                                                      Spreadsheet::openFilter());
    if (file.isEmpty())
        return;
    UserSheet::Content content;
    QString failure;
    {
        const WaitCursor wait;
        try {
            content = UserSheet::read(file);
        } catch (const ExchangeError &e) {
            failure = e.text();
        }
    }
    if (!failure.isEmpty()) {
        Dialogs::instance().warning(failure);
        return;
    }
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
    if (m_read.rows.isEmpty()) {
        close();
        return;
    }
    UserSheet::Prepared prepared;
    QString failure;
    try {
        prepared = UserSheet::prepare(m_block, m_read);
    } catch (const ExchangeError &e) {
        failure = e.text();
    } catch (const EngineError &e) {
        failure = e.text();
    }
    if (!failure.isEmpty()) {
        setStatus(failure);
        Dialogs::instance().warning(failure);
        return;
    }
    for (const UserSheet::User &u : prepared.users) {
        const ReportLine line = UserSheet::reportLine(u);
        addReportLine(line);
        setStatus(statusOf(line, true));
    }
    UserSheet::Numbering numbering;
    if (prepared.withoutNumber > 0)
        numbering.on = Dialogs::instance().confirm(T("F_USers_IO_XLS_MENSA01") + QLatin1Char('\r')
                                                   + T("F_USers_IO_XLS_MENSA02"));
    ImportReport report;
    {
        const WaitCursor wait;
        try {
            report = UserSheet::import(m_block, prepared, deleteExisting(), numbering);
        } catch (const ExchangeError &e) {
            failure = e.text();
        } catch (const EngineError &e) {
            failure = e.text();
        }
    }
    clearReport();
    if (!failure.isEmpty()) {
        setStatus(failure);
        Dialogs::instance().warning(failure);
        return;
    }
    // The report shows what was done: the numbers given and the rows the
    // full users table left out.
    for (const ReportLine &line : report.lines)
        addReportLine(line);
    if (report.limitReached)
        Dialogs::instance().warning(limitText());
    setStatus(T("F_Users_IO_XLS_FINISHED"));
}
