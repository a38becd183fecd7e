/*
 * Keeps one opener per list kind in a function-local static hash, so every caller shares it; add()
 * replaces any opener already held for that kind.
 */
#include "editors/ui/EditorRegistry.h"

#include <QHash>

namespace EditorRegistry {
namespace {

QHash<int, Opener> &openers()
{
    static QHash<int, Opener> all;
    return all;
}

} // namespace

void add(ItemLists::Kind kind, Opener opener) { openers().insert(kind, std::move(opener)); }
void remove(ItemLists::Kind kind) { openers().remove(kind); }
bool has(ItemLists::Kind kind) { return openers().contains(kind); }

bool open(ItemLists::Kind kind, TF_Principal &window)
{
    // value() returns an empty Opener for a kind with no entry, and that tests false below.
    const Opener opener = openers().value(kind);
    if (!opener)
        return false;
    opener(window);
    return true;
}

} // namespace EditorRegistry
