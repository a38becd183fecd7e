#pragma once

#include "store/FolderIndex.h"

#include <QSet>
#include <QString>

// The files an operation is about to create in one folder, checked before
// anything is written. None may exist already (without regard to case; any
// file of a claimed table family counts) and none may be claimed twice, so
// no operation replaces a file of another block or installation: block
// "A_Group"'s zones table is block "A"'s areas table, and installation "T"
// block "X_Y" names the same tables as installation "T_X" block "Y".
class FileClaims {
public:
    explicit FileClaims(const QString &folder);

    void claimFile(const QString &name);
    void claimFamily(const QString &stem);
    // N.axo, its two tree files and its installation-wide tables.
    void claimInstallation(const QString &installation);
    // The tables of block B of installation N.
    void claimBlock(const QString &installation, const QString &block);

    bool free() const { return m_clash.isEmpty(); }
    // The first claimed file that exists or is claimed twice; empty when free.
    QString clash() const { return m_clash; }
    // The refusal naming that file.
    QString refusal() const;

private:
    void claim(const QString &key, const QString &existing, const QString &path);

    FolderIndex m_index;
    QSet<QString> m_claimed; // lower-case names and stems
    QString m_clash;
    bool m_twice = false;
};
