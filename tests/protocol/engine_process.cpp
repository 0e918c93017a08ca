/*
 * Runs the engine as a child process on three pipes, so that tests can talk to it as an interface
 * would. Once start has forked it, one thread per pipe collects output and errors under lock_, and
 * readUntil waits on changed_ for a line that the output thread has stored. Callers send first and
 * read after; taken_ marks how far they have read. After waitExit or quit has seen the engine end,
 * both threads are joined and the collected text is complete.
 */
#include "protocol/engine_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#ifndef MARROWICK_BINARY
#error "MARROWICK_BINARY must name the engine executable"
#endif

extern char** environ;

namespace {

// The result points into the given strings, so they must outlive it and stay unchanged. The null
// at the end is how execve finds the end of the list.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> p;
    for (auto& t : texts) p.push_back(t.data());
    p.push_back(nullptr);
    return p;
}

// The '=' must follow at once: for HOME, "HOME=/x" matches and "HOMEDIR=/x" does not.
bool nameIs(const std::string& entry, const std::string& name) {
    return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
           entry[name.size()] == '=';
}

}  // namespace

std::string makeTemporaryDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "marrowick-XXXXXX").string();
    // mkdtemp writes the final name over the X's in place, hence the mutable data().
    if (!mkdtemp(pattern.data())) return "";
    return pattern;
}

// The threads are joined before the members they use go away; destroying a joinable std::thread
// would also terminate the test program. Only a directory made by start is removed, so one given
// in the options can serve several engines.
EngineProcess::~EngineProcess() {
    if (pid_ > 0 && !ended_) {
        kill(pid_, SIGKILL);
        waitExit(5000);
    }
    closeInput();
    if (outputThread_.joinable()) outputThread_.join();
    if (errorThread_.joinable()) errorThread_.join();
    if (ownDirectory_) {
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
}

bool EngineProcess::start(const Options& options) {
    // An ignored signal stays ignored across execve, so the engine starts with SIGPIPE ignored
    // too.
    signal(SIGPIPE, SIG_IGN);  // a write to an engine that has ended must not end the test
    directory_ = options.directory;
    if (directory_.empty()) {
        directory_ = makeTemporaryDirectory();
        ownDirectory_ = true;
    }
    if (directory_.empty()) return false;

    std::vector<std::string> args{MARROWICK_BINARY};
    args.insert(args.end(), options.args.begin(), options.args.end());
    std::vector<std::pair<std::string, std::string>> set = options.setEnv;
    bool homeGiven = false;
    for (auto& entry : set) homeGiven = homeGiven || entry.first == "HOME";
    if (!homeGiven) set.push_back({"HOME", directory_});
    // DB_DIRECTORY is never inherited from the test's environment, yet setEnv can still supply it:
    // the later check looks only at options.unsetEnv, which wins over setEnv and over the default
    // HOME.
    std::vector<std::string> unset{"DB_DIRECTORY"};
    unset.insert(unset.end(), options.unsetEnv.begin(), options.unsetEnv.end());
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        bool drop = false;
        for (auto& name : unset) drop = drop || nameIs(entry, name);
        for (auto& [name, value] : set) drop = drop || nameIs(entry, name);
        if (!drop) env.push_back(entry);
    }
    for (auto& [name, value] : set) {
        bool unsetLater = false;
        for (auto& u : options.unsetEnv) unsetLater = unsetLater || u == name;
        if (!unsetLater) env.push_back(name + "=" + value);
    }
    // Built before the fork, because allocating memory in the child is not async-signal-safe.
    auto argv = pointersTo(args);
    auto envp = pointersTo(env);

    // Close-on-exec, so that no engine inherits the pipes of another.
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) return false;
    if (options.closeOutput) {  // before the fork: the engine's first write must fail
        close(out[0]);
        // The -1 makes the child's closing loop pass over this end.
        out[0] = -1;
    }
    const std::uint64_t limit = options.addressSpaceLimit;
    const bool noOutputDescriptor = options.noOutputDescriptor;
    const char* cwd = directory_.c_str();
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {  // only async-signal-safe calls until exec
        // Descriptors copied by dup2 do not carry the close-on-exec flag, so they survive execve.
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            if (fd > 2) close(fd);
        // Descriptor 1 is now the lowest free one, so the next file the engine opens may land on
        // it.
        if (noOutputDescriptor) close(1);
        if (chdir(cwd) != 0) _exit(126);
        if (limit) {
            rlimit r{rlim_t(limit), rlim_t(limit)};
            setrlimit(RLIMIT_AS, &r);
        }
        // execve returns only on failure. start has reported success by then or will do so; the
        // failure shows as exit status 127.
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // With the write ends still open here, the collectors would never read an end of file and the
    // joins would hang.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    input_ = in[1];
    if (!options.closeOutput)
        outputThread_ = std::thread([this, fd = out[0]] { collect(fd, true); });
    errorThread_ = std::thread([this, fd = err[0]] { collect(fd, false); });
    return true;
}

// Reads may split lines anywhere: "ab\ncd" stores "ab" and keeps "cd" in partial_, and a following
// "e\n" completes "cde".
void EngineProcess::collect(int fd, bool isOutput) {
    char buffer[4096];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        std::lock_guard<std::mutex> hold(lock_);
        if (!isOutput) {
            errors_.append(buffer, std::size_t(n));
            continue;
        }
        partial_.append(buffer, std::size_t(n));
        std::size_t start = 0, end;
        while ((end = partial_.find('\n', start)) != std::string::npos) {
            lines_.push_back(partial_.substr(start, end - start));
            start = end + 1;
        }
        partial_.erase(0, start);
        changed_.notify_all();
    }
    close(fd);
    if (isOutput) {
        // Set under the lock and announced, so that a waiting readUntil gives up at once instead
        // of sitting out its timeout.
        std::lock_guard<std::mutex> hold(lock_);
        outputClosed_ = true;
        changed_.notify_all();
    }
}

void EngineProcess::sendRaw(const std::string& bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    // A pipe may accept only part of the bytes, so the rest is offered again.
    while (left > 0 && input_ >= 0) {
        ssize_t n = write(input_, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;  // the engine has gone; the caller's checks will show it
        }
        p += n;
        left -= std::size_t(n);
    }
}

void EngineProcess::closeInput() {
    if (input_ >= 0) close(input_);
    input_ = -1;
}

// Returns the untaken lines up to and including the match. On failure taken_ stays put, so a later
// call sees the same lines again.
std::vector<std::string> EngineProcess::readUntil(const std::string& text, int timeoutMs,
                                                  bool* found, bool wholeLine) {
    std::unique_lock<std::mutex> hold(lock_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t scanned = taken_;
    for (;;) {
        for (; scanned < lines_.size(); ++scanned) {
            const std::string& line = lines_[scanned];
            if (wholeLine ? line != text : line.find(text) == std::string::npos) continue;
            std::vector<std::string> result(lines_.begin() + std::ptrdiff_t(taken_),
                                            lines_.begin() + std::ptrdiff_t(scanned) + 1);
            taken_ = scanned + 1;
            if (found) *found = true;
            return result;
        }
        if (outputClosed_) break;  // the engine has ended: nothing more will come
        // Lines that arrived just as time ran out are still scanned once before giving up.
        if (changed_.wait_until(hold, deadline) == std::cv_status::timeout &&
            scanned == lines_.size())
            break;
    }
    if (found) *found = false;
    return {};
}

// Returns what the engine printed before its answer. The whole line must match, or "pong 1" would
// be found in "pong 12".
std::vector<std::string> EngineProcess::sync(int timeoutMs) {
    const std::string pong = "pong " + std::to_string(++pingCounter_);
    send("ping " + std::to_string(pingCounter_));
    bool found = false;
    auto lines = readUntil(pong, timeoutMs, &found, true);
    if (!found) return {"<no " + pong + ">"};
    lines.pop_back();
    return lines;
}

// Includes lines already taken by readUntil.
std::vector<std::string> EngineProcess::allLines() {
    std::lock_guard<std::mutex> hold(lock_);
    return lines_;
}

std::string EngineProcess::partialLine() {
    std::lock_guard<std::mutex> hold(lock_);
    return partial_;
}

std::string EngineProcess::errorOutput() {
    std::lock_guard<std::mutex> hold(lock_);
    return errors_;
}

// Reaps the child when it has ended. The pid may then be reused, so ended_ keeps later calls from
// touching it. A death by signal 9 is stored as 128 + 9 = 137.
bool EngineProcess::running() {
    if (pid_ <= 0 || ended_) return false;
    int status;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
        ended_ = true;
        exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    return true;
}

void EngineProcess::sendSignal(int signal) {
    if (running()) kill(pid_, signal);
}

int EngineProcess::waitExit(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (running()) {
        if (std::chrono::steady_clock::now() > deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The engine is gone, but what it wrote last may still sit in the pipes: the
    // collectors end at the pipes' end, and only then is the output complete.
    if (outputThread_.joinable()) outputThread_.join();
    if (errorThread_.joinable()) errorThread_.join();
    return ended_ ? exitStatus_ : -1;
}

int EngineProcess::quit(int timeoutMs) {
    send("quit");
    int status = waitExit(timeoutMs);
    // An engine that ignores quit is killed and reaped, and the result stays -1, not 137.
    if (status < 0 && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitExit(5000);
        return -1;
    }
    // The output threads end when the engine's pipes close.
    if (outputThread_.joinable()) outputThread_.join();
    if (errorThread_.joinable()) errorThread_.join();
    return status;
}

// A missing file reads as an empty string. The path is relative to the directory chosen by start.
std::string EngineProcess::readFile(const std::string& name) const {
    std::ifstream in(directory_ + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void EngineProcess::writeFile(const std::string& name, const std::string& content) const {
    std::ofstream out(directory_ + "/" + name, std::ios::binary);
    out << content;
}
