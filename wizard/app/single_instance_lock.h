#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// Held while a copy of the program runs for this user; named by the window title, and kept in
// the simulated PC's folder when the program runs on one.
class SingleInstanceLock {
public:
    explicit SingleInstanceLock(const QString& title);

    // False when another copy holds it.
    bool acquire();
    QString path() const { return path_; }

private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
};
