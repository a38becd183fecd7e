// veltrona-cli export: one report of a block written to a spreadsheet.
#include "cli/CliCommand.h"
#include "cli/ExchangeCli.h"

#include "exchange/ExchangeError.h"
#include "exchange/Reports.h"
#include "platform/Spreadsheet.h"

namespace {

// Expects exactly REPORT, INSTALLATION.axo, BLOCK and OUT.xlsx. The report key is upper-cased
// before lookup, so lower-case keys are accepted.
int exportReport(Cli::Context &c)
{
    if (c.args.size() != 4) {
        c.err << "usage: veltrona-cli export REPORT INSTALLATION.axo BLOCK OUT.xlsx\n";
        return Cli::BadInput;
    }
    const QString key = c.args[0].toUpper();
    if (!Reports::isReport(key)) {
        c.err << "veltrona-cli: unknown report " << c.args[0] << "; the reports are " << Reports::keys().join(QLatin1Char(' '))
              << "\n";
        return Cli::BadInput;
    }
    UsersExchange::Block block;
    // openBlock() fills the block's folder and prefix, or returns the exit code after printing its
    // own message.
    if (const int rc = ExchangeCli::openBlock(c, c.args[1], c.args[2], &block))
        return rc;
    // xlsxFileName() may change the name given. When it does, stderr tells the name actually
    // written, and the summary line always shows the real file.
    const QString out = Spreadsheet::xlsxFileName(c.args[3]);
    const Reports::Report report = Reports::build(key, block.folder, block.prefix);
    try {
        Spreadsheet::writeList(out, Reports::toList(report));
    } catch (const Spreadsheet::Error &e) {
        c.err << "veltrona-cli: " << e.text() << "\n";
        return Cli::Failed;
    }
    if (out != c.args[3])
        c.err << "veltrona-cli: written as " << out << "\n";
    c.out << "report\trows\tfile\n" << key << '\t' << report.rows.size() << '\t' << out << '\n';
    return Cli::Ok;
}

Cli::Registration reg{{QStringLiteral("export"), QStringLiteral("export REPORT INSTALLATION.axo BLOCK OUT.xlsx"),
                       exportReport}};

} // namespace
