// The device test's "New C.U." tree: the node of one central unit (about
// 14,500 nodes) built and put into the defined tree of the window, timed
// from the click to the tree shown, median of several runs.
#include "diagnostics/ui/F_Test.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "link/CuCommands.h"
#include "link/Link.h"
#include "support/ScriptedDialogs.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestFolders folders;
    if (!folders.isValid() || !Lang::open(Lang::filePath(), QStringLiteral("ENGLISH")))
        return 1;
    Lang::loadMessages();
    ScriptedDialogs dialogs;
    ProgramState state;
    state.workFolder = folders.workDir();
    Link link;
    CuCommands commands(link);
    TF_Test window(state, link, commands);
    window.show();
    window.pages()->setCurrentIndex(1);
    QApplication::processEvents();

    constexpr double kReferenceMs = 300.0;
    QList<double> runs;
    int nodes = 0;
    for (int i = 0; i < 7; ++i) {
        window.cuField()->setText(QString::number(i));
        QElapsedTimer timer;
        timer.start();
        window.B_NEW_CUClick();
        QApplication::processEvents(); // the tree is drawn
        runs << timer.nsecsElapsed() / 1e6;
        QTreeWidgetItem *root = window.definedTree()->topLevelItem(0);
        nodes = TF_Test::textTree(root->child(root->childCount() - 1)).nodeCount();
    }
    std::sort(runs.begin(), runs.end());
    std::printf("device test \"New C.U.\" tree, %d nodes\n", nodes);
    std::printf("measured %.1f ms (median of %lld, worst %.1f ms), reference <= "
                "%.0f ms\n",
                runs[runs.size() / 2], static_cast<long long>(runs.size()), runs.last(), kReferenceMs);
    return 0;
}
