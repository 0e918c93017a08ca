// One bughouse game between four engine processes in real time, and the match of many.
#include "harness/match/match.h"

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>

#include "movegen/movegen.h"
#include "movegen/notation.h"
#include "platform/output.h"

namespace {

constexpr int kHandshakeMs = 5000;   // wait for "feature done=1"
constexpr int kNoFeaturesMs = 2000;  // engines that never send features
constexpr int kDoneZeroMs = 60000;   // an engine that asked for more time with done=0
// Given to each engine in turn by stopAll, after all of them have been sent quit.
constexpr int kQuitGraceMs = 1500;
constexpr std::size_t kRecentTells = 4;  // tells kept per seat to explain a "Sorry"

// compare() clamps the length to what s holds, so a text shorter than the prefix simply does not
// match.
bool startsWith(const std::string& s, const char* prefix) {
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

std::string lower(std::string s) {
    // The cast matters: tolower is undefined for negative values, which a plain char above 127 can
    // have.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trimmed(const std::string& s) {
    // [a, b) shrinks from both ends; a text of blanks only ends with a == b and gives an empty
    // string.
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

}  // namespace

std::string sorryContext(const std::vector<std::string>& recent, const std::string& answer) {
    if (recent.empty()) return "";
    const std::string low = lower(answer);
    const std::size_t at = low.find("understand");
    if (at != std::string::npos) {
        const std::string quoted = trimmed(low.substr(at + std::strlen("understand")));
        if (!quoted.empty())
            for (auto it = recent.rbegin(); it != recent.rend(); ++it)
                if (startsWith(lower(*it), quoted.c_str())) return *it;
    }
    return recent.back();
}

namespace {

std::string fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Cuts the result at 2047 characters, so long texts have to be joined from several calls, as
// matchSummary does.
std::string fmt(const char* format, ...) {
    char text[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// Makes each folder on the way down: "out/games" tries "out", then "out/games". The result of
// mkdir is ignored, so folders that already exist do no harm. Starting at 1 skips the empty name
// before a leading slash.
void makeDir(const std::string& dir) {
    for (std::size_t i = 1; i <= dir.size(); ++i)
        if (i == dir.size() || dir[i] == '/') mkdir(dir.substr(0, i).c_str(), 0777);
}

// The seat each match team's members take in a game: odd games swap the colours, and
// every second pair of games swaps the boards within each team.
void arrangeSeats(const MatchOptions& o, int number, EngineEntry seat[kSeats], int team[kSeats]) {
    // The pattern repeats every four games: game 1 (k = 0) swaps nothing, game 2 swaps colours,
    // game 3 (k = 2) swaps boards, and game 4 swaps both. It depends on the number alone, so games
    // added later with --first continue the rotation.
    const int k = o.rotate ? number - 1 : 0;
    const bool swapColours = k % 2 == 1;
    const bool swapBoards = (k / 2) % 2 == 1;
    for (int s = 0; s < kSeats; ++s) {
        // Seats 0 and 3 play together, as do 1 and 2; member 0 sits on board A.
        const int pairOfSeat = seatTeam(s);
        const int matchTeam = swapColours ? 1 - pairOfSeat : pairOfSeat;
        int member = seatBoard(s) == 0 ? 0 : 1;
        if (swapBoards) member = 1 - member;
        seat[s] = o.team[matchTeam][member];
        team[s] = matchTeam;
    }
}

// A game in progress.
struct Game {
    // Borrowed, like logs; both must outlive the game.
    const MatchOptions* o = nullptr;
    int number = 0;
    MatchLogs* logs = nullptr;
    EngineProcess engine[kSeats];
    std::string handle[kSeats];
    std::unique_ptr<RefereeGame> ref = std::make_unique<RefereeGame>();
    double startMs = 0;
    // Per board, the monotonic time at which the turn now running began.
    double turnStartMs[2] = {0, 0};
    // Time left as of the seat's last completed turn. A running turn is not taken off here until
    // it ends, so ask remaining() for the live value.
    int clockMs[kSeats] = {0, 0, 0, 0};
    bool started[kSeats] = {false, false, false, false};  // has had its first "go"
    // A holding was held back and goes out right after the seat's "go".
    bool holdingDue[kSeats] = {false, false, false, false};
    bool over = false;
    GameReport report;
    // Per seat during its current turn: a sitting tell or a mate claim was seen.
    bool sittingThisTurn[kSeats] = {false, false, false, false};
    // A mate claim was recorded during the seat's current move (its "Found move:"
    // report, its tell and the searches of a sitting wait say the same thing once).
    bool claimedThisTurn[kSeats] = {false, false, false, false};
    std::vector<std::string> tellsTo[kSeats];  // the last few tells relayed to each seat
    // Mate claims not yet resolved: seat and text.
    std::vector<std::pair<int, std::string>> openClaims;

    double now() const { return monotonicMs(); }
    double gameSeconds() const { return (now() - startMs) / 1000.0; }
    Colour toMove(int board) const { return ref->board[board].sideToMove; }
    int seatToMove(int board) const { return seatOf(board, toMove(board)); }

    std::string who(int seat) const {
        return fmt("%s(%s)", seatName(seat), engine[seat].entry.label.c_str());
    }

    // Flushed line by line, so the log can be followed while the game runs and keeps its lines if
    // the runner is killed.
    void event(const std::string& text) {
        if (logs->events) {
            std::fprintf(logs->events, "game %d %7.2fs %s\n", number, gameSeconds(), text.c_str());
            std::fflush(logs->events);
        }
    }

    // The remaining time of a seat, its running turn included.
    int remaining(int seat) const {
        const int b = seatBoard(seat);
        int ms = clockMs[seat];
        // Only the side to move is losing time. After the end, finish() has already charged the
        // running turns, so taking them off again would count them twice.
        if (!over && seatToMove(b) == seat) ms -= int(now() - turnStartMs[b]);
        return ms;
    }

    void send(int seat, const std::string& line) { sendLine(engine[seat], line); }

    // xboard clocks count hundredths of a second: 120000 ms is sent as "time 12000". "time" is the
    // receiver's own clock and "otim" that of its opponent on the same board. An overdrawn clock
    // is sent as 0.
    void sendClocks(int seat) {
        const int opp = seatOf(seatBoard(seat), opposite(seatColour(seat)));
        send(seat, fmt("time %d", std::max(0, remaining(seat)) / 10));
        send(seat, fmt("otim %d", std::max(0, remaining(opp)) / 10));
    }

    void sendHolding(int seat) {
        if (!started[seat]) {
            // An engine gets its hands only after its first "go": Sjeng misreads a
            // holding that comes before it.
            holdingDue[seat] = true;
            return;
        }
        holdingDue[seat] = false;
        send(seat, "holding " + holdingText(ref->board[seatBoard(seat)]));
    }

    // Both players of a board are told, because the text is built from the board and covers it for
    // either side.
    void holdingsChanged(int board) {
        sendHolding(seatOf(board, kWhite));
        sendHolding(seatOf(board, kBlack));
    }

    // started must be set before sendHolding, which would otherwise hold the line back once more.
    void startSeat(int seat) {
        send(seat, "go");
        started[seat] = true;
        if (holdingDue[seat]) sendHolding(seat);
    }

    void finish(int winnerSeatTeam, int loserSeat, const std::string& ending,
                const std::string& why) {
        // The first ending stands. Several callers may report one in the same pass, and a later
        // one must not change the result or charge the clocks again.
        if (over) return;
        // Charge the running turns, so that the clocks in the record are the final ones.
        for (int b = 0; b < 2; ++b) clockMs[seatToMove(b)] -= int(now() - turnStartMs[b]);
        // Set after the loop above and before event(), so from here on remaining() returns the
        // charged clocks as they are.
        over = true;
        report.ending = ending;
        report.loserSeat = loserSeat;
        report.termination = why;
        // winnerSeatTeam: 0 = the pair of seats 0 and 3 won, 1 = seats 1 and 2, -1 draw.
        report.result = winnerSeatTeam < 0 ? "1/2-1/2" : winnerSeatTeam == 0 ? "1-0" : "0-1";
        // Turns a pair of seats into a match team through the seat of that pair on board A. In
        // game 2 with rotation, seat 0 belongs to team index 1, so a result of "1-0" is a win for
        // that team.
        report.winnerTeam =
            winnerSeatTeam < 0 ? -1 : report.teamAtSeat[winnerSeatTeam == 0 ? 0 : 1];
        event("END " + report.result + " " + ending + ": " + why);
    }

    // One seat's loss on either board ends the game for both boards, and the other pair wins.
    void lose(int seat, const std::string& ending, const std::string& why) {
        finish(1 - seatTeam(seat), seat, ending, why);
    }

    // Keeps at most one claim per move of the seat; onMove clears the mark. The text must begin
    // with who(seat), because matchSummary finds the claimant by the seat name at the front.
    void recordClaim(int seat, const std::string& what) {
        if (claimedThisTurn[seat]) return;
        claimedThisTurn[seat] = true;
        // A claim made while the opponent is to move does not by itself mark the seat as sitting.
        if (seatToMove(seatBoard(seat)) == seat) sittingThisTurn[seat] = true;
        const int b = seatBoard(seat);
        Board& board = ref->board[b];
        const std::string text =
            fmt("%s %s at %.1fs (%s to move, %d legal moves, fen %s)", who(seat).c_str(),
                what.c_str(), gameSeconds(), board.sideToMove == kWhite ? "white" : "black",
                legalMoveCount(board), refereeFen(board).c_str());
        report.mateClaims.push_back(text);
        // Settled only when the game is over, since a claim proves true only if this very seat is
        // then mated.
        openClaims.emplace_back(seat, text);
        event("MATE CLAIM " + text);
    }

    // Logs a tell, draws from its words what the teller says of its own game, and passes it to the
    // partner as "ptell". The lower-case copy serves the tests only; logs and partner get the text
    // as it was written.
    void onTell(int seat, const std::string& text) {
        const int partner = partnerSeat(seat);
        ++report.tellsRelayed;
        if (logs->tells) {
            std::fprintf(logs->tells, "game %d %7.2fs %s -> %s: %s\n", number, gameSeconds(),
                         who(seat).c_str(), who(partner).c_str(), text.c_str());
            std::fflush(logs->tells);
        }
        const std::string low = lower(text);
        if (startsWith(low, "sorry")) {
            // The answer refers to something the seat received, hence tellsTo[seat] and not the
            // partner's list.
            const std::string s =
                fmt("%s told \"%s\" (the last tell it got: \"%s\")", who(seat).c_str(),
                    text.c_str(), sorryContext(tellsTo[seat], text).c_str());
            report.sorryTells.push_back(s);
            event("SORRY " + s);
        }
        // "sitting ...", "I am forcedly mated (dead)", "dead": the teller waits on its
        // own move. (A bare "sit" asks the partner to wait.)
        const bool mated = (low.find("mated") != std::string::npos &&
                            low.find("not mated") == std::string::npos) ||
                           low == "dead" || low.find("(dead)") != std::string::npos;
        // The mark stays until the seat's next accepted move, and it decides whether a loss on
        // time is also listed as a flag while sitting.
        if (low.find("sitting") != std::string::npos || mated) sittingThisTurn[seat] = true;
        if (mated) recordClaim(seat, "told its partner \"" + text + "\"");
        std::vector<std::string>& got = tellsTo[partner];
        // Drops the oldest first, so the list stays in order of arrival with at most kRecentTells
        // entries, as sorryContext expects when it takes the last as the newest.
        if (got.size() == kRecentTells) got.erase(got.begin());
        got.push_back(text);
        if (!over) send(partner, "ptell " + text);
    }

    // Checks the turn, then the clock, then the move itself; the first failure loses the game.
    // Only an accepted move reaches the record and the opponent.
    void onMove(int seat, const std::string& text) {
        const int b = seatBoard(seat);
        if (seatToMove(b) != seat) {
            lose(seat, "illegal", fmt("%s moved %s out of turn", who(seat).c_str(), text.c_str()));
            return;
        }
        const double t = now();
        // Measured from one reading of the time, taken before the referee works, so that its own
        // work is not charged to the player.
        const int used = int(t - turnStartMs[b]);
        // The clock comes before the move: even a mating move loses if it arrives after the time
        // has run out.
        if (used > clockMs[seat]) {
            flagSeat(seat);
            return;
        }
        MoveOutcome r = refereeMove(*ref, b, text.c_str());
        if (r.fault != MoveFault::None) {
            lose(seat, "illegal",
                 fmt("%s played %s %s (fen %s)", who(seat).c_str(),
                     r.fault == MoveFault::NotAMove ? "unreadable" : "illegal", text.c_str(),
                     refereeFen(ref->board[b]).c_str()));
            return;
        }
        // The increment is earned by the completed move. With 120000 ms left, 3500 used and an
        // increment of 1000, the clock becomes 117500.
        clockMs[seat] += o->incMs - used;
        // The same instant ends this turn and starts the opponent's, so no time falls between the
        // two.
        turnStartMs[b] = t;
        sittingThisTurn[seat] = false;
        claimedThisTurn[seat] = false;
        ++report.movesPlayed[b];
        RecordedMove rec;
        rec.board = b;
        rec.colour = seatColour(seat);
        rec.number = (ref->board[b].historyIndex) / 2;
        rec.san = r.san;
        char coord[16];
        if (!moveToText(r.move, coord)) output(kBadPieceComplaint);
        rec.coord = coord;
        // Includes the increment just added.
        rec.clockAfterMs = clockMs[seat];
        // Counted from the common start of both boards, which puts the moves of the two boards on
        // one time line.
        rec.atMs = t - startMs;
        ref->moves.push_back(rec);
        // The side to move is now the opponent, who is the one mated. Returning here means it is
        // not sent the mating move, only the result at the end.
        if (r.mates) {
            lose(seatOf(b, ref->board[b].sideToMove), "mate",
                 fmt("%s mated by %s %s", who(seatToMove(b)).c_str(), who(seat).c_str(),
                     r.san.c_str()));
            return;
        }
        // The opponent learns the move with the clocks, and starts if it has not yet.
        const int opp = seatOf(b, opposite(seatColour(seat)));
        // Clocks go first, so the engine knows its time before the move sets it thinking.
        sendClocks(opp);
        std::string moveText = engine[opp].san ? r.san : rec.coord;
        // Coordinates promote with a small letter, which every engine reads.
        if (!engine[opp].san && movePromotion(r.move))
            moveText.back() = char(std::tolower(static_cast<unsigned char>(moveText.back())));
        send(opp, engine[opp].usermove ? "usermove " + moveText : moveText);
        // Black is still in force mode from the set-up when White's first move arrives; it takes
        // the move and then needs "go" to answer it.
        if (!started[opp]) startSeat(opp);
        // A drop takes a piece out of the mover's hand on this board, while a capture adds one to
        // a hand on the other board. Each case updates just the board whose hands changed.
        if (moveFrom(r.move) == kDropFrom) holdingsChanged(b);
        if (r.passed != kNone) holdingsChanged(1 - b);
    }

    // The seat must be the one to move on its board, as both callers ensure: the legal moves and
    // the check are taken for the board's side to move.
    void flagSeat(int seat) {
        const int b = seatBoard(seat);
        Board& board = ref->board[b];
        const int moves = legalMoveCount(board);
        const bool check = checkCount(board, board.sideToMove) != 0;
        const double thought = (now() - turnStartMs[b]) / 1000.0;
        std::string why = fmt("%s lost on time after %.1fs on its move (%d legal moves%s)",
                              who(seat).c_str(), thought, moves, check ? ", in check" : "");
        // Being out of legal moves without being mated is possible here, since a partner may still
        // supply a piece to drop. Such a flag is not listed as one with moves.
        if (moves > 0) {
            const std::string s = why + " fen " + refereeFen(board);
            report.flagsWithMoves.push_back(s);
            // A subset of flagsWithMoves, so the two lists must not be added together.
            if (sittingThisTurn[seat]) report.flagsSitting.push_back(s);
            event(std::string(sittingThisTurn[seat] ? "FLAG WHILE SITTING " : "FLAG WITH MOVES ") +
                  s);
        }
        lose(seat, "flag", why);
    }

    // Sorts one line from an engine by its opening words. The order counts: "tellics ptell " has
    // to be tested before the general "tellics ". Lines that match nothing, such as ordinary
    // thinking output, are dropped here.
    void onLine(int seat, const std::string& raw) {
        const std::string line = trimmed(raw);
        if (line.empty()) return;
        if (startsWith(line, "feature ")) {
            for (const std::string& reply : takeFeatures(engine[seat], line)) send(seat, reply);
            return;
        }
        // play() passes on every line of a batch even when an early one ended the game; this stops
        // the rest from having any effect.
        if (over) return;
        if (startsWith(line, "move ")) {
            onMove(seat, trimmed(line.substr(5)));
            return;
        }
        if (line == "resign" || startsWith(line, "resign ")) {
            lose(seat, "resign", who(seat) + " resigned");
            return;
        }
        if (startsWith(line, "tellics ptell ")) {
            // 14 is the length of "tellics ptell ".
            onTell(seat, trimmed(line.substr(14)));
            return;
        }
        if (startsWith(line, "tellics ")) {
            const std::string rest = line.substr(8);
            if (startsWith(rest, "whisper")) return;
            if (startsWith(rest, "kibitz") && lower(rest).find("mate") != std::string::npos)
                event(who(seat) + " kibitzes: " + rest);
            else
                event(who(seat) + " to the server: " + rest);
            return;
        }
        if (startsWith(line, "Found move: ")) {
            char moveText[32];
            int score = 0;
            // 12 is the length of "Found move: ", and %31s leaves room for the terminator in
            // moveText. Both fields must be read: "Found move: e8d8 -29500" counts as a claim of
            // being mated, while "Found move: e8d8 35" does not.
            if (std::sscanf(line.c_str() + 12, "%31s %d", moveText, &score) == 2 && score <= -29000)
                recordClaim(seat, fmt("reported %s %d", moveText, score));
            return;
        }
        // Only noted. An engine's word does not end the game; the referee finds the mate or the
        // flag itself.
        if (startsWith(line, "1-0") || startsWith(line, "0-1") || startsWith(line, "1/2-1/2")) {
            event(who(seat) + " claims " + line);
            return;
        }
        if (startsWith(line, "Illegal move") || startsWith(line, "Error")) {
            // Set-up commands some engines do not know ("post", "easy", "partner", the
            // feature answers) are no fault of the game; the transcript keeps them.
            for (const char* optional :
                 {"post", "easy", "hard", "partner", "level", "accepted", "rejected"})
                if (line.find(std::string(": ") + optional) != std::string::npos) return;
            const std::string s = who(seat) + ": " + line;
            report.complaints.push_back(s);
            event("COMPLAINT " + s);
        }
    }

    // Asks all four engines before waiting for any, so the waits overlap and share one deadline.
    // Returns false as soon as one engine's output has closed; the caller then finds out which.
    // Lines other than features are discarded at this stage.
    bool handshake() {
        for (int s = 0; s < kSeats; ++s) {
            send(s, "xboard");
            send(s, "protover 2");
        }
        const double begin = now();
        bool anyFeature[kSeats] = {false, false, false, false};
        bool waitLonger[kSeats] = {false, false, false, false};
        for (;;) {
            bool allReady = true;
            for (int s = 0; s < kSeats; ++s) {
                std::vector<std::string> lines;
                readLines(engine[s], lines);
                for (const std::string& l : lines) {
                    const std::string line = trimmed(l);
                    if (!startsWith(line, "feature ")) continue;
                    anyFeature[s] = true;
                    if (line.find("done=0") != std::string::npos) waitLonger[s] = true;
                    for (const std::string& reply : takeFeatures(engine[s], line)) send(s, reply);
                }
                if (!engine[s].alive) return false;
                const double waited = now() - begin;
                // An engine that sends no feature is taken as ready after 2 seconds, one that
                // sends some but no final done=1 after 5, and one that sent done=0 after 60.
                // Finishing its features makes it ready at once.
                const bool ready =
                    engine[s].featuresDone || (!anyFeature[s] && waited > kNoFeaturesMs) ||
                    (!waitLonger[s] && waited > kHandshakeMs) || waited > kDoneZeroMs;
                if (!ready) allReady = false;
            }
            if (allReady) return true;
            // Wakes at least every 50 ms, because the time limits must also expire when no engine
            // writes.
            pollOutputs(50);
        }
    }

    // Only a sleep that output can cut short: the result is ignored, since the callers read every
    // engine afterwards. The timeout is clamped at 0 because poll takes a negative value as "wait
    // for ever".
    void pollOutputs(int timeoutMs) {
        pollfd fds[kSeats];
        int n = 0;
        for (int s = 0; s < kSeats; ++s)
            if (engine[s].alive) fds[n++] = {engine[s].fromEngine, POLLIN, 0};
        poll(fds, nfds_t(n), std::max(0, timeoutMs));
    }

    // Runs one whole game: start the engines, shake hands, set up, serve lines until over, settle
    // the claims, stop the engines and write the record. A failed start or handshake sets over,
    // which skips the playing but not the clearing up.
    void play() {
        const MatchOptions& opt = *o;
        EngineEntry seatEntry[kSeats];
        // Has to come before any lose(), since finish() reads teamAtSeat to name the winning team.
        arrangeSeats(opt, number, seatEntry, report.teamAtSeat);
        report.number = number;
        const std::string tag = fmt("game-%03d", number);
        for (int s = 0; s < kSeats; ++s) {
            report.player[s] = seatEntry[s].label;
            handle[s] = fmt("%s%s", seatEntry[s].label.c_str(), seatName(s));
            // Removes hyphens, so "fairy-stockfish" gives a handle that begins with
            // "fairystockfish".
            handle[s].erase(std::remove(handle[s].begin(), handle[s].end(), '-'), handle[s].end());
            const std::string dir = opt.outDir + "/engines/" + tag + "/" + seatName(s);
            const std::string transcript =
                opt.outDir + "/transcripts/" + tag + "-" + seatName(s) + ".txt";
            if (!startEngine(engine[s], seatEntry[s], dir, transcript)) {
                // event() prints the time since startMs, so it needs a start even for a game that
                // was not played.
                startMs = now();
                lose(s, "crash", who(s) + " could not be started");
            }
        }
        newRefereeGame(*ref);
        // A provisional start for events during the handshake; it is set again when the clocks
        // begin.
        startMs = now();
        if (!over && !handshake()) {
            for (int s = 0; s < kSeats; ++s)
                if (!engine[s].alive) lose(s, "crash", who(s) + " ended during the handshake");
        }
        const int baseSeconds = opt.baseMs / 1000;
        // Minutes alone when they are whole, otherwise minutes and seconds: 120 s gives "level 0 2
        // 0" and 150 s gives "level 0 2:30 0".
        const std::string level =
            baseSeconds % 60
                ? fmt("level 0 %d:%02d %d", baseSeconds / 60, baseSeconds % 60, opt.incMs / 1000)
                : fmt("level 0 %d %d", baseSeconds / 60, opt.incMs / 1000);
        for (int s = 0; s < kSeats && !over; ++s) {
            send(s, "new");
            send(s, "variant bughouse");
            // Keeps the engine from moving on its own until startSeat sends "go".
            send(s, "force");
            send(s, level);
            send(s, "post");
            send(s, opt.ponder ? "hard" : "easy");
            send(s, "partner " + handle[partnerSeat(s)]);
            clockMs[s] = opt.baseMs;
        }
        // Both boards start together.
        startMs = now();
        // Set after the set-up lines, so neither the handshake nor the set-up is charged to a
        // player.
        turnStartMs[0] = turnStartMs[1] = startMs;
        // Neither board is always the first to start: the order alternates by game.
        if (!over) {
            // In game 1 the first index is (0 + 1) % 2 = 1, so board B starts first; in game 2 it
            // is board A. Only the white seats are started, and Black starts on receiving a move.
            for (int i = 0; i < 2; ++i) {
                const int w = seatOf((i + number) % 2, kWhite);
                sendClocks(w);
                startSeat(w);
            }
        }
        unsigned pass = 0;
        while (!over) {
            // Wait for output, but no longer than the first clock to run out.
            int wait = 100;
            // One millisecond past zero, because the flag test below needs a negative remainder:
            // with 40 ms left the wait is 41.
            for (int b = 0; b < 2; ++b) wait = std::min(wait, remaining(seatToMove(b)) + 1);
            pollOutputs(wait);
            // Engines that wrote at about the same time are served in turn, starting
            // with a different seat on every pass, so that no seat is always first.
            ++pass;
            for (int i = 0; i < kSeats && !over; ++i) {
                const int s = int((pass + i) % kSeats);
                std::vector<std::string> lines;
                readLines(engine[s], lines);
                // All lines are handled before the pipe is checked, so a move or a resignation
                // written just before an engine ended still counts.
                for (const std::string& line : lines) onLine(s, line);
                if (!over && (!engine[s].alive || engine[s].writeFailed))
                    lose(s, "crash",
                         who(s) + (engine[s].alive ? " stopped reading its input"
                                                   : " closed its output"));
            }
            // Clocks are judged after the reading, and also for engines that wrote nothing; a late
            // move is caught in onMove.
            for (int b = 0; b < 2 && !over; ++b)
                if (remaining(seatToMove(b)) < 0) flagSeat(seatToMove(b));
            for (int b = 0; b < 2 && !over; ++b)
                if (ref->board[b].historyIndex >= kMaxGameHistory)
                    finish(-1, -1, "draw",
                           fmt("board %c reached the longest game the referee keeps", 'A' + b));
        }
        // Taken before the engines are stopped, so their shutdown does not lengthen the game.
        report.seconds = gameSeconds();
        // Claims of being mated that no mate on the claimant's board followed.
        for (const auto& [seat, text] : openClaims) {
            // Only a mate of the claiming seat itself confirms the claim; a mate of its partner on
            // the other board does not.
            const bool realised = report.ending == "mate" && report.loserSeat == seat;
            if (!realised) {
                report.falseMates.push_back(
                    text + fmt(" -- the game ended otherwise: %s", report.termination.c_str()));
                event("MATE CLAIM NOT REALISED " + text);
            }
        }
        // Every engine hears the result of its own board.
        for (int s = 0; s < kSeats; ++s) {
            if (!engine[s].alive) continue;
            std::string r = report.result;
            // report.result is written from the side of White on board A, whose partner has Black
            // on board B. The same win is therefore the opposite score there: "1-0" becomes "0-1".
            if (seatBoard(s) == 1 && r != "1/2-1/2") r = r == "1-0" ? "0-1" : "1-0";
            send(s, "result " + r + " {" + report.termination + "}");
        }
        stopAll();
        writeRecord(tag);
    }

    void stopAll() {
        // All are told to quit before any is waited for, so they shut down side by side. Engines
        // that were not started have no pid and are passed over.
        for (int s = 0; s < kSeats; ++s)
            if (engine[s].pid > 0) sendLine(engine[s], "quit");
        for (int s = 0; s < kSeats; ++s) stopEngine(engine[s], kQuitGraceMs);
    }

    void writeRecord(const std::string& tag) {
        const std::string path = o->outDir + "/games/" + tag + ".bpgn";
        std::FILE* f = std::fopen(path.c_str(), "w");
        // Without the file the game still counts; only its record is missing.
        if (!f) return;
        GameHeader h;
        h.event = o->event;
        h.site = "local";
        char date[32];
        const std::time_t t = std::time(nullptr);
        std::strftime(date, sizeof date, "%Y.%m.%d", std::gmtime(&t));
        h.date = date;
        h.timeControl = fmt("%d+%d", o->baseMs / 1000, o->incMs / 1000);
        for (int s = 0; s < kSeats; ++s) h.player[s] = engine[s].entry.label;
        h.result = report.result;
        h.termination = report.termination;
        writeGameFile(f, h, *ref);
        std::fclose(f);
    }
};

std::string teamName(const MatchOptions& o, int team) {
    return o.team[team][0].label + "+" + o.team[team][1].label;
}

}  // namespace

// The report is copied out before the game and its processes' data are destroyed.
GameReport playGame(const MatchOptions& o, int number, MatchLogs& logs) {
    auto g = std::make_unique<Game>();
    g->o = &o;
    g->number = number;
    g->logs = &logs;
    g->play();
    return g->report;
}

// Works from the reports alone and keeps no state between calls, so runMatch can rebuild the table
// after every game.
std::string matchSummary(const MatchOptions& o, const std::vector<GameReport>& games) {
    std::string out;
    out += fmt("Bughouse match at %s: team 1 %s against team 2 %s, %zu game(s)\n\n",
               o.timeControlText.c_str(), teamName(o, 0).c_str(), teamName(o, 1).c_str(),
               games.size());
    int wins[2] = {0, 0}, draws = 0;
    std::map<std::string, int> endings[2];  // by the winning team
    for (const GameReport& g : games) {
        if (g.winnerTeam < 0) {
            ++draws;
            continue;
        }
        ++wins[g.winnerTeam];
        endings[g.winnerTeam][g.ending]++;
    }
    out += fmt("%-8s %-32s %5s %5s %5s %7s\n", "", "team", "won", "lost", "drawn", "score");
    for (int t = 0; t < 2; ++t)
        out += fmt("%-8s %-32s %5d %5d %5d %7.1f\n", t == 0 ? "team 1" : "team 2",
                   teamName(o, t).c_str(), wins[t], wins[1 - t], draws, wins[t] + draws / 2.0);
    out +=
        "\nHow the games were won (by the winning team; flag/illegal/crash/resign name the loser's "
        "fault):\n";
    out += fmt("%-8s %6s %6s %8s %6s %7s\n", "", "mate", "flag", "illegal", "crash", "resign");
    // Looking up an ending that did not occur adds it with a count of 0, which is what the table
    // should show.
    for (int t = 0; t < 2; ++t)
        out += fmt("%-8s %6d %6d %8d %6d %7d\n", t == 0 ? "team 1" : "team 2", endings[t]["mate"],
                   endings[t]["flag"], endings[t]["illegal"], endings[t]["crash"],
                   endings[t]["resign"]);
    out += fmt("draws: %d\n", draws);

    // Per engine kind: the seats it played and what befell them.
    struct Stats {
        int seats = 0, won = 0, mated = 0, flagged = 0, flaggedWithMoves = 0, flaggedSitting = 0,
            illegal = 0, crashed = 0, resigned = 0, claims = 0, falseMates = 0, sorry = 0;
    };
    // Keyed by label, so an engine playing in both teams has a single row for all its seats.
    std::map<std::string, Stats> by;
    for (const GameReport& g : games) {
        for (int s = 0; s < kSeats; ++s) {
            Stats& st = by[g.player[s]];
            ++st.seats;
            // Both seats of the winning team count a win, while the loss below is charged only to
            // the one seat that caused it.
            if (g.winnerTeam >= 0 && g.teamAtSeat[s] == g.winnerTeam) ++st.won;
            if (g.loserSeat == s) {
                if (g.ending == "mate") ++st.mated;
                if (g.ending == "flag") ++st.flagged;
                if (g.ending == "illegal") ++st.illegal;
                if (g.ending == "crash") ++st.crashed;
                if (g.ending == "resign") ++st.resigned;
            }
        }
        // The report texts carry no seat number, so the seat is read from the name at the front,
        // where who() put it. Changing how those texts begin would lose these counts; a text with
        // no seat name gives -1 and is skipped.
        auto seatIn = [&](const std::string& text) {
            for (int s = 0; s < kSeats; ++s)
                if (text.compare(0, std::strlen(seatName(s)), seatName(s)) == 0) return s;
            return -1;
        };
        for (const std::string& t : g.flagsWithMoves)
            if (int s = seatIn(t); s >= 0) ++by[g.player[s]].flaggedWithMoves;
        for (const std::string& t : g.flagsSitting)
            if (int s = seatIn(t); s >= 0) ++by[g.player[s]].flaggedSitting;
        for (const std::string& t : g.mateClaims)
            if (int s = seatIn(t); s >= 0) ++by[g.player[s]].claims;
        for (const std::string& t : g.falseMates)
            if (int s = seatIn(t); s >= 0) ++by[g.player[s]].falseMates;
        for (const std::string& t : g.sorryTells)
            if (int s = seatIn(t); s >= 0) ++by[g.player[s]].sorry;
    }
    out +=
        "\nPer engine (a seat is one engine in one game; claims: said it is mated; unrealised: no "
        "mate followed;\n"
        "flag+moves: lost on time with a legal move; sitting: after a sitting tell or mate claim "
        "on that move):\n";
    out += fmt("%-18s %5s %4s %5s %5s %10s %7s %7s %5s %6s %10s %5s\n", "engine", "seats", "won",
               "mated", "flag", "flag+moves", "sitting", "illegal", "crash", "claims", "unrealised",
               "sorry");
    for (const auto& [name, st] : by)
        out += fmt("%-18s %5d %4d %5d %5d %10d %7d %7d %5d %6d %10d %5d\n", name.c_str(), st.seats,
                   st.won, st.mated, st.flagged, st.flaggedWithMoves, st.flaggedSitting, st.illegal,
                   st.crashed, st.claims, st.falseMates, st.sorry);

    out += "\nGames:\n";
    for (const GameReport& g : games)
        out += fmt("%3d  A: %s-%s  B: %s-%s  %-7s %-7s %5.0fs  %s\n", g.number, g.player[0].c_str(),
                   g.player[1].c_str(), g.player[2].c_str(), g.player[3].c_str(), g.result.c_str(),
                   g.ending.c_str(), g.seconds, g.termination.c_str());
    // The pointer to member lets one function print each of the text lists. The total goes first,
    // so an empty list still shows its title with 0.
    auto listAll = [&](const char* title, std::vector<std::string> GameReport::*field) {
        int n = 0;
        for (const GameReport& g : games) n += int((g.*field).size());
        out += fmt("\n%s: %d\n", title, n);
        for (const GameReport& g : games)
            for (const std::string& t : g.*field)
                out += fmt("  game %d: %s\n", g.number, t.c_str());
    };
    listAll("Flags while sitting", &GameReport::flagsSitting);
    listAll("Flags with a legal move", &GameReport::flagsWithMoves);
    listAll("Mate claims not followed by a mate (false mates)", &GameReport::falseMates);
    listAll("Tells answered \"Sorry\"", &GameReport::sorryTells);
    listAll("Commands an engine refused", &GameReport::complaints);
    return out;
}

int runMatch(const MatchOptions& o) {
    // Runs once, ahead of every game, because the referee is used from the first one on.
    refereeInit();
    // An engine that has ended must not take the referee with it: a write to its
    // closed input fails with EPIPE and counts as its crash.
    signal(SIGPIPE, SIG_IGN);
    // Creating the subfolder creates outDir as well, which the log files below need.
    makeDir(o.outDir + "/games");
    makeDir(o.outDir + "/transcripts");
    MatchLogs logs;
    // Opened for appending, so a later run with --first adds to the same logs and table. If a log
    // cannot be opened, its lines are left out and the match goes on.
    logs.tells = std::fopen((o.outDir + "/tells.log").c_str(), "a");
    logs.events = std::fopen((o.outDir + "/events.log").c_str(), "a");
    std::FILE* table = std::fopen((o.outDir + "/games.tsv").c_str(), "a");
    std::vector<GameReport> games;
    for (int i = 0; i < o.games; ++i) {
        const int number = o.firstGame + i;
        GameReport g = playGame(o, number, logs);
        games.push_back(g);
        if (table) {
            std::fprintf(table, "%d\t%s\t%s\t%s\t%s\t%s\t%s\t%.1f\t%s\n", number,
                         g.player[0].c_str(), g.player[1].c_str(), g.player[2].c_str(),
                         g.player[3].c_str(), g.result.c_str(), g.ending.c_str(), g.seconds,
                         g.termination.c_str());
            std::fflush(table);
        }
        if (!o.quiet)
            std::printf("game %d: %s %s (%s) %.0fs\n", number, g.result.c_str(), g.ending.c_str(),
                        g.termination.c_str(), g.seconds);
        std::fflush(stdout);
        // Covers the games of this run only, and the file is replaced each time. A match stopped
        // half-way leaves a summary of the games finished so far.
        const std::string summary = matchSummary(o, games);
        if (std::FILE* f = std::fopen((o.outDir + "/summary.txt").c_str(), "w")) {
            std::fputs(summary.c_str(), f);
            std::fclose(f);
        }
    }
    if (!o.quiet) std::fputs(("\n" + matchSummary(o, games)).c_str(), stdout);
    if (logs.tells) std::fclose(logs.tells);
    if (logs.events) std::fclose(logs.events);
    if (table) std::fclose(table);
    return 0;
}
