#include "editors/DeviceRules.h"

#include "platform/Dialogs.h"
#include "store/SharedTables.h"
#include "store/engine/EngineError.h"
#include "store/engine/Table.h"

void DeviceRules::refuseQuietly(const QString &text) const
{
    if (!context().interactive)
        Dialogs::instance().warning(text);
    throw Abort();
}

void DeviceRules::refuseWithInformation(const QString &text) const
{
    Dialogs::instance().information(text);
    throw Abort();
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
    const QString text = table.text(field).trimmed();
    table.setText(field, text.isEmpty() ? QString() : SharedTables::zeroFill(text, width));
}

void upperField(Table &table, const QString &field)
{
    if (!table.isNull(field))
        table.setText(field, table.text(field).toUpper());
}

} // namespace DeviceText
