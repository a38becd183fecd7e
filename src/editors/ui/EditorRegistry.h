#pragma once

#include "editors/ItemLists.h"

#include <functional>

class TF_Principal;

// The editors the installation window opens, by the list kind of the
// selected node. An editor registers its opener once; the window's "Edit",
// the double click on a list row and the pop-up menus reach it by kind, so a
// kind that does not exist is a compile error rather than a dead button.
// The opener reads the block and the row to position on from the window
// (selectedBlock(), selectedRowKey()).
namespace EditorRegistry {

using Opener = std::function<void(TF_Principal &window)>;

void add(ItemLists::Kind kind, Opener opener);
void remove(ItemLists::Kind kind);
bool has(ItemLists::Kind kind);
// Runs the opener of `kind`; false when the kind has no editor.
bool open(ItemLists::Kind kind, TF_Principal &window);

} // namespace EditorRegistry
