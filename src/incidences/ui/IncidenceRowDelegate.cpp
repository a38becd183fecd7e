/*
 * Paints each incidence list cell by hand: the selection background, the icon when the model has
 * one, then one line of text from QStaticText. The text is cut to the cell width with an ellipsis.
 * The laid-out text is cached in m_laid, keyed by the cell's row and column. It is laid out again
 * only when the text or the width has changed since the last paint of that position.
 */
#include "incidences/ui/IncidenceRowDelegate.h"

#include <QBrush>
#include <QFont>
#include <QIcon>
#include <QPainter>

namespace {
// More cells than any screen shows at once: the cache is emptied beyond it.
constexpr int kMostCells = 4096;
} // namespace

void IncidenceRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    // Uses the active or inactive highlight, depending on whether the view's window has focus.
    if (selected)
        painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
    // Leaves 3 pixels free at each side of the cell.
    QRect area = option.rect.adjusted(3, 0, -3, 0);
    const QVariant icon = index.data(Qt::DecorationRole);
    if (icon.canConvert<QIcon>()) {
        // The icon is at most 16 pixels and centred vertically. The text starts 4 pixels to its
        // right.
        const int size = qMin(16, area.height());
        const QRect box(area.left(), area.top() + (area.height() - size) / 2, size, size);
        qvariant_cast<QIcon>(icon).paint(painter, box);
        area.setLeft(box.right() + 4);
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    // Returns with the icon already drawn when there is no text or no width left for it.
    if (text.isEmpty() || area.width() <= 0)
        return;
    // The font and pen are set inside save/restore, so the painter leaves as it came.
    painter->save();
    const QVariant font = index.data(Qt::FontRole);
    if (font.isValid())
        painter->setFont(qvariant_cast<QFont>(font));
    const QVariant foreground = index.data(Qt::ForegroundRole);
    // A selected cell always uses the highlighted text colour, over any colour the model gives.
    if (selected)
        painter->setPen(option.palette.color(group, QPalette::HighlightedText));
    else if (foreground.isValid())
        painter->setPen(qvariant_cast<QBrush>(foreground).color());
    else
        painter->setPen(option.palette.color(group, QPalette::Text));

    // Emptied whole once it holds more than kMostCells entries, so scrolling through a long list
    // cannot grow it without end.
    if (m_laid.size() > kMostCells)
        m_laid.clear();
    // The row goes in the high bits and the column in the low 16: row 5, column 2 gives 327682.
    Laid &laid = m_laid[(quint64(quint32(index.row())) << 16) | quint64(index.column())];
    if (laid.text != text || laid.width != area.width()) {
        const QFontMetrics metrics(painter->font());
        laid.text = text;
        laid.width = area.width();
        laid.shown = QStaticText(metrics.elidedText(text, Qt::ElideRight, area.width()));
        laid.shown.setTextFormat(Qt::PlainText);
        laid.shown.prepare(QTransform(), painter->font());
    }
    const QFontMetrics metrics(painter->font());
    // Centres the line vertically: in a 20-pixel cell with a 14-pixel font it starts 3 pixels
    // down.
    const int top = area.top() + (area.height() - metrics.height()) / 2;
    painter->drawStaticText(area.left(), top, laid.shown);
    painter->restore();
}
