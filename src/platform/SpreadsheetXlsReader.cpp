// Reading a legacy .xls workbook through FreeXL: its first worksheet.
#include "platform/SpreadsheetCellText.h"
#include "platform/SpreadsheetReaders.h"

#include <QFile>
#include <QFileInfo>

#include <freexl.h>

namespace Spreadsheet::Readers {

namespace {

// Turns a FreeXL return code into the detail text of an Error; codes without a case of their own
// are shown by number.
QString freexlText(int rc)
{
    switch (rc) {
    case FREEXL_INSUFFICIENT_MEMORY: return QStringLiteral("out of memory");
    case FREEXL_CRAFTED_FILE: return QStringLiteral("the file is crafted to be misread");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND: return QStringLiteral("no workbook in the file");
    case FREEXL_UNSUPPORTED_CHARSET: return QStringLiteral("its character set is not supported");
    case FREEXL_INVALID_CHARACTER: return QStringLiteral("a text with an invalid character");
    default: return QStringLiteral("error %1 of the .xls reader").arg(rc);
    }
}

// Owns one FreeXL handle for the life of a read, so the handle is closed even when a later step
// throws.
class Workbook {
public:
    explicit Workbook(const QString &fileName) : m_file(fileName)
    {
        // Any failure to open throws. Only a missing file counts as CannotOpen; every other code
        // is treated as a damaged workbook.
        const int rc = freexl_open(QFile::encodeName(fileName).constData(), &m_handle);
        if (rc != FREEXL_OK) {
            // FreeXL may have set the handle before failing, so it is closed here; the destructor
            // would never run for a constructor that throws.
            if (m_handle)
                freexl_close(m_handle);
            m_handle = nullptr;
            throw Error(rc == FREEXL_FILE_NOT_FOUND ? Error::CannotOpen : Error::Damaged, fileName, freexlText(rc));
        }
    }
    ~Workbook()
    {
        if (m_handle)
            freexl_close(m_handle);
    }
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    const void *handle() const { return m_handle; }
    // Every FreeXL call after opening goes through this check, so a single bad code aborts the
    // whole read with Error::Damaged.
    void check(int rc) const
    {
        if (rc != FREEXL_OK)
            throw Error(Error::Damaged, m_file, freexlText(rc));
    }

private:
    QString m_file;
    const void *m_handle = nullptr;
};

} // namespace

List readXls(const QString &fileName, const Limits &limits)
{
    // Checks the size on disk before FreeXL opens the file, so a workbook over the limit is never
    // parsed at all.
    if (QFileInfo(fileName).size() > limits.maxFileBytes)
        throw Error(Error::TooLarge, fileName, QStringLiteral("%1 MB").arg(limits.maxFileBytes / (1024 * 1024)));
    const Workbook book(fileName);
    unsigned int info = 0;
    // The same `info` variable is reused: first it holds the password state, then the sheet count.
    book.check(freexl_get_info(book.handle(), FREEXL_BIFF_PASSWORD, &info));
    if (info == FREEXL_BIFF_OBFUSCATED)
        throw Error(Error::Damaged, fileName, QStringLiteral("the workbook is protected by a password"));
    book.check(freexl_get_info(book.handle(), FREEXL_BIFF_SHEET_COUNT, &info));
    if (info == 0)
        throw Error(Error::Damaged, fileName, QStringLiteral("the workbook has no worksheet"));
    // Index 0 is the first worksheet; the active tab saved in the workbook is not consulted.
    book.check(freexl_select_active_worksheet(book.handle(), 0));
    unsigned int rows = 0;
    unsigned short columns = 0;
    book.check(freexl_worksheet_dimensions(book.handle(), &rows, &columns));

    List list;
    qint64 cells = 0;
    // Walks every cell in the sheet's dimensions. Each row is appended, even an empty one, so that
    // list row r stays sheet row r.
    for (unsigned int r = 0; r < rows; ++r) {
        QStringList row;
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
            book.check(freexl_get_cell_value(book.handle(), r, c, &value));
            QString text;
            switch (value.type) {
            case FREEXL_CELL_INT: text = QString::number(value.value.int_value); break;
            case FREEXL_CELL_DOUBLE: text = SpreadsheetCellText::general(value.value.double_value); break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            // FreeXL delivers dates and times as ready-made text, so they take the same path as
            // plain strings.
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME: text = QString::fromUtf8(value.value.text_value); break;
            default: break;
            }
            // Blank cells are skipped before any limit check, so they neither count toward
            // maxCells nor trip the row and column limits.
            if (text.isEmpty())
                continue;
            // r and c are zero-based here, hence `>=`: with maxRows 100, the last allowed row
            // index is 99.
            if (int(r) >= limits.maxRows)
                throw Error(Error::TooManyRows, fileName, QString::number(limits.maxRows));
            if (int(c) >= limits.maxColumns)
                throw Error(Error::TooManyColumns, fileName, QString::number(limits.maxColumns));
            if (++cells > limits.maxCells)
                throw Error(Error::TooLarge, fileName, QStringLiteral("%1 cells").arg(limits.maxCells));
            // A row grows only up to its last non-empty cell; squareUp later pads all rows to the
            // same width.
            if (row.size() <= c)
                row.resize(c + 1);
            row[c] = text;
        }
        list.rows.append(row);
    }
    squareUp(list, limits, fileName);
    return list;
}

} // namespace Spreadsheet::Readers
