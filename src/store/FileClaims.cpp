/*
 * Checks, before an operation writes anything, that each file and table family it would create in
 * one folder neither exists nor is claimed twice. Callers claim single files, families, a whole
 * installation or one block. Each claim becomes a lower-case key, prefixed "file:" or "table:" so
 * the two kinds never collide. The key is checked against the FolderIndex snapshot taken at
 * construction and against earlier keys. Only the first failure is kept, so clash() and refusal()
 * name that file.
 */
#include "store/FileClaims.h"

#include "store/InstallationFile.h"
#include "store/InstallationTree.h"
#include "store/StoreTexts.h"
#include "store/TableFamilies.h"

#include <QFileInfo>

FileClaims::FileClaims(const QString &folder)
    : m_index(folder)
{
}

void FileClaims::claim(const QString &key, const QString &existing, const QString &path)
{
    // After the first clash, later claims are ignored and not even added to the set.
    if (!m_clash.isEmpty())
        return;
    // An existing file takes precedence over a duplicate: the clash names it with its case on
    // disk, and m_twice stays false.
    if (!existing.isEmpty()) {
        m_clash = m_index.folder() + existing;
    } else if (m_claimed.contains(key)) {
        m_clash = path;
        m_twice = true;
    }
    m_claimed.insert(key);
}

void FileClaims::claimFile(const QString &name)
{
    claim(QStringLiteral("file:") + name.toLower(), m_index.file(name), m_index.folder() + name);
}

void FileClaims::claimFamily(const QString &stem)
{
    // Any existing file of the family counts, though the path reported for a duplicate is always
    // the ".db" one.
    claim(QStringLiteral("table:") + stem.toLower(), m_index.familyFile(stem),
          m_index.folder() + stem + QStringLiteral(".db"));
}

void FileClaims::claimInstallation(const QString &installation)
{
    claimFile(QFileInfo(InstallationFile::pathOf(QString(), installation)).fileName());
    claimFile(InstallationTree::treePath(QString(), installation));
    claimFile(InstallationTree::vocabularyPath(QString(), installation));
    for (const QString &stem : TableFamilies::installationStems(installation))
        claimFamily(stem);
}

void FileClaims::claimBlock(const QString &installation, const QString &block)
{
    for (const QString &stem : TableFamilies::blockStems(TableFamilies::blockPrefix(installation, block)))
        claimFamily(stem);
}

QString FileClaims::refusal() const
{
    if (m_twice)
        return StoreTexts::text("STORE_FILE_SHARED",
                                QStringLiteral("Two blocks would share one table file; nothing was written:"))
               + QLatin1Char(' ') + m_clash;
    return StoreTexts::text("STORE_FILE_EXISTS",
                            QStringLiteral("The operation would replace a file that exists; nothing was written:"))
           + QLatin1Char(' ') + m_clash;
}
