#pragma once

class QLineEdit;

namespace FieldLook {

// Makes `edit` read-only and shows it so: its background takes the
// window's colour instead of the white of a field that can be typed in.
// The text can still be selected and copied.
void setReadOnly(QLineEdit *edit);

} // namespace FieldLook
