// The UCI exchanges with one engine process: start-up, variant and options, new
// games, and reading its bestmove and info lines.
#include "harness/match/uci_engine.h"

#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

// waitForWord starts counting at its own call, so start-up may use this limit and the next one in
// turn before it fails.
constexpr int kUciOkMs = 10000;    // "uci" to "uciok"
constexpr int kReadyOkMs = 10000;  // "isready" to "readyok" (hash tables are cleared then)

// Splits at white space, and a run of blanks gives no empty words, so the readers below can test
// words by index after checking the size.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

std::string firstWord(const std::string& line) {
    const auto a = line.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    const auto b = line.find_first_of(" \t", a);
    return line.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

// Goes through all lines read up to uciok. The name stays the entry's label when no "id name" line
// carries a name.
void takeIdentity(UciEngine& e, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        const auto w = words(line);
        // Three words guarantee that a name follows. Cutting the line itself keeps a name of
        // several words whole: "id name Foo Bar 2" gives "Foo Bar 2".
        if (w.size() >= 3 && w[0] == "id" && w[1] == "name")
            e.name = line.substr(line.find("name") + 5);
        bool crazyhouse = false;
        if (readVariantOption(line, crazyhouse)) {
            e.variantOption = true;
            e.crazyhouse = crazyhouse;
        }
    }
}

}  // namespace

bool readBestMove(const std::string& line, BestMove& out) {
    const auto w = words(line);
    if (w.empty() || w[0] != "bestmove") return false;
    // Cleared first, so a bare "bestmove" leaves both fields empty instead of those of an earlier
    // move.
    out = BestMove();
    if (w.size() >= 2) out.move = w[1];
    if (w.size() >= 4 && w[2] == "ponder") out.ponder = w[3];
    return true;
}

std::string infoNote(const std::string& line) {
    const auto w = words(line);
    if (w.empty() || w[0] != "info") return "";
    int depth = -1;
    std::string score;
    // Looks for keywords and takes the word after each. In "info depth 8 score cp -120 pv e2e4" it
    // stores depth 8, turns -120 centipawns into "-1.20" and stops at pv, giving "-1.20/8". A
    // later score replaces an earlier one.
    for (std::size_t i = 1; i + 1 < w.size(); ++i) {
        if (w[i] == "pv" || w[i] == "string") break;  // the rest is moves or free text
        if (w[i] == "depth") depth = std::atoi(w[i + 1].c_str());
        if (w[i] == "score" && i + 2 < w.size()) {
            char text[32];
            const int value = std::atoi(w[i + 2].c_str());
            if (w[i + 1] == "cp")
                std::snprintf(text, sizeof text, "%+.2f", value / 100.0);
            else if (w[i + 1] == "mate")
                std::snprintf(text, sizeof text, "#%d", value);
            else
                continue;
            score = text;
        }
    }
    if (score.empty()) return "";
    return depth >= 0 ? score + "/" + std::to_string(depth) : score;
}

bool readVariantOption(const std::string& line, bool& crazyhouse) {
    const auto w = words(line);
    if (w.size() < 3 || w[0] != "option" || w[1] != "name" || w[2] != "UCI_Variant") return false;
    crazyhouse = false;
    // Tests neighbouring words, so "crazyhouse" counts only straight after var or default: "type
    // combo default chess var chess var crazyhouse" matches at the last pair.
    for (std::size_t i = 3; i + 1 < w.size(); ++i)
        if ((w[i] == "var" || w[i] == "default") && w[i + 1] == "crazyhouse") crazyhouse = true;
    return true;
}

std::string setOptionCommand(const std::string& nameValue) {
    // The first '=' divides, so a value may hold more of them: "A=b=c" becomes name A, value b=c.
    const auto eq = nameValue.find('=');
    if (eq == std::string::npos) return "";
    return "setoption name " + nameValue.substr(0, eq) + " value " + nameValue.substr(eq + 1);
}

bool waitForWord(UciEngine& e, const char* word, int ms, std::vector<std::string>& lines) {
    const double until = monotonicMs() + ms;
    for (;;) {
        // Marks where this read's lines begin, so a matching word left in lines by an earlier
        // exchange is not taken for the new answer.
        const std::size_t before = lines.size();
        // Reading comes before the tests of time and life, so an answer that has already arrived
        // still counts when the limit has just passed or the engine has just ended.
        readLines(e.process, lines);
        for (std::size_t i = before; i < lines.size(); ++i)
            if (firstWord(lines[i]) == word) return true;
        const double left = until - monotonicMs();
        if (!e.process.alive || left <= 0) return false;
        pollfd fd = {e.process.fromEngine, POLLIN, 0};
        // int() cuts off the fraction, so 0.4 ms left would poll for 0 ms and spin; adding 1 makes
        // it wait. The result is not needed, since the next round reads and checks the time either
        // way.
        poll(&fd, 1, int(left) + 1);
    }
}

// The order matters: the options are known only after uciok, and the variant must be on offer
// before it is set. When a step after startEngine fails, the process stays in e.process and is not
// ended here.
bool startUciEngine(UciEngine& e, const EngineEntry& entry, const std::string& dir,
                    const std::string& transcript, const std::vector<std::string>& options,
                    std::string& problem) {
    e = UciEngine();
    e.name = entry.label;
    if (!startEngine(e.process, entry, dir, transcript)) {
        problem = "could not be started";
        return false;
    }
    std::vector<std::string> lines;
    sendLine(e.process, "uci");
    if (!waitForWord(e, "uciok", kUciOkMs, lines)) {
        problem = e.process.alive ? "sent no uciok" : "ended before uciok";
        return false;
    }
    takeIdentity(e, lines);
    if (!e.crazyhouse) {
        problem = e.variantOption ? "offers no crazyhouse in UCI_Variant" : "has no UCI_Variant";
        return false;
    }
    sendLine(e.process, "setoption name UCI_Variant value crazyhouse");
    for (const std::string& o : options)
        if (const std::string command = setOptionCommand(o); !command.empty())
            sendLine(e.process, command);
    lines.clear();
    // Options get no answer of their own in UCI; readyok shows that the engine has worked through
    // them.
    sendLine(e.process, "isready");
    if (!waitForWord(e, "readyok", kReadyOkMs, lines)) {
        problem = e.process.alive ? "sent no readyok after the options" : "ended after the options";
        return false;
    }
    return true;
}

bool newUciGame(UciEngine& e, std::string& problem) {
    std::vector<std::string> lines;
    sendLine(e.process, "ucinewgame");
    // ucinewgame is not answered either, so the isready after it tells when the engine is ready to
    // play.
    sendLine(e.process, "isready");
    if (!waitForWord(e, "readyok", kReadyOkMs, lines)) {
        problem = e.process.alive ? "sent no readyok after ucinewgame" : "ended after ucinewgame";
        return false;
    }
    return true;
}

void switchTranscript(UciEngine& e, const std::string& path, const std::string& heading) {
    EngineProcess& p = e.process;
    if (p.transcript) std::fclose(p.transcript);
    p.transcript = std::fopen(path.c_str(), "w");
    // Line buffering passes each line on as it ends, so the transcript stays readable during a
    // game and keeps its lines if the runner dies. It has to be set before the first write to the
    // stream.
    if (p.transcript) setvbuf(p.transcript, nullptr, _IOLBF, 0);
    p.startMs = monotonicMs();
    transcribe(p, '#', heading);
}
