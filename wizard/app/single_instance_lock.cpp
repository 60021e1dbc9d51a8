#include "app/single_instance_lock.h"

#include <QDir>
#include <QStandardPaths>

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

bool SingleInstanceLock::acquire()
{
    lock_ = std::make_unique<QLockFile>(path_);
    lock_->setStaleLockTime(0);
    // A file left by a copy that died names a process that no longer runs: that one does not count.
    if (lock_->tryLock(0))
        return true;
    lock_.reset();
    return false;
}
