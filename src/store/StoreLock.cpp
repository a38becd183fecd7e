/*
 * Serialises store operations on a folder across processes with an exclusive flock on a hidden
 * file in that folder, and across threads of this process with one mutex and a table of held locks
 * keyed by canonical path. The first StoreLock for a path opens and locks the file, and nested
 * ones only raise a depth count. The last destructor closes the descriptor, which drops the lock.
 */
#include "store/StoreLock.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// One entry per locked folder: the descriptor holding the flock and how many live StoreLocks share
// it.
struct Held {
    int fd = -1;
    int depth = 0;
};

QMutex &mutex()
{
    static QMutex m;
    return m;
}

QHash<QString, Held> &held()
{
    static QHash<QString, Held> h;
    return h;
}

// The lock file: a hidden file of the folder itself, so every program that
// works in the folder meets the same one.
QString lockPath(const QString &canonicalFolder)
{
    return canonicalFolder + QStringLiteral("/.veltrona.lock");
}

int openLock(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // The lock file can be created only where the folder is writable; otherwise an existing file
    // is opened read-only, since flock needs no write access.
    return fd >= 0 ? fd : ::open(name.constData(), O_RDONLY | O_CLOEXEC);
}

} // namespace

StoreLock::StoreLock(const QString &folder)
{
    // Canonical form makes different spellings of one folder share an entry; an empty result
    // (missing folder) leaves m_key empty, so the destructor does nothing.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty())
        return;
    QMutexLocker guard(&mutex());
    Held &h = held()[canonical];
    m_key = canonical;
    if (h.depth++ > 0)
        return;
    h.fd = openLock(lockPath(canonical));
    if (h.fd < 0)
        return;
    // Retries only when a signal interrupts the wait; any other error leaves the operation running
    // unlocked.
    while (::flock(h.fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

StoreLock::~StoreLock()
{
    if (m_key.isEmpty())
        return;
    QMutexLocker guard(&mutex());
    Held &h = held()[m_key];
    // Only the last holder closes the descriptor and forgets the entry.
    if (--h.depth > 0)
        return;
    if (h.fd >= 0)
        ::close(h.fd);
    held().remove(m_key);
}
