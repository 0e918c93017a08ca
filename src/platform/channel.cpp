// Console channel: the input reader thread with its 512-byte ring, the waits for a
// complete line, and output with its log copy. The xboard front end's polls run the
// lines as commands (protocol/console.cpp); the UCI front end reads the same ring line
// by line, widened to 16 KiB (a UCI interface
// sends the whole game in one line, perhaps in the same write as its first line, so
// the ring is wide until that line has shown which protocol the interface speaks, and
// narrow again for xboard); until then the output is held back too. Control
// characters that a text echoes from the input are written escaped.
//
// Ring layout: every line is stored as one status byte, its text and a NUL. A line
// holds at most kMaxLineChars characters, so the longest line with its two extra
// bytes fills the ring exactly and the reader can always finish the line it is
// storing once the complete lines before it have been taken. The reader waits for
// room instead of overwriting; a line may wrap around the end of the ring and is
// still delivered whole. A longer line is stored as a refused line (status byte and
// NUL only) and reported, so that it is never run, whole or in pieces.
//
// Waiting: the reader blocks in poll() on standard input and a wake-up pipe; the main
// thread blocks on a condition variable that the reader signals for every complete
// line, so a waiting engine uses no processor and reads a line as soon as it is whole.
// The end of the input (or SIGTERM, after which the reader takes what has already
// arrived) is one more event of the ring: in protocol mode, once every complete line
// before it has been run, it ends the engine as "quit" does.
#include "platform/channel.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/output.h"
#include "platform/platform.h"

namespace {

FILE* logFile = nullptr;
char logName[kMaxLineChars + 2] = "";

// A log that cannot be written (a full disk) is given up after one report on standard
// error; the engine goes on without it.
void dropLog(int error) {
    std::fprintf(stderr, "Error (log): cannot write %s (%s); the engine goes on without a log\n",
                 logName, std::strerror(error));
    std::fclose(logFile);
    logFile = nullptr;
}

void logText(const char* prefix, const char* text) {
    if (std::fputs(prefix, logFile) < 0 || std::fputs(text, logFile) < 0 ||
        std::fflush(logFile) != 0)
        dropLog(errno);
}

constexpr int kRingSize = 512;
// A protocol that sends whole games on one line widens the ring (widenInputLines).
constexpr int kWideRingSize = kMaxWideLineChars + 2;
constexpr char kLineKept = 'K';
constexpr char kLineRefused = 'R';
static_assert(kMaxLineChars + 2 == kRingSize, "the longest line must fit the ring");
// The waits wake this often even without input: the polls also test the clock and
// post the status line of analysis (every few seconds).
constexpr int kWaitSliceMs = 100;
// A safety net only: the wake-up pipe ends the reader's poll at once.
constexpr int kReaderPollMs = 1000;
// After SIGTERM the reader takes at most this many more chunks of waiting input.
constexpr int kChunksAfterSignal = 128;

struct InputChannel {
    std::mutex lock;
    std::condition_variable room;     // signalled whenever a line has been taken
    std::condition_variable arrived;  // signalled whenever a line has been stored
    char ring[kWideRingSize];
    int size = kRingSize;           // the bytes of ring in use
    int sizeWhenEmpty = kRingSize;  // the size the ring goes back to once it is empty
    int lineLimit = kMaxLineChars;  // the longest line kept
    int writePos = 0;
    int readPos = 0;
    int used = 0;  // bytes stored and not yet taken
    // The line the reader is storing: its status byte's index, length, state.
    bool inLine = false;
    int lineStart = 0;
    int lineLength = 0;
    bool lineTooLong = false;
    bool pendingCR = false;  // a CR that is dropped if a line feed follows
    std::atomic<int> linesWaiting{0};
    // The reader holds input it could not store yet, or more is likely on its way
    // (its last read filled its buffer): a poll then waits a moment for the next line
    // instead of leaving a flood of input to the 10 ms rhythm of the main loop.
    std::atomic<bool> backlog{false};
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> readerEnded{false};
    // No more input will come: its end, a failed read, or SIGTERM (endedBySignal). Set
    // by the reader under the lock once everything it read has been stored.
    std::atomic<bool> inputEnded{false};
    bool endedBySignal = false;
    bool readerStarted = false;
};

// Created at the first poll and never destroyed: a reader that is abandoned at exit
// may still touch it.
InputChannel* channel = nullptr;
bool logAtLineStart = true;
bool quitOnInputEnd = false;  // protocol mode only: the test modes go on without input

InputChannel& theChannel() {
    if (!channel) channel = new InputChannel;
    return *channel;
}

// Descriptors 0, 1 and 2 are the console's. One that is closed at start would go to the
// next descriptor opened (the wake-up pipe, the log), and the protocol's lines with it:
// it is opened onto /dev/null before any other.
void occupyStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            dup2(null, fd);
            close(null);
        }
    }
}

// ---- Storing (reader side; the lock is held) ----------------------------------------

void storeRaw(InputChannel& ch, char c) {
    ch.ring[ch.writePos] = c;
    ch.writePos = (ch.writePos + 1) % ch.size;
    ++ch.used;
}

bool beginLine(InputChannel& ch) {
    if (ch.inLine) return true;
    if (ch.used == ch.size) return false;
    ch.lineStart = ch.writePos;
    storeRaw(ch, kLineKept);
    ch.inLine = true;
    ch.lineLength = 0;
    ch.lineTooLong = false;
    return true;
}

// The line being stored is refused: its text goes, its status byte says so.
void refuseLine(InputChannel& ch) {
    ch.lineTooLong = true;
    ch.ring[ch.lineStart] = kLineRefused;
    ch.writePos = (ch.lineStart + 1) % ch.size;
    ch.used -= ch.lineLength;
    ch.lineLength = 0;
}

bool storeText(InputChannel& ch, char c) {
    if (!beginLine(ch)) return false;
    if (ch.lineTooLong) return true;  // the rest of a refused line is dropped
    if (ch.lineLength == ch.lineLimit) {
        refuseLine(ch);
        return true;
    }
    if (ch.used == ch.size) return false;
    storeRaw(ch, c);
    ++ch.lineLength;
    return true;
}

bool storeLineEnd(InputChannel& ch) {
    if (!beginLine(ch)) return false;
    if (ch.used == ch.size) return false;
    storeRaw(ch, 0);
    ch.inLine = false;
    ch.linesWaiting.fetch_add(1);
    return true;
}

// 1 when the byte has been dealt with, 0 when the ring has no room for it yet.
bool acceptByte(InputChannel& ch, char c) {
    if (c == 0) return true;  // a NUL cannot be part of a text line
    if (ch.pendingCR) {
        if (c == '\n') {
            ch.pendingCR = false;
            return storeLineEnd(ch);
        }
        if (!storeText(ch, '\r')) return false;
        ch.pendingCR = false;
    }
    if (c == '\r') {
        ch.pendingCR = true;
        return true;
    }
    if (c == '\n') return storeLineEnd(ch);
    return storeText(ch, c);
}

void setBacklog(InputChannel& ch, bool value) {
    {
        std::lock_guard<std::mutex> hold(ch.lock);
        ch.backlog.store(value);
    }
    ch.arrived.notify_one();
}

void inputReader() {
    InputChannel& ch = *channel;
    char chunk[512];
    int chunksLeft = -1;  // counted down after SIGTERM
    while (!ch.stopRequested.load() && chunksLeft != 0) {
        if (chunksLeft < 0 && terminationRequested()) chunksLeft = kChunksAfterSignal;
        // After SIGTERM only what has already arrived: no waiting.
        long n = readInputChunk(chunk, sizeof chunk, chunksLeft < 0 ? kReaderPollMs : 0);
        if (n < 0) {
            if (chunksLeft > 0) break;
            continue;
        }
        if (n == 0) break;  // the end of the input: nothing more can come
        if (chunksLeft > 0) --chunksLeft;
        int done = 0;
        while (done < n && !ch.stopRequested.load()) {
            done += inputAcceptBytes(chunk + done, int(n) - done);
            if (done < n) {
                std::unique_lock<std::mutex> hold(ch.lock);
                ch.backlog.store(true);
                if (ch.used == ch.size) ch.room.wait_for(hold, std::chrono::milliseconds(50));
            }
        }
        setBacklog(ch, n == long(sizeof chunk));
    }
    {
        // A line without its line feed is left unfinished in the ring and never run.
        std::lock_guard<std::mutex> hold(ch.lock);
        ch.backlog.store(false);
        ch.endedBySignal = terminationRequested();
        ch.inputEnded.store(true);
        ch.readerEnded.store(true);
    }
    ch.arrived.notify_all();
}

// Waits up to a few milliseconds for a line while the reader has a backlog; true when
// a line is waiting.
bool awaitBacklog(InputChannel& ch) {
    std::unique_lock<std::mutex> hold(ch.lock);
    ch.arrived.wait_for(hold, std::chrono::milliseconds(5),
                        [&ch] { return ch.linesWaiting.load() > 0 || !ch.backlog.load(); });
    return ch.linesWaiting.load() > 0;
}

void startReaderIfNeeded() {
    InputChannel& ch = theChannel();
    if (ch.readerStarted) return;
    ch.readerStarted = true;
    openWakeUpPipe();
    if (int err = startDetachedThread(inputReader)) {
        // Without its reader the engine could only wait for ever.
        std::fprintf(stderr, "Cannot start the input reader: %s\n", std::strerror(err));
        std::exit(1);
    }
}

}  // namespace

void awaitInputLine(int timeoutMs) {
    InputChannel& ch = *channel;
    std::unique_lock<std::mutex> hold(ch.lock);
    ch.arrived.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&ch] {
        return ch.linesWaiting.load() > 0 || (quitOnInputEnd && ch.inputEnded.load());
    });
}

bool inputLineReady() {
    startReaderIfNeeded();
    return channel->linesWaiting.load() > 0 || (channel->backlog.load() && awaitBacklog(*channel));
}

bool inputEndsEngineNow() {
    return quitOnInputEnd && channel && channel->inputEnded.load() &&
           channel->linesWaiting.load() <= 0;
}

// ---- The ring as the tests see it ----------------------------------------------------

int inputAcceptBytes(const char* bytes, int count) {
    InputChannel& ch = theChannel();
    int i = 0, before;
    {
        std::lock_guard<std::mutex> hold(ch.lock);
        before = ch.linesWaiting.load();
        while (i < count && acceptByte(ch, bytes[i])) ++i;
    }
    if (ch.linesWaiting.load() != before) ch.arrived.notify_one();
    return i;
}

int inputTakeLine(char* line) {
    InputChannel& ch = theChannel();
    if (ch.linesWaiting.load() <= 0) return 0;
    int kind;
    {
        std::lock_guard<std::mutex> hold(ch.lock);
        kind = ch.ring[ch.readPos] == kLineRefused ? 2 : 1;
        int pos = (ch.readPos + 1) % ch.size;
        int n = 0;
        for (; ch.ring[pos] != 0; ++n, pos = (pos + 1) % ch.size)
            if (n < ch.lineLimit) line[n] = ch.ring[pos];
        // A line stored while the ring took wider lines than it takes now is refused
        // as it would have been at its arrival.
        if (n > ch.lineLimit) kind = 2;
        line[kind == 2 ? 0 : n] = 0;
        ch.readPos = (pos + 1) % ch.size;
        ch.used -= n + 2;
        if (ch.used == 0) {
            ch.readPos = ch.writePos = 0;
            ch.size = ch.sizeWhenEmpty;
        }
        ch.linesWaiting.fetch_sub(1);
    }
    ch.room.notify_one();
    return kind;
}

int inputLinesWaiting() { return theChannel().linesWaiting.load(); }

void inputResetForTests() {
    InputChannel& ch = theChannel();
    std::lock_guard<std::mutex> hold(ch.lock);
    ch.writePos = ch.readPos = ch.used = 0;
    ch.inLine = ch.lineTooLong = ch.pendingCR = false;
    ch.linesWaiting.store(0);
    ch.backlog.store(false);
    ch.inputEnded.store(false);
    ch.readerStarted = true;  // the tests feed the ring themselves
    ch.size = ch.sizeWhenEmpty = kRingSize;
    ch.lineLimit = kMaxLineChars;
}

// ---- Waiting, and the end of the input ----------------------------------------------

void quitAtEndOfInput() {
    occupyStandardDescriptors();  // the signal's wake-up pipe is opened next
    quitOnInputEnd = true;
    catchTerminationSignal();
}

// ---- The first line and line-by-line reading --------------------------------------------

int peekFirstLine(const char* word, int timeoutMs) {
    startReaderIfNeeded();
    InputChannel& ch = *channel;
    // In slices, so that a wait without a limit still ends at the end of the input.
    for (int waited = 0; timeoutMs < 0 || waited < timeoutMs; waited += kWaitSliceMs) {
        if (ch.linesWaiting.load() > 0 || ch.inputEnded.load()) break;
        awaitInputLine(timeoutMs < 0 ? kWaitSliceMs : std::min(kWaitSliceMs, timeoutMs - waited));
    }
    std::lock_guard<std::mutex> hold(ch.lock);
    if (ch.linesWaiting.load() <= 0) return ch.inputEnded.load() ? kFirstLineOther : kFirstLineNone;
    if (ch.ring[ch.readPos] != kLineKept) return kFirstLineOther;
    // The line, blanks around it ignored, is the word alone.
    int pos = (ch.readPos + 1) % ch.size;
    auto at = [&ch](int p) { return ch.ring[p % ch.size]; };
    while (at(pos) == ' ' || at(pos) == '\t') ++pos;
    for (const char* w = word; *w; ++w, ++pos)
        if (at(pos) != *w) return kFirstLineOther;
    while (at(pos) == ' ' || at(pos) == '\t') ++pos;
    return at(pos) == 0 ? kFirstLineWord : kFirstLineOther;
}

void takeFirstLine() {
    static char line[kWideRingSize];
    nextInputLine(line, 0);
}

int nextInputLine(char* line, int timeoutMs) {
    startReaderIfNeeded();
    if (channel->linesWaiting.load() <= 0 && timeoutMs > 0) awaitInputLine(timeoutMs);
    InputChannel& ch = *channel;
    if (ch.linesWaiting.load() > 0) {
        if (inputTakeLine(line) == 2) return kInputRefused;
        if (logFile) {
            logText("< ", line);
            if (logFile) logText("", "\n");
        }
        return kInputLine;
    }
    if (!ch.inputEnded.load()) return kInputNone;
    if (logFile)
        logText("< ", ch.endedBySignal ? "quit (SIGTERM)\n" : "quit (the input has ended)\n");
    return kInputEnded;
}

void widenInputLines() {
    InputChannel& ch = theChannel();
    {
        std::lock_guard<std::mutex> hold(ch.lock);
        // The stored bytes move to the start of the ring, in order.
        static char copy[kWideRingSize];
        for (int i = 0; i < ch.used; ++i) copy[i] = ch.ring[(ch.readPos + i) % ch.size];
        if (ch.inLine) ch.lineStart = (ch.lineStart - ch.readPos + ch.size) % ch.size;
        std::memcpy(ch.ring, copy, ch.used);
        ch.readPos = 0;
        ch.writePos = ch.used;
        ch.size = ch.sizeWhenEmpty = kWideRingSize;
        ch.lineLimit = kMaxWideLineChars;
    }
    ch.room.notify_one();
}

void narrowInputLines() {
    InputChannel& ch = theChannel();
    std::lock_guard<std::mutex> hold(ch.lock);
    ch.lineLimit = kMaxLineChars;
    if (ch.inLine && !ch.lineTooLong && ch.lineLength > ch.lineLimit) refuseLine(ch);
    // The lines already waiting may fill more than the narrow ring: it is narrow again
    // once they have been taken (a longer one is refused then).
    ch.sizeWhenEmpty = kRingSize;
    if (ch.used == 0) {
        ch.size = kRingSize;
        ch.readPos = ch.writePos = 0;
    }
}

void stopInputReader() {
    if (!channel || !channel->readerStarted) return;
    InputChannel& ch = *channel;
    ch.stopRequested.store(true);
    wakeInputReader();
    ch.room.notify_all();
    // The reader ends at once; it is abandoned after a second all the same.
    std::unique_lock<std::mutex> hold(ch.lock);
    ch.arrived.wait_for(hold, std::chrono::seconds(1), [&ch] { return ch.readerEnded.load(); });
}

void exitEngine(int status) {
    stopInputReader();
    if (logFile) std::fflush(logFile);
    std::exit(status);
}

// ---- Output ----------------------------------------------------------------------------

namespace {

// Engines running at once in one directory: beyond these the last one runs without a log.
constexpr int kMostLogNames = 100;

// The log of the k-th engine running in the directory: the name itself, then with "-k"
// before its extension.
void logNameFor(const char* name, int k, char* out, int size) {
    const char* dot = std::strrchr(name, '.');
    const int stem = dot ? int(dot - name) : int(std::strlen(name));
    if (k == 1)
        std::snprintf(out, size, "%s", name);
    else
        std::snprintf(out, size, "%.*s-%d%s", stem, name, k, dot ? dot : "");
}

}  // namespace

// Each engine holds its log locked while it runs, so that another one started in the
// same directory (an interface may start one for each side) writes a log of its own
// beside it instead of over the first one's lines. A file system without locks has
// one log for all, as before.
int openLogFile(const char* name) {
    occupyStandardDescriptors();
    if (logFile) std::fclose(logFile);
    logFile = nullptr;
    logAtLineStart = true;
    int error = 0;
    for (int k = 1; k <= kMostLogNames && !logFile; ++k) {
        logNameFor(name, k, logName, sizeof logName);
        const int fd = open(logName, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) {
            error = errno;
            break;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            error = errno;
            close(fd);
            continue;
        }
        // Created anew: what an earlier run left in it goes.
        struct stat st;
        const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        if ((regular && ftruncate(fd, 0) != 0) || !(logFile = fdopen(fd, "w"))) {
            error = errno;
            close(fd);
            break;
        }
    }
    if (logFile) return 0;
    std::fprintf(stderr, "Error (log): cannot create %s (%s); the engine runs without a log\n",
                 logName, std::strerror(error));
    return -1;
}

bool isLogFile(std::FILE* file) {
    struct stat a, b;
    return logFile && fstat(fileno(file), &a) == 0 && fstat(fileno(logFile), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void closeLogFile() {
    if (logFile) std::fclose(logFile);
    logFile = nullptr;
    logAtLineStart = true;
}

namespace {

// The output held until the first line shows which protocol the interface speaks. It
// grows as needed: none of it may reach standard output before that is known.
struct HeldOutput {
    bool active = false;
    std::size_t length = 0;
    std::size_t capacity = 0;
    char* text = nullptr;
};
HeldOutput held;
int outputDescriptor = 1;

void writeOutput(const char* text, std::size_t length) {
    const int err = writeWhole(outputDescriptor, text, length);
    // Output sent aside to standard error is a copy for the user: the protocol does not
    // depend on it.
    if (err == 0 || outputDescriptor != 1) return;
    std::fprintf(stderr, "output(): %s\n", std::strerror(err));
    std::exit(1);
}

// Without memory to hold it the text is only in the log.
void holdText(const char* text, std::size_t length) {
    if (held.length + length > held.capacity) {
        std::size_t capacity = held.capacity ? held.capacity : 4096;
        while (capacity < held.length + length) capacity *= 2;
        char* grown = static_cast<char*>(std::realloc(held.text, capacity));
        if (!grown) return;
        held.text = grown;
        held.capacity = capacity;
    }
    std::memcpy(held.text + held.length, text, length);
    held.length += length;
}

// One piece of output, NUL-terminated, to its destination and the log.
void emitText(const char* text, std::size_t length) {
    if (held.active)
        holdText(text, length);
    else
        writeOutput(text, length);
    if (!logFile) return;
    logText(logAtLineStart ? "> " : "", text);
    logAtLineStart = std::strchr(text, '\n') != nullptr;
}

// Control characters other than the tab and the line feed only reach the output where
// a text echoes its input: a carriage return there would end the line early for an
// interface that splits lines at it, and what follows would read as a reply of the
// engine's own. They are written as \xHH.
bool isEscaped(unsigned char c) { return (c < 0x20 && c != '\t' && c != '\n') || c == 0x7f; }

}  // namespace

void holdOutput() { held.active = true; }

void sendOutputTo(int descriptor) {
    outputDescriptor = descriptor;
    if (!held.active) return;
    held.active = false;
    writeOutput(held.text ? held.text : "", held.length);
    std::free(held.text);
    held = HeldOutput{};
}

void output(const char* text) {
    const char* p = text;
    while (*p && !isEscaped(static_cast<unsigned char>(*p))) ++p;
    if (!*p) {
        emitText(text, std::size_t(p - text));
        return;
    }
    char piece[1024];
    std::size_t n = 0;
    for (p = text; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (isEscaped(c))
            n += std::size_t(std::snprintf(piece + n, sizeof piece - n, "\\x%02X", c));
        else
            piece[n++] = char(c);
        if (n + 5 > sizeof piece || !p[1]) {
            piece[n] = 0;
            emitText(piece, n);
            n = 0;
        }
    }
}

void outputCarriageReturn() { emitText("\r", 1); }

void outputf(const char* format, ...) {
    char text[4096];  // every formatted reply is far shorter; a longer one is cut
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    output(text);
}
