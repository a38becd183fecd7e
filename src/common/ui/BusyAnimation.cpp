/*
 * Draws a pale full ring with a darker 100-degree arc on it, which a timer turns 30 degrees every
 * 80 ms, so one full turn takes 12 ticks. The widget is created hidden: start() shows it and
 * starts the timer, and stop() stops the timer and hides it again.
 */
#include "common/ui/BusyAnimation.h"

#include <QPainter>

BusyAnimation::BusyAnimation(QWidget *parent, int size) : QWidget(parent)
{
    setFixedSize(size, size);
    m_timer.setInterval(80);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // The modulo keeps the angle in 0..330 (330 + 30 wraps to 0), and update() schedules a
        // repaint with the new angle.
        m_angle = (m_angle + 30) % 360;
        update();
    });
    hide();
}

void BusyAnimation::start()
{
    show();
    m_timer.start();
}

void BusyAnimation::stop()
{
    m_timer.stop();
    hide();
}

void BusyAnimation::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int w = std::max(2, width() / 8);
    const QRectF r = QRectF(rect()).adjusted(w, w, -w, -w);
    p.setPen(QPen(QColor(0xd0, 0xd8, 0xe4), w));
    p.drawEllipse(r);
    p.setPen(QPen(QColor(0x25, 0x46, 0x6e), w, Qt::SolidLine, Qt::RoundCap));
    // Qt measures arcs in sixteenths of a degree, and the negated angle makes the arc turn
    // clockwise.
    p.drawArc(r, -m_angle * 16, 100 * 16);
}
