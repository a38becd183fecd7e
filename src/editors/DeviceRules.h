#pragma once

#include "editors/EditorRules.h"

// What the rules of the lift, licence, floor code, telephone, message, panel,
// guard unit and apartment editors share: refusals that the windows make
// without a word (a full table, a row that cannot be added) but that the
// command line must still explain, and the character checks of their fields.
class DeviceRules : public EditorRules {
public:
    using EditorRules::EditorRules;

protected:
    // Abandons the operation; silent in the windows, `text` on the command line.
    [[noreturn]] void refuseQuietly(const QString &text) const;
    // Shows `text` as information (not a warning) and abandons the operation.
    [[noreturn]] void refuseWithInformation(const QString &text) const;
};

namespace DeviceText {

// True when every character is one of '0'..'9' (an empty text is true).
bool digitsOnly(const QString &text);
// True when every character is '0'..'9' or one of `extra`.
bool digitsOr(const QString &text, const QString &extra);
// The field's text trimmed and, when not empty, zero-filled to `width`;
// written back to the record buffer.
void zeroFillField(Table &table, const QString &field, int width);
// The field's text in capitals, written back.
void upperField(Table &table, const QString &field);

} // namespace DeviceText
