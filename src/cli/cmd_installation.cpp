// veltrona-cli installation create | copy | check: new installations, copies
// and the check for leftovers of an interrupted operation.
#include "cli/CliCommand.h"
#include "cli/StoreCli.h"

#include "frame/Settings.h"
#include "store/InstallationCheck.h"
#include "store/InstallationFile.h"
#include "store/InstallationStore.h"
#include "store/StoreTexts.h"

namespace {

// Runs in a fixed order: option and argument checks, then the store is prepared, then the
// installation is created, then the settings are written. Any input error therefore returns
// BadInput before the store is touched.
int installationCreate(Cli::Context &c)
{
    QStringList args = c.args;
    // The marker is passed as takeOption's third argument and then compared with the result. modem
    // is true whenever the result differs from it, so an empty phone given after --modem still
    // selects a modem connection.
    const QString none = QStringLiteral("\x01");
    const QString phone = Cli::takeOption(args, QStringLiteral("modem"), none);
    const QString port = Cli::takeOption(args, QStringLiteral("port"));
    // After the options are taken, exactly one argument, PATH, must be left. A leftover starting
    // with "--" is an option this command does not know, so it is refused as bad usage.
    if (args.size() != 1 || args.first().startsWith(QLatin1String("--"))) {
        c.err << "usage: veltrona-cli installation create PATH.axo [--modem PHONE] [--port COMn]\n";
        return Cli::BadInput;
    }
    // A negative portIndex means the text names no known port.
    if (!port.isEmpty() && Settings::portIndex(port) < 0) {
        c.err << "veltrona-cli: the port must be one of COM1 to COM16\n";
        return Cli::BadInput;
    }
    const bool modem = phone != none;
    if (modem) {
        // Only digits, spaces and commas pass: "91 234,5" is accepted and "+34" is refused. An
        // empty phone passes the loop unchecked.
        for (const QChar ch : phone)
            if (!ch.isDigit() && ch != QLatin1Char(' ') && ch != QLatin1Char(',')) {
                c.err << "veltrona-cli: a phone number holds only digits, spaces and commas\n";
                return Cli::BadInput;
            }
    }
    if (!StoreCli::prepare(c))
        return Cli::Failed;
    // The store refuses a name or folder that cannot be used and any file of
    // the new installation that exists already.
    const StoreCli::InstallationPath target = StoreCli::split(args.first());
    // The port goes through portIndex and back through portName, so the settings store the port's
    // name as Settings spells it, not as it was typed.
    const QString portName = port.isEmpty() ? QString() : Settings::portName(Settings::portIndex(port));
    const int code = StoreCli::report(c, InstallationStore::createInstallation(
                                             target.folder, target.name,
                                             modem ? InstallationStore::Connection::Modem : InstallationStore::Connection::Local,
                                             modem ? phone : QString(), portName));
    // A failed creation leaves the settings untouched.
    if (code != Cli::Ok)
        return code;
    // The new installation becomes the work folder and the last installation.
    Settings settings;
    // The settings are loaded first so that every value this command does not set is written back
    // unchanged.
    settings.load();
    settings.senda = target.folder;
    settings.ultimaInst = InstallationFile::pathOf(target.folder, target.name);
    // Without --port, the previously stored port stays.
    if (!portName.isEmpty())
        settings.sysPort = portName;
    QString error;
    // If the save fails, the installation already exists on disk but the exit code is still
    // Failed.
    if (!settings.save(Settings::filePath(), &error)) {
        c.err << "veltrona-cli: " << error << "\n";
        return Cli::Failed;
    }
    return Cli::Ok;
}

int installationCopy(Cli::Context &c)
{
    // No options are parsed, so an argument starting with "--" is taken as a path.
    if (c.args.size() != 2) {
        c.err << "usage: veltrona-cli installation copy SOURCE.axo TARGET.axo\n";
        return Cli::BadInput;
    }
    if (!StoreCli::prepare(c))
        return Cli::Failed;
    const StoreCli::InstallationPath source = StoreCli::split(c.args[0]);
    // Only the source is split into folder and name; the target path goes to the store whole.
    return StoreCli::report(c, InstallationStore::copyInstallation(source.folder, source.name, c.args[1]));
}

// Exit 0 when nothing is found or everything found was repaired (the report
// printed), 1 when something found is left as it was (without --repair, or
// an installation file that cannot be read).
int installationCheck(Cli::Context &c)
{
    // The flag is taken from a copy, which leaves c.args unchanged.
    QStringList args = c.args;
    const bool repair = Cli::takeFlag(args, QStringLiteral("repair"));
    if (args.size() != 1 || args.first().startsWith(QLatin1String("--"))) {
        c.err << "usage: veltrona-cli installation check FILE.axo [--repair]\n";
        return Cli::BadInput;
    }
    if (!StoreCli::prepare(c))
        return Cli::Failed;
    const StoreCli::InstallationPath inst = StoreCli::split(args.first());
    const InstallationCheck::Report report = InstallationCheck::run(inst.folder, inst.name, repair);
    if (report.clean()) {
        c.out << StoreTexts::text("STORE_CHECK_CLEAN", QStringLiteral("No leftovers of an interrupted operation.")) << '\n';
        return Cli::Ok;
    }
    for (const QString &line : report.lines())
        c.out << line << '\n';
    // settled() chooses the exit code once the report lines are printed.
    return report.settled() ? Cli::Ok : Cli::Failed;
}

// Each registration pairs the command words with its usage line and its handler function.
Cli::Registration regCreate{{QStringLiteral("installation create"),
                             QStringLiteral("installation create PATH.axo [--modem PHONE] [--port COMn]"),
                             installationCreate}};
Cli::Registration regCopy{{QStringLiteral("installation copy"), QStringLiteral("installation copy SOURCE.axo TARGET.axo"),
                           installationCopy}};
Cli::Registration regCheck{{QStringLiteral("installation check"),
                            QStringLiteral("installation check FILE.axo [--repair]"), installationCheck}};

} // namespace
