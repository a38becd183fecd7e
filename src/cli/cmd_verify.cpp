// veltrona-cli verify: whether a block's central unit holds what the block
// would send.
#include "cli/TransferCli.h"

#include "link/FrameCodec.h"
#include "transfer/CuBracket.h"
#include "transfer/Verify.h"

namespace {

// Runs verify. It compiles the block's expected tables from the store, then detects the central
// unit, opens a CuBracket on it and compares what the unit holds with those tables. Each
// difference becomes one tab-separated row, and an empty byte cell prints as a dash. The command
// fails when the comparison was incomplete or found any difference, and it reports a one-line
// summary on err.
QString cell(const QByteArray &bytes) { return bytes.isEmpty() ? QStringLiteral("-") : FrameCodec::hex(bytes); }

int verify(Cli::Context &ctx)
{
    TransferCli::Session session;
    if (const int rc = session.prepare(ctx))
        return rc;
    // The comparison is made against the tables as they are now: compiled
    // before the unit is asked for anything.
    Verify::Expected expected;
    QString error;
    if (!Verify::expected(session.folder, session.prefix, &expected, &error)) {
        ctx.err << "not compared: " << error << "\n";
        return Cli::Failed;
    }
    if (const int rc = session.detect(ctx))
        return rc;
    CuBracket bracket(session.commands);
    if (!bracket.open(session.installation, session.cu, session.installationCus)) {
        ctx.err << "not connected: " << bracket.failureText() << "\n";
        return Cli::Failed;
    }
    const Verify::Result r = Verify::run(session.commands, expected);
    bracket.close();
    // An incomplete run prints no table, and a lost line takes precedence over the run's own
    // message.
    if (!r.complete) {
        ctx.err << (session.link.lineLost() ? Link::lineLostText() : r.message) << "\n";
        return Cli::Failed;
    }
    ctx.out << "kind\trecord\taddress\tdifference\texpected\tfound\n";
    for (const Verify::Difference &d : r.differences) {
        const bool user = d.kind == RecordKind::User;
        // A negative address prints a dash. User records show a slot number, and other kinds show
        // four upper-case hex digits, so address 51 prints as 0033.
        const QString address = d.address < 0 ? QStringLiteral("-")
            : user                            ? QStringLiteral("slot %1").arg(d.address)
                                              : QStringLiteral("%1").arg(d.address, 4, 16, QLatin1Char('0')).toUpper();
        ctx.out << RecordKinds::name(d.kind) << '\t' << (d.record < 0 ? QStringLiteral("-") : QString::number(d.record)) << '\t'
                << address << '\t' << Verify::whatText(d.what) << '\t' << cell(d.expected) << '\t' << cell(d.found) << '\n';
    }
    if (!r.differences.isEmpty()) {
        ctx.err << r.differences.size() << " difference(s) between the central unit and the installation\n";
        return Cli::Failed;
    }
    ctx.err << "the central unit holds what the installation would send (" << r.records << " records, " << r.users << " users)\n";
    return Cli::Ok;
}

Cli::Registration reg{
    {QStringLiteral("verify"), QStringLiteral("verify INSTALLATION.axo BLOCK [--port PATH] [--code CODE]"), verify}};

} // namespace
