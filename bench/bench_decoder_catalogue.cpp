// Prints how long the decoder bus catalogue (every device code, about 14,000
// nodes) takes to build in the selection window, beside its target.
#include "control_panel/ui/F_CP_Decoder.h"
#include "support/TransferFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TransferFixture::openLanguage();

    QList<double> times;
    int nodes = 0;
    for (int round = 0; round < 7; ++round) {
        TF_CP_DECBUS_SEL window;
        QElapsedTimer t;
        t.start();
        window.show(); // the catalogue is built the first time the window shows
        QApplication::processEvents();
        times << double(t.nsecsElapsed()) / 1e6;
        nodes = 0;
        for (QTreeWidgetItemIterator it(window.catalogue()); *it; ++it)
            ++nodes;
    }
    std::sort(times.begin(), times.end());
    std::printf("decoder catalogue tree (%d nodes) built and shown: median %.1f "
                "ms, worst %.1f ms (target <= 300)\n",
                nodes, times.at(times.size() / 2), times.last());
    return 0;
}
