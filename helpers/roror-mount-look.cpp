// The program's mount-look helper: answers stat and statfs questions about mount paths for the
// program that started it, each on a thread of its own, so that a file system that never answers
// holds one thread here and never the program. No Qt and little memory of its own. It ends with
// the program: when the program's socket closes, and by a kill signal should the program end first.
//
// Usage (by the program only): roror-mount-look PARENT-PID, the socket on descriptor 0.

#include "platform/linux/MountLookWire.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

using roror::mountlook::Query;
using roror::mountlook::Reply;

constexpr int channel = 0;
// Looks under way at most; more means the program lost count, and further questions are refused.
constexpr int threadLimit = 1024;
std::atomic<int> threads{0};
pthread_mutex_t sending = PTHREAD_MUTEX_INITIALIZER;

void answer(const Reply& reply)
{
    pthread_mutex_lock(&sending);
    const bool sent = roror::mountlook::sendAll(channel, &reply, sizeof reply);
    pthread_mutex_unlock(&sending);
    if (!sent)
        ::_exit(0); // the program is gone
}

struct Job {
    std::uint32_t id;
    char path[1]; // NUL-terminated, allocated to size
};

void* look(void* argument)
{
    Job* job = static_cast<Job*>(argument);
    Reply reply;
    reply.id = job->id;
    struct stat st { };
    if (::stat(job->path, &st) == 0) {
        reply.found = 1;
        reply.isDirectory = S_ISDIR(st.st_mode) ? 1 : 0;
        struct statfs fs { };
        if (::statfs(job->path, &fs) == 0) {
            reply.hasFigures = 1;
            reply.blocks = fs.f_blocks;
            reply.freeBlocks = fs.f_bfree;
            reply.availableBlocks = fs.f_bavail;
            reply.fragmentSize = static_cast<std::uint64_t>(fs.f_frsize ? fs.f_frsize : fs.f_bsize);
        }
    }
    std::free(job);
    answer(reply);
    --threads;
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    // Killed when the program's thread that started us ends; a program already gone before this
    // line is seen as a new parent.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (argc < 2 || ::getppid() != static_cast<pid_t>(std::strtol(argv[1], nullptr, 10)))
        return 1;
    ::close_range(3, ~0U, 0);

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attributes, 256 * 1024);

    for (;;) {
        Query query;
        if (!roror::mountlook::receiveAll(channel, &query, sizeof query) || query.length > roror::mountlook::pathLimit)
            ::_exit(0);
        Job* job = static_cast<Job*>(std::malloc(sizeof(Job) + query.length));
        if (!job)
            ::_exit(1);
        job->id = query.id;
        if (!roror::mountlook::receiveAll(channel, job->path, query.length))
            ::_exit(0);
        job->path[query.length] = '\0';
        pthread_t thread;
        bool started = false;
        if (threads.load() < threadLimit) {
            ++threads;
            started = pthread_create(&thread, &attributes, look, job) == 0;
            if (!started)
                --threads;
        }
        if (!started) {
            std::free(job);
            Reply refused;
            refused.id = query.id;
            answer(refused);
        }
    }
}
