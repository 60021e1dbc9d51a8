// Preloaded into a Qt program by the start-up benchmark: once a widget has been painted and the
// event loop next has nothing left to do, it writes the monotonic clock (nanoseconds) to the
// descriptor named by FIRST_FRAME_FD and ends the process there, so that its peak memory is
// that of the first idle frame.

#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>

#include <cstdint>
#include <cstdlib>
#include <ctime>

namespace {

class FirstFrameProbe : public QObject {
public:
    explicit FirstFrameProbe(int fd) : fd_(fd) {}

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (!painted_ && event->type() == QEvent::Paint && receiver->isWidgetType()) {
            painted_ = true;
            connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                    &FirstFrameProbe::idle, Qt::DirectConnection);
        }
        return false;
    }

private:
    void idle()
    {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const std::int64_t nanoseconds = std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
        [[maybe_unused]] const auto written = ::write(fd_, &nanoseconds, sizeof nanoseconds);
        ::_exit(0);
    }

    int fd_;
    bool painted_ = false;
};

void installProbe()
{
    const char* fd = std::getenv("FIRST_FRAME_FD");
    if (fd == nullptr || *fd == '\0')
        return;
    QCoreApplication::instance()->installEventFilter(new FirstFrameProbe(std::atoi(fd)));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
