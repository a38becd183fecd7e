// veltrona-cli user find | locate: the users of every block found by name or
// code, and where the users of a block are according to its central unit.
#include "cli/CliCommand.h"
#include "cli/StoreCli.h"
#include "cli/TransferCli.h"
#include "store/InstallationFile.h"
#include "store/StoreError.h"
#include "store/engine/EngineError.h"
#include "users/UserLocator.h"
#include "users/UserSearch.h"

#include <QFileInfo>

namespace {

// Provides two commands. user find searches the users of every block in an installation file by
// --name, --code or both. user locate asks a block's central unit where that block's users are.
// find reads only the store: it collects all block names and prints one tab-separated row per
// match. locate reads the block's users from the store before detect. It then prints each
// UserLocator answer as it arrives and ends the session whether or not the run succeeded.
int find(Cli::Context &c) {
  const QString name = Cli::takeOption(c.args, QStringLiteral("name"));
  const QString code = Cli::takeOption(c.args, QStringLiteral("code"));
  if (c.args.size() != 1 || c.args[0].startsWith(QLatin1String("--"))) {
    c.err << "usage: veltrona-cli user find INSTALLATION.axo [--name TEXT] "
             "[--code TEXT]\n";
    return Cli::BadInput;
  }
  if (name.isEmpty() && code.isEmpty()) {
    c.err << "give --name or --code (or both)\n";
    return Cli::BadInput;
  }
  if (!QFileInfo::exists(c.args[0])) {
    c.err << "no installation file " << c.args[0] << "\n";
    return Cli::BadInput;
  }
  if (!StoreCli::prepare(c))
    return Cli::Failed;
  const StoreCli::InstallationPath inst = StoreCli::split(c.args[0]);
  QStringList blocks;
  try {
    // Every block record's name is collected, so the search covers the whole installation rather
    // than one block.
    for (const BlockRecord &b :
         InstallationFile(inst.folder, inst.name).readBlocks())
      blocks << b.name();
  } catch (const StoreError &e) {
    c.err << e.what() << "\n";
    return Cli::Failed;
  }
  c.out << "NUMBER\tUSER\tBLOCK\tDOOR\tCODE\tACCESS_CONTROL\n";
  for (const UserSearch::Found &f :
       UserSearch::find(inst.folder, inst.name, blocks, name, code))
    c.out << f.number << '\t' << f.name << '\t' << f.block << '\t' << f.door
          << '\t' << f.code << '\t' << (f.accessControl ? "true" : "false")
          << '\n';
  return Cli::Ok;
}

int locate(Cli::Context &c) {
  TransferCli::Session session;
  if (const int rc = session.prepare(c))
    return rc;
  // The users are read after prepare but before detect, so a store error ends the command before
  // detection is attempted.
  QList<UserLocator::User> users;
  try {
    users = UserLocator::blockUsers(session.folder, session.prefix);
  } catch (const EngineError &e) {
    c.err << e.text() << "\n";
    return Cli::Failed;
  }
  if (const int rc = session.detect(c))
    return rc;
  UserUnit unit;
  unit.folder = session.folder;
  unit.installation = session.installation;
  unit.block = session.block;
  unit.cu = session.cu;
  unit.installationCus = session.installationCus;
  UserLocator locator(session.commands, unit);
  c.out << "NUMBER\tUSER\tZONE\n";
  // Prints and flushes each answer as it comes, so rows appear while the run is still going.
  locator.answered = [&c](const UserLocator::Answer &a) {
    c.out << a.number << '\t' << a.name << '\t' << a.zone << '\n';
    c.out.flush();
  };
  QString error;
  const bool ok = locator.run(users, nullptr, &error);
  session.end(&c.out);
  if (!ok) {
    c.err << error << "\n";
    return Cli::Failed;
  }
  return Cli::Ok;
}

Cli::Registration regFind{
    {QStringLiteral("user find"),
     QStringLiteral("user find INSTALLATION.axo [--name TEXT] [--code TEXT]"),
     find}};
Cli::Registration regLocate{
    {QStringLiteral("user locate"),
     QStringLiteral(
         "user locate INSTALLATION.axo BLOCK [--port PATH] [--code CODE]"),
     locate}};

} // namespace
