/*
 * Builds the tree the device test walks from an installation's stored tables. installation() makes
 * one node per block whose CU number lies in 0..63. It then calls addCategory once per device
 * table, with a lambda that turns a row into a leaf caption, or into an empty string to skip the
 * row.
 */
#include "diagnostics/DeviceTree.h"

#include "editors/ItemLists.h"
#include "store/InstallationFile.h"
#include "store/TableFamilies.h"
#include "store/engine/EngineError.h"

#include <QSet>

#include <algorithm>

namespace DeviceTree {

namespace {

QString figures(const QVariant &value, int width)
{
    bool ok = false;
    const int n = value.toString().trimmed().toInt(&ok);
    // Example: "7" with width 2 gives "07"; "123" stays "123" because the width is only a minimum;
    // "-1" or "abc" gives an empty string.
    return ok && n >= 0 ? QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0')) : QString();
}

QString leafCaption(const QString &code, const QVariant &description)
{
    const QString d = description.toString().trimmed();
    return d.isEmpty() ? code : code + QLatin1Char(' ') + d;
}

// One category node of a block table's rows; nothing when it has no leaves.
void addCategory(TextTree &block, const QString &caption, const QString &folder, const QString &file,
                 const std::function<QString(const ItemLists::Row &)> &leaf, bool sorted = false)
{
    // A table that cannot be read throws EngineError, and only its category is left out; the other
    // tables and blocks carry on.
    QList<ItemLists::Row> rows;
    try {
        rows = ItemLists::readRows(folder, file);
    } catch (const EngineError &) {
        return; // the block has no such table
    }
    TextTree category(caption);
    QSet<QString> seen;
    for (const ItemLists::Row &r : std::as_const(rows)) {
        const QString text = leaf(r);
        // Empty captions are skipped, and a repeated caption is kept once, in first-seen order
        // unless sorted is set.
        if (text.isEmpty() || seen.contains(text))
            continue;
        seen.insert(text);
        category.children.append(TextTree(text));
    }
    if (sorted)
        std::sort(category.children.begin(), category.children.end(),
                  [](const TextTree &a, const TextTree &b) { return a.caption < b.caption; });
    if (!category.children.isEmpty())
        block.children.append(std::move(category));
}

} // namespace

TextTree installation(const QString &folder, const QString &installation, const DeviceTest::Words &words,
                      const QString &onlyBlock)
{
    TextTree root(installation);
    for (const BlockRecord &b : InstallationFile(folder, installation).readBlocks()) {
        if (b.code() < 0 || b.code() > 63)
            continue;
        // With onlyBlock set, only the block of that name, compared without regard to case, is
        // built; an empty onlyBlock builds every block.
        if (!onlyBlock.isEmpty() && b.name().compare(onlyBlock, Qt::CaseInsensitive) != 0)
            continue;
        TextTree block(QStringLiteral("%1 %2").arg(b.code(), 2, 10, QLatin1Char('0')).arg(b.name()));
        const QString prefix = TableFamilies::blockPrefix(installation, b.name());
        auto v = [](const ItemLists::Row &r, const char *field) { return r.value(QLatin1String(field)); };
        addCategory(block, words.acc, folder, prefix + QStringLiteral("_ACCESS.DB"), [&](const ItemLists::Row &r) {
            const QString n = figures(v(r, "NUMERO"), 2);
            return n.isEmpty() ? n : leafCaption(n, v(r, "DESCRIPCION"));
        });
        addCategory(block, words.apa, folder, prefix + QStringLiteral("_USERS.DB"), [&](const ItemLists::Row &r) {
            const QString door = v(r, "PTA_PIN").toString().trimmed();
            // Only rows whose ES_USR is true and whose PTA_PIN has exactly four characters become
            // leaves, captioned with that code alone.
            return v(r, "ES_USR").toBool() && door.size() == 4 ? door : QString();
        });
        addCategory(block, words.ind, folder, prefix + QStringLiteral("_Indoor.DB"), [&](const ItemLists::Row &r) {
            const QString n = figures(v(r, "CODIGO"), 3);
            return n.isEmpty() ? n : leafCaption(n, v(r, "DESCRIPCION"));
        });
        addCategory(block, words.gua, folder, prefix + QStringLiteral("_Gunits.DB"), [&](const ItemLists::Row &r) {
            const QString n = figures(v(r, "CODIGO"), 2);
            return n.isEmpty() ? n : leafCaption(n, v(r, "DESCRIPCION"));
        });
        // Relays and sensors: the device numbers the block's items use.
        auto used = [&](const ItemLists::Row &r) {
            const QString d = v(r, "DEVICE").toString().trimmed();
            // Both item tables share this rule; items naming the same device collapse into one
            // leaf.
            return d.size() == 3 && d.at(0).isDigit() && d.at(1).isDigit() && d.at(2).isDigit() ? d : QString();
        };
        addCategory(block, words.rel, folder, prefix + QStringLiteral("_Who_Item.db"), used, true);
        addCategory(block, words.sen, folder, prefix + QStringLiteral("_Who_ItemS.db"), used, true);
        root.children.append(std::move(block));
    }
    return root;
}

} // namespace DeviceTree
