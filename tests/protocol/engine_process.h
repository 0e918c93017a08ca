// Runs the real engine executable as a child process, the way an interface does:
// lines go to its standard input, its standard output is collected line by line in
// the background (so that the engine never blocks on a full pipe), and it ends with
// "quit". Each engine runs in its own temporary working directory, so logs, settings
// and learn files of different tests never meet.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class EngineProcess {
   public:
    struct Options {
        std::vector<std::string> args;  // after the program name
        // Environment changes on top of the test's own environment. By default HOME is
        // the working directory and DB_DIRECTORY is unset, so that no settings file of
        // the machine is read.
        std::vector<std::pair<std::string, std::string>> setEnv;
        std::vector<std::string> unsetEnv;
        std::string directory;                // working directory; "" makes a fresh temporary one
        std::uint64_t addressSpaceLimit = 0;  // bytes; 0 for none
        bool closeOutput = false;             // nobody reads standard output
        bool noOutputDescriptor = false;      // descriptor 1 is closed when the engine starts
    };

    EngineProcess() = default;
    EngineProcess(const EngineProcess&) = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;
    ~EngineProcess();  // kills an engine that is still running, removes its own directory

    bool start(const Options& options);
    bool start() { return start(Options{}); }

    void send(const std::string& line) { sendRaw(line + "\n"); }
    void sendRaw(const std::string& bytes);
    void closeInput();

    // The output lines not yet taken, up to and including the first that contains
    // text (or is text, with wholeLine); empty (and found set to false) when no such line came
    // within the time.
    std::vector<std::string> readUntil(const std::string& text, int timeoutMs = 20000,
                                       bool* found = nullptr, bool wholeLine = false);
    // Sends "ping N" and returns the lines that came before "pong N".
    std::vector<std::string> sync(int timeoutMs = 20000);
    // All output lines so far, taken or not; and the text after the last line feed.
    std::vector<std::string> allLines();
    std::string partialLine();

    // Sends "quit" and returns the exit status; -1 if the engine had to be killed.
    int quit(int timeoutMs = 20000);
    // The exit status once the engine has ended by itself; -1 after the time-out.
    int waitExit(int timeoutMs = 20000);
    bool running();
    void sendSignal(int signal);

    std::string errorOutput();
    const std::string& directory() const { return directory_; }
    std::string readFile(const std::string& name) const;
    void writeFile(const std::string& name, const std::string& content) const;

   private:
    void collect(int fd, bool isOutput);

    pid_t pid_ = -1;
    int input_ = -1;
    int exitStatus_ = -1;
    bool ended_ = false;
    std::string directory_;
    bool ownDirectory_ = false;
    std::thread outputThread_, errorThread_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
    std::size_t taken_ = 0;
    std::string partial_;
    bool outputClosed_ = false;
    std::string errors_;
    int pingCounter_ = 0;
};

// A fresh directory below the system's temporary directory.
std::string makeTemporaryDirectory();
