#pragma once

#include "common/TextTree.h"
#include "diagnostics/DeviceTest.h"

#include <QString>

// The devices of an installation as the device test walks them: the root
// (the installation), one node per block captioned with its CU number in two
// figures and its name ("05 North"), below it the categories the block has
// devices of, and the devices as leaves captioned with their number or code
// first: access points ("03 Main door"), guard units and indoor panels (their
// code), relays and sensors (the three-figure device numbers the block's
// items use), apartments (the door code of the users that are apartments).
namespace DeviceTree {

// Throws StoreError when the installation file cannot be read; a block
// table that cannot be read leaves its category out.
TextTree installation(const QString &folder, const QString &installation, const DeviceTest::Words &words,
                      const QString &onlyBlock = QString());

} // namespace DeviceTree
