// veltrona-cli: the central-unit link commands (detect, login, exchange).
#include "cli/CliCommand.h"

#include "link/CuCommands.h"
#include "link/CuTest.h"
#include "diagnostics/RamByte.h"
#include "frame/Settings.h"
#include "link/FrameCodec.h"
#include "link/Link.h"
#include "link/LinkConfig.h"
#include "store/InstallationFile.h"
#include "store/InstallationStore.h"
#include "store/StoreError.h"
#include "platform/SimulatedPort.h"
#include "sim/SimBus.h"
#include "sim/SimCentralUnit.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Parses "3", "0-63", "1,3,5-7" into CU numbers 0..63.
bool parseCuList(const QString &text, QList<int> *cus)
{
    // Provides cu detect, login, exchange and ram, each of which talks directly to central units
    // over the system port. Every command first runs LinkSetup::prepare. That applies the settings
    // file, takes the shared link options and, on a simulated port, adds units to the shared bus.
    // Each command then takes its own options, rejects any leftover argument, and only after that
    // opens the port. detect works through CuTest, while login, exchange and ram open the system
    // port through LinkSetup and close it before printing. CU numbers are limited to 0 to 63.
    cus->clear();
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Each part is one or two digits, optionally followed by a dash and a second such number,
        // with spaces allowed around them. A three-digit part such as 100 fails the match.
        static const QRegularExpression range(QStringLiteral("^\\s*(\\d{1,2})\\s*(?:-\\s*(\\d{1,2}))?\\s*$"));
        const QRegularExpressionMatch m = range.match(part);
        if (!m.hasMatch())
            return false;
        const int from = m.captured(1).toInt();
        const int to = m.captured(2).isEmpty() ? from : m.captured(2).toInt();
        // Example: "5-7" adds 5, 6 and 7, while "7-5" and "64" fail. Duplicates are kept, so "1,1"
        // yields 1 twice.
        if (from > 63 || to > 63 || to < from)
            return false;
        for (int n = from; n <= to; ++n)
            cus->append(n);
    }
    // Empty text, or text of only commas, splits into no parts, so the list stays empty and the
    // parse fails.
    return !cus->isEmpty();
}

// Accepts an integer from 0 to 63, or FrameCodec::kAllCus when allowAll is set. On any failure *cu
// is left unchanged.
bool parseCu(const QString &text, int *cu, bool allowAll)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok)
        return false;
    if (n >= 0 && n <= 63) {
        *cu = n;
        return true;
    }
    if (allowAll && n == FrameCodec::kAllCus) {
        *cu = n;
        return true;
    }
    return false;
}

// The options every link command shares: --port, --trace, --vel-trama,
// --parity, --sim-units. The link starts from the settings file (the
// program's own values: system port, its device path, timers, parity); the
// options given replace them. False (message on err) on bad input.
struct LinkSetup {
    Link link;
    // commands is built from link, so link must stay declared before it, because members are
    // initialised in declaration order.
    CuCommands commands{link};
    QString error;

    // Returns a Cli code rather than a bool: BadInput for bad option values, Failed when the trace
    // file cannot be set, and Ok otherwise. The port and parity defaults come from the settings
    // just applied, so the options replace only the values that are given.
    int prepare(Cli::Context &ctx)
    {
        QStringList &args = ctx.args;
        Settings settings;
        settings.load();
        for (const QString &w : settings.warnings())
            ctx.err << "settings: " << w << "\n";
        LinkSettings &s = link.settings();
        LinkConfig::apply(settings, s);
        const QString port = Cli::takeOption(args, QStringLiteral("port"), s.Sys_Port);
        const QString trace = Cli::takeOption(args, QStringLiteral("trace"));
        const QString velTrama = Cli::takeOption(args, QStringLiteral("vel-trama"));
        const QString parity = Cli::takeOption(args, QStringLiteral("parity"), s.Parity);
        // Defaults to unit 1. It is parsed only when the port's device path is sim.
        const QString simUnits = Cli::takeOption(args, QStringLiteral("sim-units"), QStringLiteral("1"));
        if (port.trimmed().isEmpty()) {
            ctx.err << "missing --port PATH\n";
            return Cli::BadInput;
        }
        s.Sys_Port = port;
        s.Parity = parity;
        if (!velTrama.isEmpty()) {
            bool ok = false;
            const int ms = velTrama.toInt(&ok);
            if (!ok || ms < 1 || ms > 60000) {
                ctx.err << "--vel-trama: milliseconds 1 to 60000 expected\n";
                return Cli::BadInput;
            }
            s.Vel_Trama = ms;
        }
        // Units are added to the bus returned by SimulatedPort::sharedBus before any port is
        // opened.
        if (s.devicePath(port) == QLatin1String("sim")) {
            QList<int> units;
            if (!parseCuList(simUnits, &units)) {
                ctx.err << "--sim-units: CU numbers 0 to 63 expected, such as 1,3,5-7\n";
                return Cli::BadInput;
            }
            SimBus *bus = SimulatedPort::sharedBus();
            for (int n : units)
                bus->addUnit(n);
        }
        if (!trace.isEmpty()) {
            QString message;
            if (!link.trace().setFile(trace, &message)) {
                ctx.err << message << "\n";
                return Cli::Failed;
            }
            link.trace().setEnabled(true);
        }
        return Cli::Ok;
    }

    int openSystemPort(Cli::Context &ctx)
    {
        QString message;
        // Parity is set from the settings before opening, and prepare has already written --parity
        // into those settings.
        link.setSystemParityFromSettings();
        if (!link.openSystemPort(link.settings().Sys_Port, &message)) {
            ctx.err << message << "\n";
            return Cli::Failed;
        }
        return Cli::Ok;
    }
};

// Example: 10 gives "0A".
QString hex2(int value) { return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper(); }

int detect(Cli::Context &ctx)
{
    LinkSetup setup;
    if (const int rc = setup.prepare(ctx))
        return rc;
    const QString cuText = Cli::takeOption(ctx.args, QStringLiteral("cu"));
    const bool range = Cli::takeFlag(ctx.args, QStringLiteral("range"));
    const QString installation = Cli::takeOption(ctx.args, QStringLiteral("installation"));
    if (!ctx.args.isEmpty()) {
        ctx.err << "unexpected: " << ctx.args.join(QLatin1Char(' ')) << "\n";
        return Cli::BadInput;
    }
    // Exactly one of the three selectors must be given; each test counts as 0 or 1 in the sum.
    if (int(!cuText.isEmpty()) + int(range) + int(!installation.isEmpty()) != 1) {
        ctx.err << "give one of --cu N, --range, --installation FILE.axo\n";
        return Cli::BadInput;
    }
    QList<int> cus;
    QStringList names; // block names of an installation's rows
    if (!installation.isEmpty()) {
        // One row per block record of the installation file, in file order.
        const QFileInfo info(installation);
        // The folder is passed with a trailing slash, and the installation name is derived from
        // the file name.
        const InstallationFile axo(info.absolutePath() + QLatin1Char('/'),
                                   InstallationStore::installationNameOf(info.fileName()));
        QList<BlockRecord> blocks;
        try {
            blocks = axo.readBlocks();
        } catch (const StoreError &e) {
            ctx.err << e.text() << "\n";
            return Cli::Failed;
        }
        for (const BlockRecord &b : blocks) {
            // A block whose code is outside 0 to 63 is skipped with a warning, which keeps names
            // and cus the same length and in step.
            if (b.code() < 0 || b.code() > 63) {
                ctx.err << "block " << b.name() << ": CU number " << b.code() << " out of range 0 to 63, skipped\n";
                continue;
            }
            cus.append(b.code());
            names.append(b.name());
        }
        if (cus.isEmpty()) {
            ctx.err << "the installation has no blocks to test\n";
            return Cli::Failed;
        }
    } else if (range) {
        for (int n = 0; n < 64; ++n)
            cus.append(n);
    } else {
        int cu = 0;
        if (!parseCu(cuText, &cu, false)) {
            ctx.err << "--cu: a CU number 0 to 63 expected\n";
            return Cli::BadInput;
        }
        cus.append(cu);
    }
    CuTest test(setup.link, setup.commands);
    QString message;
    if (!test.open(&message)) {
        ctx.err << message << "\n";
        return Cli::Failed;
    }
    bool any = false;
    const QList<CuTest::Result> results = test.testCus(cus);
    for (qsizetype i = 0; i < results.size(); ++i) {
        const CuTest::Result &r = results.at(i);
        ctx.out << QStringLiteral("%1").arg(r.cu, 2, 10, QLatin1Char('0'));
        // names shares positions with results. For --cu and --range it is empty, so no name is
        // printed.
        if (i < names.size())
            ctx.out << " " << names.at(i);
        ctx.out << (r.answered ? QStringLiteral(" answered ") + hex2(r.code) : QStringLiteral(" no answer")) << "\n";
        any = any || r.answered;
    }
    test.close();
    // Ok when at least one unit answered, even if others did not.
    return any ? Cli::Ok : Cli::Failed;
}

int login(Cli::Context &ctx)
{
    LinkSetup setup;
    if (const int rc = setup.prepare(ctx))
        return rc;
    const QString cuText = Cli::takeOption(ctx.args, QStringLiteral("cu"));
    // The default is a one-character sentinel rather than a usable code, so a missing --code can
    // be told apart from any value that is given.
    const QString code = Cli::takeOption(ctx.args, QStringLiteral("code"), QStringLiteral("\x01"));
    int cu = 0;
    if (!parseCu(cuText, &cu, false)) {
        ctx.err << "--cu: a CU number 0 to 63 expected\n";
        return Cli::BadInput;
    }
    if (code == QLatin1String("\x01")) {
        ctx.err << "missing --code CODE\n";
        return Cli::BadInput;
    }
    if (!ctx.args.isEmpty()) {
        ctx.err << "unexpected: " << ctx.args.join(QLatin1Char(' ')) << "\n";
        return Cli::BadInput;
    }
    if (const int rc = setup.openSystemPort(ctx))
        return rc;
    // The CU is made current on the link and marked selected in commands before the login is sent.
    setup.link.setCurrentCu(uint8_t(cu));
    setup.commands.cu(cu).selected = true;
    const bool ok = setup.commands.Cu_Login(code);
    // The level character is printed whatever the outcome, so a refused login still shows its
    // level.
    const char level = setup.commands.loginLevel();
    // The version only with an accepted login: a refused or unanswered one
    // carries none.
    ctx.out << QString(QLatin1Char(level));
    if (ok)
        ctx.out << " " << QString::fromLatin1(setup.commands.version());
    ctx.out << "\n";
    // Logout follows only an accepted login.
    if (ok)
        setup.commands.Cu_Logout();
    setup.link.closeSystemPort();
    if (!ok)
        ctx.err << "login refused or not answered (level " << QLatin1Char(level) << ")\n";
    return ok ? Cli::Ok : Cli::Failed;
}

int exchange(Cli::Context &ctx)
{
    LinkSetup setup;
    if (const int rc = setup.prepare(ctx))
        return rc;
    const QString cuText = Cli::takeOption(ctx.args, QStringLiteral("cu"));
    const QString hexText = Cli::takeOption(ctx.args, QStringLiteral("hex"));
    const QString modeText = Cli::takeOption(ctx.args, QStringLiteral("mode"), QStringLiteral("1"));
    int cu = 0;
    // Only exchange allows the all-units number, through allowAll.
    if (!parseCu(cuText, &cu, true)) {
        ctx.err << "--cu: a CU number 0 to 63 (or 128 for all) expected\n";
        return Cli::BadInput;
    }
    QByteArray payload;
    if (!FrameCodec::parseHex(hexText, &payload) || payload.isEmpty() || payload.size() > FrameCodec::kMaxPayload) {
        ctx.err << "--hex: 1 to 64 bytes in hexadecimal expected\n";
        return Cli::BadInput;
    }
    if (modeText != QLatin1String("0") && modeText != QLatin1String("1")) {
        ctx.err << "--mode: 0 or 1 expected\n";
        return Cli::BadInput;
    }
    if (!ctx.args.isEmpty()) {
        ctx.err << "unexpected: " << ctx.args.join(QLatin1Char(' ')) << "\n";
        return Cli::BadInput;
    }
    if (const int rc = setup.openSystemPort(ctx))
        return rc;
    const int mode = modeText.toInt();
    const uint8_t code = setup.link.Exchange(payload, mode, uint8_t(cu));
    setup.link.closeSystemPort();
    // In mode 0 any nonzero code counts as sent, while in mode 1 a zero code means no answer.
    if (mode == 0) {
        ctx.out << "sent\n";
        return code ? Cli::Ok : Cli::Failed;
    }
    if (code == 0) {
        ctx.out << "no answer\n";
        if (!setup.link.lastError().isEmpty())
            ctx.err << setup.link.lastError() << "\n";
        return Cli::Failed;
    }
    ctx.out << "answer " << hex2(code);
    // The answer parameters are read after the port is closed, from what the link kept of the last
    // exchange.
    const QByteArray params = setup.link.answerParams();
    if (!params.isEmpty())
        ctx.out << " params " << FrameCodec::hex(params);
    ctx.out << "\n";
    return Cli::Ok;
}

// The memory-byte read ('3'): one byte of a CU's memory at a four-digit
// hexadecimal address, printed as the diagnostic window lists it ("$3F").
int ram(Cli::Context &ctx)
{
    LinkSetup setup;
    if (const int rc = setup.prepare(ctx))
        return rc;
    const QString cuText = Cli::takeOption(ctx.args, QStringLiteral("cu"));
    const QString addressText = Cli::takeOption(ctx.args, QStringLiteral("address"));
    int cu = 0;
    if (!parseCu(cuText, &cu, false)) {
        ctx.err << "--cu: a CU number 0 to 63 expected\n";
        return Cli::BadInput;
    }
    int address = 0;
    if (!RamByte::parseAddress(addressText, &address)) {
        ctx.err << "--address: four hexadecimal digits expected, such as 63CB\n";
        return Cli::BadInput;
    }
    if (!ctx.args.isEmpty()) {
        ctx.err << "unexpected: " << ctx.args.join(QLatin1Char(' ')) << "\n";
        return Cli::BadInput;
    }
    if (const int rc = setup.openSystemPort(ctx))
        return rc;
    setup.link.setCurrentCu(uint8_t(cu));
    uint8_t value = 0;
    // Success is reported separately from the value, so a byte of zero is a valid read.
    const bool ok = setup.commands.readRamByte(address, &value);
    setup.link.closeSystemPort();
    if (!ok) {
        ctx.err << (setup.link.lastError().isEmpty() ? QStringLiteral("no answer") : setup.link.lastError()) << "\n";
        return Cli::Failed;
    }
    ctx.out << RamByte::text(value) << "\n";
    return Cli::Ok;
}

// Appended to every usage text, because LinkSetup::prepare takes these options for each command.
const QString kCommon = QStringLiteral(" [--trace FILE] [--vel-trama MS] [--parity 0|1] [--sim-units LIST]");

Cli::Registration detectReg{{QStringLiteral("cu detect"),
                             QStringLiteral("cu detect [--port PATH] (--cu N | --range | --installation FILE.axo)") + kCommon,
                             detect}};
Cli::Registration loginReg{{QStringLiteral("cu login"),
                            QStringLiteral("cu login [--port PATH] --cu N --code CODE") + kCommon, login}};
Cli::Registration exchangeReg{{QStringLiteral("cu exchange"),
                               QStringLiteral("cu exchange [--port PATH] --cu N --hex PAYLOAD [--mode 0|1]") + kCommon,
                               exchange}};
Cli::Registration ramReg{{QStringLiteral("cu ram"), QStringLiteral("cu ram [--port PATH] --cu N --address HHHH") + kCommon, ram}};

} // namespace
