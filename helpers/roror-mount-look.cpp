// The program's mount-look helper: answers stat and statfs questions about mount paths for the
// program that started it, each on a thread of its own (threads are kept and reused), so that a
// file system that never answers holds one thread here and never the program. No Qt and little
// memory of its own. It ends with the program: when the program's socket closes, and by a kill
// signal should the program end first. Its main thread never touches a file system, so it answers
// "are you there" at once however many looks are held.
//
// Usage (by the program only): roror-mount-look PARENT-PID, a message socket on descriptor 0.

#include "base/MountLookWire.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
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
// Threads at most; past it a question waits for a thread to come free.
constexpr int threadLimit = 1024;
pthread_mutex_t sending = PTHREAD_MUTEX_INITIALIZER;

void answer(const Reply& reply)
{
    pthread_mutex_lock(&sending);
    const bool sent = roror::mountlook::sendMessage(channel, &reply, sizeof reply);
    pthread_mutex_unlock(&sending);
    if (!sent)
        ::_exit(0); // the program is gone
}

struct Job {
    Job* next;
    std::uint32_t id;
    char path[1]; // NUL-terminated, allocated to size
};

// The questions not yet taken, and the threads. One thread takes the questions in turn, for waking
// a thread per look costs more than the look; when none has moved on for a moment (each is held by
// a file system that does not answer) another one is started. Threads are kept for reuse.
struct Queue {
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t ready = PTHREAD_COND_INITIALIZER;
    Job* first = nullptr;
    Job* last = nullptr;
    int idle = 0; // threads waiting for a question
    int threads = 0;
    long long movedAt = 0; // when a thread last took or finished a question, in ms
} queue;
constexpr long long stuckMs = 20;

long long nowMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void look(Job* job)
{
    Reply reply;
    reply.id = job->id;
    reply.kind = roror::mountlook::lookKind;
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
}

void* work(void*)
{
    pthread_mutex_lock(&queue.lock);
    for (;;) {
        ++queue.idle;
        while (!queue.first)
            pthread_cond_wait(&queue.ready, &queue.lock);
        --queue.idle;
        Job* job = queue.first;
        queue.first = job->next;
        if (!queue.first)
            queue.last = nullptr;
        queue.movedAt = nowMs();
        pthread_mutex_unlock(&queue.lock);
        look(job);
        pthread_mutex_lock(&queue.lock);
        queue.movedAt = nowMs();
    }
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
        // While questions wait, look again shortly whether the threads still move.
        pthread_mutex_lock(&queue.lock);
        const bool pending = queue.first != nullptr;
        pthread_mutex_unlock(&queue.lock);
        pollfd incoming{channel, POLLIN, 0};
        const int ready = ::poll(&incoming, 1, pending ? static_cast<int>(stuckMs) : -1);
        if (ready < 0 && errno != EINTR)
            ::_exit(1);
        Job* job = nullptr;
        if (ready > 0) {
            // One question per message; anything else is not our program speaking.
            static char message[sizeof(Query) + roror::mountlook::pathLimit];
            ssize_t got = -1;
            do {
                got = ::recv(channel, message, sizeof message, MSG_TRUNC);
            } while (got < 0 && errno == EINTR);
            if (got < static_cast<ssize_t>(sizeof(Query)) || got > static_cast<ssize_t>(sizeof message))
                ::_exit(0);
            Query query;
            std::memcpy(&query, message, sizeof query);
            if (query.version != roror::mountlook::wireVersion || query.length > roror::mountlook::pathLimit
                || static_cast<std::size_t>(got) != sizeof query + query.length)
                ::_exit(1);
            if (query.kind == roror::mountlook::aliveKind) {
                Reply reply;
                reply.kind = roror::mountlook::aliveKind;
                reply.id = query.id;
                answer(reply);
                continue;
            }
            if (query.kind != roror::mountlook::lookKind)
                ::_exit(1);
            job = static_cast<Job*>(std::malloc(sizeof(Job) + query.length));
            if (!job)
                ::_exit(1);
            job->next = nullptr;
            job->id = query.id;
            std::memcpy(job->path, message + sizeof query, query.length);
            job->path[query.length] = '\0';
        }

        pthread_mutex_lock(&queue.lock);
        if (job) {
            if (queue.last)
                queue.last->next = job;
            else
                queue.first = job;
            queue.last = job;
        }
        const bool more = queue.first && queue.idle == 0 && queue.threads < threadLimit
            && (queue.threads == 0 || nowMs() - queue.movedAt >= stuckMs);
        if (more) {
            ++queue.threads;
            queue.movedAt = nowMs();
        }
        if (queue.first && queue.idle > 0)
            pthread_cond_signal(&queue.ready);
        pthread_mutex_unlock(&queue.lock);
        pthread_t thread;
        if (more && pthread_create(&thread, &attributes, work, nullptr) != 0) {
            pthread_mutex_lock(&queue.lock);
            --queue.threads;
            const bool none = queue.threads == 0;
            pthread_mutex_unlock(&queue.lock);
            if (none)
                ::_exit(1); // nothing would ever answer: the program starts another helper
        }
    }
}
