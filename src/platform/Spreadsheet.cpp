/*
 * Writes a list to an .xlsx workbook through libxlsxwriter, into a temporary part file beside the
 * target that is flushed and renamed over it only at the end. Reading tells the kind of workbook
 * by its leading bytes and hands the file to the xlsx or xls reader. squareUp trims trailing empty
 * cells and rows, enforces the cell limit and pads rows to equal width. Every failure is thrown as
 * an Error carrying a code, the file, a detail and an optional 1-based cell.
 */
#include "platform/Spreadsheet.h"

#include "platform/SpreadsheetReaders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cstdio>
#include <unistd.h>

namespace Spreadsheet {

// --- errors ------------------------------------------------------------------

namespace {
QString defaultText(Error::Code code, const QString &detail)
{
    // Codes whose text has no %1 ignore the detail; a value outside the enum falls through to the
    // bare detail.
    switch (code) {
    case Error::CannotOpen: return QStringLiteral("the file cannot be opened");
    case Error::NotASpreadsheet: return QStringLiteral("the file is not a spreadsheet (.xlsx or .xls)");
    case Error::Damaged: return QStringLiteral("the spreadsheet is damaged (%1)").arg(detail);
    case Error::TooLarge: return QStringLiteral("the spreadsheet expands beyond %1; it is not read").arg(detail);
    case Error::TooManyRows: return QStringLiteral("the sheet has more than %1 rows").arg(detail);
    case Error::TooManyColumns: return QStringLiteral("the sheet has more than %1 columns").arg(detail);
    case Error::CellTooLong: return QStringLiteral("the text is longer than a cell can hold");
    case Error::CannotWrite: return QStringLiteral("the file cannot be written (%1)").arg(detail);
    }
    return detail;
}
} // namespace

// what() holds the file and the reason without the cell position; text() adds the row and column.
Error::Error(Code code, const QString &file, const QString &detail, int row, int column)
    : std::runtime_error(QString(file + QStringLiteral(": ") + defaultText(code, detail)).toStdString()),
      m_code(code), m_file(file), m_detail(detail), m_row(row), m_column(column)
{
}

QString Error::text() const
{
    QString where;
    // A column is named only together with its row; a row alone still gives "row N: ".
    if (m_row > 0 && m_column > 0)
        where = QStringLiteral("row %1, column %2: ").arg(m_row).arg(columnName(m_column));
    else if (m_row > 0)
        where = QStringLiteral("row %1: ").arg(m_row);
    return m_file + QStringLiteral(": ") + where + defaultText(m_code, m_detail);
}

// --- names -------------------------------------------------------------------

QString columnName(int column)
{
    QString name;
    // Bijective base 26: each step takes the last letter from (n-1)%26 and continues with
    // (n-1)/26. For 28: 27%26=1 gives "B", then n=1 and 0%26 gives "A", so "AB". Zero or a
    // negative column gives empty text.
    for (int n = column; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(QLatin1Char('A').unicode() + (n - 1) % 26));
    return name;
}

QString xlsxFileName(const QString &chosen)
{
    const QFileInfo info(chosen);
    const QString suffix = info.suffix().toLower();
    if (suffix == QLatin1String("xlsx"))
        return chosen;
    if (suffix == QLatin1String("xls"))
        return chosen.left(chosen.size() - 3) + QStringLiteral("xlsx");
    if (suffix.isEmpty())
        return chosen.endsWith(QLatin1Char('.')) ? chosen + QStringLiteral("xlsx") : chosen + QStringLiteral(".xlsx");
    return chosen;
}

QString saveFilter() { return QStringLiteral("Excel files|*.xlsx"); }
QString openFilter() { return QStringLiteral("Excel files|*.xlsx;*.xls"); }

// --- writing -------------------------------------------------------------------

namespace {

// The temporary file that becomes the workbook; removed unless renamed.
class PartFile {
public:
    explicit PartFile(const QString &target) : m_target(target) {}
    // Removes the part whenever commit() has not succeeded, including when an exception unwinds
    // writeList.
    ~PartFile()
    {
        if (!m_path.isEmpty())
            QFile::remove(m_path);
    }
    bool create()
    {
        // The part is created in the target's own folder so the final rename stays within one file
        // system.
        QTemporaryFile file(QFileInfo(m_target).absolutePath() + QStringLiteral("/.veltrona-XXXXXX.part"));
        // Without this QTemporaryFile would delete the file when `file` goes out of scope; only
        // the name is kept, and libxlsxwriter opens it again by that name.
        file.setAutoRemove(false);
        if (!file.open())
            return false;
        m_path = file.fileName();
        return true;
    }
    QString path() const { return m_path; }
    // Flushes the written file to the disk and puts it in place of the target.
    bool commit()
    {
        QFile written(m_path);
        // The workbook has been closed by libxlsxwriter; reopening it gives a descriptor to fsync,
        // so the data is on disk before the rename makes it visible under the target name.
        if (!written.open(QIODevice::ReadWrite) || ::fsync(written.handle()) != 0)
            return false;
        written.close();
        // QTemporaryFile creates the file readable by its owner only; the workbook gets the usual
        // owner-write, all-read permissions.
        written.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                               | QFileDevice::ReadOther);
        // On POSIX, rename replaces an existing target in one step, so readers see either the old
        // workbook or the new one.
        if (std::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(m_target).constData()) != 0)
            return false;
        // With the path cleared, the destructor no longer removes the renamed workbook.
        m_path.clear();
        return true;
    }

private:
    QString m_target;
    QString m_path;
};

// The longest text a cell holds.
constexpr int kMaxCellText = 32767;

} // namespace

void writeList(const QString &fileName, const List &list)
{
    PartFile part(fileName);
    if (!part.create())
        throw Error(Error::CannotWrite, fileName, QStringLiteral("no file can be created in its folder"));

    lxw_workbook_options options{};
    // In constant-memory mode libxlsxwriter writes out each row as it goes, which needs rows in
    // ascending order, as the loop below writes them.
    options.constant_memory = LXW_TRUE;
    const QByteArray tempDir = QFile::encodeName(QDir::tempPath());
    // options holds a pointer into tempDir, which stays alive until writeList returns.
    options.tmpdir = const_cast<char *>(tempDir.constData());
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(part.path()).constData(), &options);
    if (!book)
        throw Error(Error::CannotWrite, fileName, QStringLiteral("out of memory"));
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    lxw_format *bold = nullptr;
    if (list.headingRow) {
        bold = workbook_add_format(book);
        format_set_bold(bold);
        worksheet_freeze_panes(sheet, 1, 0);
    }
    // A width of zero or less leaves that column at the default width.
    for (int c = 0; c < list.widths.size(); ++c)
        if (list.widths[c] > 0)
            worksheet_set_column_pixels(sheet, lxw_col_t(c), lxw_col_t(c), uint32_t(list.widths[c]), nullptr);

    // Each failure after the workbook exists goes through fail, which closes the workbook before
    // throwing; the PartFile destructor then removes the part.
    auto fail = [&](const QString &detail, int row = 0, int column = 0, Error::Code code = Error::CannotWrite) {
        workbook_close(book);
        throw Error(code, fileName, detail, row, column);
    };
    for (int r = 0; r < list.rows.size(); ++r) {
        const QStringList &cells = list.rows[r];
        lxw_format *format = r == 0 && list.headingRow ? bold : nullptr;
        for (int c = 0; c < cells.size(); ++c) {
            // Empty texts write no cell at all.
            if (cells[c].isEmpty())
                continue;
            // The length is counted in UTF-16 units of the QString. The cell is reported 1-based:
            // r=0, c=2 becomes row 1, column C.
            if (cells[c].size() > kMaxCellText)
                fail(QString(), r + 1, c + 1, Error::CellTooLong);
            const QByteArray utf8 = cells[c].toUtf8();
            const lxw_error rc = worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), utf8.constData(), format);
            if (rc != LXW_NO_ERROR)
                fail(QString::fromUtf8(lxw_strerror(rc)), r + 1, c + 1);
        }
    }
    // The file is complete only after workbook_close, so its result decides whether the write
    // succeeded.
    const lxw_error rc = workbook_close(book);
    if (rc != LXW_NO_ERROR)
        throw Error(Error::CannotWrite, fileName, QString::fromUtf8(lxw_strerror(rc)));
    if (!part.commit())
        throw Error(Error::CannotWrite, fileName, QStringLiteral("it cannot be put in place"));
}

// --- reading -------------------------------------------------------------------

List readList(const QString &fileName, const Limits &limits)
{
    QFile file(fileName);
    // isFile() turns away directories and missing paths before any open is tried.
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly))
        throw Error(Error::CannotOpen, fileName);
    // Eight bytes are enough to tell the two kinds apart; a shorter file gives a shorter head,
    // which matches neither.
    const QByteArray head = file.read(8);
    file.close();
    static const QByteArray zip("PK\x03\x04", 4);
    static const QByteArray compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    // Content decides, not the name: a head beginning with the bytes in `zip` goes to the xlsx
    // reader, a head equal to the eight bytes in `compound` to the xls reader.
    if (head.startsWith(zip))
        return Readers::readXlsx(fileName, limits);
    if (head == compound)
        return Readers::readXls(fileName, limits);
    throw Error(Error::NotASpreadsheet, fileName);
}

void Readers::squareUp(List &list, const Limits &limits, const QString &fileName)
{
    // lastRow ends up as the 1-based number of the last row with any text; columns is the widest
    // row after trimming.
    qsizetype lastRow = 0, columns = 0;
    for (qsizetype r = 0; r < list.rows.size(); ++r) {
        QStringList &row = list.rows[r];
        // Trailing empty cells are dropped so they cannot widen the list.
        while (!row.isEmpty() && row.last().isEmpty())
            row.removeLast();
        if (!row.isEmpty()) {
            lastRow = r + 1;
            columns = qMax(columns, row.size());
        }
    }
    // The limit applies to the trimmed list. For example, 1000 rows whose widest row has 3000
    // cells make 3 000 000 cells, more than the default 2 000 000.
    if (lastRow * columns > limits.maxCells)
        throw Error(Error::TooLarge, fileName, QStringLiteral("%1 cells").arg(limits.maxCells));
    // Only empty rows after the last non-empty one go; empty rows in between stay.
    list.rows.resize(lastRow);
    for (QStringList &row : list.rows)
        while (row.size() < columns)
            row.append(QString());
}

} // namespace Spreadsheet
