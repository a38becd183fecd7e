/*
 * Sets up one transfer session in steps, with the session's fields carrying state from one step to
 * the next. prepare() checks the two positional arguments, reads the block's record and the
 * central units of every block, configures the link from the settings file and picks the port,
 * then gives the command set the installation name and a five-byte login. detect() either dials a
 * modem installation or tests that the block's unit answers. connect() runs both steps and then
 * opens the programming bracket, so detect() and the bracket rely on prepare() having returned
 * Cli::Ok first. A call that detect() makes stays up until end() or the destructor hangs it up.
 */
#include "cli/TransferCli.h"

#include "cli/StoreCli.h"
#include "frame/Settings.h"
#include "link/CuTest.h"
#include "link/InstallationConnection.h"
#include "link/LinkConfig.h"
#include "platform/SimulatedPort.h"
#include "sim/SimBus.h"
#include "store/InstallationFile.h"
#include "store/StoreError.h"
#include "store/engine/EngineError.h"
#include "store/engine/Table.h"

#include <QFileInfo>

namespace TransferCli {

int Session::prepare(Cli::Context &ctx)
{
    // args is a reference, so the options taken on the next lines are removed from ctx.args and
    // only the positional arguments are left for the count check.
    QStringList &args = ctx.args;
    const QString port = Cli::takeOption(args, QStringLiteral("port"));
    // The default passed here is compared again further down: when code still equals it, the
    // block's stored programming code becomes the login instead.
    const QString code = Cli::takeOption(args, QStringLiteral("code"), QStringLiteral("\x01"));
    // Exactly two positional arguments must remain, and neither may look like an option. For
    // example "site.axo B1 --foo" leaves three and is refused, with the leftovers echoed after
    // "got:".
    if (args.size() != 2 || args[0].startsWith(QLatin1String("--")) || args[1].startsWith(QLatin1String("--"))) {
        ctx.err << "expected INSTALLATION.axo BLOCK" << (args.isEmpty() ? QString() : QStringLiteral(", got: ") + args.join(QLatin1Char(' ')))
                << "\n";
        return Cli::BadInput;
    }
    if (!QFileInfo::exists(args[0])) {
        ctx.err << "no installation file " << args[0] << "\n";
        return Cli::BadInput;
    }
    if (!StoreCli::prepare(ctx))
        return Cli::Failed;
    // prefix joins installation and block with an underscore, so installation "Site" and block
    // "B1" give "Site_B1".
    const StoreCli::InstallationPath where = StoreCli::split(args[0]);
    folder = where.folder;
    installation = where.name;
    block = args[1];
    prefix = installation + QLatin1Char('_') + block;

    std::optional<BlockRecord> record;
    // A StoreError while reading the record or the block list ends prepare() with Cli::Failed.
    // installationCus collects the code of every block in file order, repeats included, for the
    // bracket in connect().
    try {
        const InstallationFile file(folder, installation);
        record = file.blockRecord(block);
        for (const BlockRecord &b : file.readBlocks())
            installationCus << b.code();
    } catch (const StoreError &e) {
        ctx.err << e.what() << "\n";
        return Cli::Failed;
    }
    // A block name the file does not hold counts as bad input, not as a failure.
    if (!record) {
        ctx.err << "no block " << block << " in " << args[0] << "\n";
        return Cli::BadInput;
    }
    cu = record->code();
    // Codes outside 0 to 63 are stopped here, before they reach the simulated bus or
    // commands.cu().
    if (cu < 0 || cu > 63) {
        ctx.err << "block " << block << " has central unit " << cu << ", outside 0 to 63\n";
        return Cli::Failed;
    }
    const QString login = code == QLatin1String("\x01") ? record->text(BlockRecord::ProgrammingCode) : code;

    // The link takes every value of the settings file the way the program does.
    Settings settings;
    // Warnings from the settings file are printed, but they do not stop the session.
    settings.load();
    for (const QString &w : settings.warnings())
        ctx.err << "settings: " << w << "\n";
    LinkSettings &s = link.settings();
    LinkConfig::apply(settings, s);
    QString portName = port;
    if (portName.isEmpty()) {
        // The installation's own port, else the settings' system port.
        try {
            Table t(folder, installation + QStringLiteral("_Port.db"));
            t.open();
            t.first();
            if (!t.eof())
                portName = t.text(QStringLiteral("PUERTO"));
        } catch (const EngineError &) {
        }
        if (portName.isEmpty())
            portName = settings.sysPort;
    }
    s.Sys_Port = portName;
    // When the port resolves to the simulated device, the block's unit is added to the shared
    // simulated bus so that detect() has a unit to test.
    if (s.devicePath(portName) == QLatin1String("sim"))
        SimulatedPort::sharedBus()->addUnit(cu);

    // A connection table that cannot be read fails the session. modem and phone decide which
    // branch detect() takes.
    try {
        modem = InstallationConnection::readConnection(folder, installation).modem();
        phone = InstallationConnection::readConnection(folder, installation).phone.trimmed();
    } catch (const EngineError &e) {
        ctx.err << e.text() << "\n";
        return Cli::Failed;
    }
    link.setModemConnection(modem);

    commands.setInstallationName(installation);
    commands.setAskCode(false);
    // The login is converted to Latin-1 and then cut or padded with spaces to exactly five bytes.
    // For example, "12" becomes "12   " and "1234567" becomes "12345".
    commands.setSavedProgrammingCode(login.toLatin1().leftJustified(5, ' ', true));
    commands.cu(cu).name = block;
    return Cli::Ok;
}

// Calls end() without a stream, so a call still up when the session is destroyed is hung up
// silently.
Session::~Session() { end(); }

void Session::end(QTextStream *out)
{
    // Nothing happens without a call or with one that has stopped running, so end() may be called
    // again; the destructor does exactly that after an explicit end().
    if (!call || !call->running())
        return;
    call->hangUp();
    if (out)
        *out << "modem hung up\n";
}

int Session::detect(Cli::Context &ctx)
{
    // A modem installation is never tested on the line. It is dialled, and the call object is kept
    // in the session so the line stays up after detect() returns.
    if (modem) {
        if (phone.isEmpty()) {
            ctx.err << "installation " << installation << " is reached by modem but has no phone number\n";
            return Cli::Failed;
        }
        call = std::make_unique<ModemCall>(link, commands);
        const ModemCall::Outcome outcome = call->call(phone, false);
        // The outcome is judged in order: port opened, then modem initialised, then connected. The
        // modem's result text is printed once the modem answers, even when the call itself then
        // fails.
        if (!outcome.portOpened) {
            ctx.err << outcome.portError << "\n";
            return Cli::Failed;
        }
        if (!outcome.initialised) {
            ctx.err << "the modem on " << link.settings().Sys_Port << " does not answer\n";
            return Cli::Failed;
        }
        ctx.out << "modem " << outcome.resultText << "\n";
        ctx.out.flush();
        if (!outcome.connected) {
            ctx.err << "the call to " << phone << " failed: " << outcome.resultText << "\n";
            return Cli::Failed;
        }
        return Cli::Ok;
    }

    // Without a modem, the link is opened only for this test and closed again before the answer is
    // judged.
    CuTest test(link, commands);
    QString message;
    if (!test.open(&message)) {
        ctx.err << message << "\n";
        return Cli::Failed;
    }
    const CuTest::Result r = test.testCu(cu);
    test.close();
    if (!r.answered) {
        // The unit is printed with two digits, so unit 7 shows as "07".
        ctx.err << QStringLiteral("central unit %1 does not answer").arg(cu, 2, 10, QLatin1Char('0')) << "\n";
        return Cli::Failed;
    }
    return Cli::Ok;
}

} // namespace TransferCli

int TransferCli::Session::connect(Cli::Context &ctx, CuBracket &bracket)
{
    // Cli::Ok is zero, so any non-zero exit code from a step is passed straight back and the later
    // steps are skipped.
    if (const int rc = prepare(ctx))
        return rc;
    if (const int rc = detect(ctx))
        return rc;
    // The bracket receives the block's unit together with the units of all the installation's
    // blocks.
    if (!bracket.open(installation, cu, installationCus)) {
        ctx.err << "not connected: " << bracket.failureText() << "\n";
        return Cli::Failed;
    }
    return Cli::Ok;
}
