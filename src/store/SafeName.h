#pragma once

#include <QString>

// Installation and block names become parts of file names in the work folder
// and fields of the installation file, so a name is checked before any file
// is touched: it must not be empty, must not hold a path separator, a quote
// (double or single), a control character or the padding character '@',
// must be writable as single-byte characters, and must fit its field.
namespace SafeName {

// The installation file name with its ".axo": the program keeps installation
// paths short, and 23 characters is what its first work folder left for a
// name in a path of 42. The limit is the same in every folder.
inline constexpr int kInstallationFileMax = 23;
inline constexpr int kInstallationNameMax = kInstallationFileMax - 4; // N without ".axo"
inline constexpr int kBlockNameMax = 16;        // the block name box
// The work folder field of a block record.
inline constexpr int kWorkFolderMax = 100;

// Empty when the name is acceptable, else the message for the operator.
QString checkInstallationName(const QString &name);
QString checkBlockName(const QString &name);
// Empty when the work folder (ending in '/') fits the block record's folder
// field: at most 100 characters, each a single-byte one.
QString checkWorkFolder(const QString &folder);

// True when `text` is a name of acceptable characters (not empty, not "."
// or "..", none of the refused characters), whatever its length.
bool hasSafeCharacters(const QString &text);

} // namespace SafeName
