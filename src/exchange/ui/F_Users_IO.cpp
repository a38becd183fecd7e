#include "exchange/ui/F_Users_IO.h"

#include "exchange/ExchangeError.h"
#include "exchange/ui/WaitCursor.h"
#include "frame/Lang.h"
#include "platform/Dialogs.h"
#include "store/TableFamilies.h"
#include "store/engine/EngineError.h"

using namespace UsersExchange;

namespace {
QString T(const char *key) { return Lang::text(QLatin1String(key)); }

// The "Users" page's columns; the profile is the fifth.
QStringList userColumns()
{
    QStringList columns;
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
    if (block.isEmpty())
        return nullptr;
    auto *window = new TF_Users_IO(Block{workFolder, TableFamilies::blockPrefix(installation, block)}, workFolder, parent);
    window->show();
    return window;
}

void TF_Users_IO::exportUsers()
{
    try {
        // An empty users table exports nothing.
        if (userCount(m_block) == 0)
            return;
    } catch (const EngineError &e) {
        Dialogs::instance().warning(e.text());
        return;
    }
    const QString chosen =
        Dialogs::instance().saveFile(text("B_EXPORT_Caption").remove(QLatin1Char('&')), m_workFolder, userFileFilter());
    if (chosen.isEmpty())
        return;
    QString failure;
    {
        const WaitCursor wait;
        try {
            UserFile::exportTo(m_block, userFileName(chosen));
        } catch (const ExchangeError &e) {
            failure = e.text();
        } catch (const EngineError &e) {
            failure = e.text();
        }
    }
    if (!failure.isEmpty())
        Dialogs::instance().warning(failure);
}

void TF_Users_IO::readForImport()
{
    const QString file =
        Dialogs::instance().openFile(text("B_IMPORT_Caption").remove(QLatin1Char('&')), m_workFolder, userFileFilter());
    if (file.isEmpty())
        return;
    UserFile::Content content;
    QSet<int> known;
    QString failure;
    {
        const WaitCursor wait;
        try {
            content = UserFile::read(m_block, file);
            known = knownProfiles(m_block);
        } catch (const ExchangeError &e) {
            failure = e.text();
        } catch (const EngineError &e) {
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
    for (const auto &row : m_read.rows) {
        const QStringList cells = UserFile::listed(row);
        const QString profile = cells[kProfileColumn];
        addUser(cells, !profile.isEmpty() && !known.contains(profile.toInt()), kProfileColumn);
    }
    showFile(file, int(m_read.rows.size()));
    showImport(true);
}

void TF_Users_IO::confirm()
{
    showReportPage();
    clearReport();
    if (m_read.rows.isEmpty())
        return;
    ImportReport report;
    QString failure;
    {
        const WaitCursor wait;
        try {
            report = UserFile::import(m_block, m_read, deleteExisting());
        } catch (const ExchangeError &e) {
            failure = e.text();
        } catch (const EngineError &e) {
            failure = e.text();
        }
    }
    if (!failure.isEmpty()) {
        setStatus(failure);
        Dialogs::instance().warning(failure);
        return;
    }
    for (const ReportLine &line : report.lines) {
        addReportLine(line);
        setStatus(statusOf(line, false));
    }
    setStatus(T("F_Users_IO_FINISHED"));
}
