// Match runner, referee module: owns the two boards of a four-player bughouse game as
// the referee sees them, judges every move on its own copy (legality, the bughouse mate
// rule, passing captured pieces to the partner's hand), writes the holdings the
// engines of a board are sent, the moves in algebraic notation and the game file.
//
// Seats: 0 white on board A, 1 black on board A, 2 white on board B, 3 black on board
// B. Partners sit at s and 3 - s, so team 0 is seats 0 and 3 (white on A, black on B)
// and team 1 is seats 1 and 2. A piece taken by white on A goes to black's hand on B.
//
// The boards run the bughouse rules of the engine; the referee marks promoted pieces in
// each board's promotedPieces itself and puts every captured piece into the partner's
// hand on the other board (a promoted one as a pawn).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "position/board.h"

constexpr int kSeats = 4;
inline int seatBoard(int seat) { return seat / 2; }
inline Colour seatColour(int seat) { return seat % 2; }
inline int seatOf(int board, Colour c) { return board * 2 + c; }
inline int partnerSeat(int seat) { return 3 - seat; }
inline int seatTeam(int seat) { return seat == 0 || seat == 3 ? 0 : 1; }
const char* seatName(int seat);  // "A-white", "A-black", "B-white", "B-black"

// Builds the engine's tables (once per process) and selects the bughouse mate rule.
void refereeInit();
// The same for a referee of crazyhouse games: every check without a legal move mates.
void refereeInitCrazyhouse();

struct RecordedMove {
    int board;
    Colour colour;
    int number;         // the move number on its board
    std::string san;    // algebraic notation with + and #
    std::string coord;  // coordinate notation as the engines speak it
    int clockAfterMs;   // the mover's clock after the move
    double atMs;        // milliseconds since the game began
};

struct RefereeGame {
    Board board[2];
    std::vector<RecordedMove> moves;
};

// Why a board move was refused.
enum class MoveFault { None, NotAMove, Illegal };

struct MoveOutcome {
    MoveFault fault = MoveFault::None;
    Move move = kNoMove;
    PieceType passed = kNone;  // the piece that went to the other board (pawn for a promoted one)
    bool mates = false;        // the side to move on this board is now mated
    std::string san;
};

// Both boards at the start position, empty hands.
void newRefereeGame(RefereeGame& g);

// Reads text (coordinates, drops, castling or algebraic notation) on the board and,
// when it is a legal move of the side to move there, plays it and passes any capture
// on. Changes nothing when the move is refused.
MoveOutcome refereeMove(RefereeGame& g, int board, const char* text);

// 1 when the side to move on the board is mated under the rule of the board's variant:
// in check and no legal move, and in bughouse also no drop could parry the check.
int refereeMated(Board& b);
int legalMoveCount(Board& b);

// "[PNB] [q]": white's hand in capitals, black's in small letters, pawns first.
std::string holdingText(const Board& b);

// Algebraic notation of a legal move of the side to move ("Nbd7", "exd5", "e8=Q",
// "O-O", "N@f3"), with "+" or "#" when the move checks or mates under the board's rule.
std::string moveToSan(Board& b, Move m);

std::string refereeFen(const Board& b);

// A game file's tag pair [NAME "VALUE"], with quotes and backslashes escaped.
void writeTag(std::FILE* f, const char* name, const std::string& value);

// The game record ([Tag "value"] headers, then the moves of both boards in the order
// played, numbered 1A. 1a. 1B. 1b., each with the mover's clock in seconds as a
// comment, then the result and a comment saying how the game ended).
struct GameHeader {
    std::string event, site, date, timeControl;
    std::string player[kSeats];
    std::string result;       // "1-0" (team of white on A won), "0-1", "1/2-1/2"
    std::string termination;  // free text: "B-black mated", "A-white lost on time", ...
};
void writeGameFile(std::FILE* file, const GameHeader& h, const RefereeGame& g);
