#pragma once

#include <QString>

// The program's own log: problems that must not go unnoticed but must not
// stop the work either (a warning e-mail that did not leave, a log file
// that could not be written). One line per entry, with date and time, in
// "veltrona.log" of the config folder.
namespace ProgramLog {

inline constexpr const char *kFileName = "veltrona.log";

QString filePath();
// Appends "yyyy-MM-dd hh:mm:ss  text"; a log that cannot be written is skipped.
void write(const QString &text);

} // namespace ProgramLog
