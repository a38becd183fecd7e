#pragma once

#include <QString>

// Store operations on one work folder run one at a time, also between the
// program and veltrona-cli, so the check for leftovers never takes the
// tables of an operation still running for debris. Each operation holds an
// advisory lock on the folder's hidden file ".veltrona.lock" while it runs;
// inside one process the lock is taken again freely. The system releases it
// when a process ends, however it ends. A folder that does not exist yet
// needs no lock, and one where the file cannot be made goes without.
class StoreLock {
public:
    explicit StoreLock(const QString &folder);
    ~StoreLock();
    StoreLock(const StoreLock &) = delete;
    StoreLock &operator=(const StoreLock &) = delete;

private:
    QString m_key;
};
