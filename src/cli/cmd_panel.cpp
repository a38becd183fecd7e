// veltrona-cli panel ...: the control panel's commands on one or all central
// units of an installation, one result line per unit.
#include "cli/StoreCli.h"
#include "cli/TransferCli.h"

#include "control_panel/PanelCodes.h"
#include "control_panel/PanelCommands.h"
#include "control_panel/PanelDecoderBus.h"
#include "control_panel/PanelFrame.h"
#include "control_panel/PanelIncidenceSelection.h"
#include "control_panel/PanelMessage.h"
#include "control_panel/PanelStatistics.h"
#include "link/CuTest.h"
#include "platform/SimulatedPort.h"
#include "sim/SimBus.h"
#include "store/InstallationFile.h"

#include <QDateTime>
#include <QFileInfo>

#include <optional>

namespace {

// INSTALLATION.axo (--cu N | --all) [--code CODE] [--port PATH]: the link
// set up as for the transfer commands, the targets and their codes.
struct PanelSession {
    // The link, the commands and the connection state, set up by prepare and used by run.
    TransferCli::Session session;
    // The units to work on, in the order of the installation's blocks. That order is also the
    // output order.
    QList<PanelTarget> targets;
    QHash<int, QString> codes; // CU -> programming code to log in with

    // Takes the shared options; the command's own must be taken before.
    int prepare(Cli::Context &ctx)
    {
        // ctx.args is edited in place. The command's own options must already be removed, because
        // exactly one argument may remain here.
        QStringList &args = ctx.args;
        const QString cuText = Cli::takeOption(args, QStringLiteral("cu"));
        const bool all = Cli::takeFlag(args, QStringLiteral("all"));
        const QString port = Cli::takeOption(args, QStringLiteral("port"));
        // A sentinel, as in installation create. Later code compares against it to tell "no --code
        // given" apart from a code given on the command line.
        const QString code = Cli::takeOption(args, QStringLiteral("code"), QStringLiteral("\x01"));
        if (args.size() != 1 || args[0].startsWith(QLatin1String("--"))) {
            ctx.err << "expected INSTALLATION.axo (--cu N | --all)"
                    << (args.isEmpty() ? QString() : QStringLiteral(", got: ") + args.join(QLatin1Char(' '))) << "\n";
            return Cli::BadInput;
        }
        // Exactly one of the two must be given. With neither, isEmpty() is true and !all is true;
        // with both, both sides are false. Either way the sides are equal and the input is
        // refused.
        if (cuText.isEmpty() == !all) {
            ctx.err << "give one of --cu N, --all\n";
            return Cli::BadInput;
        }
        int wanted = -1;
        if (!all && !StoreCli::parseCode(cuText, &wanted)) {
            ctx.err << "--cu: a CU number 0 to 63 expected\n";
            return Cli::BadInput;
        }
        const QString axo = args[0];
        // The file is checked before it is read, so a missing path is BadInput rather than a store
        // error.
        if (!QFileInfo::exists(axo)) {
            ctx.err << "no installation file " << axo << "\n";
            return Cli::BadInput;
        }
        const StoreCli::InstallationPath where = StoreCli::split(axo);
        QList<BlockRecord> blocks;
        try {
            blocks = InstallationFile(where.folder, where.name).readBlocks();
        } catch (const StoreError &e) {
            ctx.err << e.what() << "\n";
            return Cli::Failed;
        }
        for (const BlockRecord &b : blocks) {
            // Blocks whose code lies outside 0 to 63 are skipped. With --cu, only blocks with the
            // wanted code are kept. If two blocks share a code, both become targets, and the later
            // block's code wins in codes.
            if (b.code() < 0 || b.code() > 63 || (!all && b.code() != wanted))
                continue;
            targets.append(PanelTarget{b.code(), b.name()});
            // Without --code, each unit logs in with its own block's stored programming code. With
            // --code, every unit uses the same given code.
            codes.insert(b.code(), code == QLatin1String("\x01") ? b.text(BlockRecord::ProgrammingCode) : code);
        }
        if (targets.isEmpty()) {
            if (all)
                ctx.err << "the installation has no blocks\n";
            else
                ctx.err << "no block of " << axo << " has central unit " << wanted << "\n";
            return Cli::BadInput;
        }
        // The arguments are rewritten into the transfer commands' form: the installation, the
        // first target's block and an optional --port. session.prepare then parses them as it does
        // for those commands.
        ctx.args = {axo, targets.first().block};
        if (!port.isEmpty())
            ctx.args << QStringLiteral("--port") << port;
        if (const int rc = session.prepare(ctx))
            return rc;
        // On the "sim" device, each target's unit is added to the shared simulated bus so that it
        // can answer.
        if (session.link.settings().devicePath(session.link.settings().Sys_Port) == QLatin1String("sim"))
            for (const PanelTarget &t : targets)
                SimulatedPort::sharedBus()->addUnit(t.cu);
        for (const PanelTarget &t : targets)
            session.commands.cu(t.cu).name = t.block;
        return Cli::Ok;
    }

    // The lambda captures this, so the returned work must not outlive the session. A unit missing
    // from codes gets an empty code.
    PanelCommands::CodeOf codeOf() const
    {
        return [this](const PanelTarget &t) { return codes.value(t.cu); };
    }

    // Runs the work on every target; a direct line first asks which units
    // answer, and a silent one fails without being worked on. Prints one line
    // per unit; exit 1 when any failed.
    int run(Cli::Context &ctx, const PanelFrame::Work &work)
    {
        // On a modem, every target stays present after detect succeeds. On a direct line, present
        // is rebuilt from the test answers.
        QList<PanelTarget> present = targets;
        QList<PanelResult> silent;
        if (session.modem) {
            if (const int rc = session.detect(ctx))
                return rc;
        } else {
            // The test link is opened and closed before the frame runs, so the two never hold the
            // line at once.
            CuTest test(session.link, session.commands);
            QString message;
            if (!test.open(&message)) {
                ctx.err << message << "\n";
                return Cli::Failed;
            }
            QList<int> cus;
            for (const PanelTarget &t : targets)
                cus << t.cu;
            const QList<CuTest::Result> answers = test.testCus(cus);
            test.close();
            present.clear();
            // answers is matched to targets by index. A missing or negative answer puts the unit
            // in silent with its own reason, so it still gets an output line.
            for (qsizetype i = 0; i < targets.size(); ++i) {
                if (i < answers.size() && answers[i].answered) {
                    present << targets[i];
                } else {
                    PanelResult r;
                    r.target = targets[i];
                    r.reason = QStringLiteral("the central unit does not answer");
                    silent << r;
                }
            }
        }
        PanelFrame frame(session.commands);
        QList<PanelResult> results = frame.run(present, work);
        results << silent;
        // The frame's results and the silent ones are merged, then sorted into target order, so
        // the output follows the blocks whatever answered.
        std::sort(results.begin(), results.end(),
                  [this](const PanelResult &a, const PanelResult &b) { return order(a) < order(b); });
        bool failed = false;
        for (const PanelResult &r : results) {
            ctx.out << r.line() << "\n";
            failed = failed || !r.ok;
        }
        // The session is ended only after every line is printed.
        session.end(&ctx.out);
        return failed ? Cli::Failed : Cli::Ok;
    }

    // Returns the index of the first target with the result's unit. A unit not among the targets
    // sorts last, at targets.size().
    qsizetype order(const PanelResult &r) const
    {
        for (qsizetype i = 0; i < targets.size(); ++i)
            if (targets[i].cu == r.target.cu)
                return i;
        return targets.size();
    }
};

int datetime(Cli::Context &ctx)
{
    // --at must be taken before prepare, which allows only the installation argument to remain.
    // Without --at, the current time is sent.
    const QString atText = Cli::takeOption(ctx.args, QStringLiteral("at"));
    QDateTime at = QDateTime::currentDateTime();
    if (!atText.isEmpty()) {
        at = QDateTime::fromString(atText, QStringLiteral("yyyy-MM-dd HH:mm"));
        // The text must match the "yyyy-MM-dd HH:mm" format exactly, and the year must lie between
        // 2000 and 2099.
        if (!at.isValid() || at.date().year() < 2000 || at.date().year() > 2099) {
            ctx.err << "--at: \"YYYY-MM-DD HH:MM\" with a year 2000 to 2099 expected\n";
            return Cli::BadInput;
        }
    }
    PanelSession p;
    if (const int rc = p.prepare(ctx))
        return rc;
    return p.run(ctx, PanelCommands::setDateTime(p.codeOf(), at));
}

int dst(Cli::Context &ctx)
{
    const bool get = Cli::takeFlag(ctx.args, QStringLiteral("get"));
    const QString begin = Cli::takeOption(ctx.args, QStringLiteral("begin"));
    const QString end = Cli::takeOption(ctx.args, QStringLiteral("end"));
    // --get alone: true == !true is false, and !get is false, so it passes. --begin and --end
    // without --get: false == false is false, and both are set, so it passes. --get with either,
    // neither of them, or only one of --begin and --end is refused.
    if (get == !(begin.isEmpty() && end.isEmpty()) || (!get && (begin.isEmpty() || end.isEmpty()))) {
        ctx.err << "give --get, or --begin DD/MM/HH:MM --end DD/MM/HH:MM\n";
        return Cli::BadInput;
    }
    PanelCommands::DstRecord record;
    if (!get) {
        const std::optional<PanelCommands::DstPoint> b = PanelCommands::parseDstPoint(begin);
        const std::optional<PanelCommands::DstPoint> e = PanelCommands::parseDstPoint(end);
        if (!b || !e) {
            ctx.err << "--begin/--end: DD/MM/HH:MM expected, '-' for an unset pair (\"-/02:00\")\n";
            return Cli::BadInput;
        }
        // record is filled only for writing; --get sends readDst, which needs no record.
        record = {*b, *e};
        const QString error = PanelCommands::dstError(record);
        if (!error.isEmpty()) {
            ctx.err << error << "\n";
            return Cli::BadInput;
        }
    }
    PanelSession p;
    if (const int rc = p.prepare(ctx))
        return rc;
    return p.run(ctx, get ? PanelCommands::readDst() : PanelCommands::writeDst(p.codeOf(), record));
}

int versions(Cli::Context &ctx)
{
    PanelSession p;
    if (const int rc = p.prepare(ctx))
        return rc;
    return p.run(ctx, PanelCommands::readVersion(p.codeOf()));
}

int audio(Cli::Context &ctx)
{
    const bool get = Cli::takeFlag(ctx.args, QStringLiteral("get"));
    // --set MIN CONV: the two values follow the flag.
    const qsizetype at = ctx.args.indexOf(QStringLiteral("--set"));
    const bool set = at >= 0;
    int minimum = 0, conversation = 0;
    if (set) {
        bool ok1 = false, ok2 = false;
        if (at + 2 < ctx.args.size()) {
            minimum = ctx.args.at(at + 1).toInt(&ok1);
            conversation = ctx.args.at(at + 2).toInt(&ok2);
        }
        // If either value is missing or is not a number, its ok flag stays false.
        if (!ok1 || !ok2) {
            ctx.err << "--set MIN CONV: two numbers expected\n";
            return Cli::BadInput;
        }
        // The flag and its two values are removed, so prepare sees only the shared arguments.
        ctx.args.remove(at, 3);
        const QString error = PanelCommands::audioError(minimum, conversation);
        if (!error.isEmpty()) {
            ctx.err << error << "\n";
            return Cli::BadInput;
        }
    }
    // The range check above runs first, so --get together with a bad --set reports the range
    // error.
    if (get == set) {
        ctx.err << "give --get or --set MIN CONV\n";
        return Cli::BadInput;
    }
    PanelSession p;
    if (const int rc = p.prepare(ctx))
        return rc;
    return p.run(ctx, get ? PanelCommands::readAudio() : PanelCommands::writeAudio(p.codeOf(), minimum, conversation));
}

int reset(Cli::Context &ctx)
{
    if (ctx.args.isEmpty()) {
        ctx.err << "give what to reset: codes|messages|restart|users|config\n";
        return Cli::BadInput;
    }
    // The reset kind must be the first argument, ahead of the installation, because it is taken
    // off the front of the list.
    const std::optional<PanelCommands::Reset> kind = PanelCommands::parseReset(ctx.args.takeFirst());
    if (!kind) {
        ctx.err << "reset: codes|messages|restart|users|config expected\n";
        return Cli::BadInput;
    }
    PanelSession p;
    if (const int rc = p.prepare(ctx))
        return rc;
    return p.run(ctx, PanelCommands::reset(*kind, p.session.installation, p.session.installationCus, p.codeOf()));
}

// No central unit is contacted: the gauges come from the block's tables.
int statistics(Cli::Context &ctx)
{
    // Exactly INSTALLATION.axo and BLOCK are expected. Since prepare is not used, no --cu, --all
    // or --port option is accepted.
    if (ctx.args.size() != 2 || ctx.args[0].startsWith(QLatin1String("--")) || ctx.args[1].startsWith(QLatin1String("--"))) {
        ctx.err << "expected INSTALLATION.axo BLOCK\n";
        return Cli::BadInput;
    }
    if (!QFileInfo::exists(ctx.args[0])) {
        ctx.err << "no installation file " << ctx.args[0] << "\n";
        return Cli::BadInput;
    }
    if (!StoreCli::prepare(ctx))
        return Cli::Failed;
    const StoreCli::InstallationPath where = StoreCli::split(ctx.args[0]);
    try {
        // A block name that is not in the installation is bad input. A read error of the
        // installation file is a failure.
        if (!InstallationFile(where.folder, where.name).blockRecord(ctx.args[1])) {
            ctx.err << "no block " << ctx.args[1] << " in " << ctx.args[0] << "\n";
            return Cli::BadInput;
        }
    } catch (const StoreError &e) {
        ctx.err << e.what() << "\n";
        return Cli::Failed;
    }
    bool allRead = true;
    // An unreadable gauge prints "?" in place of its count, and makes the exit code Failed.
    for (const PanelStatistics::Gauge &g : PanelStatistics::count(where.folder, where.name, ctx.args[1])) {
        if (g.readable)
            ctx.out << g.caption << " " << g.count << "/" << g.maximum << "\n";
        else
            ctx.out << g.caption << " ?/" << g.maximum << "\n";
        allRead = allRead && g.readable;
    }
    return allRead ? Cli::Ok : Cli::Failed;
}

// "--set V1 .. Vn": the n values that follow the flag, taken out of args.
// No value when the flag is absent; *bad when it has fewer values.
std::optional<QStringList> takeSet(QStringList &args, int n, bool *bad)
{
    const qsizetype at = args.indexOf(QStringLiteral("--set"));
    if (at < 0)
        return std::nullopt;
    // Fewer than n values follow the flag when at + n reaches the end of the list. With n = 2 and
    // args [a, b, --set, x], at = 2 and 2 + 2 >= 4, so *bad is set. Values are taken as they are,
    // even ones starting with "--".
    if (at + n >= args.size()) {
        *bad = true;
        return std::nullopt;
    }
    const QStringList values = args.mid(at + 1, n);
    args.remove(at, n + 1);
    return values;
}

// The one mode a get/set command was given: 0 --get, 1 --set; -1 (with the
// usage on stderr) for none or both.
int getOrSet(Cli::Context &ctx, bool get, bool set, bool bad, const char *usage)
{
    // A malformed --set counts as no mode, as do neither or both modes given.
    if (bad || get == set) {
        ctx.err << "give " << usage << "\n";
        return -1;
    }
    return set ? 1 : 0;
}

int codes(Cli::Context &ctx)
{
    const bool get = Cli::takeFlag(ctx.args, QStringLiteral("get"));
    bool bad = false;
    const std::optional<QStringList> values = takeSet(ctx.args, 5, &bad);
    const int mode = getOrSet(ctx, get, values.has_value(), bad, "--get or --set READ READWRITE PROGRAMMING INCIDENCES DIGITS");
    if (mode < 0)
        return Cli::BadInput;
    PanelCodes::CodesRow row;
    if (values) {
        // The first four values are codes. "-" becomes an empty code; every other value is
        // normalised. Each is checked by codeError.
        for (int i = 0; i < 4; ++i) {
            const QString code = values->at(i) == QLatin1String("-") ? QString() : PanelCodes::normalised(values->at(i));
            const QString error = PanelCodes::codeError(code);
            if (!error.isEmpty()) {
                ctx.err << "code " << error << "\n";
                return Cli::BadInput;
            }
            row.codes[size_t(i)] = code;
        }
        bool ok = false;
        // The fifth value is DIGITS. A number that digitsToSend changes only draws a warning: the
        // row keeps the given value and the command goes on.
        row.digits = values->at(4).toInt(&ok);
        if (!ok) {
            ctx.err << "DIGITS: a number expected (4 to 6; any other is sent as 6)\n";
            return Cli::BadInput;
        }
        if (PanelCodes::digitsToSend(row.digits) != row.digits)
            ctx.err << "DIGITS " << row.digits << " is sent as " << PanelCodes::digitsToSend(row.digits) << "\n";
    }
    PanelSession p;
    if (const int rc = p.prepare(ctx))
        return rc;
    return p.run(ctx, mode == 0 ? PanelCodes::readCodes(p.codeOf()) : PanelCodes::writeCodes(p.codeOf(), row));
}

int message(Cli::Context &ctx)
{
    const bool get = Cli::takeFlag(ctx.args, QStringLiteral("get"));
    bool bad = false;
    const std::optional<QStringList> values = takeSet(ctx.args, 2, &bad);
    const int mode = getOrSet(ctx, get, values.has_value(), bad, "--get or --set LINE1 LINE2");
    if (mode < 0)
        return Cli::BadInput;
    PanelMessage::MessageRow row;
    if (values) {
        row = {values->at(0), values->at(1)};
        // Both lines are checked before any unit is contacted, and the first line that fails stops
        // the command.
        for (const QString &line : {row.line1, row.line2}) {
            const QString error = PanelMessage::lineError(line);
            if (!error.isEmpty()) {
                ctx.err << "line " << error << "\n";
                return Cli::BadInput;
            }
        }
    }
    PanelSession p;
    if (const int rc = p.prepare(ctx))
        return rc;
    return p.run(ctx, mode == 0 ? PanelMessage::readMessage(p.codeOf()) : PanelMessage::writeMessage(p.codeOf(), row));
}

int incidences(Cli::Context &ctx)
{
    const bool get = Cli::takeFlag(ctx.args, QStringLiteral("get"));
    bool bad = false;
    const std::optional<QStringList> values = takeSet(ctx.args, 1, &bad);
    const int mode = getOrSet(ctx, get, values.has_value(), bad, "--get or --set TYPES (e.g. 1,2,3,17; - for none)");
    if (mode < 0)
        return Cli::BadInput;
    PanelIncidenceSelection::Types types;
    if (values) {
        QString error;
        // The TYPES text is parsed before any unit is contacted. A parse failure reports the error
        // text that parseTypes gives.
        const std::optional<PanelIncidenceSelection::Types> parsed = PanelIncidenceSelection::parseTypes(values->at(0), &error);
        if (!parsed) {
            ctx.err << "TYPES: " << error << "\n";
            return Cli::BadInput;
        }
        types = *parsed;
    }
    PanelSession p;
    if (const int rc = p.prepare(ctx))
        return rc;
    return p.run(ctx, mode == 0 ? PanelIncidenceSelection::readSelection(p.codeOf())
                                : PanelIncidenceSelection::writeSelection(p.codeOf(), types));
}

// Reading and testing need no login; saving logs in at level 'E'.
int decoderBus(Cli::Context &ctx)
{
    const bool get = Cli::takeFlag(ctx.args, QStringLiteral("get"));
    const bool test = Cli::takeFlag(ctx.args, QStringLiteral("test"));
    bool bad = false;
    const std::optional<QStringList> values = takeSet(ctx.args, PanelDecoderBus::kDevices, &bad);
    // Exactly one of --get, --test and --set may be given. A --set with fewer than kDevices values
    // also counts as bad.
    if (bad || int(get) + int(test) + int(values.has_value()) != 1) {
        ctx.err << "give --get, --test or --set A B C D (APA1234, REL005, SEN123, IND042, - for none)\n";
        return Cli::BadInput;
    }
    PanelDecoderBus::Devices devices;
    if (values) {
        for (int i = 0; i < PanelDecoderBus::kDevices; ++i) {
            QString error;
            const std::optional<QString> code = PanelDecoderBus::parseDevice(values->at(i), &error);
            if (!code) {
                // The failing device is named by letter, A for the first value, B for the second.
                ctx.err << "device " << char('A' + i) << ": " << error << "\n";
                return Cli::BadInput;
            }
            devices[size_t(i)] = *code;
        }
    }
    PanelSession p;
    if (const int rc = p.prepare(ctx))
        return rc;
    if (get)
        return p.run(ctx, PanelDecoderBus::readDevices());
    if (values)
        return p.run(ctx, PanelDecoderBus::writeDevices(p.codeOf(), devices));
    // The test runs on the devices each unit holds: read first, then tested.
    return p.run(ctx, [](CuCommands &c, PanelResult &r) {
        PanelDecoderBus::Devices held;
        PanelDecoderBus::readDevices(&held)(c, r);
        if (!r.ok)
            return;
        r.ok = false;
        PanelDecoderBus::testDevices(held)(c, r);
    });
}

// The shared arguments are appended to the usage line of every command that goes through
// PanelSession.
const QString kShared = QStringLiteral(" INSTALLATION.axo (--cu N | --all) [--code CODE] [--port PATH]");
Cli::Registration regDatetime{{QStringLiteral("panel datetime"),
                               QStringLiteral("panel datetime") + kShared + QStringLiteral(" [--at \"YYYY-MM-DD HH:MM\"]"),
                               datetime}};
Cli::Registration regDst{{QStringLiteral("panel dst"),
                          QStringLiteral("panel dst") + kShared + QStringLiteral(" --get | --begin DD/MM/HH:MM --end DD/MM/HH:MM"),
                          dst}};
Cli::Registration regVersions{{QStringLiteral("panel versions"), QStringLiteral("panel versions") + kShared, versions}};
Cli::Registration regAudio{
    {QStringLiteral("panel audio"), QStringLiteral("panel audio") + kShared + QStringLiteral(" --get | --set MIN CONV"), audio}};
// statistics works from the block's tables without PanelSession, so its usage line does not use
// kShared.
Cli::Registration regStatistics{
    {QStringLiteral("panel statistics"), QStringLiteral("panel statistics INSTALLATION.axo BLOCK"), statistics}};
Cli::Registration regReset{{QStringLiteral("panel reset"),
                            QStringLiteral("panel reset codes|messages|restart|users|config") + kShared, reset}};

Cli::Registration regCodes{{QStringLiteral("panel codes"),
                            QStringLiteral("panel codes") + kShared
                                + QStringLiteral(" --get | --set READ READWRITE PROGRAMMING INCIDENCES DIGITS"),
                            codes}};
Cli::Registration regMessage{
    {QStringLiteral("panel message"), QStringLiteral("panel message") + kShared + QStringLiteral(" --get | --set LINE1 LINE2"), message}};
Cli::Registration regIncidences{{QStringLiteral("panel incidences"),
                                 QStringLiteral("panel incidences") + kShared + QStringLiteral(" --get | --set TYPES"), incidences}};
Cli::Registration regDecoderBus{{QStringLiteral("panel decoder-bus"),
                                 QStringLiteral("panel decoder-bus") + kShared + QStringLiteral(" --get | --set A B C D | --test"),
                                 decoderBus}};

} // namespace
