/*
 * Searches user names and codes across the given blocks of one installation, reading the users
 * table of each block whose file exists. A name matches as a substring in any case, and a code
 * matches as a case-sensitive substring; either match lists the user. Each block's matches are
 * gathered apart and appended only after its read finishes. A block that throws EngineError
 * therefore adds nothing, and the block's ACT component is looked up once, only when it had
 * matches.
 */
#include "users/UserSearch.h"

#include "store/SharedTables.h"
#include "store/TableFamilies.h"
#include "store/engine/EngineError.h"
#include "store/engine/Query.h"
#include "store/engine/TableFamily.h"

#include <QFileInfo>

namespace UserSearch {

QList<Found> find(const QString &folder, const QString &installation,
                  const QStringList &blocks, const QString &name,
                  const QString &code) {
  QList<Found> found;
  // With both terms empty, the result is empty rather than every user.
  if (name.isEmpty() && code.isEmpty())
    return found;
  const QString upperName = name.toUpper();
  for (const QString &block : blocks) {
    const QString prefix = TableFamilies::blockPrefix(installation, block);
    const QString file = prefix + QStringLiteral("_Users.db");
    if (!QFileInfo::exists(TableFiles::resolve(folder, file)))
      continue;
    QList<Found> ofBlock;
    try {
      Query q(folder);
      q.setSql(QStringLiteral(
                   "Select N_USUARIO, NOMBRE, PTA_PIN, CODIGO from \"%1\"")
                   .arg(file));
      q.open();
      for (; !q.eof(); q.next()) {
        const QString userName = q.text(QStringLiteral("NOMBRE"));
        const QString userCode = q.text(QStringLiteral("CODIGO"));
        const bool byName =
            !name.isEmpty() && userName.toUpper().contains(upperName);
        const bool byCode = !code.isEmpty() && userCode.contains(code);
        if (!byName && !byCode)
          continue;
        Found f;
        // The number is zero-filled to five digits to match how the rules store it.
        f.number =
            SharedTables::zeroFill(q.text(QStringLiteral("N_USUARIO")), 5);
        f.name = userName;
        f.block = block;
        f.door = q.text(QStringLiteral("PTA_PIN"));
        f.code = userCode;
        ofBlock << f;
      }
      if (!ofBlock.isEmpty()) {
        const bool access =
            SharedTables::hasComponent(folder, prefix, QStringLiteral("ACT"));
        for (Found &f : ofBlock)
          f.accessControl = access;
      }
    } catch (const EngineError &) {
      // Partial matches of a failed block are dropped, because ofBlock is appended only after the
      // try.
      continue; // a block whose table cannot be read is skipped
    }
    found += ofBlock;
  }
  return found;
}

} // namespace UserSearch
