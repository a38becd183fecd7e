/*
 * Keeps every recorded frame in a list in memory. When a file is open, each frame is also appended
 * to it as one line at the moment it is recorded. An observer callback sees each entry as it is
 * added. setFile and closeFile choose the live file. save writes the whole list to another file,
 * and format turns each entry into the text line that both outputs share.
 */
#include "link/LinkTrace.h"

#include "link/FrameCodec.h"

#include <QSaveFile>

bool LinkTrace::setFile(const QString &path, QString *error)
{
    // Any earlier file is closed first. If the open fails, no file is left open and record keeps
    // entries in memory only.
    closeFile();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, m_file.errorString());
        return false;
    }
    return true;
}

void LinkTrace::closeFile()
{
    if (m_file.isOpen())
        m_file.close();
}

void LinkTrace::record(Direction direction, uint8_t destination, uint8_t source, uint8_t code, const QByteArray &bytes)
{
    // While the trace is switched off, nothing is stored, written or passed to the observer.
    if (!m_enabled)
        return;
    Entry entry{QDateTime::currentDateTime(), direction, destination, source, code, bytes};
    if (m_file.isOpen()) {
        m_file.write(format(entry).toUtf8());
        m_file.write("\n");
        // Flushing after every line means the file already holds every frame recorded so far if
        // the program stops without closing it.
        m_file.flush();
    }
    m_entries.append(std::move(entry));
    // The observer gets the stored copy, because the local entry has been moved from.
    if (m_observer)
        m_observer(m_entries.constLast());
}

bool LinkTrace::save(const QString &path, QString *error) const
{
    // QSaveFile writes to a temporary file and replaces `path` only on commit, so a failed save
    // leaves any existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    for (const Entry &entry : m_entries) {
        file.write(format(entry).toUtf8());
        file.write("\n");
    }
    if (!file.commit()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

namespace {
QString directionWord(LinkTrace::Direction direction)
{
    switch (direction) {
    case LinkTrace::Direction::Sent: return QStringLiteral("SENT");
    case LinkTrace::Direction::Received: return QStringLiteral("RECV");
    case LinkTrace::Direction::Dropped: return QStringLiteral("DROP");
    }
    // This is reached only for a value outside the enum; the word is then empty.
    return QString();
}
} // namespace

QString LinkTrace::format(const Entry &entry)
{
    // Each address and code is padded to two upper-case hex digits. For example, destination 10
    // becomes "0A" and code 6 becomes "06".
    return QStringLiteral("%1 %2 dst=%3 src=%4 code=%5 bytes=%6")
        .arg(entry.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
             directionWord(entry.direction),
             QStringLiteral("%1").arg(entry.destination, 2, 16, QLatin1Char('0')).toUpper(),
             QStringLiteral("%1").arg(entry.source, 2, 16, QLatin1Char('0')).toUpper(),
             QStringLiteral("%1").arg(entry.code, 2, 16, QLatin1Char('0')).toUpper(),
             FrameCodec::hex(entry.bytes));
}
