#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QProgressBar;

// Moves a page's progress bar from the window thread while the page works: every interval the
// counter grows by the step and the bar follows, until the counter passes 100. A page that
// shows a prompt pauses it; setting the counter to 100 ends it.
class ProgressPacer : public QObject {
    Q_OBJECT
public:
    ProgressPacer(QProgressBar* bar, int step, int intervalMs, QObject* parent = nullptr);

    void start();  // counter and bar to 0
    void pause();
    void resume();
    void finish();  // counter 100: the bar stops where it is

    int counter() const { return counter_; }
    void setCounter(int value);
    void setInterval(int intervalMs) { timer_.setInterval(intervalMs); }
    bool running() const { return timer_.isActive(); }

private:
    void tick();

    QPointer<QProgressBar> bar_;
    int step_;
    int counter_ = 0;
    QTimer timer_;
};
