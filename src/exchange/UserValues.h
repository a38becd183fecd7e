#pragma once

#include <QString>

// The checks a user's values pass before an import writes them. Each
// answers an empty text for a good value, else what is wrong with it in
// the current language.
namespace UserValues {

// A whole number written only with digits ("42", "0042"); -1 otherwise
// (also beyond 9 digits).
int digits(const QString &text);

// User number: 1 to 65334.
QString checkNumber(const QString &text);
// Profile: 0 to 127 (defined profiles and the system profiles).
QString checkProfile(const QString &text);
// Lift licence: 0 to 14.
QString checkLicence(const QString &text);
// A text that does not fit a field of `width` characters.
QString tooLong(const QString &text, int width);

} // namespace UserValues
