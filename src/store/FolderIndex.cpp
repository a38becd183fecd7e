/*
 * Lists a folder's files once, including hidden and system files, sorted by name. Case-insensitive
 * lookups by full name or by stem are then answered from two hashes filled in that single pass.
 */
#include "store/FolderIndex.h"

#include <QDir>

FolderIndex::FolderIndex(const QString &folder)
    : m_folder(folder)
{
    m_names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : m_names) {
        // Names that differ only in case share one key, and the later one in sorted order replaces
        // the earlier.
        m_byName.insert(name.toLower(), name);
        m_byStem[stemOf(name).toLower()].append(name);
    }
}

QString FolderIndex::stemOf(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

QString FolderIndex::file(const QString &name) const { return m_byName.value(name.toLower()); }

QStringList FolderIndex::familyFiles(const QString &stem) const { return m_byStem.value(stem.toLower()); }

QString FolderIndex::familyFile(const QString &stem) const
{
    const QStringList files = familyFiles(stem);
    for (const QString &name : files)
        if (name.compare(stem + QStringLiteral(".db"), Qt::CaseInsensitive) == 0)
            return name;
    // Without a ".db", the first file in sorted order stands for the family: "X.px" and "X.val"
    // give "X.px".
    return files.isEmpty() ? QString() : files.first();
}
