#pragma once

#include "exchange/UsersExchange.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class QWidget;

// What the two users import/export windows share: the title line, the
// "Export", "Import" and "Close" buttons, the file label, the "Users" and
// "Report" pages, the import type choice and "Confirm" and "Cancel". The
// window stays 600 pixels wide and low until a file has been read for
// import. Its texts are the language keys of `keyStem` ("F_Users_IO_" or
// "F_Users_IO_XLS_"). It acts on the block's users table fixed when it is
// made, and frees itself when closed.
class UsersIoWindow : public QDialog {
    Q_OBJECT
public:
    UsersIoWindow(const UsersExchange::Block &block, const QString &workFolder, const QString &keyStem,
                  const QStringList &userColumns, QWidget *parent);

    QTreeWidget *usersList() const { return m_users; }
    QTreeWidget *reportList() const { return m_report; }
    QString status() const;
    bool deleteExisting() const;

    // The buttons' work, also for tests.
    virtual void exportUsers() = 0;
    virtual void readForImport() = 0;
    virtual void confirm() = 0;

    // The block of a node of the installation window.
    static UsersExchange::Block blockOf(const QString &workFolder, const QString &installation, const QString &block);

protected:
    // Drops what was read for import ("Cancel").
    virtual void forgetRead() = 0;
    // "Export": nothing for an empty users table; otherwise the save dialog
    // with `filter`, the name chosen made into the file's name by `nameOf`,
    // and `write` to that file. Failures are shown. The file written, or
    // empty.
    QString exportWith(const QString &filter, const std::function<QString(const QString &)> &nameOf,
                       const std::function<void(const QString &)> &write);
    // The open dialog of "Import" with `filter`; empty when cancelled.
    QString chooseImport(const QString &filter);
    // Shows a failure on the status line and in a message; false for one.
    bool succeeded(const QString &failure);
    QString text(const char *key) const;
    QString text(const QString &key) const;
    // The file label: the chosen file and the number of rows read.
    void showFile(const QString &path, int rows);
    // Shows the import part (pages, choice, Confirm and Cancel) and the
    // window at its full height; hides it again.
    void showImport(bool shown);
    void clearUsers();
    void addUser(const QStringList &cells, bool profileUnknown, int profileColumn);
    void showReportPage();
    void clearReport();
    void addReportLine(const UsersExchange::ReportLine &line);
    void setStatus(const QString &text);
    // "<number>  Name=<name>  Code=<code>" (with "Number=" first when `numberLabel`).
    static QString statusOf(const UsersExchange::ReportLine &line, bool numberLabel);

    UsersExchange::Block m_block;
    QString m_workFolder;

private:
    QString m_keyStem;
    QLabel *m_file = nullptr;
    QWidget *m_importPart = nullptr;
    QTabWidget *m_pages = nullptr;
    QTreeWidget *m_users = nullptr;
    QTreeWidget *m_report = nullptr;
    QLineEdit *m_status = nullptr;
    QRadioButton *m_add = nullptr;
    QRadioButton *m_delete = nullptr;
};
