#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A private config, system and work folder for one test, seeded from the
// generated templates and the shipped language file, removed afterwards.
class TestFolders {
public:
    TestFolders();
    bool isValid() const { return m_root.isValid() && m_ok; }
    QString root() const { return m_root.path() + QLatin1Char('/'); }
    QString configDir() const { return root() + QStringLiteral("config/"); }
    QString systemDir() const { return root() + QStringLiteral("system/"); }
    QString workDir() const { return root() + QStringLiteral("work/"); }
    QString error() const { return m_error; }

private:
    QTemporaryDir m_root;
    bool m_ok = false;
    QString m_error;
};

// One run of veltrona-cli on a test's own config and system folders.
struct CliResult {
    int code;
    QString out;
    QString err;
};

// Paths of the build tree, for tests that run the executables.
namespace TestPaths {
QString binaryDir();
QString cliExecutable();
QString cuSimExecutable();
QString templateDir();
QString sourceDir();
// Runs veltrona-cli with `args` on the folders' config and system folders
// and waits (up to `timeoutMs`) for it to end; a run that does not end is
// killed and gives code -1 with "(timed out)".
CliResult runCli(const TestFolders &folders, const QStringList &args, int timeoutMs = 60000);
} // namespace TestPaths
