// veltrona-cli test devices: the installation device test of every device of
// an installation (or of one block) through its central unit.
#include "cli/CliCommand.h"

#include "cli/StoreCli.h"
#include "diagnostics/DeviceTest.h"
#include "diagnostics/DeviceTester.h"
#include "diagnostics/DeviceTree.h"
#include "frame/Settings.h"
#include "link/Link.h"
#include "link/LinkConfig.h"
#include "platform/SimulatedPort.h"
#include "sim/SimBus.h"
#include "store/StoreError.h"

#include <QFileInfo>

namespace {

// Runs the installation device test for a whole installation file, or for one block of it with
// --block. After the arguments and the file are checked, DeviceTree builds a tree with one child
// per block. With --block set, an empty tree means that block does not exist. The link takes its
// settings from the settings file, with --port replacing the system port. DeviceTester then walks
// the tree and prints each row as a tab-separated line as it arrives. The exit code is Ok only
// when no row failed.
int testDevices(Cli::Context &ctx)
{
    QStringList &args = ctx.args;
    const QString port = Cli::takeOption(args, QStringLiteral("port"));
    const QString block = Cli::takeOption(args, QStringLiteral("block"));
    if (args.size() != 1 || args[0].startsWith(QLatin1String("--"))) {
        ctx.err << "expected INSTALLATION.axo"
                << (args.isEmpty() ? QString() : QStringLiteral(", got: ") + args.join(QLatin1Char(' '))) << "\n";
        return Cli::BadInput;
    }
    if (!QFileInfo::exists(args[0])) {
        ctx.err << "no installation file " << args[0] << "\n";
        return Cli::BadInput;
    }
    if (!StoreCli::prepare(ctx))
        return Cli::Failed;
    const StoreCli::InstallationPath where = StoreCli::split(args[0]);
    const DeviceTest::Words words = DeviceTest::Words::current();
    TextTree tree;
    try {
        tree = DeviceTree::installation(where.folder, where.name, words, block);
    } catch (const StoreError &e) {
        ctx.err << e.text() << "\n";
        return Cli::Failed;
    }
    if (!block.isEmpty() && tree.children.isEmpty()) {
        ctx.err << "no block " << block << " in " << args[0] << "\n";
        return Cli::BadInput;
    }

    Link link;
    Settings settings;
    settings.load();
    for (const QString &w : settings.warnings())
        ctx.err << "settings: " << w << "\n";
    LinkConfig::apply(settings, link.settings());
    if (!port.isEmpty())
        link.settings().Sys_Port = port;
    // On the simulated port, one unit is added per top-level block, numbered from the first two
    // characters of its caption. toInt gives 0 when those are not digits.
    if (link.settings().devicePath(link.settings().Sys_Port) == QLatin1String("sim"))
        for (const TextTree &b : std::as_const(tree.children))
            SimulatedPort::sharedBus()->addUnit(b.caption.left(2).toInt());

    DeviceTester tester(link);
    QString error;
    if (!tester.open(&error)) {
        ctx.err << error << "\n";
        return Cli::Failed;
    }
    ctx.out << "result\ttype\tobject\tcu\n";
    int failures = 0;
    DeviceTester::WalkHooks hooks;
    // Runs once per tested device. Flushing each row lets the output be followed while the walk
    // continues, and failures counts the rows without success.
    hooks.result = [&](const DeviceTest::Row &row) {
        ctx.out << row.result << '\t' << row.type << '\t' << row.object << '\t' << row.cu << '\n';
        ctx.out.flush();
        if (!row.success)
            ++failures;
    };
    const int tested = tester.walk(tree, {}, words, hooks);
    tester.close();
    ctx.err << tested << " device(s) tested, " << failures << " failed\n";
    return failures == 0 ? Cli::Ok : Cli::Failed;
}

Cli::Registration reg{
    {QStringLiteral("test devices"), QStringLiteral("test devices INSTALLATION.axo [--block NAME] [--port PATH]"), testDevices}};

} // namespace
