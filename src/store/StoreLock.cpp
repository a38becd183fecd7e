#include "store/StoreLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

// One lock file per folder in the temporary folder (not in the work folder,
// which holds only the installations' files).
QString lockPath(const QString &canonicalFolder)
{
    const QByteArray hash = QCryptographicHash::hash(canonicalFolder.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QDir::tempPath() + QStringLiteral("/veltrona-") + QString::fromLatin1(hash.left(24)) + QStringLiteral(".lock");
}

int openLock(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0) {
        ::fchmod(fd, 0666); // another user's program may lock the same folder
        return fd;
    }
    return ::open(name.constData(), O_RDONLY | O_CLOEXEC);
}

} // namespace

StoreLock::StoreLock(const QString &folder)
{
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
    while (::flock(h.fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

StoreLock::~StoreLock()
{
    if (m_key.isEmpty())
        return;
    QMutexLocker guard(&mutex());
    Held &h = held()[m_key];
    if (--h.depth > 0)
        return;
    if (h.fd >= 0)
        ::close(h.fd);
    held().remove(m_key);
}
