// Platform layer (POSIX): owns what the engine asks of the system: signals, the
// monotonic process clock, the sleep, whole writes to a descriptor, reads of standard
// input that a wake-up pipe can interrupt, the reader's thread and the search's joinable
// ones, the lock that engines
// sharing a file take around it, and whether a process still runs. Every module may use
// it; it uses no other module.
#pragma once

#include <cstddef>
#include <cstdint>

std::int32_t nowMs();         // milliseconds since the process started
void ignoreConsoleSignals();  // SIGINT, and SIGPIPE so that a lost reader fails a write
// SIGTERM only sets a flag and wakes the reader thread; the console channel acts on it.
void catchTerminationSignal();
bool terminationRequested();
void openWakeUpPipe();   // before the reader thread starts
void wakeInputReader();  // makes a waiting readInputChunk return -1 at once
void sleepMs(int ms);
int writeWhole(int fd, const char* text, std::size_t size);  // 0, or the write's errno
// What standard input holds, waiting at most timeoutMs (-1: no limit): the byte count;
// 0 when the input has ended or can no longer be read; -1 when nothing arrived in time
// or the reader was woken.
long readInputChunk(char* buffer, std::size_t size, int timeoutMs);
int startDetachedThread(void (*body)());  // 0, or the error code
// A thread that is waited for at its end (the search's helpers), with the system's
// default stack: the search recurses deep. 0, or the error code.
struct JoinableThread {
    std::uint64_t handle;
};
int startJoinableThread(void* (*body)(void*), void* arg, JoinableThread& thread);
void joinThread(const JoinableThread& thread);
// An exclusive lock held through the file at path (created when missing) by the
// processes that share what it guards; waits at most timeoutMs for it. The descriptor
// to unlock, or -1 with errno set. The lock ends with the process that holds it.
int lockFile(const char* path, int timeoutMs);
void unlockFile(int fd);
bool processRuns(long pid);  // true as well for one the engine may not signal
