// The small OS layer under the console channel: signals, the monotonic clock, the
// 10 ms sleep, whole writes to a descriptor, reads of standard input with a time-out
// (so that the reader thread can always be stopped) and the reader thread itself.
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

#include "protocol/protocol.h"

namespace {
const auto processStart = std::chrono::steady_clock::now();
}

void ignoreConsoleSignals() {
    std::signal(SIGINT, SIG_IGN);
    // A vanished reader of standard output must surface as a failed write (EPIPE), so
    // that the engine reports it and ends with status 1 instead of dying silently.
    std::signal(SIGPIPE, SIG_IGN);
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
    pollfd p{0, POLLIN, 0};
    int ready = ::poll(&p, 1, timeoutMs);
    if (ready == 0 || (ready < 0 && errno == EINTR)) return -1;
    if (ready < 0 || (p.revents & POLLNVAL)) {
        // A closed or invalid descriptor answers at once; do not spin on it.
        sleepMs(timeoutMs);
        return -1;
    }
    for (;;) {
        ssize_t n = ::read(0, buffer, size);
        if (n >= 0) return long(n);
        if (errno == EINTR) continue;
        if (errno != EAGAIN) sleepMs(timeoutMs);
        return -1;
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
