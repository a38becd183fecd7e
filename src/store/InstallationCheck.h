#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The check for leftovers of an interrupted operation (a program or command
// stopped part way, a machine switched off), run when an installation is
// opened and by `veltrona-cli installation check`. In the installation's
// work folder it finds:
//  - temporary files of an unfinished copy or rewrite ("*.copying",
//    "*.tmp-XXXXXX") and journals of tables that no longer exist: removed;
//  - table families, and tree files, that belong to no installation of the
//    folder (tables made for a block whose record was never written, or left
//    by a delete that stopped): moved into the folder's "Recovered" folder,
//    never deleted. Tables that may belong to an installation whose file
//    cannot be read stay where they are;
//  - tree files of the installation that disagree with its installation file
//    (its blocks, or a block's components): rebuilt from it.
// Without `repair` nothing is changed and the findings are only reported.
namespace InstallationCheck {

inline constexpr const char *kRecoveredFolder = "Recovered";

struct Finding {
    enum Kind {
        Temporary, // subject: file name
        Orphan,    // subject: table stem or tree file name; detail: the folder it was moved to
        Kept,      // subject: the unreadable installation file whose tables were left in place
        Tree,      // subject: the tree file names
        Damaged,   // subject: the installation file; detail: why it cannot be read
    };
    Kind kind = Temporary;
    QString subject;
    QString detail;
    bool repaired = false;

    // The line shown to the operator.
    QString text() const;
};

struct Report {
    QList<Finding> findings;

    bool clean() const { return findings.isEmpty(); }
    // True when every finding was repaired.
    bool settled() const;
    QStringList lines() const;
    // A heading and one line per finding; empty when clean.
    QString message() const;
};

// `folder` is the work folder (ending in '/'), `installation` N.
Report run(const QString &folder, const QString &installation, bool repair);

} // namespace InstallationCheck
