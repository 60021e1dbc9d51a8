/*
 * Drives a bar from a QTimer: each tick adds step_ and shows at most 100, and the timer stops once
 * the counter passes 100.
 */
#include "app/progress_pacer.h"

#include <QProgressBar>

#include <algorithm>

ProgressPacer::ProgressPacer(QProgressBar* bar, int step, int intervalMs, QObject* parent)
    : QObject(parent), bar_(bar), step_(step)
{
    timer_.setInterval(intervalMs);
    connect(&timer_, &QTimer::timeout, this, &ProgressPacer::tick);
}

void ProgressPacer::start()
{
    counter_ = 0;
    if (bar_)
        bar_->setValue(0);
    timer_.start();
}

void ProgressPacer::pause() { timer_.stop(); }

void ProgressPacer::resume()
{
    // After finish the counter is 100, so resume starts the timer again. The next tick then pushes
    // the counter past 100, leaves the bar at 100 and stops.
    if (counter_ <= 100)
        timer_.start();
}

void ProgressPacer::finish() { setCounter(100); }

void ProgressPacer::setCounter(int value)
{
    counter_ = value;
    if (bar_ && counter_ >= 0 && counter_ <= 100)
        bar_->setValue(counter_);
    if (counter_ >= 100)
        timer_.stop();
}

void ProgressPacer::tick()
{
    if (counter_ > 100) {
        timer_.stop();
        return;
    }
    counter_ += step_;
    if (bar_) {
        bar_->setValue(std::min(counter_, 100));
        bar_->repaint();
    }
    if (counter_ > 100)
        timer_.stop();
}
