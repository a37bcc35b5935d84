#pragma once

#include <QProcess>
#include <QString>

namespace roror::test {

// Tests that need a file system of their own (full, without free inodes) run in a child process
// inside a private mount namespace, so nothing they mount is seen outside. Only root may do so.
enum class PrivateMounts {
    inside,   // this process is the child: mount and test here
    ranChild, // the child ran the test (its failures are reported here); nothing more to do
    unavailable,
};

// Outside the namespace, runs the current test again in a child under `unshare -m` and reports
// its outcome; inside, answers `inside`. `why` says what is missing when unavailable.
PrivateMounts runInPrivateMounts(QString* why);

// Mounts a tmpfs at `folder` with `options` ("size=...,nr_inodes=..."); the error otherwise.
QString mountTmpfs(const QString& folder, const QString& options);

// Takes every byte the file system at `folder` has left (one filler file), or every inode
// (empty files); the number of files made.
void fillBytes(const QString& folder);
int fillInodes(const QString& folder);

// Inside the namespace: a FUSE file system at `folder` whose server never answers after the
// handshake, as a share whose server went away. stop(), or going out of scope, ends the server,
// which lets every call waiting on the share fail, and detaches the mount.
class NeverAnsweringShare {
public:
    explicit NeverAnsweringShare(const QString& folder);
    ~NeverAnsweringShare();
    NeverAnsweringShare(const NeverAnsweringShare&) = delete;
    NeverAnsweringShare& operator=(const NeverAnsweringShare&) = delete;

    // Why it is not mounted (no /dev/fuse, no python3-fusepy, the server failed); empty once it is.
    QString error() const { return m_error; }
    void stop();
    // The server's process id, for a watchdog on another thread to end it with a signal (stop()
    // belongs to the thread that made the share).
    qint64 serverProcessId() const { return m_server.processId(); }

private:
    QString m_folder;
    QProcess m_server;
    QString m_error;
};

} // namespace roror::test

// Runs the rest of the test body in a private mount namespace, or skips it with the reason.
#define ROROR_IN_PRIVATE_MOUNTS()                                                                                      \
    do {                                                                                                               \
        QString rororWhy;                                                                                              \
        switch (::roror::test::runInPrivateMounts(&rororWhy)) {                                                        \
        case ::roror::test::PrivateMounts::inside:                                                                     \
            break;                                                                                                     \
        case ::roror::test::PrivateMounts::ranChild:                                                                   \
            return;                                                                                                    \
        case ::roror::test::PrivateMounts::unavailable:                                                                \
            GTEST_SKIP() << rororWhy.toStdString();                                                                    \
        }                                                                                                              \
    } while (false)
