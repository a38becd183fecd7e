#pragma once

#include "editors/EditorRules.h"

#include <QHash>
#include <QList>

// The trades of a block: the access points' trades periods (`_Access`
// TRADE_START, TRADE_END) and which users may activate them (`_Users` DESB).
// No widgets; the trades window shows what it reads and saves the ticks.
class TradeRules {
public:
    explicit TradeRules(const EditorContext &context) : m_context(context) {}

    struct AccessPoint {
        QString number;      // two figures
        QString description;
        QString start, end;  // "08:30"; "00:00" for a time that is not four figures
    };
    struct User {
        qint64 autoPk = 0;
        QString number;
        QString name;
        QString profile;     // the description of the user's profile
        bool systemProfile = false;
        QString type;
        QString code;
        bool trades = false; // DESB
    };

    // Every access point of the block in number order.
    QList<AccessPoint> accessPoints() const;
    // The users in key order: every user, or only those who may activate trades.
    QList<User> users(bool all) const;
    // Sets DESB of each listed user (by AUTO_PK) to its tick, in one
    // transaction; users not in `ticks` keep theirs. Returns the number of
    // users changed. Throws EngineError when the table cannot be written.
    int save(const QHash<qint64, bool> &ticks) const;

private:
    EditorContext m_context;
};
