/*
 * Appends local-time-stamped lines to the program log in the config folder, creating the folder
 * first; an entry is dropped when the file cannot be opened.
 */
#include "frame/ProgramLog.h"

#include "platform/Paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace ProgramLog {

QString filePath() { return Paths::configDir() + QLatin1String(kFileName); }

void write(const QString &text)
{
    QDir().mkpath(Paths::configDir());
    QFile file(filePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("  ")
        + text + QLatin1Char('\n');
    file.write(line.toUtf8());
}

} // namespace ProgramLog
