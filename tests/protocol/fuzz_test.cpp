// Tens of thousands of random, mutated, over-long and binary lines through the real
// executable, after which the engine must still answer "ping" and end with status 0.
// The engine is kept in force mode throughout (the lines never start it thinking), so
// the run stays short and deterministic.
//
// Then the game board under a random stream of game commands, run in-process: after
// every command it must equal a board rebuilt from its pieces and hands (views, attack
// counts, material, square bonus, key).
//
// Both runs are short in CI. MARROWICK_FUZZ_LINES and MARROWICK_FUZZ_COMMANDS set their
// lengths and MARROWICK_FUZZ_SEED their random seed (the README gives a long run).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "movegen/movegen.h"
#include "partner/partner.h"
#include "protocol/engine_process.h"
#include "protocol/protocol.h"
#include "protocol/xboard_fixture.h"
#include "search/search.h"
#include "support.h"

namespace {

// A count or seed from the environment, or the default.
int fromEnvironment(const char* name, int otherwise) {
    // An unset or empty variable gives the default. Text that is not a number becomes 0 through
    // atoi, so a length of "abc" runs no random lines or commands at all.
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : otherwise;
}

#ifdef MARROWICK_SANITIZED
// Both runs are shorter here because instrumented code runs slower; the environment can still
// override either length.
constexpr int kLines = 12000;
constexpr int kGameCommands = 4000;
#else
constexpr int kLines = 30000;
constexpr int kGameCommands = 20000;
#endif

// Both tests draw from this one seed, and the failure message of the board test prints it so that
// a run can be repeated. A negative value wraps to a large unsigned one.
unsigned fuzzSeed() { return unsigned(fromEnvironment("MARROWICK_FUZZ_SEED", 20261222)); }

// First words for the made lines, also used now and then as arguments. The empty entry yields an
// empty line, or one that starts with white space. None of these is in kExcluded, but mutation can
// still turn one into an excluded word.
const std::vector<std::string> kCommands = {
    "",         "beep",   "random",  "bogus",    "draw",     "level",    "zchall",   "name",
    "set",      "iset",   "post",    "computer", "protover", "xboard",   "easy",     "result",
    "new",      "accept", "variant", "reset",    "partner",  "?",        "resign",   "personality",
    "tellics",  "rating", "qvalue",  "rvalue",   "bvalue",   "nvalue",   "bcfactor", "nkfactor",
    "defactor", "time",   "otim",    "white",    "black",    "undo",     "remove",   "force",
    "holding",  "ptell",  "ping",    "setboard", "accepted", "rejected", "nopost",   "ics",
    "hint",     "bk",     "pause",   "resume",   "memory",   "cores",    "egtpath",  "option",
    "st",       "nps",    "results", "Result"};

// Mostly arguments, though words() may also put one first, which is how "go" can reach the
// kExcluded check. The numbers sit at or past integer limits: 4294967296 is one more than 32
// unsigned bits hold, and the row of twenty nines overflows 64 bits too.
const std::vector<std::string> kWords = {"e2e4",
                                         "e7e5",
                                         "g1f3",
                                         "g8f6",
                                         "Nf3",
                                         "exd5",
                                         "O-O",
                                         "o-o-o",
                                         "0-0",
                                         "e1g1",
                                         "e8c8",
                                         "P@e4",
                                         "Q@h7",
                                         "N@f3",
                                         "X@e4",
                                         "e7e8q",
                                         "e8=Q",
                                         "a7a8N",
                                         "de",
                                         "dxe",
                                         "Nbd7",
                                         "R1e2",
                                         "E2E4",
                                         "e2",
                                         "@",
                                         "[",
                                         "]",
                                         "[PNB]",
                                         "[]",
                                         "[PK]",
                                         "[qqqq]",
                                         "-1",
                                         "0",
                                         "7",
                                         "1-0",
                                         "0-1",
                                         "1/2-1/2",
                                         "*",
                                         "99999999999999999999",
                                         "-2147483648",
                                         "4294967296",
                                         "\aBob",
                                         "Bob",
                                         "help",
                                         "sit",
                                         "go",
                                         "sitting",
                                         "frozen",
                                         "cancel",
                                         "flag",
                                         "abort",
                                         "hi!",
                                         "Sorry,",
                                         "OK,",
                                         "move",
                                         "bughouse",
                                         "crazyhouse",
                                         ".",
                                         "..",
                                         "/",
                                         "p.txt",
                                         "intro",
                                         "w",
                                         "b",
                                         "KQkq",
                                         "-",
                                         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",
                                         "4k3/8/8/8/8/8/8/4K3[QQ]",
                                         "8/8/8/8/8/8/8/8",
                                         "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR[Pp]"};

// Lines that would start the engine thinking, end it, or make it work for long.
const std::set<std::string> kExcluded = {"go",     "analyze",  "quit",     "exit",       "sd",
                                         "capext", "checkext", "forceext", "nullreduct", "hard",
                                         "hash",   "perft",    "learn"};

// The first word the engine will see: NULs dropped, the CR before the line feed
// dropped, white space as the C library knows it; "" for a line it refuses as too long.
std::string firstWordSeen(const std::string& raw, bool* refused) {
    // The order matters: NULs go first, so a CR followed by a NUL still counts as the last
    // character, and the length is measured after both steps. 510 characters plus a CR are
    // therefore accepted. The caller has to look at refused before it relies on the word.
    std::string line;
    for (char c : raw)
        if (c != 0) line += c;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    *refused = line.size() > 510;
    // The casts to unsigned char are needed because isspace is undefined for negative values,
    // which bytes above 127 can be where char is signed. Leading blanks are skipped, so "\v quit"
    // gives "quit"; a line of blanks alone gives "".
    std::size_t i = 0;
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    std::size_t j = i;
    while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
    return line.substr(i, j - i);
}

// Random lines of five kinds, all drawn from one generator, so a seed fixes the whole sequence for
// a given build. An extra draw anywhere shifts every later line, and an old seed then no longer
// reproduces the same run.
class LineMaker {
   public:
    explicit LineMaker(unsigned seed) : rng_(seed) {}

    std::string next() {
        // Out of ten lines on average, three are loose words, three a command with arguments, one
        // long, one binary and two mutated.
        switch (pick(10)) {
            case 0:
            case 1:
            case 2:
                return words();
            case 3:
            case 4:
            case 5:
                return commandWithArguments();
            case 6:
                return longLine();
            case 7:
                return binary();
            default:
                return mutated();
        }
    }

   private:
    // Gives 0 to n - 1. n must be above zero, since a remainder by zero is undefined; callers with
    // a possibly empty string test for that first.
    int pick(int n) { return int(rng_() % unsigned(n)); }
    const std::string& any(const std::vector<std::string>& v) {
        return v[std::size_t(pick(int(v.size())))];
    }
    std::string blank() {
        // The plain space is listed twice to make it likelier. The CR here usually lands inside a
        // line, where it is white space and not part of the line ending.
        static const char* blanks[] = {" ", " ", "  ", "\t", " \t ", "\v", "\f", "\r"};
        return blanks[pick(8)];
    }
    std::string number() {
        static const char* special[] = {"0",
                                        "-0",
                                        "+5",
                                        "2147483647",
                                        "2147483648",
                                        "-2147483649",
                                        "99999999999999999999999",
                                        "12abc",
                                        "abc",
                                        "-"};
        if (pick(3) == 0) return special[pick(10)];
        // The 32-bit draw is widened before the subtraction, so the result covers exactly
        // -2147483648 to 2147483647 without wrapping.
        return std::to_string(std::int64_t(rng_()) - (1ll << 31));
    }
    std::string pieces() {
        std::string s = "[";
        // One time in three the list may run to 299 characters, far more than a real hand holds;
        // otherwise it has at most 5. The 14 characters to choose from include kings, a blank and
        // an x, and one list in five lacks its closing bracket.
        for (int n = pick(3) == 0 ? pick(300) : pick(6); n > 0; --n)
            s += "PNBRQKpnbrqk x"[pick(14)];
        return s + (pick(5) ? "]" : "");
    }
    std::string words() {
        std::string s = pick(2) ? any(kCommands) : any(kWords);
        // Up to five more words follow, about two thirds of them from kWords.
        for (int n = pick(6); n > 0; --n) s += blank() + (pick(3) ? any(kWords) : any(kCommands));
        return s;
    }
    std::string commandWithArguments() {
        std::string s = any(kCommands);
        for (int n = pick(4); n > 0; --n) {
            // Appended piece by piece: "literal" + string trips a false -Wrestrict in GCC 12.
            s += ' ';
            switch (pick(4)) {
                case 0:
                    s += number();
                    break;
                case 1:
                    s += pieces();
                    break;
                case 2:
                    s += any(kWords);
                    break;
                default:
                    // Up to 519 copies of one letter, so a single argument can push the line over
                    // the 510-character limit.
                    s.append(std::size_t(pick(520)), char('a' + pick(26)));
            }
        }
        return s;
    }
    std::string longLine() {
        // Half of the long lines sit at the limit: 509 and 510 are accepted, 511 and 512 refused.
        // The filler is printable and holds no NUL or CR, so the length made here is the length
        // firstWordSeen counts.
        static const int edges[] = {509, 510, 511, 512, 1200};
        std::size_t n = pick(2) ? std::size_t(edges[pick(5)]) : std::size_t(400 + pick(1100));
        std::string s = any(kCommands) + " ";
        while (s.size() < n) s += char(' ' + pick(95));
        s.resize(n);
        return s;
    }
    std::string binary() {
        std::string s;
        for (int n = pick(80); n > 0; --n) {
            char c = char(pick(256));
            // A line feed would split the line in two, and the second half would reach the engine
            // without passing the kExcluded check.
            s += c == '\n' ? '\x01' : c;
        }
        return s;
    }
    std::string mutated() {
        std::string s = pick(2) ? words() : commandWithArguments();
        for (int n = 1 + pick(4); n > 0; --n) {
            // An erase can leave the string empty in the middle of the loop, hence the test before
            // pick, which cannot take 0.
            std::size_t at = s.empty() ? 0 : std::size_t(pick(int(s.size())));
            switch (pick(4)) {
                case 0:
                    if (!s.empty()) s[at] = char(s[at] ^ (1 << pick(8)));
                    break;
                case 1:
                    s.insert(at, 1, char(pick(256)));
                    break;
                case 2:
                    if (!s.empty()) s.erase(at, 1);
                    break;
                default:
                    // Repeats up to 19 characters in place: "e2e4" with position 1 and length 2
                    // becomes "e2e2e4".
                    s.insert(at, s.substr(at, std::size_t(pick(20))));
            }
        }
        // Flipping one bit can create a line feed, as '*' (0x2A) turns into 0x0A, and so can an
        // insertion. The sweep comes after all mutations, so it catches both.
        for (char& c : s)
            if (c == '\n') c = ' ';
        return s;
    }

    std::mt19937 rng_;
};

TEST(Fuzz, RandomAndMutatedLinesLeaveTheEngineAnswering) {
    EngineProcess e;
    ASSERT_TRUE(e.start());
    // "force" comes last, after the new game that "variant" starts, just as the loop below follows
    // such lines with it.
    for (const char* line : {"easy", "sd 1", "variant crazyhouse", "force"}) e.send(line);
    LineMaker maker(fuzzSeed());
    std::string burst;
    int sent = 0;
    const int lines = fromEnvironment("MARROWICK_FUZZ_LINES", kLines);
    while (sent < lines) {
        const std::string line = maker.next();
        bool refused = false;
        const std::string word = firstWordSeen(line, &refused);
        // A skipped line is not counted, so the run still sends the full number. A refused line
        // goes out even when it begins with an excluded word, since the engine does not carry it
        // out.
        if (!refused && kExcluded.count(word)) continue;
        burst += line + "\n";
        // These two can take the engine out of force mode, and a later move would then start it
        // thinking. The added line is not counted in sent.
        if (!refused && (word == "variant" || word == "reset")) burst += "force\n";
        ++sent;
        // Lines are joined into writes of about 32 KB to save a system call for each; the rest
        // goes out after the loop.
        if (burst.size() > 32768) {
            e.sendRaw(burst);
            burst.clear();
        }
    }
    e.sendRaw(burst);
    e.send("ping 424242");
    bool answered = false;
    // The whole line must match, so longer output that merely contains this text does not count as
    // the answer. The time allowed grows with the run: 30000 lines give 186000 ms.
    e.readUntil("pong 424242", 180000 + lines / 5, &answered, true);
    EXPECT_TRUE(answered);
    EXPECT_EQ(e.quit(), 0);
    EXPECT_EQ(e.errorOutput(), "");
}

// ---- The game board under random game commands -------------------------------------

// Set-ups with en-passant squares, castling rights, promoted pieces (a promoted rook
// that may castle among them) and full hands.
const std::vector<std::string> kSetups = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR[] w KQkq f6 0 3",
    "rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR[] b KQkq d3 0 2",
    "4k3/8/8/8/4n3/8/P7/4K2R~[] w K - 0 1",
    "r~3k2r~/8/8/8/8/8/8/R~3K2R~[] b KQkq - 0 1",
    "r3k2r/1P4P1/8/8/8/8/1p4p1/R3K2R[QRBNPqrbnp] w KQkq - 0 1",
    "4k3/PP4PP/8/8/8/8/pp4pp/4K3[NNppp] w - - 0 1",
    "r1bqk2r/pppp1ppp/2n1p3/4P3/1b1Pn3/2NB1N2/PPP2PPP/R1BQK2R[] b KQkq - 0 1",
    "7k/5Q~2/6K1/8/8/8/8/8[PPPPqq] b - - 0 1",
};

// Picks commands by looking at the current gameBoard and gameActive, so a command has to be
// handled before the next one is asked for. The sequence thus depends on the seed and on how the
// board code responds.
struct GameStream {
    std::mt19937 rng;

    explicit GameStream(unsigned seed) : rng(seed) {}
    int pick(int n) { return int(rng() % unsigned(n)); }

    std::string legalMove() {
        Move list[kMaxMoves];
        const int n = legalMoves(gameBoard, list);
        // Mate and stalemate leave no move to pick, and "force" stands in as a harmless command.
        if (n == 0) return "force";
        char text[8];
        EXPECT_TRUE(moveToText(list[pick(n)], text));
        return text;
    }
    std::string hand() {
        std::string s = "[";
        // A quarter of the hands may hold up to 39 pieces, the others at most 4. Kings are left
        // out.
        for (int n = pick(4) == 0 ? pick(40) : pick(5); n > 0; --n) s += "PNBRQpnbrq"[pick(10)];
        return s + "]";
    }
    std::string next() {
        // The limits below are cumulative percentages: 40 in 100 are legal moves, 8 "white", 8
        // "black", 12 "undo", and so on down to the 3 left for "force".
        const int r = pick(100);
        // With no game running, the same 40 percent start a new one, so the stream soon recovers
        // after a result or a mate.
        if (r < 40) return gameActive ? legalMove() : "variant crazyhouse";
        if (r < 48) return "white";
        if (r < 56) return "black";
        if (r < 68) return "undo";
        if (r < 73) return "remove";
        if (r < 80) return "holding " + hand() + " " + hand();
        if (r < 82) return "setboard " + kSetups[std::size_t(pick(int(kSetups.size())))];
        if (r < 83) return pick(2) ? "variant bughouse" : "variant crazyhouse";
        if (r < 87) {
            static const char* values[] = {"qvalue", "rvalue", "bvalue", "nvalue"};
            // One value in three is drawn from -1000 to 1999, the others from 50 to 949.
            const int v = pick(3) == 0 ? pick(3000) - 1000 : 50 + pick(900);
            return std::string(values[pick(4)]) + " " + std::to_string(v);
        }
        if (r < 88) return pick(2) ? "result 1-0" : "result 1/2-1/2";
        if (r < 89) return "perft " + std::to_string(1 + pick(2));
        if (r < 94) return "e2e4";  // often illegal
        // The rank runs from 1 to 8, so some of these drops are on the first or last rank, where
        // no pawn may stand.
        if (r < 97) return "P@" + std::string(1, char('a' + pick(8))) + char('1' + pick(8));
        return "force";
    }
};

TEST(Fuzz, GameBoardStaysExactUnderRandomGameCommands) {
    initXboardForTests();
    ensureHashTables();
    inputResetForTests();
    // These are globals shared with the other tests in this process, so the run starts from known
    // values whatever ran before.
    gameActive = control.forceMode = control.analyzeMode = xboardMode = control.learnOn =
        partnerSet = 0;
    personalityCount = 0;
    // The stream sends piece value commands, and pieceValue outlives this test; the saved copy is
    // put back at the end.
    const std::int32_t savedValues[7] = {pieceValue[0], pieceValue[1], pieceValue[2], pieceValue[3],
                                         pieceValue[4], pieceValue[5], pieceValue[6]};
    GameStream stream(fuzzSeed());
    std::vector<std::string> recent;  // the commands that led to a fault, from a new game
    const int n = fromEnvironment("MARROWICK_FUZZ_COMMANDS", kGameCommands);
    std::string fault;
    testing::internal::CaptureStdout();
    // The loop stops at the first fault, so the last command in the trail is the one after which
    // the board was found wrong.
    for (int i = 0; i < n && fault.empty(); ++i) {
        const std::string line = stream.next();
        const std::string word = line.substr(0, line.find(' '));
        // Taken before the command so that a refused "setboard" or "variant", which leaves the
        // version as it was, does not clear the trail.
        const std::int32_t version = gameBoardVersion;
        handleCommand(line.c_str());
        if (word == "variant") handleCommand("force");
        if ((word == "setboard" || word == "variant") && gameBoardVersion != version) {
            recent.clear();  // the trail starts from the new game or set-up
            // The variant is read from the board after the command, so a set-up is replayed under
            // the right rules. The "setboard" line itself is added below, while a "variant" line
            // is not, as this entry already stands for it.
            recent.push_back(isCrazyhouse(gameBoard) ? "variant crazyhouse" : "variant bughouse");
            recent.push_back("force");
        }
        if (word != "variant") recent.push_back(line);
        // Erasing at index 2 keeps the two opening entries and drops the oldest command after
        // them, which bounds the failure message in a long game.
        if (recent.size() > 400) recent.erase(recent.begin() + 2);
        fault = boardProblem(gameBoard);
        if (fault.empty() && gameBoard.historyIndex < 1) fault = "historyIndex below 1";
    }
    // Capturing ends before the check below, so that its failure message is not swallowed with the
    // commands' output.
    testing::internal::GetCapturedStdout();
    std::string trail;
    for (const std::string& l : recent) trail += l + "\n";
    EXPECT_EQ(fault, "") << "seed " << fuzzSeed() << ", after these commands:\n" << trail;
    for (int t = 0; t < 7; ++t) pieceValue[t] = savedValues[t];
    gameActive = control.forceMode = 0;
    initXboardForTests();
}

}  // namespace
