// Reading an .xlsx workbook: the zip archive through libzip, its XML parts
// streamed through QXmlStreamReader, so that a part is never held whole and
// a read stops as soon as a limit is passed.
#include "platform/SpreadsheetCellText.h"
#include "platform/SpreadsheetReaders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <zip.h>

#include <functional>

namespace Spreadsheet::Readers {

namespace {

// The size of each zip_fread. One buffer of this size is reused for the whole part.
constexpr int kChunk = 1024 * 1024;

QString megabytes(qint64 bytes) { return QStringLiteral("%1 MB").arg(bytes / (1024 * 1024)); }

// Owns the open zip archive and streams its parts. It holds `limits` by reference, so the Limits
// passed in must outlive it.
class Archive {
public:
    Archive(const QString &fileName, const Limits &limits) : m_file(fileName), m_limits(limits)
    {
        int code = 0;
        m_zip = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &code);
        if (!m_zip) {
            zip_error_t error;
            zip_error_init_with_code(&error, code);
            const QString detail = QString::fromUtf8(zip_error_strerror(&error));
            zip_error_fini(&error);
            // Failing to open or read the file counts as CannotOpen; any other libzip code means
            // the archive itself is damaged.
            throw Error(code == ZIP_ER_OPEN || code == ZIP_ER_READ ? Error::CannotOpen : Error::Damaged, m_file, detail);
        }
    }
    // The archive is opened read-only, so discarding it only releases it.
    ~Archive() { zip_discard(m_zip); }
    Archive(const Archive &) = delete;
    Archive &operator=(const Archive &) = delete;

    bool has(const QString &part) const
    {
        // Part names are matched without regard to case, here as in parse.
        return zip_name_locate(m_zip, part.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
    }

    // Streams one part through an XML reader; `onToken` sees every token
    // and may throw to stop the read.
    void parse(const QString &part, const std::function<void(QXmlStreamReader &)> &onToken) const
    {
        const QByteArray name = part.toUtf8();
        zip_stat_t st;
        zip_stat_init(&st);
        // The size is checked twice: once from the zip directory when it records one, and again
        // while bytes are read, because the recorded size may be absent or differ from the data.
        if (zip_stat(m_zip, name.constData(), ZIP_FL_NOCASE, &st) != 0)
            throw Error(Error::Damaged, m_file, QStringLiteral("the part %1 is missing").arg(part));
        if ((st.valid & ZIP_STAT_SIZE) && st.size > quint64(m_limits.maxPartBytes))
            throw Error(Error::TooLarge, m_file, megabytes(m_limits.maxPartBytes));
        zip_file_t *file = zip_fopen(m_zip, name.constData(), ZIP_FL_NOCASE);
        if (!file)
            throw Error(Error::Damaged, m_file, QString::fromUtf8(zip_error_strerror(zip_get_error(m_zip))));
        // Closes the part's stream on every way out of parse, including throws from onToken or the
        // XML error paths.
        struct Closer {
            zip_file_t *f;
            ~Closer() { zip_fclose(f); }
        } closer{file};

        QXmlStreamReader xml;
        // With namespace processing off, element and attribute names are compared as written in
        // the file, without namespace lookup.
        xml.setNamespaceProcessing(false);
        QByteArray buffer(kChunk, Qt::Uninitialized);
        qint64 total = 0;
        bool ended = false;
        for (;;) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            // The reader starts with no data, so the first readNext reports a premature end. That
            // error is the signal to feed the next chunk; the loop then retries the same token.
            if (token == QXmlStreamReader::Invalid) {
                if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && !ended) {
                    const zip_int64_t n = zip_fread(file, buffer.data(), zip_uint64_t(buffer.size()));
                    if (n < 0)
                        throw Error(Error::Damaged, m_file,
                                    QString::fromUtf8(zip_error_strerror(zip_file_get_error(file))));
                    // Once the part is exhausted, `ended` makes a further premature-end error fall
                    // through to the Damaged throw below, instead of reading again.
                    if (n == 0) {
                        ended = true;
                        continue;
                    }
                    total += n;
                    if (total > m_limits.maxPartBytes)
                        throw Error(Error::TooLarge, m_file, megabytes(m_limits.maxPartBytes));
                    // The chunk is copied into its own QByteArray so that the shared buffer can be
                    // overwritten by the next read.
                    xml.addData(QByteArray(buffer.constData(), qsizetype(n)));
                    continue;
                }
                throw Error(Error::Damaged, m_file,
                            QStringLiteral("%1, line %2 of %3").arg(xml.errorString()).arg(xml.lineNumber()).arg(part));
            }
            // EndDocument is the only normal way out. onToken never sees this token.
            if (token == QXmlStreamReader::EndDocument)
                return;
            onToken(xml);
        }
    }

private:
    QString m_file;
    const Limits &m_limits;
    zip_t *m_zip = nullptr;
};

// The relationships of a part: id → (type, target part path).
struct Relationship {
    QString type;
    QString target;
};

// Reads a .rels part into a map from Id to type and target. A missing .rels part gives an empty
// map rather than an error.
QHash<QString, Relationship> relationships(const Archive &archive, const QString &relsPart, const QString &baseDir)
{
    QHash<QString, Relationship> out;
    if (!archive.has(relsPart))
        return out;
    archive.parse(relsPart, [&](QXmlStreamReader &x) {
        if (x.tokenType() != QXmlStreamReader::StartElement || x.name() != QLatin1String("Relationship"))
            return;
        const QXmlStreamAttributes a = x.attributes();
        // External targets point outside the archive, so they are left out of the map.
        if (a.value(QLatin1String("TargetMode")) == QLatin1String("External"))
            return;
        QString target = a.value(QLatin1String("Target")).toString();
        // A leading slash makes the target relative to the archive root; any other target is taken
        // relative to baseDir. With base "xl/" and target "worksheets/sheet1.xml" the result is
        // "xl/worksheets/sheet1.xml", and cleanPath resolves any "../" in it.
        target = target.startsWith(QLatin1Char('/')) ? target.mid(1) : baseDir + target;
        out.insert(a.value(QLatin1String("Id")).toString(),
                   {a.value(QLatin1String("Type")).toString(), QDir::cleanPath(target)});
    });
    return out;
}

// Gives the folder of a part with its trailing slash, "xl/workbook.xml" → "xl/", or an empty
// string for a part at the root.
QString dirOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash + 1);
}

// Gives the path of a part's relationships: "xl/workbook.xml" → "xl/_rels/workbook.xml.rels". For
// a root part, slash is −1, so "a.xml" → "_rels/a.xml.rels".
QString relsOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

// Matches on the end of the type URI only. With several matches, the first one met in QHash
// iteration order is returned.
QString targetOfType(const QHash<QString, Relationship> &rels, const char *typeEnd)
{
    for (const Relationship &r : rels)
        if (r.type.endsWith(QLatin1String(typeEnd)))
            return r.target;
    return QString();
}

// The part paths this struct holds are relative to the archive root. The sharedStrings and styles
// paths stay empty when the workbook names none.
struct Workbook {
    bool date1904 = false;
    QString sheetPart;
    QString sharedStringsPart;
    QString stylesPart;
};

Workbook readWorkbook(const Archive &archive, const QString &fileName)
{
    // Finds the workbook through the package relationships; when those are absent or name none,
    // the conventional path is tried.
    QString bookPart = targetOfType(relationships(archive, QStringLiteral("_rels/.rels"), QString()), "/officeDocument");
    if (bookPart.isEmpty())
        bookPart = QStringLiteral("xl/workbook.xml");
    if (!archive.has(bookPart))
        throw Error(Error::NotASpreadsheet, fileName);

    Workbook book;
    int activeTab = 0;
    bool viewSeen = false;
    QStringList sheetIds;
    archive.parse(bookPart, [&](QXmlStreamReader &x) {
        if (x.tokenType() != QXmlStreamReader::StartElement)
            return;
        const QXmlStreamAttributes a = x.attributes();
        if (x.name() == QLatin1String("workbookPr")) {
            const auto v = a.value(QLatin1String("date1904"));
            // Only "1" and "true" switch on the 1904 date system; a missing attribute leaves it
            // off.
            book.date1904 = v == QLatin1String("1") || v == QLatin1String("true");
        } else if (x.name() == QLatin1String("workbookView") && !viewSeen) {
            // Only the first workbookView decides the active tab. A missing activeTab reads as 0.
            viewSeen = true;
            activeTab = a.value(QLatin1String("activeTab")).toInt();
        } else if (x.name() == QLatin1String("sheet")) {
            QString id;
            for (const QXmlStreamAttribute &attribute : a)
                if (attribute.name() == QLatin1String("id"))
                    id = attribute.value().toString();
            // Pushed even when empty, so that index i in sheetIds is still the i-th sheet element
            // and stays aligned with activeTab.
            sheetIds << id;
        }
    });
    const QHash<QString, Relationship> rels = relationships(archive, relsOf(bookPart), dirOf(bookPart));
    // Resolves a sheet index to a part path. Indexes out of range, unknown ids, and relationships
    // that are not worksheets (a chartsheet, for one) all give an empty string.
    auto worksheetAt = [&](int index) -> QString {
        if (index < 0 || index >= sheetIds.size())
            return QString();
        const Relationship r = rels.value(sheetIds[index]);
        return r.type.endsWith(QLatin1String("/worksheet")) ? r.target : QString();
    };
    // The sheet that was active when the workbook was saved; else the first worksheet.
    book.sheetPart = worksheetAt(activeTab);
    // This fallback runs only when the active tab did not resolve, and takes the first entry that
    // is a worksheet.
    for (int i = 0; book.sheetPart.isEmpty() && i < sheetIds.size(); ++i)
        book.sheetPart = worksheetAt(i);
    if (book.sheetPart.isEmpty())
        throw Error(Error::Damaged, fileName, QStringLiteral("the workbook has no worksheet"));
    book.sharedStringsPart = targetOfType(rels, "/sharedStrings");
    book.stylesPart = targetOfType(rels, "/styles");
    return book;
}

// Collects the shared strings in file order; a cell of type "s" holds an index into this list.
// When the workbook has no such part, the list is empty.
QStringList readSharedStrings(const Archive &archive, const QString &part)
{
    QStringList strings;
    if (part.isEmpty() || !archive.has(part))
        return strings;
    QString current;
    bool inItem = false, inText = false;
    int phonetic = 0;
    archive.parse(part, [&](QXmlStreamReader &x) {
        switch (x.tokenType()) {
        case QXmlStreamReader::StartElement:
            // Clearing `current` at each si keeps the text of one item from running into the next.
            if (x.name() == QLatin1String("si")) {
                inItem = true;
                current.clear();
            } else if (x.name() == QLatin1String("rPh")) {
                // A counter rather than a flag, so that t elements inside phonetic runs stay
                // excluded even when rPh elements nest.
                ++phonetic;
            } else if (x.name() == QLatin1String("t") && inItem && phonetic == 0) {
                // Every t in an item is concatenated, so a rich-text item made of several runs
                // becomes one plain string.
                inText = true;
            }
            break;
        case QXmlStreamReader::Characters:
            if (inText)
                current += x.text();
            break;
        case QXmlStreamReader::EndElement:
            if (x.name() == QLatin1String("si")) {
                // Every si adds exactly one entry, even an empty one, so that indexes match the
                // positions the sheet refers to.
                strings << current;
                inItem = false;
            } else if (x.name() == QLatin1String("rPh")) {
                --phonetic;
            } else if (x.name() == QLatin1String("t")) {
                inText = false;
            }
            break;
        default: break;
        }
    });
    return strings;
}

// The number format code of every cell style, by style index.
QStringList readCellFormats(const Archive &archive, const QString &part)
{
    QStringList formats;
    if (part.isEmpty() || !archive.has(part))
        return formats;
    // Custom formats are keyed by numFmtId. Style indexes follow the order of the xf elements
    // under cellXfs.
    QHash<int, QString> custom;
    QList<int> ids;
    // xf elements outside cellXfs (for example under cellStyleXfs) are not cell styles, so this
    // flag leaves them out.
    bool inCellXfs = false;
    archive.parse(part, [&](QXmlStreamReader &x) {
        if (x.tokenType() == QXmlStreamReader::StartElement) {
            const QXmlStreamAttributes a = x.attributes();
            if (x.name() == QLatin1String("numFmt"))
                custom.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
            else if (x.name() == QLatin1String("cellXfs"))
                inCellXfs = true;
            else if (x.name() == QLatin1String("xf") && inCellXfs)
                ids << a.value(QLatin1String("numFmtId")).toInt();
        } else if (x.tokenType() == QXmlStreamReader::EndElement && x.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    });
    for (const int id : ids)
        formats << (custom.contains(id) ? custom.value(id) : SpreadsheetCellText::builtinFormat(id));
    return formats;
}

// "AB12" → column 28, row 12; false when the reference is not one.
bool parseReference(QStringView ref, int *column, int *row)
{
    // Letters form a base-26 number with A = 1: "AB" → 1·26 + 2 = 28. At most three letters are
    // taken; a fourth is rejected.
    int col = 0, letters = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i, ++letters) {
        const QChar c = ref[i].toUpper();
        if (c < QLatin1Char('A') || c > QLatin1Char('Z') || letters >= 3)
            return false;
        col = col * 26 + (c.unicode() - 'A' + 1);
    }
    // A reference must have letters followed by a row number: "AB" alone, or "12" alone, is
    // refused.
    if (letters == 0 || i == ref.size())
        return false;
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (!ok || r <= 0)
        return false;
    *column = col;
    *row = r;
    return true;
}

// The kinds of cell the sheet XML marks with its "t" attribute.
enum class CellType { Number, Shared, Inline, Formula, Boolean, Error, Date };

// An empty or missing attribute means a number. Any unknown value, "e" included, maps to Error,
// whose cell text is empty.
CellType cellType(QStringView t)
{
    if (t.isEmpty() || t == QLatin1String("n"))
        return CellType::Number;
    if (t == QLatin1String("s"))
        return CellType::Shared;
    if (t == QLatin1String("inlineStr"))
        return CellType::Inline;
    if (t == QLatin1String("str"))
        return CellType::Formula;
    if (t == QLatin1String("b"))
        return CellType::Boolean;
    if (t == QLatin1String("d"))
        return CellType::Date;
    return CellType::Error;
}

// The worksheet's rows, read token by token. Cells are the bulk of a sheet,
// so their elements are told apart by their one- or two-letter names first.
class SheetReader {
public:
    // Holds the shared strings, formats and limits by reference, so all three must outlive the
    // reader. The m_general list has one flag per entry of m_formats.
    SheetReader(const QString &fileName, const Limits &limits, const QStringList &shared, const QStringList &formats,
                bool date1904)
        : m_file(fileName), m_limits(limits), m_shared(shared), m_formats(formats), m_date1904(date1904)
    {
        // Most cells show numbers in General: tell those styles once.
        for (const QString &f : m_formats)
            m_general << (f.isEmpty() || f.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0);
    }

    // Receives every token of the sheet part in order. Characters are collected only while inside
    // a value or an inline text element.
    void token(QXmlStreamReader &x)
    {
        switch (x.tokenType()) {
        case QXmlStreamReader::StartElement: start(x); break;
        case QXmlStreamReader::Characters:
            if (m_inValue || m_inText)
                m_value += x.text();
            break;
        case QXmlStreamReader::EndElement: end(x); break;
        default: break;
        }
    }

    // Moves the rows out, so it is meant to be called once, after the sheet has been parsed.
    List take() { return std::move(m_list); }

private:
    void start(QXmlStreamReader &x)
    {
        const QStringView name = x.name();
        if (name.size() == 1) {
            switch (name.front().unicode()) {
            case 'c':
                if (m_inData)
                    startCell(x.attributes());
                return;
            // Values count only inside sheetData; a v met elsewhere leaves m_inValue false, and
            // its text is not collected.
            case 'v': m_inValue = m_inData; return;
            // Inline text is collected only inside is, and not inside a phonetic run.
            case 't': m_inText = m_inInline && m_phonetic == 0; return;
            default: return;
            }
        }
        if (name == QLatin1String("is"))
            m_inInline = m_inData;
        else if (name == QLatin1String("row") && m_inData)
            startRow(x.attributes());
        else if (name == QLatin1String("rPh"))
            ++m_phonetic;
        else if (name == QLatin1String("sheetData"))
            m_inData = true;
    }

    void end(QXmlStreamReader &x)
    {
        const QStringView name = x.name();
        if (name.size() == 1) {
            switch (name.front().unicode()) {
            case 'c':
                if (m_inData)
                    finishCell();
                return;
            case 'v': m_inValue = false; return;
            case 't': m_inText = false; return;
            default: return;
            }
        }
        if (name == QLatin1String("is"))
            m_inInline = false;
        else if (name == QLatin1String("rPh"))
            --m_phonetic;
        else if (name == QLatin1String("sheetData"))
            m_inData = false;
    }

    // A row without "r" follows the previous one; a numbered row may jump ahead. The column is
    // reset, so the first unnamed cell in the row becomes column 1.
    void startRow(const QXmlStreamAttributes &a)
    {
        const QStringView r = a.value(QLatin1String("r"));
        if (r.isEmpty()) {
            ++m_row;
        } else {
            bool ok = false;
            m_row = r.toInt(&ok);
            if (!ok || m_row <= 0)
                throw Error(Error::Damaged, m_file, QStringLiteral("a row numbered \"%1\"").arg(r.toString()));
        }
        m_column = 0;
    }

    // Type and style are reset for each cell, so a cell without those attributes does not inherit
    // them from the one before.
    void startCell(const QXmlStreamAttributes &a)
    {
        m_type = CellType::Number;
        m_style = 0;
        bool named = false;
        for (const QXmlStreamAttribute &attribute : a) {
            const QStringView name = attribute.name();
            if (name.size() != 1)
                continue;
            switch (name.front().unicode()) {
            case 'r':
                named = true;
                // A cell reference sets the row as well as the column, overriding the current row.
                if (!parseReference(attribute.value(), &m_column, &m_row))
                    throw Error(Error::Damaged, m_file,
                                QStringLiteral("a cell named \"%1\"").arg(attribute.value().toString()));
                break;
            case 't': m_type = cellType(attribute.value()); break;
            case 's': m_style = attribute.value().toInt(); break;
            default: break;
            }
        }
        if (!named)
            ++m_column;
        // Resizing to zero keeps the buffer's capacity for the next cell's text.
        m_value.resize(0);
    }

    // Gives an empty code for a style index outside the table, the same code an unknown format
    // would get.
    QString formatOfStyle() const { return m_style >= 0 && m_style < m_formats.size() ? m_formats[m_style] : QString(); }

    QString numberText(QStringView v) const
    {
        // A style index out of range falls back to General. When `general` is false, m_style is
        // therefore a valid index into m_formats.
        const bool general = m_style < 0 || m_style >= m_general.size() || m_general[m_style];
        // Whole numbers in General, the usual case, are shown as they are written.
        if (general && v.size() <= 15) {
            qsizetype i = v.front() == QLatin1Char('-') ? 1 : 0;
            // Takes the shortcut only for plain integers without a leading zero ("0" itself
            // excepted), so "007" and "1.5" go through the double path. Fifteen characters keep
            // the shortcut to integers a double holds exactly.
            bool digits = i < v.size() && (v[i] != QLatin1Char('0') || v.size() == i + 1);
            for (; digits && i < v.size(); ++i)
                digits = v[i] >= QLatin1Char('0') && v[i] <= QLatin1Char('9');
            if (digits)
                return v == QLatin1String("-0") ? QStringLiteral("0") : v.toString();
        }
        bool ok = false;
        const double number = v.toDouble(&ok);
        if (!ok)
            throw Error(Error::Damaged, m_file, QStringLiteral("a number written \"%1\"").arg(v.left(40).toString()), m_row,
                        m_column);
        if (general)
            return SpreadsheetCellText::general(number);
        return SpreadsheetCellText::format(number, m_formats[m_style], m_date1904);
    }

    QString cellText() const
    {
        // Trimmed for parsing. Inline and formula strings below return the untrimmed text, so
        // their spaces are kept.
        const QStringView v = QStringView(m_value).trimmed();
        switch (m_type) {
        case CellType::Number: return v.isEmpty() ? QString() : numberText(v);
        case CellType::Shared: {
            if (v.isEmpty())
                return QString();
            bool ok = false;
            const int index = v.toInt(&ok);
            if (!ok || index < 0 || index >= m_shared.size())
                throw Error(Error::Damaged, m_file, QStringLiteral("a text that is not in the workbook"), m_row, m_column);
            return m_shared[index];
        }
        case CellType::Inline:
        case CellType::Formula: return m_value;
        case CellType::Boolean:
            // Only "0" reads as FALSE; any other non-empty value shows TRUE.
            return v.isEmpty() ? QString() : (v == QLatin1String("0") ? QStringLiteral("FALSE") : QStringLiteral("TRUE"));
        case CellType::Error: return QString();
        case CellType::Date: {
            const QDateTime when = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
            const QString format = formatOfStyle();
            // An unparsable timestamp, or a style that is not a date format, shows the stored text
            // as it is.
            if (!when.isValid() || !SpreadsheetCellText::isDateFormat(format))
                return v.toString();
            // Converts to a serial day count from 1899-12-30: 12:00 on that base day gives 0.5.
            // The serial is always computed on the 1900 base, hence `false` below.
            const QDateTime base(QDate(1899, 12, 30), QTime(0, 0), when.timeSpec());
            return SpreadsheetCellText::format(double(base.msecsTo(when)) / 86400000.0, format, false);
        }
        }
        return QString();
    }

    void finishCell()
    {
        // Empty cells are dropped before any limit or count, so they cost nothing toward maxCells.
        QString text = cellText();
        if (text.isEmpty())
            return;
        // Row and column are one-based here, so `>` allows exactly maxRows rows and maxColumns
        // columns.
        if (m_row > m_limits.maxRows)
            throw Error(Error::TooManyRows, m_file, QString::number(m_limits.maxRows));
        if (m_column > m_limits.maxColumns)
            throw Error(Error::TooManyColumns, m_file, QString::number(m_limits.maxColumns));
        if (++m_cells > m_limits.maxCells)
            throw Error(Error::TooLarge, m_file, QStringLiteral("%1 cells").arg(m_limits.maxCells));
        // Rows and cells are grown only up to this cell; the gaps in between become empty strings.
        if (m_list.rows.size() < m_row)
            m_list.rows.resize(m_row);
        QStringList &row = m_list.rows[m_row - 1];
        if (row.size() < m_column)
            row.resize(m_column);
        row[m_column - 1] = std::move(text);
    }

    QString m_file;
    const Limits &m_limits;
    const QStringList &m_shared;
    const QStringList &m_formats;
    QList<bool> m_general;
    bool m_date1904;
    List m_list;
    qint64 m_cells = 0;
    bool m_inData = false, m_inValue = false, m_inInline = false, m_inText = false;
    int m_phonetic = 0;
    int m_row = 0, m_column = 0, m_style = 0;
    CellType m_type = CellType::Number;
    QString m_value;
};

} // namespace

// The workbook part must be read first, because it names the other parts. The shared strings and
// formats are locals that outlive the SheetReader, which holds references to them.
List readXlsx(const QString &fileName, const Limits &limits)
{
    const Archive archive(fileName, limits);
    const Workbook book = readWorkbook(archive, fileName);
    const QStringList shared = readSharedStrings(archive, book.sharedStringsPart);
    const QStringList formats = readCellFormats(archive, book.stylesPart);

    SheetReader reader(fileName, limits, shared, formats, book.date1904);
    archive.parse(book.sheetPart, [&reader](QXmlStreamReader &x) { reader.token(x); });
    List list = reader.take();
    // Trims and pads the rows to the sheet's used range, and applies the total cell limit to that
    // shape.
    squareUp(list, limits, fileName);
    return list;
}

} // namespace Spreadsheet::Readers
