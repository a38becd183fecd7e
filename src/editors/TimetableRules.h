#pragma once

#include "editors/EditorRules.h"

// The timetable editor's rules on `_Timetables`: a new timetable takes the
// lowest free number (0..31); a save needs a name and valid times; a
// timetable that a profile or an access point uses cannot be deleted.
class TimetableRules : public EditorRules {
public:
    using EditorRules::EditorRules;

    static constexpr int kLastNumber = 31;
    static const QStringList &timeFields();

    void newRecord(Table &table) override;
    void checkSave(Table &table) override;
    void checkDelete(Table &table) override;
    QString valueError(const QString &field, const QVariant &value) const override;
    QString repeatedKeyText() const override;

    // Why timetable `number` cannot be deleted (the profile or access point
    // that uses it); empty when nothing uses it.
    QString usedBy(int number) const;
};
