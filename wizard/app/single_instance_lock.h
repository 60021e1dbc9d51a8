#pragma once

#include <QString>

// Held while a copy of the program runs for this user; named by the window title, and kept in
// the simulated PC's folder when the program runs on one. The kernel lets go of it when the
// copy ends, however it ends: a file left by a copy that died holds nobody.
class SingleInstanceLock {
public:
    explicit SingleInstanceLock(const QString& title);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // False when another copy holds it (or the file cannot be made).
    bool acquire();
    QString path() const { return path_; }

private:
    QString path_;
    int fd_ = -1;
};
