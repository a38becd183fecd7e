#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>

#include <functional>
#include <memory>

class Table;

// The incidence log of registering: a comma-separated registering file and
// a log table, both in the folder "Rec" of the work folder and named after
// the hour at which they were opened (stamp "yymmddhh"):
//
//   <stamp>.REC  registering after PC-ON      } one line per event, CR LF,
//   <stamp>.STI  download of stored incidences } header line once
//   <stamp>.db   the log table (from the template M_Rec), shared by the
//                .REC and the .STI of the same hour
//
// Every line is handed to the operating system as it is written and every
// row is committed as it is inserted, so a program that is killed loses
// nothing written; sync() (called about once a second by the session while
// lines arrive, and at close) puts both on the disk, so that a power cut
// loses at most the last second. Writing failures (a full disk) are passed
// to the error handler and never stop the caller: what can be logged is
// logged.
class IncidenceLog {
public:
    enum Kind { Registering = 1, Download = 2 };
    static constexpr int kStartLine = 32;
    static constexpr int kEndLine = 33;

    IncidenceLog();
    ~IncidenceLog();
    IncidenceLog(const IncidenceLog &) = delete;
    IncidenceLog &operator=(const IncidenceLog &) = delete;

    // The work folder (ending in '/') and the system folder of the templates.
    void setFolders(const QString &workFolder, const QString &systemFolder);
    QString recFolder() const { return m_work + QStringLiteral("Rec/"); }
    // Called with the text of every failure (the file or the table).
    void setErrorHandler(std::function<void(const QString &)> handler) { m_onError = std::move(handler); }

    // "yymmddhh".
    static QString stamp(const QDateTime &when);
    // The header line of a registering file.
    static QString headerLine();
    // A start (32) or end (33) line at `when`: "32,dd/MM/yy,hh:mm" and nine empty fields.
    static QString markLine(int type, const QDateTime &when);
    // "dd/mm/yy hh:mm" followed by ":00", read as a date and time (years
    // 00..99 are 2000..2099); invalid when the text is not a date.
    static QDateTime parseDateTime(const QString &text);
    // How FECHA holds a date and time: "yyyy-MM-dd hh:mm:ss".
    static QString fechaText(const QDateTime &when);

    // Opens the log: the folder made when missing; the file of this hour
    // opened at its end, or created with its header line (and the log table
    // copied from the template when it does not exist yet); then the start
    // line. The table name is set even when the file cannot be opened.
    // False when the file cannot be opened or created.
    bool open(Kind kind, const QDateTime &now = QDateTime::currentDateTime());
    bool isOpen() const { return m_open; }
    // Appends the text and CR LF; nothing when the log is not open.
    void writeLine(const QString &line);
    // Writes the end line, puts the file on the disk and closes it; nothing
    // when the log is not open. The log table stays the current one.
    void close(const QDateTime &now = QDateTime::currentDateTime());

    // Inserts a row into the current log table and returns its ORDEN; 0
    // when the row could not be written (the error is reported). Texts
    // longer than their field are cut to it rather than lose the row.
    qint64 insertRow(const QDateTime &fecha, const QString &event, const QString &info, const QString &desc);
    // As above, FECHA read from a date/time text ("dd/mm/yy hh:mm"); the
    // current time when the text is not a date.
    qint64 insertRowFromText(const QString &dateTime, const QString &event, const QString &info, const QString &desc);

    // Puts what was written since the last sync on the disk.
    void sync();

    QString filePath() const { return m_filePath; }
    // The current log table: its full path and its file name.
    QString tablePath() const { return m_tablePath; }
    QString tableName() const;
    qint64 linesWritten() const { return m_lines; }

private:
    Table *logTable();
    void closeTable();
    void report(const QString &text);

    QString m_work;
    QString m_system;
    QFile m_file;
    bool m_open = false;
    bool m_fileDirty = false;
    bool m_tableDirty = false;
    QString m_filePath;
    QString m_tablePath;
    std::unique_ptr<Table> m_table;
    QString m_openTablePath;
    qint64 m_lines = 0;
    std::function<void(const QString &)> m_onError;
};
