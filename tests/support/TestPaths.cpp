/*
 * Sets up per-test folders, and finds and runs the built command-line tool. TestFolders points
 * Paths at its own config and system folders, seeds them and keeps any error. runCli passes the
 * same folders to the tool, so the tool works on the test's copy.
 */
#include "support/TestPaths.h"

#include "platform/Paths.h"

#include <QDir>
#include <QProcess>

TestFolders::TestFolders()
{
    // An invalid temporary folder leaves m_ok false, so isValid() fails and no folder is created.
    if (!m_root.isValid())
        return;
    QDir().mkpath(workDir());
    Paths::setConfigDirOverride(configDir());
    Paths::setSystemDirOverride(systemDir());
    m_ok = Paths::seedFolders(&m_error);
}

namespace TestPaths {

QString binaryDir()
{
    const QByteArray env = qgetenv("VELTRONA_BINARY_DIR");
    // A non-empty VELTRONA_BINARY_DIR environment value takes precedence over the directory
    // compiled in.
    return env.isEmpty() ? QStringLiteral(VELTRONA_BINARY_DIR) : QString::fromLocal8Bit(env);
}

QString cliExecutable() { return binaryDir() + QStringLiteral("/veltrona-cli"); }
QString cuSimExecutable() { return binaryDir() + QStringLiteral("/veltrona-cu-sim"); }
QString templateDir() { return QStringLiteral(VELTRONA_BUILD_TEMPLATE_DIR); }
QString sourceDir() { return QStringLiteral(VELTRONA_SOURCE_DIR); }

CliResult runCli(const TestFolders &folders, const QStringList &args, int timeoutMs)
{
    QProcess p;
    p.start(cliExecutable(), QStringList{QStringLiteral("--config-dir"), folders.configDir(), QStringLiteral("--system-dir"),
                                         folders.systemDir()}
                                 + args);
    // A run that times out still returns whatever it wrote to stdout before it was killed.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        return {-1, QString::fromUtf8(p.readAllStandardOutput()), QStringLiteral("(timed out)")};
    }
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

} // namespace TestPaths
