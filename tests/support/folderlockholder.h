#pragma once

#include <QProcess>
#include <QString>

// Another program that holds the writers' lock of a folder, as a user's shell script takes it with the
// system's flock(1), until the holder goes out of scope: its script waits on its input, which closing lets
// it end, and the lock goes with it.
class FolderLockHolder {
public:
    explicit FolderLockHolder(const QString& folder) {
        process_.start(QStringLiteral("flock"),
                       {QStringLiteral("--exclusive"), folder, QStringLiteral("sh"), QStringLiteral("-c"),
                        QStringLiteral("echo held; read line")});
        held_ = process_.waitForReadyRead(10000);
    }
    ~FolderLockHolder() { release(); }
    FolderLockHolder(const FolderLockHolder&) = delete;
    FolderLockHolder& operator=(const FolderLockHolder&) = delete;

    // Whether the lock was taken.
    bool held() const { return held_; }
    // Lets go of the lock now.
    void release() {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.closeWriteChannel();
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }

private:
    QProcess process_;
    bool held_ = false;
};
