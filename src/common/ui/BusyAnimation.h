#pragma once

#include <QTimer>
#include <QWidget>

// A small turning arc that shows work under way (the wizards' and the
// modem call's animations). Hidden while stopped.
class BusyAnimation : public QWidget {
public:
    explicit BusyAnimation(QWidget *parent = nullptr, int size = 22);

    void start();
    void stop();
    bool running() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer m_timer;
    int m_angle = 0;
};
