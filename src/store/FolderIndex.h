#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The files of one folder, listed once and looked up without regard to case:
// the table engine resolves file names that way, so "Site_Port.db" and
// "SITE_PORT.DB" are one table.
class FolderIndex {
public:
    explicit FolderIndex(const QString &folder);

    QString folder() const { return m_folder; }
    // Every file name of the folder (not its subfolders), sorted.
    const QStringList &names() const { return m_names; }
    // The existing file named `name` without regard to case; empty when none.
    QString file(const QString &name) const;
    // An existing file of the table family `stem` (its ".db" when there is
    // one); empty when the family has no file at all.
    QString familyFile(const QString &stem) const;
    // The files of the family `stem`.
    QStringList familyFiles(const QString &stem) const;

    // The stem of a file name: the name before its last dot ("X.db" and
    // "X.db-journal" → "X").
    static QString stemOf(const QString &fileName);

private:
    QString m_folder;
    QStringList m_names;
    QHash<QString, QString> m_byName;     // lower-case name → name
    QHash<QString, QStringList> m_byStem; // lower-case stem → names
};
