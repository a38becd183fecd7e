#pragma once

#include "editors/EditorRules.h"

#include <QDialog>

class QTreeWidget;

// The zone membership test ("Accesses"): "View" lists every access point
// used by a zone, with the zone and its direction.
class TF_Zones_BUSCA : public QDialog {
    Q_OBJECT
public:
    explicit TF_Zones_BUSCA(const EditorContext &context, QWidget *parent = nullptr);
    // Fills the list (what "View" does).
    void view();
    QTreeWidget *list() const { return m_list; }

private:
    EditorContext m_context;
    QTreeWidget *m_list = nullptr;
};
