/*
 * Gives the shared users window its user-file (".axu") work: export writes the block's users table
 * to the chosen file, reading a file fills the Users page and marks profiles the block does not
 * have, and Confirm imports what was read. What was read stays in `m_read` from reading until
 * Confirm or Cancel.
 */
#include "exchange/ui/F_Users_IO.h"

#include "exchange/ui/ExchangeWork.h"
#include "frame/Lang.h"

using namespace UsersExchange;

namespace {
QString T(const char *key) { return Lang::text(QLatin1String(key)); }

// The "Users" page's columns; the profile is the fifth.
QStringList userColumns()
{
    QStringList columns;
    // Eight columns, named by the language keys ending Columns0 to Columns7.
    for (int c = 0; c < 8; ++c)
        columns << Lang::text(QStringLiteral("F_Users_IO_Lista_USR_Columns%1").arg(c));
    return columns;
}
constexpr int kProfileColumn = 4;
} // namespace

TF_Users_IO::TF_Users_IO(const Block &block, const QString &workFolder, QWidget *parent)
    : UsersIoWindow(block, workFolder, QStringLiteral("F_Users_IO_"), userColumns(), parent)
{
    setObjectName(QStringLiteral("F_Users_IO"));
}

TF_Users_IO *TF_Users_IO::open(QWidget *parent, const QString &workFolder, const QString &installation,
                               const QString &block)
{
    // No window for an empty block name; the caller gets null.
    if (block.isEmpty())
        return nullptr;
    auto *window = new TF_Users_IO(blockOf(workFolder, installation, block), workFolder, parent);
    window->show();
    return window;
}

void TF_Users_IO::exportUsers()
{
    exportWith(userFileFilter(), userFileName, [this](const QString &file) { UserFile::exportTo(m_block, file); });
}

void TF_Users_IO::readForImport()
{
    const QString file = chooseImport(userFileFilter());
    if (file.isEmpty())
        return;
    UserFile::Content content;
    QSet<int> known;
    // The file and the block's profile numbers are read in one attempt; on failure the earlier
    // content and lists stay as they were.
    if (!succeeded(ExchangeWork::attempt([&] {
            content = UserFile::read(m_block, file);
            known = knownProfiles(m_block);
        })))
        return;
    m_read = content;
    clearUsers();
    clearReport();
    for (const auto &row : m_read.rows) {
        const QStringList cells = UserFile::listed(row);
        const QString profile = cells[kProfileColumn];
        // Marked only when a profile is given and is not the block's: an empty cell is never
        // marked, and with known profiles {0, 1, 2} a cell "70" is.
        addUser(cells, !profile.isEmpty() && !known.contains(profile.toInt()), kProfileColumn);
    }
    showFile(file, int(m_read.rows.size()));
    showImport(true);
}

void TF_Users_IO::confirm()
{
    showReportPage();
    clearReport();
    // With nothing read, nothing is imported and the report page stays empty.
    if (m_read.rows.isEmpty())
        return;
    ImportReport report;
    // On failure the report page stays empty, with the failure on the status line.
    if (!succeeded(ExchangeWork::attempt([&] { report = UserFile::import(m_block, m_read, deleteExisting()); })))
        return;
    for (const ReportLine &line : report.lines) {
        addReportLine(line);
        setStatus(statusOf(line, false));
    }
    setStatus(T("F_Users_IO_FINISHED"));
}
