// Figures of the spreadsheet exchange, side by side with openpyxl doing the
// same work in the same run: writing the users report of 1020 users, reading
// a 1020-row users spreadsheet, and a whole users import of 1020 rows.
#include "BenchKit.h"
#include "exchange/Reports.h"
#include "exchange/UserSheet.h"
#include "platform/PythonPeer.h"
#include "platform/Spreadsheet.h"
#include "support/TestPaths.h"
#include "support/TransferFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTextStream>

#include <algorithm>

namespace {

using BenchKit::median;

using BenchKit::medianMs;

QString ms(double v) { return QString::number(v, 'f', 1) + QStringLiteral(" ms"); }

// openpyxl's own time for the same work, measured inside the interpreter
// (its start-up and the reading of the cells to write are not counted).
const char *const kPeer = R"py(
import sys, json, time, statistics, openpyxl
what, data, out = sys.argv[1], sys.argv[2], sys.argv[3]
times = []
for i in range(5):
    if what == 'write':
        rows = json.load(open(data))
        t = time.perf_counter()
        wb = openpyxl.Workbook(); ws = wb.active
        for r in rows: ws.append(r)
        wb.save(out)
    else:
        t = time.perf_counter()
        ws = openpyxl.load_workbook(data).active
        rows = [['' if v is None else str(v) for v in row] for row in ws.iter_rows(values_only=True)]
    times.append((time.perf_counter() - t) * 1000)
print(statistics.median(times))
)py";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    TestFolders folders;
    if (!folders.isValid()) {
        out << "cannot prepare folders: " << folders.error() << "\n";
        return 1;
    }
    const QString work = folders.workDir();
    TransferFixture::createBlock(work);
    TransferFixture::fillBlock(work, UsersExchange::kMaxUsers);
    const UsersExchange::Block block{work, TransferFixture::prefix()};

    // 1. The users report (RES1) of 1020 users to a spreadsheet file.
    const QString ours = work + QStringLiteral("res1.xlsx");
    const double write = medianMs(9, [&] {
        Spreadsheet::writeList(ours, Reports::toList(Reports::build(QStringLiteral("RES1"), work, block.prefix)));
    });
    const Reports::Report report = Reports::build(QStringLiteral("RES1"), work, block.prefix);
    QJsonArray rows;
    for (const QStringList &r : report.rows)
        rows.append(QJsonArray::fromStringList(r));
    QFile json(work + QStringLiteral("res1.json"));
    if (!json.open(QIODevice::WriteOnly))
        return 1;
    json.write(QJsonDocument(rows).toJson(QJsonDocument::Compact));
    json.close();
    const PythonPeer::Result peerWrite =
        PythonPeer::run(QString::fromLatin1(kPeer), {"write", json.fileName(), work + QStringLiteral("res1_peer.xlsx")});
    if (!peerWrite.ok()) {
        out << "openpyxl failed: " << peerWrite.err << "\n";
        return 1;
    }
    const double peerWriteMs = peerWrite.out.trimmed().toDouble();
    out << "write RES1, 1020 users x 18 cells (table read included): " << ms(write) << "   openpyxl writing the same cells: "
        << ms(peerWriteMs) << "   ratio " << QString::number(write / peerWriteMs, 'f', 3) << " (target <= 0.2)\n";

    // 2. Reading a 1020-row users spreadsheet written by openpyxl.
    const QString sheet = work + QStringLiteral("users_peer.xlsx");
    const PythonPeer::Result made = PythonPeer::workbook(sheet, QStringLiteral(R"py(
ws.append(['N', 'Name', 'Code', 'Profile', 'Lift', 'Floor', 'Door'])
for i in range(1020): ws.append(['%05d' % (i + 1), 'USER %d' % i, 100000 + i, i % 64, i % 15, '%02d' % (i % 20), i % 100])
)py"));
    if (!made.ok()) {
        out << "openpyxl failed: " << made.err << "\n";
        return 1;
    }
    qsizetype readRows = 0;
    const double read = medianMs(9, [&] { readRows = Spreadsheet::readList(sheet).rows.size(); });
    const PythonPeer::Result peerRead = PythonPeer::run(QString::fromLatin1(kPeer), {"read", sheet, QString()});
    if (!peerRead.ok() || readRows != 1021) {
        out << "reading failed: " << peerRead.err << "\n";
        return 1;
    }
    const double peerReadMs = peerRead.out.trimmed().toDouble();
    out << "read a 1020-row users spreadsheet: " << ms(read) << "   openpyxl reading it: " << ms(peerReadMs) << "   ratio "
        << QString::number(read / peerReadMs, 'f', 3) << " (target <= 0.2)\n";

    // 3. The whole import: read, check, "Delete existing users", 1020 rows in one transaction.
    int imported = 0;
    const double import = medianMs(5, [&] {
        const UserSheet::Prepared prepared = UserSheet::prepare(block, UserSheet::read(sheet));
        imported = UserSheet::import(block, prepared, true, {}).imported;
    });
    out << "users import of 1020 rows (read, check, replace, write): " << ms(import) << " (" << imported
        << " imported; target <= 300 ms)\n";
    return imported == UsersExchange::kMaxUsers ? 0 : 1;
}
