/*
 * Takes an exclusive, non-blocking flock on a per-user file named title.uid.lock. The file lives
 * in OSTSETUP_MACHINE's folder when that variable is set, else in the runtime folder, else in the
 * temp folder. The descriptor stays open while the object lives, and closing it releases the lock.
 */
#include "app/single_instance_lock.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

QString lockDirectory()
{
    if (const QByteArray machine = qgetenv("OSTSETUP_MACHINE"); !machine.isEmpty())
        return QString::fromLocal8Bit(machine);
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

}  // namespace

SingleInstanceLock::SingleInstanceLock(const QString& title)
    : path_(QDir(lockDirectory()).filePath(QStringLiteral("%1.%2.lock").arg(title).arg(::getuid())))
{
}

SingleInstanceLock::~SingleInstanceLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool SingleInstanceLock::acquire()
{
    // A second acquire on the same object keeps the lock it already holds.
    if (fd_ >= 0)
        return true;
    const QByteArray file = QFile::encodeName(path_);
    const int fd = ::open(file.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // When another process holds the lock, this fails at once instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // Who holds it, for a person who looks.
    const QByteArray holder = QByteArray::number(static_cast<qint64>(::getpid())) + '\n';
    // Truncating first keeps a shorter process ID from leaving an earlier one's digits behind; a
    // failed write still keeps the lock.
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const auto written = ::write(fd, holder.constData(), static_cast<std::size_t>(holder.size()));
    }
    fd_ = fd;
    return true;
}
