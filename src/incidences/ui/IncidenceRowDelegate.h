#pragma once

#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>

// Paints a cell of the incidence list plainly: the selection, the icon of
// the first column and one line of text cut to the cell, in the model's
// font and colour. A busy registering paints the list after every
// incidence, and every new row moves all visible rows up by one: the laid
// out texts of the rows in sight are kept, so only the new row's texts are
// laid out again.
class IncidenceRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    struct Laid {
        QString text;
        int width = 0;
        QStaticText shown;
    };
    mutable QHash<quint64, Laid> m_laid;
};
