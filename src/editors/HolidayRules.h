#pragma once

#include "editors/EditorRules.h"

// The holiday editor's rules on one of its two tables: the individual days
// (`_Hday`, at most 20) or the periods (`_Hper`, at most 2). A row beyond
// the limit is not started; the window says nothing (the grid simply takes
// no more rows), the command line says why.
class HolidayRules : public EditorRules {
public:
    enum class Kind { Days, Periods };
    HolidayRules(const EditorContext &context, Kind which);

    void beforeInsert(Table &table) override;
    QString valueError(const QString &field, const QVariant &value) const override;

    // The day fields of the table ("DIA"; "START", "END").
    QStringList dayFields() const;

private:
    Kind m_which;
};
