/*
 * Finds what an interrupted operation left in a work folder and, when asked, repairs it, all under
 * one StoreLock held for the whole run. run() makes three passes over a single FolderIndex
 * listing. The first handles temporary files and lone journals. The second handles table families
 * and tree files of no installation, and is skipped for the system folder. The third compares the
 * named installation's tree files with its installation file. Each problem becomes a Finding whose
 * repaired flag records whether the fix took effect, and Report turns the findings into operator
 * text. Files handled by the first pass are excluded from the second.
 */
#include "store/InstallationCheck.h"

#include "platform/Paths.h"
#include "store/FolderIndex.h"
#include "store/FolderOwners.h"
#include "store/InstallationFile.h"
#include "store/InstallationStore.h"
#include "store/InstallationTree.h"
#include "store/SharedTables.h"
#include "store/StoreError.h"
#include "store/StoreLock.h"
#include "store/StoreTexts.h"
#include "store/TableFamilies.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace InstallationCheck {

namespace {

// Appended to a full table file name, as in "X.db-journal"; the match is case-sensitive.
const QLatin1String kJournal("-journal");

// Files that exist only while an operation runs: a table file copied beside
// its place (TableFamily) and a file rewritten beside its place (AtomicFile).
bool isTemporary(const QString &name)
{
    // A trailing ".tmp-" followed by exactly six ASCII letters or digits.
    static const QRegularExpression rewrite(QStringLiteral("\\.tmp-[A-Za-z0-9]{6}$"));
    return name.endsWith(QLatin1String(".copying")) || rewrite.match(name).hasMatch();
}

bool isTableFile(const QString &name)
{
    static const QSet<QString> extensions{"db",  "px",  "val", "mb",  "xg0", "xg1", "xg2",
                                          "xg3", "yg0", "yg1", "yg2", "yg3"};
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // dot > 0 rules out names whose only dot comes first, such as ".db". The extension is compared
    // in lower case, so "X.DB" counts.
    return dot > 0 && extensions.contains(name.mid(dot + 1).toLower());
}

// A stem the store makes: N + an installation-wide suffix, or N + "_" + B +
// a block suffix, with N and B not empty.
bool isStoreStem(const QString &stem)
{
    const QString lower = stem.toLower();
    for (const TableFamilies::Family &f : TableFamilies::blockTables()) {
        const QString suffix = f.suffix.toLower();
        if (!lower.endsWith(suffix))
            continue;
        const QString prefix = lower.left(lower.size() - suffix.size());
        // Searching from index 1 skips a leading underscore, so N is not empty, and requiring the
        // underscore before the last character keeps B non-empty. Prefix "t_x" qualifies; "_x" and
        // "t_" do not.
        const qsizetype underscore = prefix.indexOf(QLatin1Char('_'), 1);
        if (underscore > 0 && underscore < prefix.size() - 1)
            return true;
    }
    for (const TableFamilies::Family &f : TableFamilies::installationTables())
        if (lower.endsWith(f.suffix.toLower()) && lower.size() > f.suffix.size())
            return true;
    return false;
}

// The installation a tree file name belongs to; empty when it is not one.
QString treeOwner(const QString &name)
{
    // The match is case-sensitive and needs a non-empty installation name before the suffix.
    for (const QLatin1String suffix : {QLatin1String("_TREE_VOC"), QLatin1String("_TREE")})
        if (name.endsWith(suffix) && name.size() > suffix.size())
            return name.left(name.size() - suffix.size());
    return QString();
}

// Moves the files into the Recovered folder, or into a numbered folder
// inside it when a name is taken there already; the folder moved to.
QString moveAside(const QString &work, const QStringList &files, bool *ok)
{
    // work already ends in '/', so Recovered sits directly inside the work folder.
    const QString recovered = work + QLatin1String(kRecoveredFolder) + QLatin1Char('/');
    QString target = recovered;
    // Tries Recovered/, then Recovered/2/, Recovered/3/ and so on. It stops at the first folder
    // where none of the file names is taken, so nothing there is overwritten.
    for (int n = 2;; ++n) {
        if (std::none_of(files.begin(), files.end(), [&](const QString &f) { return QFileInfo::exists(target + f); }))
            break;
        target = recovered + QString::number(n) + QLatin1Char('/');
    }
    *ok = QDir().mkpath(target);
    for (const QString &f : files)
        *ok = *ok && QFile::rename(work + f, target + f);
    return target;
}

QSet<QString> componentKeys(const TreeNode &block)
{
    QSet<QString> keys;
    // Only child captions that Components::byWord accepts count; other children are ignored.
    for (const TreeNode &c : block.children)
        if (Components::byWord(c.caption))
            keys.insert(c.caption);
    return keys;
}

QSet<QString> componentKeys(const Components::Flags &flags)
{
    QSet<QString> keys;
    // Each component whose flag is set contributes its word, giving a set comparable with
    // componentKeys(block).
    for (const Components::Component &c : Components::kByOrden)
        if (flags[size_t(c.orden)])
            keys.insert(QLatin1String(c.word));
    return keys;
}

QStringList sortedBlockCaptions(const TreeNode &root)
{
    QStringList names;
    for (const TreeNode &b : root.children)
        names << b.caption;
    names.sort();
    return names;
}

// The tree files as they should be: the tree reconciled with the
// installation file, each block with exactly its recorded components.
// `agrees` tells whether the files on disk already say so.
InstallationTree expectedTree(const QString &work, const QString &installation, const QList<BlockRecord> &blocks,
                              bool *agrees)
{
    QStringList names;
    for (const BlockRecord &r : blocks)
        names << r.name();
    // Sorted so that neither the order of records nor the order of tree nodes affects the
    // comparison.
    names.sort();
    *agrees = true;
    for (const QString &path : {InstallationTree::vocabularyPath(work, installation),
                                InstallationTree::treePath(work, installation)}) {
        QFile file(path);
        // A tree file that cannot be opened, or whose block captions differ from the recorded
        // names, marks the files as disagreeing.
        if (!file.open(QIODevice::ReadOnly) || sortedBlockCaptions(InstallationTree::parse(file.readAll())) != names)
            *agrees = false;
    }
    InstallationTree tree = InstallationStore::loadTree(work, installation);
    for (TreeNode &block : tree.root().children) {
        Components::Flags flags{};
        // A failed component read leaves agrees untouched.
        try {
            flags = SharedTables::readComponents(work, TableFamilies::blockPrefix(installation, block.caption));
        } catch (const std::exception &) {
            continue; // a block whose components cannot be read keeps its node
        }
        // Components are compared as sets of words; on a mismatch the whole node is replaced with
        // one built from the flags.
        if (componentKeys(block) != componentKeys(flags)) {
            block = InstallationTree::blockNode(block.caption, flags);
            *agrees = false;
        }
    }
    return tree;
}

QString t(const char *key, const char *fallback) { return StoreTexts::text(key, QString::fromLatin1(fallback)); }

} // namespace

QString Finding::text() const
{
    // Damaged shows only the reason text. Every other kind puts a translated heading, chosen by
    // repaired, before the subject.
    switch (kind) {
    case Temporary:
        return (repaired ? t("STORE_CHECK_TEMP_REMOVED", "Temporary file of an interrupted operation removed:")
                         : t("STORE_CHECK_TEMP", "Temporary file of an interrupted operation:"))
               + QLatin1Char(' ') + subject;
    case Orphan:
        return repaired ? t("STORE_CHECK_ORPHAN_MOVED", "Table of no block moved into the Recovered folder:")
                              + QLatin1Char(' ') + subject + QStringLiteral(" -> ") + detail
                        : t("STORE_CHECK_ORPHAN", "Table of no block:") + QLatin1Char(' ') + subject;
    case Kept:
        return t("STORE_CHECK_KEPT", "An installation file cannot be read; the tables named after it were left in place:")
               + QLatin1Char(' ') + subject;
    case Tree:
        return (repaired ? t("STORE_CHECK_TREE_REBUILT", "Tree files rebuilt from the installation file:")
                         : t("STORE_CHECK_TREE", "Tree files that disagree with the installation file:"))
               + QLatin1Char(' ') + subject;
    case Damaged:
        return detail;
    }
    // Reached only for a kind value outside the enum.
    return subject;
}

bool Report::settled() const
{
    // With no findings this is true as well.
    return std::all_of(findings.begin(), findings.end(), [](const Finding &f) { return f.repaired; });
}

QStringList Report::lines() const
{
    QStringList out;
    for (const Finding &f : findings)
        out << f.text();
    return out;
}

QString Report::message() const
{
    if (clean())
        return QString();
    return t("STORE_CHECK_FOUND", "Leftovers of an interrupted operation were found in the work folder.")
           + QLatin1Char('\n') + lines().join(QLatin1Char('\n'));
}

Report run(const QString &folder, const QString &installation, bool repair)
{
    const QString work = Paths::withSlash(folder);
    // The lock lives until run returns, covering every removal, move and rewrite below.
    const StoreLock lock(work);
    Report report;
    const FolderIndex index(work);

    // Temporary files, and journals whose table is gone.
    QSet<QString> handled;
    for (const QString &name : index.names()) {
        // A journal is lone when no file of its table's name exists, matched without regard to
        // case: "X.db-journal" with no "X.db".
        const bool loneJournal = name.endsWith(kJournal) && index.file(name.chopped(kJournal.size())).isEmpty();
        if (!isTemporary(name) && !loneJournal)
            continue;
        // Recorded so the orphan pass below skips this file.
        handled.insert(name);
        Finding f{Finding::Temporary, name, QString(), false};
        if (repair)
            f.repaired = QFile::remove(work + name);
        report.findings << f;
    }

    // Tables and tree files of no installation. The system folder holds the
    // templates, which look like tables of no installation: it is never searched.
    const QString canonicalWork = QFileInfo(work).canonicalFilePath();
    // Canonical paths make different spellings of the system folder compare equal.
    if (canonicalWork != QFileInfo(Paths::systemDir()).canonicalFilePath()) {
        const FolderOwners owners(work);
        // Groups keep first-seen order, so the findings follow the sorted listing.
        QStringList groups;                // in folder order
        QHash<QString, QStringList> files; // group → its files
        QHash<QString, QString> subjects;  // group → shown name
        for (const QString &name : index.names()) {
            // Dot files are never treated as orphans.
            if (handled.contains(name) || name.startsWith(QLatin1Char('.')))
                continue;
            QString group;
            QString subject;
            const QString owner = treeOwner(name);
            if (!owner.isEmpty()) {
                // A tree file is an orphan only when no ".axo" of its installation name exists,
                // readable or not.
                if (!owners.hasInstallation(owner))
                    group = subject = name;
            } else if (isTableFile(name)) {
                const QString stem = FolderIndex::stemOf(name);
                // Only stems shaped like store stems are considered, so other tables in the folder
                // are left alone.
                if (isStoreStem(stem) && !owners.owns(stem)) {
                    // All files of one family, such as S.db and S.px, share one lower-case group
                    // and are moved together.
                    group = QStringLiteral("table:") + stem.toLower();
                    subject = stem;
                }
            }
            if (group.isEmpty())
                continue;
            if (!files.contains(group)) {
                groups << group;
                subjects.insert(group, subject);
            }
            files[group] << name;
            // A journal is not a table file itself, so it is added with its table and moves with
            // it.
            if (!index.file(name + kJournal).isEmpty())
                files[group] << index.file(name + kJournal);
        }
        QStringList keptBy;
        for (const QString &group : std::as_const(groups)) {
            // The group's first file decides. A match leaves the whole group in place and lists
            // its installation file once under Kept.
            const QString owner = owners.unreadableOwnerOf(files.value(group).first());
            if (!owner.isEmpty()) {
                if (!keptBy.contains(owner))
                    keptBy << owner;
                continue;
            }
            Finding f{Finding::Orphan, subjects.value(group), QString(), false};
            // detail receives the folder actually used, which may be a numbered subfolder of
            // Recovered.
            if (repair)
                f.detail = moveAside(work, files.value(group), &f.repaired);
            report.findings << f;
        }
        // Kept findings come after all orphans and are never marked repaired, so a report holding
        // one is never settled.
        for (const QString &owner : std::as_const(keptBy))
            report.findings << Finding{Finding::Kept, owner, QString(), false};
    }

    // The installation's own tree files.
    QList<BlockRecord> blocks;
    try {
        blocks = InstallationFile(work, installation).readBlocks();
    } catch (const StoreError &e) {
        // A damaged installation file ends the run here, so its tree files are not compared.
        report.findings << Finding{Finding::Damaged, InstallationFile(work, installation).path(), e.text(), false};
        return report;
    }
    bool agrees = true;
    // agrees covers both the block list and each block's components.
    const InstallationTree tree = expectedTree(work, installation, blocks, &agrees);
    if (!agrees) {
        Finding f{Finding::Tree,
                  QFileInfo(InstallationTree::treePath(work, installation)).fileName() + QStringLiteral(", ")
                      + QFileInfo(InstallationTree::vocabularyPath(work, installation)).fileName(),
                  QString(), false};
        if (repair) {
            // Both tree files are rewritten from the reconciled tree, and repaired is set once
            // write returns.
            tree.write(work, installation);
            f.repaired = true;
        }
        report.findings << f;
    }
    return report;
}

} // namespace InstallationCheck
