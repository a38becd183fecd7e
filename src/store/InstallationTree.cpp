/*
 * Keeps the installation tree in memory with vocabulary keys and moves it to and from its two text
 * files. read prefers N_TREE_VOC and falls back to N_TREE, turning its displayed words back into
 * keys; write stores the same tree twice, as keys and as current-language words, with the root
 * caption replaced by the installation name. format writes one line per node, with tabs for depth,
 * CR LF endings and UTF-8 text, and parse reads that layout back. The editing methods change only
 * the blocks at level 1 and their components at level 2 of m_root, and none of them writes the
 * files.
 */
#include "store/InstallationTree.h"

#include "store/AtomicFile.h"
#include "store/StoreError.h"
#include "frame/Lang.h"
#include "store/StoreTexts.h"

#include <QFile>
#include <QStringDecoder>

// Returns the first child whose caption equals `caption` exactly, with case mattering. The pointer
// points into node.children and stays valid only until that list changes.
TreeNode *findChild(TreeNode &node, const QString &caption)
{
    for (TreeNode &c : node.children)
        if (c.caption == caption)
            return &c;
    return nullptr;
}

const TreeNode *findChild(const TreeNode &node, const QString &caption)
{
    for (const TreeNode &c : node.children)
        if (c.caption == caption)
            return &c;
    return nullptr;
}

Vocabulary InstallationTree::currentVocabulary() { return Lang::vocabulary(); }

// --- translation ------------------------------------------------------------

namespace {

// Writes depth-first, parent before children: a root N with block B holding ACC gives
// "N\r\n\tB\r\n\t\tACC\r\n". Captions are written as UTF-8 without escaping.
void formatNode(const TreeNode &node, int depth, QByteArray &out)
{
    out += QByteArray(depth, '\t');
    out += node.caption.toUtf8();
    out += "\r\n";
    for (const TreeNode &c : node.children)
        formatNode(c, depth + 1, out);
}

// Files written by format are UTF-8. Bytes that are not valid UTF-8 are read as Latin-1 instead,
// so every byte still maps to one character and parsing never fails on encoding.
QString decode(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

// Sets *ok to whether the file opened. An empty but readable file gives ok true and no bytes,
// which parse turns into a root with an empty caption.
QByteArray readFile(const QString &path, bool *ok)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *ok = false;
        return {};
    }
    *ok = true;
    return file.readAll();
}

} // namespace

TreeNode InstallationTree::translate(const TreeNode &vocabularyTree, const Vocabulary &vocabulary)
{
    return Lang::translateTree(vocabularyTree, vocabulary);
}

TreeNode InstallationTree::buildVocabulary(const TreeNode &displayed, const Vocabulary &vocabulary)
{
    return Lang::buildVocabularyTree(displayed, vocabulary);
}

TreeNode InstallationTree::displayed(const Vocabulary &vocabulary) const { return translate(m_root, vocabulary); }

QByteArray InstallationTree::format(const TreeNode &root)
{
    QByteArray out;
    formatNode(root, 0, out);
    return out;
}

TreeNode InstallationTree::parse(const QByteArray &bytes)
{
    const QString text = decode(bytes);
    TreeNode root;
    bool haveRoot = false;
    // Path of the last node placed at each depth.
    QList<TreeNode *> path;
    // Splitting on LF and dropping a trailing CR accepts files with CR LF endings as well as files
    // with bare LF endings.
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        int depth = 0;
        while (depth < line.size() && line.at(depth) == QLatin1Char('\t'))
            ++depth;
        const QString caption = line.mid(depth);
        // Lines before the first non-empty one are skipped. The first non-empty line becomes the
        // root whatever its indentation, with its leading tabs dropped from the caption.
        if (!haveRoot) {
            if (line.isEmpty())
                continue;
            root.caption = caption;
            haveRoot = true;
            path = {&root};
            continue;
        }
        if (line.isEmpty())
            continue;
        // A node deeper than one level below the previous one hangs from the
        // deepest node there is; a second root becomes a block.
        depth = std::clamp(depth, 1, int(path.size()));
        // Example: after "N" and "\tB", a line "\t\t\tX" has depth 3, which is clamped to 2, so X
        // hangs from B. A later "C" with depth 0 is clamped to 1 and becomes a block under the
        // root.
        TreeNode *parent = path[depth - 1];
        parent->children.append(TreeNode(caption));
        // The entries past depth-1 lead into the branch the new node closes, so they are dropped.
        // The new node's own address is taken only after the append, because appending may move
        // the elements of parent->children.
        path.resize(depth);
        path.append(&parent->children.last());
    }
    return root;
}

QString InstallationTree::treePath(const QString &folder, const QString &installation)
{
    return folder + installation + QStringLiteral("_TREE");
}

QString InstallationTree::vocabularyPath(const QString &folder, const QString &installation)
{
    return folder + installation + QStringLiteral("_TREE_VOC");
}

// Either file is parsed as it stands. Only the N_TREE fallback goes through buildVocabulary,
// because N_TREE_VOC already holds keys. The error names the N_TREE_VOC path even when both files
// failed to open.
InstallationTree InstallationTree::read(const QString &folder, const QString &installation, const Vocabulary &vocabulary)
{
    bool ok = false;
    QByteArray bytes = readFile(vocabularyPath(folder, installation), &ok);
    if (ok)
        return InstallationTree(parse(bytes));
    bytes = readFile(treePath(folder, installation), &ok);
    if (ok)
        return InstallationTree(buildVocabulary(parse(bytes), vocabulary));
    throw StoreError(StoreTexts::text("STORE_TREE_UNREADABLE", QStringLiteral("Cannot read the installation tree"))
                     + QLatin1Char(' ') + vocabularyPath(folder, installation));
}

void InstallationTree::write(const QString &folder, const QString &installation, const Vocabulary &vocabulary) const
{
    // Only the copy gets the installation name as its root caption, so a tree can be written under
    // another installation's name without changing m_root. N_TREE_VOC is written first, and it is
    // the file read prefers.
    TreeNode voc = m_root;
    voc.caption = installation;
    AtomicFile::write(vocabularyPath(folder, installation), format(voc));
    AtomicFile::write(treePath(folder, installation), format(translate(voc, vocabulary)));
}

// --- editing ----------------------------------------------------------------

TreeNode *InstallationTree::block(const QString &name) { return findChild(m_root, name); }
const TreeNode *InstallationTree::block(const QString &name) const { return findChild(m_root, name); }

// An unknown item gives a default node with an empty caption. The caption is the component's word.
// Only the words LFT and ACT get sub-items: ACT becomes PRO (TIM, ARE (ZON)), USR, HOL (PER, IVD),
// TRD. Every other component is a leaf.
TreeNode InstallationTree::componentNode(const QString &item)
{
    const Components::Component *c = Components::byItem(item);
    if (!c)
        return {};
    TreeNode node(QString::fromLatin1(c->word));
    const auto leaf = [](const char *key) { return TreeNode(QString::fromLatin1(key)); };
    if (node.caption == QLatin1String("LFT")) {
        node.children = {leaf("LIC"), leaf("LIF"), leaf("LTM")};
    } else if (node.caption == QLatin1String("ACT")) {
        TreeNode areas = leaf("ARE");
        areas.children = {leaf("ZON")};
        TreeNode profiles = leaf("PRO");
        profiles.children = {leaf("TIM"), areas};
        TreeNode holidays = leaf("HOL");
        holidays.children = {leaf("PER"), leaf("IVD")};
        node.children = {profiles, leaf("USR"), holidays, leaf("TRD")};
    }
    return node;
}

// Children follow Components::kTreeOrder, not ORDEN. Each component is included when the flag at
// its ORDEN index is set, so equal flags always give the same child order.
TreeNode InstallationTree::blockNode(const QString &name, const Components::Flags &flags)
{
    TreeNode node(name);
    for (const char *item : Components::kTreeOrder) {
        const Components::Component *c = Components::byItem(QLatin1String(item));
        if (flags[size_t(c->orden)])
            node.children.append(componentNode(QLatin1String(item)));
    }
    return node;
}

// Appends at the end of the root's children even when a block of that name is already there;
// block() then finds the first of them.
void InstallationTree::addBlock(const QString &name, const Components::Flags &flags)
{
    m_root.children.append(blockNode(name, flags));
}

// Removes every level-1 node with exactly this caption, duplicates included. Returns false when
// none matched.
bool InstallationTree::removeBlock(const QString &name)
{
    return m_root.children.removeIf([&](const TreeNode &n) { return n.caption == name; }) > 0;
}

// Refuses an unknown block, an unknown item, and a component whose word is already a child of the
// block, so adding twice leaves one node.
bool InstallationTree::addComponent(const QString &blockName, const QString &item)
{
    TreeNode *b = block(blockName);
    const Components::Component *c = Components::byItem(item);
    if (!b || !c || findChild(*b, QLatin1String(c->word)))
        return false;
    b->children.append(componentNode(item));
    return true;
}

// Removes every child captioned with the component's word. Returns false for an unknown block or
// item, or when the block had no such node.
bool InstallationTree::removeComponent(const QString &blockName, const QString &item)
{
    TreeNode *b = block(blockName);
    const Components::Component *c = Components::byItem(item);
    if (!b || !c)
        return false;
    return b->children.removeIf([&](const TreeNode &n) { return n.caption == QLatin1String(c->word); }) > 0;
}
