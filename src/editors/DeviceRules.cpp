/*
 * Implements the checks shared by the device editors' rules and two rule sets built on them.
 * DeviceRules supplies the number forms and the two refusal styles, and DeviceText edits field
 * text in the record buffer. DeviceDescriptionRules blocks adds, deletes and any change of the
 * key, comparing the key at save with the one noted when the edit began. DeviceNumberRules
 * zero-fills a typed key to three characters when the field is left and accepts only one to three
 * figures.
 */
#include "editors/DeviceRules.h"

#include "frame/Lang.h"
#include "platform/Dialogs.h"
#include "store/SharedTables.h"
#include "store/engine/EngineError.h"
#include "store/engine/Table.h"

bool DeviceRules::isDeviceNumber(const QString &text)
{
    // E.g. "12", "1F" and "FFF" pass, while "", "1234" and "1A" fail; a lower-case "f" is accepted
    // too.
    if (text.isEmpty() || text.size() > 3)
        return false;
    for (const QChar c : text)
        if (!c.isDigit() && c.toUpper() != QLatin1Char('F'))
            return false;
    return true;
}

bool DeviceRules::isGroupNumber(const QVariant &value)
{
    bool ok = false;
    // A text that is not an integer fails toInt; e.g. "9" passes, while "10" and "x" fail.
    const int n = value.toString().toInt(&ok);
    return ok && n >= 0 && n <= kLastGroup;
}

void DeviceRules::refuseQuietly(const QString &text) const
{
    // In the windows a bare Abort abandons the operation with no message; otherwise refuse carries
    // the text.
    if (context().interactive)
        throw Abort();
    refuse(text);
}

void DeviceRules::refuseWithInformation(const QString &text) const
{
    // The dialog is shown whether or not the context is interactive, then the operation is
    // abandoned.
    Dialogs::instance().information(text);
    throw Abort();
}

int DeviceRules::rowsIn(const QString &suffix) const
{
    // Counts through a Table opened here, not through the editor's own.
    Table table(context().workFolder, tableFile(suffix));
    table.open();
    return table.recordCount();
}

QString DeviceRules::groupFixedText()
{
    return Lang::text(QStringLiteral("DEV_MSG_GROUP_FIXED"), QStringLiteral("The number of a group cannot be changed"));
}

namespace DeviceText {

bool digitsOnly(const QString &text) { return digitsOr(text, QString()); }

bool digitsOr(const QString &text, const QString &extra)
{
    for (const QChar c : text)
        if ((c < QLatin1Char('0') || c > QLatin1Char('9')) && !extra.contains(c))
            return false;
    return true;
}

void zeroFillField(Table &table, const QString &field, int width)
{
    // Trimmed first, so a text of only spaces is written back empty instead of being zero-filled.
    const QString text = table.text(field).trimmed();
    table.setText(field, text.isEmpty() ? QString() : SharedTables::zeroFill(text, width));
}

void upperField(Table &table, const QString &field)
{
    // A null field is left null rather than written as empty text.
    if (!table.isNull(field))
        table.setText(field, table.text(field).toUpper());
}

} // namespace DeviceText

// --- descriptions -------------------------------------------------------------

DeviceDescriptionRules::DeviceDescriptionRules(const EditorContext &context, const QString &keyField)
    : DeviceRules(context), m_keyField(keyField)
{
}

void DeviceDescriptionRules::beforeInsert(Table &)
{
    refuseQuietly(Lang::text(QStringLiteral("DEV_MSG_FIXED_ROWS"),
                             QStringLiteral("There is a description for every number: rows are neither added nor deleted")));
}

void DeviceDescriptionRules::checkDelete(Table &)
{
    refuseQuietly(Lang::text(QStringLiteral("DEV_MSG_FIXED_ROWS"),
                             QStringLiteral("There is a description for every number: rows are neither added nor deleted")));
}

// Notes the key when an edit begins, for checkSave to compare.
void DeviceDescriptionRules::beforeEdit(Table &table) { m_keyBeforeEdit = table.text(m_keyField); }

// Only the Edit state is compared; a key noted by an earlier edit does not apply to an insert.
void DeviceDescriptionRules::checkSave(Table &table)
{
    // The number names the relay or sensor: a row saved under another number
    // would leave one number without its row and give another two.
    if (table.state() == Table::State::Edit && table.text(m_keyField) != m_keyBeforeEdit)
        refuse(Lang::text(QStringLiteral("DEV_MSG_NUMBER_FIXED"), QStringLiteral("The number of a description cannot be changed")));
}

QString DeviceDescriptionRules::valueError(const QString &field, const QVariant &) const
{
    // Refuses any value typed into the key field, even an unchanged one, and accepts every other
    // field.
    if (field.compare(m_keyField, Qt::CaseInsensitive) == 0)
        return Lang::text(QStringLiteral("DEV_MSG_NUMBER_FIXED"), QStringLiteral("The number of a description cannot be changed"));
    return QString();
}

// --- tables kept by device number -----------------------------------------------

DeviceNumberRules::DeviceNumberRules(const EditorContext &context, const QString &keyField)
    : DeviceRules(context), m_keyField(keyField)
{
}

void DeviceNumberRules::fieldLeft(Table &table, const QString &field)
{
    // E.g. "5" left in the key field becomes "005"; a null key is left alone.
    if (field.compare(m_keyField, Qt::CaseInsensitive) == 0 && !table.isNull(m_keyField))
        table.setText(m_keyField, SharedTables::zeroFill(table.text(m_keyField), 3));
}

QString DeviceNumberRules::valueError(const QString &field, const QVariant &value) const
{
    if (field.compare(m_keyField, Qt::CaseInsensitive) != 0)
        return QString();
    const QString text = value.toString();
    // Figures only, so unlike isDeviceNumber an "F" is refused; e.g. "12" passes, while "1F" and
    // "1234" fail.
    bool figures = !text.isEmpty() && text.size() <= 3;
    for (const QChar c : text)
        figures = figures && c.isDigit();
    if (!figures)
        return Lang::text(QStringLiteral("DEV_MSG_KEY_FORM"), QStringLiteral("The number is one to three figures"));
    return QString();
}
