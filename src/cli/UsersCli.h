#pragma once

#include "cli/CliCommand.h"

#include <QString>
#include <QStringList>

// `veltrona-cli item add|set|delete INSTALLATION.axo BLOCK Users ... --online`:
// the users table's rules in on-line mode against the block's central unit
// (add = the new-user wizard's on-line create, set = the on-line save,
// delete = the on-line delete). A change the unit did not take is not made
// in the table either (the on-line warning's "Cancel"): exit 1.
namespace UsersCli {

struct OnlineItem {
  QString verb;         // add, set, delete
  QString installation; // the .axo path
  QString block;
  QString key; // set, delete
  QStringList assignments;
  QString port; // --port; empty: the installation's port
  QString code; // --code; empty: the block's programming code
};

int onlineItem(Cli::Context &c, const OnlineItem &item);

} // namespace UsersCli
