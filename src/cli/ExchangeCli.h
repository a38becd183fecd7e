#pragma once

#include "cli/CliCommand.h"
#include "exchange/UsersExchange.h"

// What the report and users exchange commands share: finding the block of
// an installation named on the command line.
namespace ExchangeCli {

// Prepares the folders and the language, then finds BLOCK in INSTALLATION.axo
// (its name as the installation file spells it). 0 with *block set, or the
// exit code with the message written.
int openBlock(Cli::Context &c, const QString &installationPath, const QString &blockName, UsersExchange::Block *block);

} // namespace ExchangeCli
