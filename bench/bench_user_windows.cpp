// Opening the User Management window on a large installation: 8 blocks of
// 1020 users each (every user under one of 64 defined profiles or a system
// profile), the tree built and the first block's users opened, the window
// shown. Median of several openings, side by side with its target.
#include "BenchKit.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "store/InstallationStore.h"
#include "store/engine/Table.h"
#include "support/ScriptedDialogs.h"
#include "support/TestPaths.h"
#include "users/ui/F_User4.h"
#include "users/ui/UserForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeWidget>

#include <cstdio>

namespace {

// The window must show kBlocks x kUsers = 8160 user nodes, a total checked after each opening.
constexpr int kBlocks = 8;
constexpr int kUsers = 1020;
// Profile rows 0 to 63 are written for every block.
constexpr int kProfiles = 64;

using BenchKit::median;

// Walks the whole subtree recursively. It counts every node whose KindRole is UserNode, at any
// depth, including item itself.
int countUsers(const QTreeWidgetItem *item)
{
    int n = item->data(0, TF_User4::KindRole).toInt() == TF_User4::UserNode ? 1 : 0;
    for (int i = 0; i < item->childCount(); ++i)
        n += countUsers(item->child(i));
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestFolders folders;
    if (!folders.isValid()) {
        std::fprintf(stderr, "folders: %s\n", qPrintable(folders.error()));
        return 1;
    }
    Lang::open(Lang::filePath(), QStringLiteral("ENGLISH"));
    ScriptedDialogs dialogs;
    const QString work = folders.workDir();
    const QString inst = QStringLiteral("Big");
    InstallationStore::createInstallation(work, inst, InstallationStore::Connection::Local, QString(),
                                          QStringLiteral("COM1"));
    UserWindowContext context;
    ProgramState state;
    state.workFolder = work;
    context.state = &state;
    context.folder = work;
    context.installation = inst;
    // Creates blocks B0 to B7 with codes 1 to 8, each listed in the window context.
    for (int b = 0; b < kBlocks; ++b) {
        const QString block = QStringLiteral("B%1").arg(b);
        const InstallationStore::NewBlock made{block, b + 1, 1, {true, true, true, true, true, true, true, true}};
        if (!InstallationStore::addBlock(work, inst, made)) {
            std::fprintf(stderr, "addBlock failed\n");
            return 1;
        }
        context.blocks << block;
        // The tables of block B0 share the prefix "Big_B0".
        const QString prefix = inst + QLatin1Char('_') + block;
        Table profiles(work, prefix + QStringLiteral("_Profiles.db"));
        profiles.open();
        profiles.beginTransaction();
        for (int p = 0; p < kProfiles; ++p) {
            // A profile row already in the table is edited rather than appended again, so each
            // number 0 to 63 ends up with exactly one row.
            if (!profiles.locate({QStringLiteral("NUMERO_PERFIL")}, {p})) {
                profiles.append();
                profiles.setInteger(QStringLiteral("NUMERO_PERFIL"), p);
            } else {
                profiles.edit();
            }
            profiles.setText(QStringLiteral("DESCRIPCION"), QStringLiteral("Profile %1").arg(p));
            profiles.post();
        }
        profiles.commit();
        BenchKit::fillTable(work, prefix + QStringLiteral("_Users.db"), kUsers, [b](Table &users, int u) {
            users.setText(QStringLiteral("N_USUARIO"), QStringLiteral("%1").arg(u + 1, 5, 10, QLatin1Char('0')));
            // 7919 shares no factor with 1020, so (u * 7919) % 1020 uses each of 0 to 1019 once
            // per block. Names thus come out of number order: u = 1 gives "User 0 779".
            users.setText(QStringLiteral("NOMBRE"), QStringLiteral("User %1 %2").arg(b).arg((u * 7919) % kUsers));
            users.setText(QStringLiteral("CODIGO"), QStringLiteral("%1").arg(100000 + u));
            // Every tenth user (u % 10 == 0, 102 per block) gets profile 127, outside 0 to 63. The
            // others take u % 64.
            users.setInteger(QStringLiteral("PERFIL"), u % 10 == 0 ? 127 : u % kProfiles);
            users.setInteger(QStringLiteral("MEM_POS_RELATIVA"), u);
        });
    }

    QList<double> opens;
    // The window lives inside the loop body, so each of the seven timings covers a fresh
    // construction, start, show and event pass. The window is destroyed at the end of each
    // iteration.
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer t;
        t.start();
        TF_User4 window(state, context);
        window.start();
        window.show();
        QCoreApplication::processEvents();
        opens << t.nsecsElapsed() / 1e6;
        int users = 0;
        for (int r = 0; r < window.tree()->topLevelItemCount(); ++r)
            users += countUsers(window.tree()->topLevelItem(r));
        // The check comes after the timing. The run fails unless there are 8 top-level blocks,
        // 8160 user nodes and a user form.
        if (window.tree()->topLevelItemCount() != kBlocks || users != kBlocks * kUsers || !window.userForm()) {
            std::fprintf(stderr, "User Management did not open: %d blocks, %d users\n",
                         window.tree()->topLevelItemCount(), users);
            return 1;
        }
    }
    std::printf("open User Management (%d blocks x %d users): median %.1f ms (target <= 300)\n", kBlocks, kUsers,
                median(opens));
    return 0;
}
