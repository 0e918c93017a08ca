// A crazyhouse match between two UCI engines: the games in real time and the summary.
#include "harness/match/uci_match.h"

#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "harness/match/crazyhouse_referee.h"
#include "harness/match/uci_engine.h"

namespace {

constexpr int kStopGraceMs = 1000;  // "stop" after a flag to "bestmove"
// Used only by stopAll at the end of the match; the stops made between games pass a grace of 0
// instead.
constexpr int kQuitGraceMs = 1500;

std::string fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Text beyond 2047 characters is cut off, since vsnprintf stops at the buffer size and still
// terminates it. The limit holds per call, so longer reports are built by appending several
// results.
std::string fmt(const char* format, ...) {
    char text[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

const char* colourName(Colour c) { return c == kWhite ? "white" : "black"; }

// The match: both engines, kept from game to game.
struct UciMatch {
    const UciMatchOptions* o = nullptr;
    UciEngine engine[2];
    // Tells prepare whether the process may be used again. It is separate from process.alive:
    // settle clears it for an engine that ignored "stop", and play clears it after a crash or a
    // failed preparation.
    bool running[2] = {false, false};
    bool thinking[2] = {false, false};  // sent go, no bestmove yet
    std::FILE* events = nullptr;
    double gameStartMs = 0;
    int gameNumber = 0;

    // Without an open log this does nothing, so callers need no check. The flush after each line
    // keeps the log current while a long match is still running.
    void event(const std::string& text) {
        if (!events) return;
        std::fprintf(events, "game %d %7.2fs %s\n", gameNumber,
                     (monotonicMs() - gameStartMs) / 1000.0, text.c_str());
        std::fflush(events);
    }

    const std::string& label(int i) const { return o->engine[i].label; }

    // Makes the engine ready for a new game, starting it when it is not running.
    bool prepare(int i, const std::string& transcript, std::string& problem) {
        const std::string heading = fmt("game %d", gameNumber);
        // All three conditions are needed: an engine can be marked running from the last game and
        // have died or stopped taking input since. Otherwise the old process is stopped first and
        // a new one started.
        if (running[i] && engine[i].process.alive && !engine[i].process.writeFailed) {
            switchTranscript(engine[i], transcript, heading);
        } else {
            if (engine[i].process.pid > 0) stopEngine(engine[i].process, 0);
            running[i] = startUciEngine(engine[i], o->engine[i], o->outDir + "/engines/" + label(i),
                                        transcript, o->options[i], problem);
            // Written before the result of the start is checked, so the transcript of a failed
            // start also carries its game heading.
            transcribe(engine[i].process, '#', heading);
            if (!running[i]) return false;
        }
        return newUciGame(engine[i], problem);
    }

    // Lets an engine that was still thinking when the game ended come to rest; one that
    // does not answer stop in time is restarted for the next game.
    void settle(int i) {
        // The bestmove that "stop" brings out has to be read here. Left in the pipe, it would be
        // taken by turn() in the next game as the answer to a new position.
        sendLine(engine[i].process, "stop");
        std::vector<std::string> lines;
        if (!waitForWord(engine[i], "bestmove", kStopGraceMs, lines)) {
            event(label(i) + " did not answer stop; restarting it");
            stopEngine(engine[i].process, 0);
            running[i] = false;
        }
    }

    void stopAll() {
        for (int i = 0; i < 2; ++i)
            if (engine[i].process.pid > 0) stopEngine(engine[i].process, kQuitGraceMs);
    }

    UciGameReport play(int number);
};

// State of one game, living inside UciMatch::play. The report is a reference to play's local
// variable, so finish() fills in the very object that play returns. Once over is set, the loops in
// turn() and play() end.
struct GameState {
    UciMatch* m;
    UciGameReport& report;
    std::unique_ptr<ZhGame> game = std::make_unique<ZhGame>();
    int clockMs[2] = {0, 0};
    bool over = false;

    // Maps a colour to an engine index. In game 2 report.white is 1, so white gives 1 and black
    // gives 1 - 1 = 0.
    int engineOf(Colour c) const { return c == kWhite ? report.white : 1 - report.white; }
    std::string who(Colour c) const {
        return fmt("%s(%s)", colourName(c), m->label(engineOf(c)).c_str());
    }

    // The colours are plain ints so that -1 can stand for "nobody" in a draw. The ending must be
    // one of the words listed in uciMatchSummary, which counts endings by comparing these strings.
    void finish(int winnerColour, int loserColour, const std::string& ending,
                const std::string& why) {
        over = true;
        report.result = winnerColour < 0 ? "1/2-1/2" : winnerColour == kWhite ? "1-0" : "0-1";
        report.winner = winnerColour < 0 ? -1 : engineOf(winnerColour);
        report.loser = loserColour < 0 ? -1 : engineOf(loserColour);
        report.ending = ending;
        report.termination = why;
        m->event("END " + report.result + " " + ending + ": " + why);
    }
    void lose(Colour c, const std::string& ending, const std::string& why) {
        finish(opposite(c), c, ending, why);
    }

    // One move of the side to move; returns when it was played or the game ended.
    void turn();
    void judge(Colour side, const std::string& text, int thinkMs, const std::string& note);
};

// Sends the position and the go command, then watches both engines until the mover's bestmove goes
// to judge(), an engine crashes or the time runs out. Both are watched because the waiting engine
// can crash as well, and loses by it.
void GameState::turn() {
    const UciMatchOptions& o = *m->o;
    const Colour side = game->board.sideToMove;
    const int me = engineOf(side);
    UciEngine& e = m->engine[me];
    const int limitMs = o.movetimeMs > 0 ? o.movetimeMs : clockMs[side];
    sendLine(e.process, positionCommand(*game));
    if (o.movetimeMs > 0)
        sendLine(e.process, fmt("go movetime %d", o.movetimeMs));
    else
        sendLine(e.process, fmt("go wtime %d btime %d winc %d binc %d", std::max(0, clockMs[0]),
                                std::max(0, clockMs[1]), o.incMs, o.incMs));
    // Stays set when the game ends without a bestmove from this engine, which is how play() knows
    // that it must be settled.
    m->thinking[me] = true;
    const double start = monotonicMs();
    const double deadline = start + limitMs + effectiveMarginMs(o);
    std::string note;
    while (!over) {
        pollfd fds[2];
        int n = 0;
        // A dead engine is left out, as its closed pipe would make poll return at once.
        for (int i = 0; i < 2; ++i)
            if (m->engine[i].process.alive) fds[n++] = {m->engine[i].process.fromEngine, POLLIN, 0};
        // The result is ignored because both engines are read on each pass anyway; poll only
        // provides the wait. The added 1 makes up for the truncation to int, so 0.4 ms left waits
        // 1 ms instead of spinning. The lower bound matters too: poll takes a negative timeout as
        // "wait forever".
        poll(fds, nfds_t(n), std::clamp(int(deadline - monotonicMs()) + 1, 0, 100));
        for (int i = 0; i < 2 && !over; ++i) {
            std::vector<std::string> lines;
            readLines(m->engine[i].process, lines);
            for (const std::string& line : lines) {
                if (line.compare(0, 11, "info string") == 0) m->event(m->label(i) + ": " + line);
                BestMove best;
                if (!readBestMove(line, best)) {
                    // Only the mover's info lines count, and the last one that yields a note is
                    // kept with the move.
                    if (i == me)
                        if (std::string s = infoNote(line); !s.empty()) note = s;
                    continue;
                }
                if (i != me) {
                    m->event(m->label(i) + " wrote a bestmove while not on move: " + line);
                    continue;
                }
                m->thinking[me] = false;
                // Returns before the crash check below, so a move written just before the engine
                // died is still judged. The death is then found in the next turn, if the game goes
                // on.
                judge(side, best.move, int(monotonicMs() - start), note);
                return;
            }
            // Checked after the lines have been read, so output sent before the end is not lost.
            // If both engines fail in the same pass, engine 0 is charged, because the loop stops
            // once the game is over.
            const EngineProcess& p = m->engine[i].process;
            const Colour c = engineOf(kWhite) == i ? kWhite : kBlack;
            if (!p.alive || p.writeFailed)
                lose(c, "crash",
                     who(c) + (p.alive ? " stopped reading its input" : " closed its output"));
        }
        // Covers an engine that sends nothing. A bestmove read in this pass has already gone to
        // judge(), which applies the same limit to its thinking time.
        if (!over && monotonicMs() > deadline)
            lose(side, "flag", who(side) + fmt(" lost on time: no move within %d ms", limitMs));
    }
}

// Order matters here: time is checked before legality, so a late move loses on time even if it is
// also illegal, and the clock changes only after the move has been accepted.
void GameState::judge(Colour side, const std::string& text, int thinkMs, const std::string& note) {
    const UciMatchOptions& o = *m->o;
    const int me = engineOf(side);
    const int limitMs = o.movetimeMs > 0 ? o.movetimeMs : clockMs[side];
    const int ply = int(game->moves.size()) + 1;
    if (thinkMs > limitMs + effectiveMarginMs(o)) {
        lose(side, "flag",
             who(side) + fmt(" lost on time: moved %s after %d ms with %d ms left", text.c_str(),
                             thinkMs, limitMs));
        return;
    }
    // A limit of zero or less counts as a full share, which avoids the division. With a margin the
    // share can exceed 1, for example 1050 ms of 1000 ms gives 1.05.
    const double share = limitMs > 0 ? double(thinkMs) / limitMs : 1.0;
    if (share > report.longestShare[me]) {
        report.longestShare[me] = share;
        report.longestMs[me] = thinkMs;
        report.longestOfMs[me] = limitMs;
        report.longestPly[me] = ply;
    }
    // Taken before zhPlay so that the message for an illegal move shows the position in which it
    // was tried.
    const std::string fen = zhFen(*game);
    const ZhOutcome r = zhPlay(*game, text, o.maxPlies);
    if (r.fault != MoveFault::None) {
        const std::string why = who(side) + fmt(" played illegal move '%s' (%s) at ply %d in %s",
                                                text.c_str(), r.reason.c_str(), ply, fen.c_str());
        m->event("ILLEGAL " + why);
        lose(side, "illegal", why);
        return;
    }
    // The same field has two meanings: under movetime it holds the time spent on the move, under
    // clocks the time left. With 10000 ms, an increment of 100 and a think of 400 ms, the clock
    // becomes 9700.
    if (o.movetimeMs > 0) {
        game->moves.back().clockAfterMs = thinkMs;
    } else {
        clockMs[side] += o.incMs - thinkMs;
        game->moves.back().clockAfterMs = clockMs[side];
    }
    game->moves.back().note = note;
    // The outcome of an accepted move concerns the opponent, who is now to move: it is the one
    // mated or stalemated.
    const Colour other = opposite(side);
    switch (r.end) {
        case ZhEnd::Mate:
            lose(other, "mate", who(other) + " mated");
            break;
        case ZhEnd::Stalemate:
            finish(-1, -1, "stalemate", who(other) + " stalemated");
            break;
        case ZhEnd::Repetition:
            finish(-1, -1, "repetition", "threefold repetition");
            break;
        case ZhEnd::PlyLimit:
            finish(-1, -1, "plies", fmt("drawn at the limit of %d plies", int(game->moves.size())));
            break;
        case ZhEnd::None:
            break;
    }
}

UciGameReport UciMatch::play(int number) {
    gameNumber = number;
    // Set here so that events during preparation have a time base, and again after it so that
    // engine start-up does not count towards the game's seconds.
    gameStartMs = monotonicMs();
    UciGameReport report;
    report.number = number;
    report.white = (number - 1) % 2;  // colours alternate, engine 1 white in game 1
    GameState g{this, report};
    newZhGame(*g.game);
    g.clockMs[0] = g.clockMs[1] = o->baseMs;
    const std::string tag = fmt("game-%03d", number);
    // White is prepared first; if that fails the game is lost at once and black is not prepared.
    // The problem text becomes part of the termination reason.
    for (Colour c = kWhite; c <= kBlack && !g.over; ++c) {
        const int i = g.engineOf(c);
        std::string problem;
        const std::string transcript = o->outDir + "/transcripts/" + tag + "-" + label(i) + ".txt";
        if (!prepare(i, transcript, problem)) {
            g.lose(c, "crash", g.who(c) + " " + problem);
            running[i] = false;
        }
    }
    gameStartMs = monotonicMs();
    while (!g.over) g.turn();
    report.plies = int(g.game->moves.size());
    report.seconds = (monotonicMs() - gameStartMs) / 1000.0;
    // The engine on move at a flag or at the other's crash may still be thinking.
    for (int i = 0; i < 2; ++i) {
        if (!running[i]) continue;
        const EngineProcess& p = engine[i].process;
        // Looked at before thinking, so that "stop" is not sent to an engine that can no longer
        // answer. Clearing running makes the next prepare() start a new process.
        if (!p.alive || p.writeFailed) {
            stopEngine(engine[i].process, 0);
            running[i] = false;
        } else if (thinking[i]) {
            settle(i);
        }
        thinking[i] = false;
    }
    // The game file.
    if (std::FILE* f = std::fopen((o->outDir + "/games/" + tag + ".pgn").c_str(), "w")) {
        ZhHeader h;
        h.event = o->event;
        h.site = "local";
        char date[32];
        const std::time_t t = std::time(nullptr);
        std::strftime(date, sizeof date, "%Y.%m.%d", std::gmtime(&t));
        h.date = date;
        h.round = std::to_string(number);
        h.white = label(report.white);
        h.black = label(1 - report.white);
        h.timeControl = o->movetimeMs > 0 ? fmt("movetime %d ms", o->movetimeMs)
                                          : fmt("%g+%g", o->baseMs / 1000.0, o->incMs / 1000.0);
        h.result = report.result;
        h.termination = report.termination;
        writeZhGameFile(f, h, *g.game);
        std::fclose(f);
    }
    return report;
}

}  // namespace

int effectiveMarginMs(const UciMatchOptions& o) {
    // Only a negative value selects the default, so an explicit 0 stays 0 under movetime too.
    if (o.marginMs >= 0) return o.marginMs;
    return o.movetimeMs > 0 ? 100 : 0;
}

bool parseSecondsControl(const std::string& text, int& baseMs, int& incMs) {
    char* end = nullptr;
    const double base = std::strtod(text.c_str(), &end);
    // Written as !(base > 0) so that NaN is refused along with zero and negative values. The upper
    // bound of 1e6 seconds makes 1e9 ms, which still fits an int.
    if (end == text.c_str() || !(base > 0) || base > 1e6) return false;
    double inc = 0;
    if (*end == '+') {
        const char* start = end + 1;
        inc = std::strtod(start, &end);
        if (end == start || !(inc >= 0) || inc > 1e5) return false;
    }
    if (*end != '\0') return false;
    // Reached only when the whole text was accepted, so a refused text leaves the caller's values
    // alone. Adding 0.5 rounds to the nearest millisecond: 0.0016 s gives 2, not 1. Without a "+"
    // part the increment is 0.
    baseMs = int(base * 1000 + 0.5);
    incMs = int(inc * 1000 + 0.5);
    return true;
}

std::string uciMatchSummary(const UciMatchOptions& o, const std::vector<UciGameReport>& games) {
    std::string out;
    const std::string control =
        o.movetimeMs > 0 ? fmt("movetime %d ms", o.movetimeMs) : o.timeControlText;
    out += fmt("Crazyhouse UCI match at %s: %s against %s, %zu game(s), margin %d ms\n\n",
               control.c_str(), o.engine[0].label.c_str(), o.engine[1].label.c_str(), games.size(),
               effectiveMarginMs(o));
    struct Stats {
        int games = 0, won = 0, drawn = 0, lost = 0, flags = 0, illegal = 0, crashes = 0;
        double share = 0;
        int ms = 0, ofMs = 0, game = 0, ply = 0;
    } st[2];
    // Runs parallel to endings: the count at index k belongs to the word at index k.
    int byEnding[7] = {0};
    const char* const endings[7] = {"mate", "stalemate", "repetition", "plies",
                                    "flag", "illegal",   "crash"};
    int whiteWins = 0, blackWins = 0, draws = 0;
    for (const UciGameReport& g : games) {
        for (int k = 0; k < 7; ++k)
            if (g.ending == endings[k]) ++byEnding[k];
        if (g.winner < 0)
            ++draws;
        else if (g.winner == g.white)
            ++whiteWins;
        else
            ++blackWins;
        for (int i = 0; i < 2; ++i) {
            Stats& s = st[i];
            ++s.games;
            if (g.winner < 0) ++s.drawn;
            if (g.winner == i) ++s.won;
            if (g.winner == 1 - i) ++s.lost;
            // Faults are charged to the loser, so an engine that wins by the other's flag, illegal
            // move or crash has nothing added here.
            if (g.loser == i && g.ending == "flag") ++s.flags;
            if (g.loser == i && g.ending == "illegal") ++s.illegal;
            if (g.loser == i && g.ending == "crash") ++s.crashes;
            // The strict comparison keeps the earliest game when two shares are equal.
            if (g.longestShare[i] > s.share) {
                s.share = g.longestShare[i];
                s.ms = g.longestMs[i];
                s.ofMs = g.longestOfMs[i];
                s.game = g.number;
                s.ply = g.longestPly[i];
            }
        }
    }
    out += fmt("%-20s %5s %4s %5s %4s %6s %5s %7s %5s  %s\n", "engine", "games", "won", "drawn",
               "lost", "score", "time", "illegal", "crash", "longest think (of the time left)");
    for (int i = 0; i < 2; ++i) {
        const Stats& s = st[i];
        const std::string longest = s.ofMs ? fmt("%.1f%% (%d of %d ms, game %d ply %d)",
                                                 s.share * 100, s.ms, s.ofMs, s.game, s.ply)
                                           : "-";
        // The column widths must match those of the heading line above. The score counts a draw as
        // half a point, so 3 wins and 1 draw give 3.5.
        out += fmt("%-20s %5d %4d %5d %4d %6.1f %5d %7d %5d  %s\n", o.engine[i].label.c_str(),
                   s.games, s.won, s.drawn, s.lost, s.won + s.drawn / 2.0, s.flags, s.illegal,
                   s.crashes, longest.c_str());
    }
    out += fmt("\nwhite won %d, black won %d, drawn %d\nendings:", whiteWins, blackWins, draws);
    for (int k = 0; k < 7; ++k) out += fmt(" %s %d%s", endings[k], byEnding[k], k < 6 ? "," : "");
    out += "\n\nGames:\n";
    for (const UciGameReport& g : games)
        out += fmt("%3d  %s - %s  %-7s %-10s %4d plies %5.0fs  %s\n", g.number,
                   o.engine[g.white].label.c_str(), o.engine[1 - g.white].label.c_str(),
                   g.result.c_str(), g.ending.c_str(), g.plies, g.seconds, g.termination.c_str());
    return out;
}

int runUciMatch(const UciMatchOptions& o) {
    zhRefereeInit();
    // An engine that has ended must not take the runner with it: a write to its closed
    // input fails with EPIPE and counts as its crash.
    signal(SIGPIPE, SIG_IGN);
    makeDirs(o.outDir + "/games");
    makeDirs(o.outDir + "/transcripts");
    auto match = std::make_unique<UciMatch>();
    match->o = &o;
    // The event log and the game table are opened for appending, so a second run into the same
    // directory adds to them, while summary.txt is written anew.
    match->events = std::fopen((o.outDir + "/events.log").c_str(), "a");
    std::FILE* table = std::fopen((o.outDir + "/games.tsv").c_str(), "a");
    std::vector<UciGameReport> games;
    for (int k = 0; k < o.games; ++k) {
        // The number also decides the colours, so a match that starts at an even firstGame begins
        // with the second engine as white.
        const UciGameReport g = match->play(o.firstGame + k);
        games.push_back(g);
        if (table) {
            std::fprintf(table, "%d\t%s\t%s\t%s\t%s\t%d\t%.1f\t%s\n", g.number,
                         o.engine[g.white].label.c_str(), o.engine[1 - g.white].label.c_str(),
                         g.result.c_str(), g.ending.c_str(), g.plies, g.seconds,
                         g.termination.c_str());
            std::fflush(table);
        }
        if (!o.quiet)
            std::printf("game %d: %s - %s %s %s (%s) %d plies %.0fs\n", g.number,
                        o.engine[g.white].label.c_str(), o.engine[1 - g.white].label.c_str(),
                        g.result.c_str(), g.ending.c_str(), g.termination.c_str(), g.plies,
                        g.seconds);
        std::fflush(stdout);
        // Rewritten after each game, so a match that is cut short leaves a summary of the games
        // finished so far.
        if (std::FILE* f = std::fopen((o.outDir + "/summary.txt").c_str(), "w")) {
            std::fputs(uciMatchSummary(o, games).c_str(), f);
            std::fclose(f);
        }
    }
    // Must come before the event log is closed, while the match object still holds both processes.
    match->stopAll();
    if (!o.quiet) std::printf("\n%s", uciMatchSummary(o, games).c_str());
    if (match->events) std::fclose(match->events);
    if (table) std::fclose(table);
    // The status is 0 whatever the results were; crashes and losses show only in the reports.
    return 0;
}
