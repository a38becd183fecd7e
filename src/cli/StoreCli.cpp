/*
 * Shared helpers for the command-line store commands: preparing folders and language, splitting an
 * installation path, reading a 0..63 code and turning an outcome into an exit code.
 */
#include "cli/StoreCli.h"

#include "frame/Lang.h"
#include "frame/Settings.h"
#include "platform/Paths.h"
#include "store/InstallationStore.h"

#include <QFileInfo>

namespace StoreCli {

bool prepare(Cli::Context &c)
{
    QString error;
    if (!Paths::seedFolders(&error)) {
        c.err << "veltrona-cli: " << error << "\n";
        return false;
    }
    Settings settings;
    settings.load();
    // The language file is opened in the language read from the settings' idioma field.
    Lang::open(Lang::filePath(), settings.idioma);
    return true;
}

InstallationPath split(const QString &path)
{
    const QFileInfo info(path);
    return {Paths::withSlash(info.absolutePath()), InstallationStore::installationNameOf(path)};
}

bool parseCode(const QString &text, int *code)
{
    // Examples: "7" and "07" give 7; "64" passes the digit checks but fails the range; "-1" and
    // "123" are refused before any conversion.
    if (text.isEmpty() || text.size() > 2)
        return false;
    for (const QChar ch : text)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    *code = text.toInt();
    return *code <= 63;
}

int report(Cli::Context &c, const StoreOutcome &outcome)
{
    if (outcome.ok) {
        if (!outcome.message.isEmpty())
            c.out << outcome.message << "\n";
        return Cli::Ok;
    }
    QString message = outcome.message;
    // Carriage returns in the message become newlines so each line shows separately on the
    // terminal.
    message.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    c.err << "veltrona-cli: " << message << "\n";
    return Cli::Failed;
}

} // namespace StoreCli
