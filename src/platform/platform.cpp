// The small OS layer under the console channel: signals, the monotonic clock, the
// sleep, whole writes to a descriptor, reads of standard input that a wake-up pipe can
// interrupt (so that the reader thread can always be stopped, and learns of SIGTERM at
// once) and the reader thread itself; and for the learn file, a lock between processes
// and the test whether a process runs.
#include "platform/platform.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <thread>

namespace {

const auto processStart = std::chrono::steady_clock::now();

// The reader thread blocks in poll() on standard input and on this pipe; one byte
// written to the pipe wakes it. Both ends are non-blocking: a signal handler must never
// block on a full pipe (a full pipe wakes the reader all the same).
int wakePipe[2] = {-1, -1};
// Set in the signal handler, read by both threads: a lock-free atomic is safe in both.
std::atomic<int> terminationSignalled{0};
static_assert(std::atomic<int>::is_always_lock_free);

// Only async-signal-safe work: a flag, and a write that keeps errno as it was.
void onTerminationSignal(int) {
    terminationSignalled.store(1);
    const int saved = errno;
    if (wakePipe[1] >= 0) {
        ssize_t ignored = ::write(wakePipe[1], "T", 1);
        (void)ignored;
    }
    errno = saved;
}

void emptyWakePipe() {
    char drop[64];
    while (::read(wakePipe[0], drop, sizeof drop) > 0) {
    }
}

}  // namespace

void ignoreConsoleSignals() {
    std::signal(SIGINT, SIG_IGN);
    // A vanished reader of standard output must surface as a failed write (EPIPE), so
    // that the engine reports it and ends with status 1 instead of dying silently.
    std::signal(SIGPIPE, SIG_IGN);
}

// Without the pipe (no descriptors left) the reader still works: it then only wakes
// at its poll's time-out.
void openWakeUpPipe() {
    if (wakePipe[0] >= 0) return;
    if (::pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) wakePipe[0] = wakePipe[1] = -1;
}

void catchTerminationSignal() {
    openWakeUpPipe();
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // the main thread's reads and writes just go on
    sigaction(SIGTERM, &action, nullptr);
}

bool terminationRequested() { return terminationSignalled.load() != 0; }

void wakeInputReader() {
    if (wakePipe[1] < 0) return;
    ssize_t ignored = ::write(wakePipe[1], "W", 1);
    (void)ignored;
}

// Wall time, never CPU time: the clocks of a game run while the engine waits.
std::int32_t nowMs() {
    auto elapsed = std::chrono::steady_clock::now() - processStart;
    return std::int32_t(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

int writeWhole(int fd, const char* text, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, text, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        text += n;
        size -= std::size_t(n);
    }
    return 0;
}

long readInputChunk(char* buffer, std::size_t size, int timeoutMs) {
    pollfd p[2] = {{0, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
    int ready = ::poll(p, wakePipe[0] >= 0 ? 2 : 1, timeoutMs);
    if (ready == 0 || (ready < 0 && errno == EINTR)) return -1;
    if (ready < 0) return 0;  // poll itself failed: no input can be read any more
    if (p[1].revents) {
        emptyWakePipe();
        if (!(p[0].revents & POLLIN)) return -1;
    }
    if (p[0].revents & POLLNVAL) return 0;  // standard input is closed
    if (!p[0].revents) return -1;
    for (;;) {
        ssize_t n = ::read(0, buffer, size);
        if (n >= 0) return long(n);
        if (errno == EINTR) continue;
        if (errno == EAGAIN) return -1;
        return 0;  // a failed read (EIO, EBADF, ...) ends the input like its end
    }
}

namespace {

void* threadEntry(void* body) {
    reinterpret_cast<void (*)()>(body)();
    return nullptr;
}

}  // namespace

// pthreads rather than std::thread: a failure is an error code, not an exception.
int startDetachedThread(void (*body)()) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attr, 256 * 1024);  // the reader needs little
    pthread_t thread;
    int err = pthread_create(&thread, &attr, threadEntry, reinterpret_cast<void*>(body));
    pthread_attr_destroy(&attr);
    return err;
}

int startJoinableThread(void* (*body)(void*), void* arg, JoinableThread& thread) {
    static_assert(sizeof(pthread_t) <= sizeof thread.handle);
    pthread_t t;
    const int err = pthread_create(&t, nullptr, body, arg);
    if (err == 0) thread.handle = std::uint64_t(t);
    return err;
}

void joinThread(const JoinableThread& thread) { pthread_join(pthread_t(thread.handle), nullptr); }

// flock rather than fcntl locks: the lock belongs to the descriptor, so nothing else the
// process opens or closes on the same file can drop it.
int lockFile(const char* path, int timeoutMs) {
    const int fd = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return -1;
    constexpr int kRetryMs = 5;
    for (int waited = 0;; waited += kRetryMs) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
        const int error = errno;
        if ((error != EWOULDBLOCK && error != EINTR) || waited >= timeoutMs) {
            ::close(fd);
            errno = error;
            return -1;
        }
        sleepMs(kRetryMs);
    }
}

void unlockFile(int fd) {
    if (fd < 0) return;
    ::flock(fd, LOCK_UN);
    ::close(fd);
}

bool processRuns(long pid) {
    if (pid <= 0 || pid > long(INT_MAX)) return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}
