// Engine child processes: fork and exec with pipes, non-blocking reads split into
// lines, the feature handshake, and shut-down.
#include "harness/match/engine.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

// Runs an engine as a child process and exchanges text lines with it. An EngineProcess carries the
// state: startEngine fills it, sendLine and readLines move lines through its two pipes,
// takeFeatures records what the engine announced, and stopEngine reaps the child and releases
// descriptors and transcript. Traffic in both directions is logged with seconds since startMs,
// taken from the monotonic clock so that wall-clock changes cannot bend the times. End of output
// clears alive and a failed write sets writeFailed, but neither reaps the child, so stopEngine is
// still needed afterwards.
double monotonicMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// The first '=' splits label from command and later ones stay in the command: "a=prog x=1" gives
// label "a" and command "prog x=1". The short names below are looked up only when there is no '='.
EngineEntry parseEngineEntry(const std::string& text, const std::string& marrowickPath) {
    EngineEntry s;
    const auto eq = text.find('=');
    std::string name = eq == std::string::npos ? text : text.substr(0, eq);
    if (eq != std::string::npos) {
        s.label = name;
        s.command = text.substr(eq + 1);
        return s;
    }
    if (name == "marrowick" || name == "mw") {
        s.label = "marrowick";
        s.command = marrowickPath;
    } else if (name == "sjeng") {
        s.label = "sjeng";
        s.command = "/usr/games/sjeng";
    } else if (name == "fairy-stockfish" || name == "fsf") {
        s.label = "fsf";
        s.command = "/usr/games/fairy-stockfish";
    } else {
        // A bare command: its last path component names it.
        s.command = text;
        // The path is cut at the first blank before the last slash is sought, so slashes in
        // arguments do not count: "/opt/x/eng /tmp/a" is labelled "eng".
        const auto blank = text.find(' ');
        std::string program = text.substr(0, blank);
        const auto slash = program.rfind('/');
        s.label = slash == std::string::npos ? program : program.substr(slash + 1);
    }
    return s;
}

// Makes each parent in turn: "a/b" creates "a", then "a/b". Starting at 1 skips the empty prefix
// of an absolute path. Results are ignored because a directory that already exists also makes
// mkdir fail.
void makeDirs(const std::string& dir) {
    for (std::size_t i = 1; i <= dir.size(); ++i)
        if (i == dir.size() || dir[i] == '/') mkdir(dir.substr(0, i).c_str(), 0777);
}

// Marks: '<' to the engine, '>' from it, '#' the runner's own notes. Without an open transcript
// this does nothing, so a failed fopen does not stop the engine from running.
void transcribe(EngineProcess& e, char mark, const std::string& line) {
    if (!e.transcript) return;
    std::fprintf(e.transcript, "%9.3f %c %s\n", (monotonicMs() - e.startMs) / 1000.0, mark,
                 line.c_str());
}

// True means the child was forked, not that its command ran: a failed chdir or exec shows up later
// as closed output. The old contents of e are overwritten without being released, so stop a
// running engine first.
bool startEngine(EngineProcess& e, const EngineEntry& entry, const std::string& dir,
                 const std::string& transcriptPath) {
    e = EngineProcess();
    e.entry = entry;
    e.startMs = monotonicMs();
    makeDirs(dir);
    e.transcript = std::fopen(transcriptPath.c_str(), "w");
    // Line buffering hands each line to the system at once, so the transcript is complete even if
    // the runner dies.
    if (e.transcript) setvbuf(e.transcript, nullptr, _IOLBF, 0);
    int in[2], out[2];
    if (pipe(in) != 0) return false;
    if (pipe(out) != 0) {
        close(in[0]), close(in[1]);
        return false;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        close(in[0]), close(in[1]), close(out[0]), close(out[1]);
        return false;
    }
    if (pid == 0) {
        // The child: its own process group, so that stopping it reaches its helpers too.
        setpgid(0, 0);
        dup2(in[0], 0);
        dup2(out[1], 1);
        const int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) dup2(devnull, 2);
        // Drops the original pipe ends and those inherited from other engines; a leftover copy of
        // a write end would keep its reader from ever seeing end of file.
        for (int fd = 3; fd < 256; ++fd) close(fd);
        if (chdir(dir.c_str()) != 0) _exit(126);
        // Ignored signals stay ignored across exec, so the defaults are restored for the engine.
        signal(SIGPIPE, SIG_DFL);
        signal(SIGINT, SIG_DFL);
        // With "exec" the shell is replaced by the engine, so e.pid is the engine itself for
        // signals and waitpid.
        const std::string command = "exec " + entry.command;
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    // While the parent held this write end, read would never return 0 after the engine exits.
    close(out[1]);
    e.pid = pid;
    e.toEngine = in[1];
    e.fromEngine = out[0];
    // Only reading is non-blocking; sendLine can block when the pipe is full.
    fcntl(e.fromEngine, F_SETFL, fcntl(e.fromEngine, F_GETFL) | O_NONBLOCK);
    fcntl(e.toEngine, F_SETFD, FD_CLOEXEC);
    fcntl(e.fromEngine, F_SETFD, FD_CLOEXEC);
    e.alive = true;
    transcribe(e, '#', "started: " + entry.command + " in " + dir);
    return true;
}

// write may take only part of the text, hence the loop. After one failure later lines are still
// logged but no longer sent. A closed pipe is reported here only if SIGPIPE does not end this
// process.
bool sendLine(EngineProcess& e, const std::string& line) {
    transcribe(e, '<', line);
    if (e.writeFailed || e.toEngine < 0) return false;
    const std::string text = line + "\n";
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(e.toEngine, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            e.writeFailed = true;
            transcribe(e, '#', std::string("write failed: ") + std::strerror(errno));
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

void readLines(EngineProcess& e, std::vector<std::string>& lines) {
    if (!e.alive) return;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(e.fromEngine, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;  // nothing more for now
        if (n == 0) {
            e.alive = false;
            transcribe(e, '#', "output closed");
            break;
        }
        e.pending.append(buffer, std::size_t(n));
    }
    std::size_t start = 0;
    for (;;) {
        // An unfinished line waits in pending: "move e2" followed by "e4\n" in a later read comes
        // out as the single line "move e2e4".
        const auto end = e.pending.find('\n', start);
        if (end == std::string::npos) break;
        std::string line = e.pending.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        transcribe(e, '>', line);
        lines.push_back(line);
        start = end + 1;
    }
    e.pending.erase(0, start);
    // After end of output no newline can follow, so the unterminated rest is delivered as the last
    // line.
    if (!e.alive && !e.pending.empty()) {
        transcribe(e, '>', e.pending);
        lines.push_back(e.pending);
        e.pending.clear();
    }
}

// Expects a line that begins with "feature". For example, feature ping=1 myname="X 1" done=1 sets
// ping, myname and featuresDone and returns "accepted ping" and "accepted myname". Parsing ends at
// the first text without a '='.
std::vector<std::string> takeFeatures(EngineProcess& e, const std::string& line) {
    std::vector<std::string> replies;
    std::size_t i = std::strlen("feature");
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const auto eq = line.find('=', i);
        if (eq == std::string::npos) break;
        const std::string name = line.substr(i, eq - i);
        std::string value;
        i = eq + 1;
        if (i < line.size() && line[i] == '"') {
            const auto close = line.find('"', i + 1);
            // A quoted value may contain blanks; without a closing quote it runs to the end of the
            // line.
            value =
                line.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
            i = close == std::string::npos ? line.size() : close + 1;
        } else {
            const auto blank = line.find(' ', i);
            value = line.substr(i, blank == std::string::npos ? std::string::npos : blank - i);
            i = blank == std::string::npos ? line.size() : blank;
        }
        const bool on = value == "1";
        bool known = true;
        if (name == "usermove")
            e.usermove = on;
        else if (name == "san")
            e.san = on;
        else if (name == "sigterm")
            e.sigterm = on;
        else if (name == "ping")
            e.ping = on;
        else if (name == "setboard")
            e.setboard = on;
        else if (name == "myname")
            e.myname = value;
        else if (name == "done")
            e.featuresDone = on;
        else if (name != "time" && name != "draw" && name != "sigint" && name != "reuse" &&
                 name != "analyze" && name != "variants" && name != "colors" && name != "ics" &&
                 name != "name" && name != "pause" && name != "playother" && name != "memory" &&
                 name != "smp" && name != "highlight" && name != "option" && name != "debug")
            known = false;
        // "done" is no feature to accept; every other one is answered.
        if (name != "done") replies.push_back((known ? "accepted " : "rejected ") + name);
    }
    return replies;
}

// Escalates from "quit" (graceMs to comply) to SIGTERM (500 ms more) to SIGKILL, polling every 10
// ms so that a quick exit returns early.
void stopEngine(EngineProcess& e, int graceMs) {
    if (e.pid > 0) {
        sendLine(e, "quit");
        const double until = monotonicMs() + graceMs;
        int status = 0;
        bool ended = false;
        while (monotonicMs() < until) {
            if (waitpid(e.pid, &status, WNOHANG) == e.pid) {
                ended = true;
                break;
            }
            usleep(10000);
        }
        if (!ended) {
            // The negative pid reaches the whole process group; the second call covers a child
            // that has not yet set up its group.
            kill(-e.pid, SIGTERM);
            kill(e.pid, SIGTERM);
            const double killAt = monotonicMs() + 500;
            while (monotonicMs() < killAt) {
                if (waitpid(e.pid, &status, WNOHANG) == e.pid) {
                    ended = true;
                    break;
                }
                usleep(10000);
            }
        }
        if (!ended) {
            kill(-e.pid, SIGKILL);
            kill(e.pid, SIGKILL);
            // SIGKILL cannot be caught, so this wait may block; it also removes the zombie.
            waitpid(e.pid, &status, 0);
        }
        transcribe(e, '#', "ended");
        // A reaped pid can be reused by the system, so it is forgotten; with the descriptors set
        // to -1 below, a second call does nothing harmful.
        e.pid = -1;
    }
    if (e.toEngine >= 0) close(e.toEngine), e.toEngine = -1;
    if (e.fromEngine >= 0) close(e.fromEngine), e.fromEngine = -1;
    if (e.transcript) std::fclose(e.transcript), e.transcript = nullptr;
    e.alive = false;
}

std::string besideThisProgram(const char* name) {
    char path[PATH_MAX];
    // readlink adds no terminator, so one byte is kept for it. With the program at "/opt/m/match",
    // the name "eng" gives "/opt/m/eng"; if the link cannot be read, the bare name is returned.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return name;
    path[n] = 0;
    std::string dir(path);
    const auto slash = dir.rfind('/');
    return (slash == std::string::npos ? std::string(".") : dir.substr(0, slash)) + "/" + name;
}
