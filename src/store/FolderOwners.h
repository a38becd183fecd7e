#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// Which tables the installations of one work folder name: every file of the
// folder ending in ".axo" is read once, and each of its blocks and its
// installation-wide tables claim their stems. An installation file that
// cannot be read claims every file whose name begins with its name and "_",
// since its blocks are unknown.
class FolderOwners {
public:
    explicit FolderOwners(const QString &folder);

    // True when a readable installation of the folder names the table `stem`.
    bool owns(const QString &stem) const { return m_stems.contains(stem.toLower()); }
    // The unreadable installation file a file name may belong to; empty when none.
    QString unreadableOwnerOf(const QString &fileName) const;
    // True when the folder holds the installation file of `installation`
    // (without regard to case), readable or not.
    bool hasInstallation(const QString &installation) const { return m_names.contains(installation.toLower()); }
    // The installation files that cannot be read, as paths.
    QStringList unreadable() const { return m_unreadable; }

private:
    QSet<QString> m_stems;     // lower case
    QSet<QString> m_names;     // installation names, lower case
    QStringList m_unreadable;  // paths
    QStringList m_unreadablePrefixes; // N + "_", lower case
};
