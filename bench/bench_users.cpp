// Users: "Find User" over an installation of 8 blocks of 1020 users each,
// against its 50 ms target; and an on-line change of one user (find by
// number 'Y', write 'b', inside its programming connection) to
// veltrona-cu-sim paced at 9600 baud over a pty, against the line time of
// every byte sent and received plus the pauses the connection prescribes.
#include "frame/Lang.h"
#include "link/CuCommands.h"
#include "link/Link.h"
#include "sim/SimBus.h"
#include "sim/SimCentralUnit.h"
#include "store/InstallationStore.h"
#include "store/engine/Table.h"
#include "support/PacedSim.h"
#include "support/TestPaths.h"
#include "transfer/UserRecord.h"
#include "users/UserOnline.h"
#include "users/UserSearch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>

namespace {

// Together these give the 8160 users that Find User searches. Blocks are named B0 to B7, with
// codes equal to their index.
constexpr int kBlocks = 8;
constexpr int kUsersPerBlock = 1020;
// Line speed handed to PacedSim; sim.lineSeconds converts byte counts to seconds at this rate for
// the lower bound.
constexpr int kBaud = 9600;
// One address used for the in-process bus, the --load argument, setDetected and the UserUnit list;
// all must agree.
constexpr int kCu = 3;

// Returns false at the first failed store call, leaving whatever was written so far. Block names
// are appended to *blocks in creation order.
bool buildInstallation(const QString &work, QStringList *blocks) {
  if (!InstallationStore::createInstallation(
           work, QStringLiteral("Big"), InstallationStore::Connection::Local,
           QString(), QStringLiteral("COM1"))
           .ok)
    return false;
  for (int b = 0; b < kBlocks; ++b) {
    InstallationStore::NewBlock block;
    block.name = QStringLiteral("B%1").arg(b);
    block.code = b;
    block.type = 1;
    block.components.fill(true);
    if (!InstallationStore::addBlock(work, QStringLiteral("Big"), block).ok)
      return false;
    *blocks << block.name;
    // The file name joins installation "Big" and the block name, so it must match the block just
    // added.
    Table t(work, QStringLiteral("Big_%1_Users.db").arg(block.name));
    t.open();
    // One transaction per block, so all 1020 appends are committed together.
    t.beginTransaction();
    for (int i = 1; i <= kUsersPerBlock; ++i) {
      t.append();
      t.setText(QStringLiteral("N_USUARIO"),
                QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')));
      t.setText(QStringLiteral("NOMBRE"),
                QStringLiteral("RESIDENT %1-%2").arg(b).arg(i));
      // Ten upper-case hex digits of b·100000 + i, unique across blocks since i < 100000; e.g. b =
      // 3, i = 42 gives 300042, which is "000004940A".
      t.setText(QStringLiteral("CODIGO"),
                QStringLiteral("%1")
                    .arg(b * 100000 + i, 10, 16, QLatin1Char('0'))
                    .toUpper());
      t.setInteger(QStringLiteral("PERFIL"), 127);
      t.post();
    }
    t.commit();
  }
  return true;
}

// Returns 0 when the last of the five runs found at least one user, else 1. The printed time is
// the fastest run.
int findUser(const QString &work, const QStringList &blocks) {
  // Best of a few runs, each a search that matches a few users in every block.
  double best = 1e9;
  qsizetype found = 0;
  for (int run = 0; run < 5; ++run) {
    QElapsedTimer timer;
    timer.start();
    found = UserSearch::find(work, QStringLiteral("Big"), blocks,
                             QStringLiteral("t 3-10"), QString())
                .size();
    // Nanoseconds / 1e6 gives milliseconds; best keeps the fastest of the five runs.
    best = std::min(best, timer.nsecsElapsed() / 1e6);
  }
  std::printf("Find User, %d blocks x %d users, %lld found\n", kBlocks,
              kUsersPerBlock, static_cast<long long>(found));
  std::printf("measured %.1f ms (target <= 50 ms)\n", best);
  return found > 0 ? 0 : 1;
}

// Returns 1 if the memory file can't be written, the simulator doesn't start, the write fails or
// the byte counters can't be read.
int onlineChange(const QString &work) {
  // The unit starts with user 42 in slot 1.
  const QByteArray before = UserRecord::encode(ImageRow{
      {"NAME", "CY"}, {"CODE", "123456"}, {"LEVEL", "005"}, {"USER", "00042"}});
  const QString memoryFile = work + QStringLiteral("unit.mem");
  {
    // This scope closes the file and destroys the in-process bus before the external simulator
    // loads the image.
    SimBus bus;
    SimCentralUnit *unit = bus.addUnit(kCu);
    unit->setSlot(1, before);
    QFile f(memoryFile);
    // Writes config memory followed by user memory, the image that --load hands to the simulator.
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(unit->configMemory() + unit->userMemory()) < 0)
      return 1;
  }

  PacedSim sim(kCu, kBaud,
               {QStringLiteral("--load"),
                QStringLiteral("%1:%2").arg(kCu).arg(memoryFile)});
  if (!sim.started()) {
    std::fprintf(stderr, "bench_users: veltrona-cu-sim did not start\n");
    return 1;
  }
  Link link;
  LinkSettings &s = link.settings();
  s.Sys_Port = sim.line();
  CuCommands commands(link);
  commands.setDetected(kCu, true);
  // No code prompt; the saved factory programming code is used, so the run needs no input.
  commands.setAskCode(false);
  commands.setSavedProgrammingCode(
      SimCentralUnit::factoryCode(SimCentralUnit::ProgrammingCode));
  UserOnline online(
      commands,
      UserUnit{work, QStringLiteral("Big"), QStringLiteral("B3"), kCu, {kCu}});
  // The row keeps user number 00042, the same user placed in slot 1, and changes its name, code
  // and profile.
  const QVariantMap row{{QStringLiteral("N_USUARIO"), QStringLiteral("00042")},
                        {QStringLiteral("NOMBRE"), QStringLiteral("Cy")},
                        {QStringLiteral("CODIGO"), QStringLiteral("654321")},
                        {QStringLiteral("PERFIL"), 5},
                        {QStringLiteral("MEM_POS_RELATIVA"), 0}};
  QElapsedTimer timer;
  timer.start();
  const UserOnline::Outcome o = online.write(row);
  const double measured = timer.nsecsElapsed() / 1e9;

  qint64 fromPc = 0;
  qint64 toPc = 0;
  QByteArray counters;
  // finish reports the bytes sent each way; the counters text is printed only on failure.
  const bool counted = sim.finish(&fromPc, &toPc, &counters);
  if (!o.ok() || !counted) {
    std::fprintf(stderr, "bench_users: on-line change %s (%s), counters %s\n",
                 o.ok() ? "ok" : "failed", qPrintable(o.text),
                 counters.constData());
    return 1;
  }
  // Prescribed pauses: after the isolation at login, before reading the
  // user-memory header, after the isolation is ended at logout.
  const double pauses = (s.isolationSleepMs * 2 + s.connectPauseMs) / 1000.0;
  const double line = sim.lineSeconds(fromPc + toPc);
  const double bound = line + pauses;
  std::printf("On-line change of one user ('Y' then 'b' in its connection), %d "
              "baud over a pty\n",
              kBaud);
  std::printf("bytes sent %lld, bytes received %lld\n",
              static_cast<long long>(fromPc), static_cast<long long>(toPc));
  std::printf("lower bound %.3f s (line %.3f s + pauses %.3f s)\n", bound, line,
              pauses);
  std::printf("measured %.3f s, ratio %.3f (target <= 1.10)\n", measured,
              measured / bound);
  return 0;
}

} // namespace

// Both benchmarks always run; the exit status is nonzero if either returned nonzero.
int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  TestFolders folders;
  if (!folders.isValid())
    return 1;
  Lang::open(Lang::filePath(), QStringLiteral("ENGLISH"));
  const QString work = folders.workDir();
  QStringList blocks;
  if (!buildInstallation(work, &blocks)) {
    std::fprintf(stderr, "bench_users: the installation was not built\n");
    return 1;
  }
  const int a = findUser(work, blocks);
  const int b = onlineChange(work);
  return a || b;
}
