#pragma once

#include <QString>

class TMainForm;

// The demonstration set-up that `veltrona --demo FOLDER` runs on: a settings
// file whose work folder is FOLDER/work/ and whose COM1 is the in-process
// simulated bus, an operator "demo" with password "demo" at level 0, and the
// demonstration installation (DemoSetupInstallation.h), opened as the last
// installation. COM1's simulated bus carries three central units, which
// report an incidence every few seconds once the PC registers with them.
// Whatever exists already is kept.
namespace DemoSetup {

inline constexpr const char *kOperator = "demo";
inline constexpr const char *kPassword = "demo";
inline constexpr int kCentralUnits = 3;
inline constexpr int kIncidenceEveryMs = 4000;
// While a card read listens, the simulated reader presents a card this often.
inline constexpr int kCardEveryMs = 2500;

// Writes what is missing and prints the login to use. False with *error
// when a file cannot be written.
bool prepare(const QString &folder, QString *error);
// Puts the demonstration's central units on the in-process simulated bus.
void attach(TMainForm &form);

} // namespace DemoSetup
