/*
 * Runs one on-line add, set or delete on the users table. The item's fields are turned back into
 * session arguments, so TransferCli::Session::prepare() checks them and sets up the link. An
 * ItemEdit built from the Users catalogue entry then applies the change through UserRules in
 * on-line mode. The unit is reached only through a deferred hook, and any modem call is hung up
 * after the edit, whatever its result.
 */
#include "cli/UsersCli.h"

#include "cli/TransferCli.h"
#include "editors/EditorCatalog.h"
#include "editors/ItemEdit.h"
#include "platform/Paths.h"
#include "users/UserOnline.h"
#include "users/UserRules.h"

int UsersCli::onlineItem(Cli::Context &c, const OnlineItem &item) {
  TransferCli::Session session;
  // --port and --code are added only when set, so an empty value lets prepare() fall back to the
  // installation's port and the block's programming code.
  QStringList sessionArgs{item.installation, item.block};
  if (!item.port.isEmpty())
    sessionArgs << QStringLiteral("--port") << item.port;
  if (!item.code.isEmpty())
    sessionArgs << QStringLiteral("--code") << item.code;
  Cli::Context sessionContext{sessionArgs, c.out, c.err};
  if (const int rc = session.prepare(sessionContext))
    return rc;

  UserUnit unit;
  unit.folder = session.folder;
  unit.installation = session.installation;
  unit.block = session.block;
  unit.cu = session.cu;
  unit.installationCus = session.installationCus;
  UserOnline online(session.commands, unit);
  // The unit is tested (or the installation dialled) once, when the rules
  // first need it; a change refused before that never reaches the line.
  QString detectErrors;
  QTextStream detectErr(&detectErrors);
  // The hook captures the session and the error buffer by reference. detect() writes its errors
  // into detectErrors, which are handed back trimmed as the reason the unit could not be reached.
  online.reach = [&](QString *why) {
    Cli::Context detectContext{sessionArgs, c.out, detectErr};
    const bool ok = session.detect(detectContext) == Cli::Ok;
    detectErr.flush();
    *why = detectErrors.trimmed();
    return ok;
  };

  EditorContext context;
  context.workFolder = session.folder;
  context.systemFolder = Paths::systemDir();
  context.installation = session.installation;
  context.block = session.block;
  context.interactive = false;
  const bool adding = item.verb == QLatin1String("add");
  const EditorCatalog::Entry *users =
      EditorCatalog::find(QStringLiteral("Users"));
  // The entry keeps the catalogue's name and send kind but uses its own factory, which ties every
  // UserRules it builds to `online` and the add flag.
  EditorCatalog::Entry entry{users->name, users->sendKind,
                             [&online, adding](const EditorContext &ctx) {
                               auto rules = std::make_unique<UserRules>(ctx);
                               rules->setOnline(&online, adding);
                               return std::unique_ptr<EditorRules>(
                                   std::move(rules));
                             }};
  ItemEdit edit(context, entry);
  ItemEdit::Result result = ItemEdit::Done;
  // Any verb other than add or set falls to remove, with the key as given.
  if (adding)
    result = edit.add(item.assignments);
  else if (item.verb == QLatin1String("set"))
    result = edit.set(item.key, item.assignments);
  else
    result = edit.remove(item.key);
  session.end(&c.out);
  if (result != ItemEdit::Done)
    c.err << edit.error() << '\n';
  // The ItemEdit result is returned as the exit code.
  return int(result);
}
