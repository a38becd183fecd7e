#pragma once

#include "store/BlockRecord.h"
#include "store/Components.h"
#include "store/InstallationTree.h"
#include "store/StoreError.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The operations that create, extend, shrink and copy an installation: its
// installation file, tree files and table families together. Each returns
// ok or the refusal message for the window to show; file and table failures
// are thrown (StoreError, EngineError). `folder` is the work folder (ending
// in '/'), `installation` the installation name N; templates come from the
// system folder.
namespace InstallationStore {

enum class Connection { Local, Modem };

// Creates N.axo (empty), the tree files (root only), the installation-wide
// tables, the port row (PUERTO, when a port is given) and the connection row
// ("LOCAL", or "MODEM" with the phone number). Refuses an unsafe or too long
// name, a folder that does not fit the block records, and any file of the
// new installation that exists already (naming it); nothing is written then.
StoreOutcome createInstallation(const QString &folder, const QString &installation, Connection connection,
                                const QString &phone, const QString &port);

struct NewBlock {
    QString name;
    int code = 0;           // 0..63
    int type = 1;           // 1, 2, 3 (TIPO_INS1..3)
    Components::Flags components{}; // by ORDEN
};

// Adds a block: refuses a name that exists (without regard to case) with
// "<name> exists. Change block name." and a table file that exists already
// (another block's or another installation's); creates the 42 block tables from the
// templates (system profiles relabelled, zone pictures set, component flags
// set), appends the block record and writes both tree files.
StoreOutcome addBlock(const QString &folder, const QString &installation, const NewBlock &block,
                      const std::function<void(int)> &progress = {});

// Removes the block record, the block's tree node (both tree files) and its
// tables, except those that another block of the folder names too. A delete
// stopped after the record went (the tree files still list the block) is
// finished.
StoreOutcome deleteBlock(const QString &folder, const QString &installation, const QString &block);

// ITEM codes as in _Items_Contiene (ACC, APT, ACT, LCT, SCH, GUD, IND, ALA).
StoreOutcome addComponent(const QString &folder, const QString &installation, const QString &block,
                          const QString &item);
StoreOutcome removeComponent(const QString &folder, const QString &installation, const QString &block,
                             const QString &item);

// Copies installation N to the installation file `targetPath` (its folder F
// and name M): N.axo → M.axo, every table of N and its blocks → M + the rest
// of the name, and the tree files with the root caption M. Refuses, before
// anything is written, a table of N that is missing and a file of the copy
// that exists already; on success the outcome carries the confirmation
// (the target file and the number of files written).
StoreOutcome copyInstallation(const QString &folder, const QString &installation, const QString &targetPath);

// The name N of an installation file path: the file name without its ".axo"
// (in any case), else the whole file name. The installation file itself is
// always N + ".axo": "Site.xyz" names installation "Site.xyz", file
// "Site.xyz.axo", never "Site.axo".
QString installationNameOf(const QString &path);
// The installation file a chosen path stands for: its folder + N + ".axo".
QString installationFileOf(const QString &path);

struct LoadChoice {
    QString sourceName;   // block name in the source installation
    QString newName;
    int newCode = 0;
};
// Loads blocks from the installation file `sourcePath`: for each choice the
// block tables are copied under the new name, the source record is appended
// with the new name and code, and the block's node (with the components of
// its _Items_Contiene) is added to the tree. New names and table files that
// exist already are refused before anything is written. A missing source
// block or table stops the load there; blocks loaded before stay loaded.
// `loaded` receives the names loaded.
StoreOutcome loadBlocks(const QString &folder, const QString &installation, const QString &sourcePath,
                        const QList<LoadChoice> &choices, QStringList *loaded = nullptr);

struct BlockSummaryRow {
    int code = 0;
    QString name;
    QString typeText;
    int type = 0;                  // 1..3 in the current language, 0 for none
    Components::Flags components{}; // by ORDEN
};
QList<BlockSummaryRow> blockSummary(const QString &folder, const QString &installation);

// The block panel's Save: `rebuilt` replaces every record whose first 50
// bytes and code equal those of `current`. A new name must be acceptable and
// not used by another block.
StoreOutcome saveBlockValues(const QString &folder, const QString &installation, const BlockRecord &current,
                             const BlockRecord &rebuilt);

// The tree of the installation: its tree files, or, when they cannot be
// read, rebuilt from the installation file and the blocks' components.
InstallationTree loadTree(const QString &folder, const QString &installation);

// Relabels the system profiles of every block (done when an installation is opened).
void refreshAllSystemProfiles(const QString &folder, const QString &installation);

} // namespace InstallationStore
