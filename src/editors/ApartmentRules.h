#pragma once

#include "editors/DeviceRules.h"

// The apartments editor: the residents' directory held in the block's users
// table (rows with ES_USR true). A new row is a resident; the users table
// holds at most 1020 rows; names, doors and floors are kept in capitals, the
// floor zero-filled to two characters and the door to four; while the block
// has access control its users are deleted only in the users editor.
class ApartmentRules : public DeviceRules {
public:
    using DeviceRules::DeviceRules;

    static constexpr int kMaxUsers = 1020;

    void beforeInsert(Table &table) override;
    void newRecord(Table &table) override;
    void fieldLeft(Table &table, const QString &field) override;
    void checkSave(Table &table) override;
    void checkDelete(Table &table) override;
    QString valueError(const QString &field, const QVariant &value) const override;
};
