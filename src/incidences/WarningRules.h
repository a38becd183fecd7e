#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

#include <memory>

namespace Engine {
class FileHandle;
}

// One warning rule of an installation (a row of <installation>_Events2.db).
struct WarningRule {
    QString message;       // Nombre: what the operator is shown
    QString event;         // EVENT: filter on the event text; empty matches all
    QString info;          // INFO: filter on the info text
    QString desc;          // DESC: filter on the name
    QString dateTime;      // DATETIME: kept with the rule, not matched
    bool email = false;    // EMAIL
    QString emailAddress;  // EMAIL_ADR
    int kind = 0;          // TYPE_EVENT: 0 information, 1 warning, 2 danger
};

// A rule that fired for one incidence: what its warning window shows and
// where the acknowledgement goes.
struct Warning {
    static constexpr int kBodyLimit = 255;

    QString message;       // the rule's message
    QString line;          // date/time " " event " " info " " name
    int kind = 0;          // picture: 1 warning, 2 danger, anything else information
    qint64 logRow = 0;     // ORDEN of the incidence's log row (0: not logged)
    QString logTable;      // full path of the log table
    bool email = false;
    QString recipient;

    static QString mailSubject() { return QStringLiteral("AXO Incidences Registering WARNING Message"); }
    // The message, CR, the line; cut to 255 characters.
    QString mailBody() const;
};
Q_DECLARE_METATYPE(Warning)

// The warning check of every decoded incidence (Check_Warning): the rules of
// the installation's rule table in table order; a rule fires when each of
// its three filters is empty or occurs, without regard to case, in the text
// it filters (EVENT in the event text, INFO in the info, DESC in the name).
//
// The rules are read again whenever their table changed, so an edited rule
// applies to the next incidence. A rule table that is missing or cannot be
// read fires nothing; lastError() says why.
class WarningRules {
public:
    WarningRules();
    ~WarningRules();

    // <workFolder><installation>_Events2.db
    void setTable(const QString &workFolder, const QString &installation);
    QString tablePath() const { return m_path; }
    static QString tableName(const QString &installation) { return installation + QStringLiteral("_Events2.db"); }
    static QString kindTableName(const QString &installation) { return installation + QStringLiteral("_Events2_D.db"); }

    QList<Warning> Check_Warning(const QString &dateTime, const QString &event, const QString &logTable, qint64 logRow,
                                 const QString &name, const QString &info);

    // The filter test: empty, or contained in the text without regard to case.
    static bool matches(const QString &filter, const QString &text);

    // The rules as last read (reading them again when their table changed).
    const QList<WarningRule> &rules();
    QString lastError() const { return m_error; }

    // The acknowledgement of a warning (OK of its window): on row ORDEN =
    // `row` of the log table, GUARD_TEXT := the memo when it has any text,
    // SPECIAL_MESSAGE := "X". False when the row is no longer there (nothing
    // is changed); engine errors are thrown.
    static bool acknowledge(const QString &logTablePath, qint64 row, const QString &memo);

private:
    bool reload();

    struct Compiled {
        WarningRule rule;
        QString event, info, desc; // upper-case filters
    };
    QString m_folder;
    QString m_path;
    std::shared_ptr<Engine::FileHandle> m_handle;
    quint64 m_generation = ~quint64(0);
    int m_dataVersion = -1;
    QList<Compiled> m_compiled;
    QList<WarningRule> m_rules;
    QString m_error;
};
