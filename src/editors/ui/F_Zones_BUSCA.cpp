/*
 * Builds the "Accesses" dialog, which holds a title, a "View" button and a five-column list, and
 * fills the list on demand from the zone drawings of the editor's context. Each use that
 * ZoneDrawing reports becomes one row: the access number, the access description, the zone number,
 * the zone description and the direction text. An engine error while reading is reported to the
 * operator.
 */
#include "editors/ui/F_Zones_BUSCA.h"

#include "common/ui/FormKit.h"
#include "editors/ZoneDrawing.h"
#include "frame/Lang.h"
#include "store/engine/EngineError.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Pads to two figures with a leading zero, so 7 becomes "07" and 12 stays "12"; a number of three
// or more figures is shown whole.
QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }
} // namespace

TF_Zones_BUSCA::TF_Zones_BUSCA(const EditorContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("F_Zones_BUSCA"));
    setWindowTitle(QStringLiteral("Accesses"));
    auto *v = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Test accesses used in zones."), this);
    title->setObjectName(QStringLiteral("L_TITLE"));
    v->addWidget(title);
    auto *viewButton = new QPushButton(QStringLiteral("View"), this);
    viewButton->setObjectName(QStringLiteral("B_VIEW"));
    v->addWidget(viewButton, 0, Qt::AlignLeft);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("LISTA"));
    m_list->setRootIsDecorated(false);
    QStringList columns;
    // The captions come from language keys F_Zones_BUSCA_COL0 to F_Zones_BUSCA_COL4, one for each
    // of the five values that view() puts in a row.
    for (int i = 0; i < 5; ++i)
        columns << Lang::text(QStringLiteral("F_Zones_BUSCA_COL%1").arg(i));
    m_list->setHeaderLabels(columns);
    m_list->setMinimumSize(520, 300);
    v->addWidget(m_list, 1);
    connect(viewButton, &QPushButton::clicked, this, &TF_Zones_BUSCA::view);
    FormKit::applyTexts(this, objectName());
}

void TF_Zones_BUSCA::view()
{
    // Clearing first makes each press of "View" rebuild the list instead of adding the same rows
    // again.
    m_list->clear();
    try {
        for (const ZoneDrawing::Use &use : ZoneDrawing::uses(m_context))
            new QTreeWidgetItem(m_list, {two(use.access), use.accessDescription, two(use.zone), use.zoneDescription,
                                         ZoneDrawing::modeText(use.direction)});
    } catch (const EngineError &e) {
        // The list keeps any rows added before the error.
        FormKit::reportError(e);
    }
}
