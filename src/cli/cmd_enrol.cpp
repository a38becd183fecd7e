// veltrona-cli enrol: cards read from the enrolment reader inserted as users
// of a block, all in one go, as the batch enrolment list does.
#include "cli/CliCommand.h"
#include "cli/StoreCli.h"
#include "frame/Settings.h"
#include "link/Link.h"
#include "link/LinkConfig.h"
#include "store/InstallationFile.h"
#include "store/StoreError.h"
#include "store/TableFamilies.h"
#include "store/engine/EngineError.h"
#include "store/engine/Table.h"
#include "users/BatchEnrolment.h"
#include "users/EnrolmentReader.h"
#include "users/UserRules.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <unistd.h>

namespace {

// Pipe that turns SIGINT and SIGTERM into a readable byte. The handler writes to end 1, and the
// notifier watches end 0.
int g_stopPipe[2] = {-1, -1};

// The handler does nothing but write() one byte. The value of the byte is never looked at.
void onStopSignal(int) {
  const char c = 1;
  [[maybe_unused]] const ssize_t n = ::write(g_stopPipe[1], &c, 1);
}

// The text is trimmed before it is converted. On a failed conversion the result is false and
// *value holds toInt's 0.
bool parseInt(const QString &text, int *value) {
  bool ok = false;
  *value = text.trimmed().toInt(&ok);
  return ok;
}

// Seeks NUMERO_PERFIL in the block's profiles table. Engine errors reach the caller's EngineError
// catch.
bool profileExists(const QString &folder, const QString &prefix, int profile) {
  Table t(folder, prefix + QStringLiteral("_Profiles.db"));
  t.open();
  return t.locate({QStringLiteral("NUMERO_PERFIL")}, {profile});
}

int enrol(Cli::Context &c) {
  // The options are taken first, so only INSTALLATION.axo and BLOCK should remain.
  const QString reader = Cli::takeOption(c.args, QStringLiteral("reader"));
  const QString countText = Cli::takeOption(c.args, QStringLiteral("count"));
  const QString startText = Cli::takeOption(c.args, QStringLiteral("start"));
  const QString profileText =
      Cli::takeOption(c.args, QStringLiteral("profile"));
  const char *usage =
      "usage: veltrona-cli enrol INSTALLATION.axo BLOCK --reader PATH --count "
      "N [--start NUMBER] [--profile NUMBER]\n";
  if (c.args.size() != 2 || reader.isEmpty() || countText.isEmpty()) {
    c.err << usage;
    return Cli::BadInput;
  }
  int count = 0;
  // A count that is not a number, or is below 1 or above 1020, is bad input.
  if (!parseInt(countText, &count) || count < 1 || count > 1020) {
    c.err << "--count takes 1 to 1020: " << countText << "\n";
    return Cli::BadInput;
  }
  if (!QFileInfo::exists(c.args[0])) {
    c.err << "no installation file " << c.args[0] << "\n";
    return Cli::BadInput;
  }
  if (!StoreCli::prepare(c))
    return Cli::Failed;
  const StoreCli::InstallationPath inst = StoreCli::split(c.args[0]);
  try {
    // The file is read only to check that the block exists. A StoreError counts as a failure
    // rather than bad input.
    if (!InstallationFile(inst.folder, inst.name).blockRecord(c.args[1])) {
      c.err << "no block " << c.args[1] << " in " << c.args[0] << "\n";
      return Cli::BadInput;
    }
  } catch (const StoreError &e) {
    c.err << e.what() << "\n";
    return Cli::Failed;
  }
  const QString prefix = TableFamilies::blockPrefix(inst.name, c.args[1]);
  const QString usersFile = prefix + QStringLiteral("_Users.db");

  BatchEnrolment::Values values;
  try {
    // Without --start, the users table's proposed next number is used. A given --start may be any
    // number that is not negative.
    if (startText.isEmpty()) {
      values.start = UserRules::proposedNumber(inst.folder, usersFile).toInt();
    } else if (!parseInt(startText, &values.start) || values.start < 0) {
      c.err << "--start takes a user number: " << startText << "\n";
      return Cli::BadInput;
    }
    // The last number is start + count − 1, and it may not pass 65534. For example, start 65000
    // with count 600 would reach 65599 and is refused, while start 64515 with count 1020 ends
    // exactly at 65534.
    if (values.start + count - 1 > 65534) {
      c.err << "the numbers from " << values.start << " for " << count
            << " cards go beyond 65534\n";
      return Cli::BadInput;
    }
    // --profile is checked against the block's profiles table. A non-numeric value gets the same
    // "no profile" message as an unknown number.
    if (!profileText.isEmpty()) {
      if (!parseInt(profileText, &values.profile) ||
          !profileExists(inst.folder, prefix, values.profile)) {
        c.err << "no profile " << profileText << " in block " << c.args[1]
              << "\n";
        return Cli::BadInput;
      }
    }
  } catch (const EngineError &e) {
    c.err << e.text() << "\n";
    return Cli::Failed;
  }

  Settings settings;
  settings.load();
  Link link;
  LinkConfig::apply(settings, link.settings());
  EnrolmentReader enrolment(link);
  QString error;
  // The reader is opened with the link configured from the settings file. If it does not open, the
  // command stops before any signal handling is set up.
  if (!enrolment.open(reader, &error)) {
    c.err << "reader " << reader << ": " << error << "\n";
    return Cli::Failed;
  }

  // SIGINT/SIGTERM end the reading; what was read is still inserted.
  QEventLoop loop;
  // The handlers are installed only if the pipe was created.
  if (::pipe(g_stopPipe) == 0) {
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
  }
  QSocketNotifier stopNotifier(g_stopPipe[0], QSocketNotifier::Read);
  QObject::connect(&stopNotifier, &QSocketNotifier::activated, &loop,
                   &QEventLoop::quit);

  // Each add() gives the card the next number, counting from values.start.
  BatchEnrolment batch(values);
  c.out << "NUMBER\tCARD\n";
  c.out.flush();
  QObject::connect(&enrolment, &EnrolmentReader::cardRead, &loop,
                   [&](const QString &card) {
                     // A card that arrives once count rows exist is dropped. Each accepted row is
                     // printed and flushed at once, so the list appears as cards are read.
                     if (batch.rows().size() >= count)
                       return;
                     const BatchEnrolment::Row &row = batch.add(card);
                     c.out << row.number << '\t' << row.card << '\n';
                     c.out.flush();
                     if (batch.rows().size() >= count)
                       loop.quit();
                   });
  // Nothing else tells the loop that the reader is gone, so a 100 ms timer polls isOpen() and
  // quits the loop once the port is lost.
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
    if (!enrolment.isOpen())
      loop.quit();
  });
  watch.start(100);
  loop.exec();
  // lost is read before close(), because the reader would not be open after close() either way.
  const bool lost = !enrolment.isOpen();
  enrolment.close();
  // After the loop, both signals go back to their default action.
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);

  // With no rows there is nothing to confirm. The message tells a lost port apart from a stop with
  // no card read.
  if (batch.rows().isEmpty()) {
    c.err << (lost ? "the reader's port was lost" : "no card read")
          << "; nothing inserted\n";
    return Cli::Failed;
  }
  const qsizetype read = batch.rows().size();
  // confirm() writes the whole batch into the users table. When it fails, nothing is inserted.
  if (!batch.confirm(inst.folder, usersFile, &error)) {
    c.err << "nothing inserted: " << error << "\n";
    return Cli::Failed;
  }
  c.out << read << " users inserted\n";
  // A partial batch is still inserted but exits Cli::Failed. For example, a signal after 7 of 10
  // cards inserts 7 users and then reports "only 7 of 10".
  if (read < count) {
    c.err << "only " << read << " of " << count << " cards read\n";
    return Cli::Failed;
  }
  return Cli::Ok;
}

// The static object pairs the command name and its usage line with enrol().
Cli::Registration reg{
    {QStringLiteral("enrol"),
     QStringLiteral("enrol INSTALLATION.axo BLOCK --reader PATH --count N "
                    "[--start NUMBER] [--profile NUMBER]"),
     enrol}};

} // namespace
