/*
 * Builds, from one listing of a work folder, the lower-case table stems named by its readable
 * installations. Each ".axo" file is read through InstallationFile, and its installation-wide
 * stems and each recorded block's stems are stored. A file that fails to read adds no stems.
 * Instead it records its path and an "N_" prefix, which unreadableOwnerOf matches against file
 * names.
 */
#include "store/FolderOwners.h"

#include "store/FolderIndex.h"
#include "store/InstallationFile.h"
#include "store/StoreError.h"
#include "store/TableFamilies.h"

FolderOwners::FolderOwners(const QString &folder)
{
    const FolderIndex index(folder);
    for (const QString &fileName : index.names()) {
        // A name of four characters or fewer would leave no installation name.
        if (fileName.size() <= 4 || !fileName.endsWith(QLatin1String(".axo"), Qt::CaseInsensitive))
            continue;
        const QString installation = fileName.left(fileName.size() - 4);
        m_names.insert(installation.toLower());
        try {
            const QList<BlockRecord> blocks = InstallationFile(folder, installation).readBlocks();
            // Stems are added only after readBlocks has succeeded.
            for (const QString &stem : TableFamilies::installationStems(installation))
                m_stems.insert(stem.toLower());
            for (const BlockRecord &record : blocks)
                for (const QString &stem : TableFamilies::blockStems(TableFamilies::blockPrefix(installation, record.name())))
                    m_stems.insert(stem.toLower());
        } catch (const StoreError &) {
            m_unreadable << folder + fileName;
            // Appended together with the path, so equal indexes pair each prefix with its file.
            m_unreadablePrefixes << (installation + QLatin1Char('_')).toLower();
        }
    }
}

QString FolderOwners::unreadableOwnerOf(const QString &fileName) const
{
    const QString lower = fileName.toLower();
    for (qsizetype i = 0; i < m_unreadablePrefixes.size(); ++i)
        if (lower.startsWith(m_unreadablePrefixes[i]))
            return m_unreadable[i];
    return QString();
}
