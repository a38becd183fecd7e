#pragma once

// The office-suite peer of the spreadsheet tests and benchmarks: the
// system's Python with openpyxl (and xlwt for legacy .xls files), run as a
// separate process. Always /usr/bin/python3: the first python3 on the PATH
// may be another interpreter without those modules.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace PythonPeer {

inline QString interpreter() { return QStringLiteral("/usr/bin/python3"); }

struct Result {
    int code = -1;
    QString out;
    QString err;
    bool ok() const { return code == 0; }
};

// Runs `script` with `args` (sys.argv[1:]); waits at most `timeoutMs`.
inline Result run(const QString &script, const QStringList &args = {}, int timeoutMs = 180000)
{
    QProcess p;
    p.start(interpreter(), QStringList{QStringLiteral("-c"), script} + args);
    if (!p.waitForStarted(10000))
        return {-1, QString(), QStringLiteral("cannot start ") + interpreter()};
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return {-1, QString(), QStringLiteral("timed out")};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Writes an .xlsx file with openpyxl from a snippet working on `wb` and
// `ws` (the active sheet); `datetime` is imported.
inline Result workbook(const QString &path, const QString &snippet)
{
    static const char *const script = R"py(
import sys, datetime, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
%1
wb.save(sys.argv[1])
)py";
    return run(QString::fromLatin1(script).arg(snippet), {path});
}

// Writes an .xlsx workbook whose sheet XML is forged: `body` is the body of
// a Python function sheet(f) writing the part's bytes to f, with HEAD
// (everything up to <sheetData>) and TAIL at hand; indented by 4 spaces.
inline Result forgedSheet(const QString &path, const QString &body)
{
    static const char *const script = R"py(
import sys, zipfile, openpyxl
wb = openpyxl.Workbook(); wb.active['A1'] = 'x'; wb.save(sys.argv[1] + '.src')
HEAD = b'<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
TAIL = b'</sheetData></worksheet>'
def sheet(f):
%1
src = zipfile.ZipFile(sys.argv[1] + '.src')
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as dst:
    for item in src.infolist():
        if item.filename == 'xl/worksheets/sheet1.xml':
            with dst.open(item.filename, 'w', force_zip64=True) as f:
                sheet(f)
        else:
            dst.writestr(item, src.read(item.filename))
)py";
    return run(QString::fromLatin1(script).arg(body), {path});
}

} // namespace PythonPeer
