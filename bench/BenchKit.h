#pragma once

#include "frame/Lang.h"
#include "store/InstallationStore.h"
#include "store/TableFamilies.h"
#include "store/engine/Table.h"
#include "support/ScriptedDialogs.h"
#include "support/TestPaths.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <functional>

// What the benchmarks share: timing a piece of work several times, the
// median of the times, filling a table, and a fresh installation with one
// block of every component on private folders.
namespace BenchKit {

inline double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

inline double maximum(const QList<double> &v)
{
    return v.isEmpty() ? 0 : *std::max_element(v.begin(), v.end());
}

// The wall-clock time of each of `runs` runs of `work`, in milliseconds;
// `untimed` (closing what the run opened) runs after each, outside the time.
inline QList<double> timesMs(int runs, const std::function<void()> &work, const std::function<void()> &untimed = {})
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times << timer.nsecsElapsed() / 1e6;
        if (untimed)
            untimed();
    }
    return times;
}

inline double medianMs(int runs, const std::function<void()> &work, const std::function<void()> &untimed = {})
{
    return median(timesMs(runs, work, untimed));
}

// Appends `rows` rows to a table in one transaction, row i from `each`.
inline void fillTable(const QString &folder, const QString &file, int rows, const std::function<void(Table &, int)> &each)
{
    Table t(folder, file);
    t.open();
    t.beginTransaction();
    for (int i = 0; i < rows; ++i) {
        t.append();
        each(t, i);
        t.post();
    }
    t.commit();
}

// Private config, system and work folders with the English texts and
// scripted dialogs, and an installation with one block that has every
// component. Check ok() (the reason is printed) before using it.
class Site {
public:
    Site(const QString &installation, const QString &block)
        : m_installation(installation), m_block(block)
    {
        if (!m_folders.isValid()) {
            std::fprintf(stderr, "folders: %s\n", qPrintable(m_folders.error()));
            return;
        }
        Lang::open(Lang::filePath(), QStringLiteral("ENGLISH"));
        InstallationStore::createInstallation(work(), installation, InstallationStore::Connection::Local, QString(),
                                              QStringLiteral("COM1"));
        if (!InstallationStore::addBlock(work(), installation,
                                         {block, 1, 1, {true, true, true, true, true, true, true, true}})) {
            std::fprintf(stderr, "the block could not be added\n");
            return;
        }
        m_ok = true;
    }

    bool ok() const { return m_ok; }
    QString work() const { return m_folders.workDir(); }
    QString installation() const { return m_installation; }
    QString block() const { return m_block; }
    // N + "_" + B
    QString prefix() const { return TableFamilies::blockPrefix(m_installation, m_block); }
    // The block table of a suffix ("_Rele") with its ".db".
    QString file(const QString &suffix) const { return prefix() + suffix + QStringLiteral(".db"); }
    TestFolders &folders() { return m_folders; }
    ScriptedDialogs &dialogs() { return m_dialogs; }

private:
    TestFolders m_folders;
    ScriptedDialogs m_dialogs;
    QString m_installation;
    QString m_block;
    bool m_ok = false;
};

} // namespace BenchKit
