// Position module: owns the Board record and its encodings, the attack, path and
// king-zone tables built at start-up, the hash keys and the engine's random
// generator, making and unmaking moves in both variants, the new-game reset of a board,
// variant selection, a colour's turn set by hand, and the FEN reader. (The moves
// played on the game board and the whole new game are the search's: they step its
// table age; see search/gameboard.h.)
// The game board, gameBoard, lives here (the search works on its own copy, in its
// worker), and so do the FEN
// writer and the board's consistency check. The encodings (square numbering, move
// word, piece letters) are stated where their types are defined.
//
// The piece operations in makemove.cpp are the only code that changes the board's
// views (pieceOn, colour/type bitboards, rotated bitboards, attack counts, running
// sums, key) piece by piece; the new-game reset and the FEN reader build them whole.
#pragma once

#include <cstdint>
#include <type_traits>

// Squares run up each file: square = file * 8 + rank, so a1 = 0, a2 = 1, ..., a8 = 7,
// b1 = 8, e1 = 32, e8 = 39, h8 = 63 (fileOf and rankOf below). In a bitboard, bit s
// stands for square s.
using Square = int;
using PieceType = int;
using Colour = int;
using Bitboard = std::uint64_t;
// A move word: bits 0-7 the from-square (kDropFrom for a drop), bits 8-15 the
// to-square, bits 16-18 the moving (or dropped) piece's type, bits 19-21 the promotion
// type (0 for none). Castling is the king's move of two files. kNoMove (bit 23) is no
// move; it also ends the generators' lists.
using Move = std::uint32_t;
using HashKey = std::uint64_t;

enum : int { kNone = 0, kPawn = 1, kRook = 2, kKnight = 3, kBishop = 4, kQueen = 5, kKing = 6 };
enum : int { kWhite = 0, kBlack = 1 };

constexpr Square kDropFrom = 64;  // '@': from-square of a drop
constexpr Square kNoEp = 65;      // 'A': no en-passant square
constexpr Move kNoMove = 0x800000;
constexpr int kHistorySize = 1200;  // entries of the per-move arrays
constexpr int kMaxMoves = 512;      // words in every move list
// Hand counts: the key table covers counts 0..kHandKeyCounts-1. Counts 0..16 are
// drawn by the fixed generator; the rest are an extension for bughouse holdings.
constexpr int kHandKeyCounts = 64;
constexpr int kMaxHandCount = kHandKeyCounts - 1;
// Game moves are refused once historyIndex reaches this bound, so that the deepest
// search line (48 plies plus null moves) still fits into the per-move arrays.
constexpr int kMaxGameHistory = kHistorySize - 80;

// The piece letters by type (White's; Black's are the lower-case ones), as FEN, the
// holdings and the move texts write them.
inline constexpr char kPieceLetters[] = " PRNBQK";
inline char pieceLetter(Colour c, PieceType t) {
    return c == kWhite ? kPieceLetters[t] : char(kPieceLetters[t] | 0x20);
}
// The type of a piece letter in either case; kNone for any other character.
PieceType charToPiece(char c);

constexpr bool isMove(Move m) { return m < kNoMove; }
constexpr Square moveFrom(Move m) { return m & 0xFF; }
constexpr Square moveTo(Move m) { return (m >> 8) & 0xFF; }
constexpr PieceType movePiece(Move m) { return (m >> 16) & 7; }
constexpr PieceType movePromotion(Move m) { return (m >> 19) & 7; }
constexpr Move makeMoveWord(Square from, Square to, PieceType piece, PieceType promo = 0) {
    return Move(from) | Move(to) << 8 | Move(piece) << 16 | Move(promo) << 19;
}

// What unmaking a move needs that the move word does not say.
struct UndoRecord {
    std::int16_t savedAttackCount[2][64];  // attackCount before the move
    std::int32_t capturedPiece;            // the type captured (kNone: no capture)
    std::uint8_t savedCastleRight[2][2];
    std::int32_t savedEpSquare;
    HashKey savedHashKey;
    std::uint8_t capturedWasPromoted;  // crazyhouse: the captured piece was a promoted pawn
};

// The rules a board is played under; the values are those the variant has always been
// stored with (1 crazyhouse, 0 bughouse), so a zeroed board counts as bughouse.
enum Variant : std::int32_t { kBughouse = 0, kCrazyhouse = 1 };

struct Board;
using MakeMoveSlot = int (*)(Board&, Move);
using UnmakeMoveSlot = void (*)(Board&);

// A position with the moves that led to it. The per-move arrays are indexed by
// historyIndex: the move made at index n is moveHistory[n], undone from undo[n], and
// leaves historyIndex at n + 1.
struct Board {
    std::int32_t pieceOn[64];               // the piece type on each square (kNone: empty)
    Bitboard colourPieces[2];               // the squares of each colour's pieces
    Bitboard touchedSquares[kHistorySize];  // [n + 1]: squares the move at n newly attacks
    Bitboard rotatedRanks;                  // occupancy with bit rank * 8 + file
    Bitboard rotatedDiagB;                  // occupancy in the B diagonal packing
    Bitboard rotatedDiagA;                  // occupancy in the A diagonal packing
    Bitboard typePieces[7];                 // the squares of each piece type, both colours
    std::int32_t kingSquare[2];
    std::int16_t attackCount[2][64];  // how many of the colour's pieces attack each square
    std::int32_t hand[2][7];          // pieces in hand by colour and type
    std::int32_t sideToMove;
    std::uint8_t castleRight[2][2];  // [colour][0 queen side, 1 king side]
    std::int32_t epSquare;           // the en-passant target square, or kNoEp
    Bitboard promotedPieces;         // crazyhouse: promoted pieces, which return as pawns
    Move moveHistory[kHistorySize];  // the moves made, from the game's first at index 1
    UndoRecord undo[kHistorySize];
    std::int32_t historyIndex;  // the index of the next move (1 at a new game)
    HashKey hashKey;            // the position's key (positionKey)
    Variant variant;            // kCrazyhouse or kBughouse: what the make and unmake slots follow
    MakeMoveSlot makeMove;      // the variant's rules: crazyhouse or bughouse
    UnmakeMoveSlot unmakeMove;
    std::int32_t material;     // the running material sum from White's side (verify.cpp)
    std::int32_t squareBonus;  // the running square-table sum from White's side
};
static_assert(std::is_trivially_copyable_v<Board>, "a Board is copied byte for byte");

extern Board gameBoard;

// ---- Small accessors -------------------------------------------------------------
constexpr int fileOf(Square s) { return (s >> 3) & 7; }
constexpr int rankOf(Square s) { return s & 7; }
constexpr Colour opposite(Colour c) { return 1 - c; }
inline PieceType pieceOn(const Board& b, Square s) { return b.pieceOn[s]; }
inline int handCount(const Board& b, Colour c, PieceType t) { return b.hand[c][t]; }
inline int historyIndex(const Board& b) { return b.historyIndex; }
inline Colour sideToMove(const Board& b) { return b.sideToMove; }
// That colour is to move and no en-passant square is open, with the key kept exact
// (the game board's colour commands; see takeBack for what they mean to the record).
void setSideToMove(Board& b, Colour c);
// The colour of the piece on an occupied square.
inline Colour colourOn(const Board& b, Square s) { return (b.colourPieces[kBlack] >> s) & 1; }
inline Bitboard occupied(const Board& b) { return b.colourPieces[0] | b.colourPieces[1]; }

// Hand operations (keep material and, with withKey, the key in step).
void addToHand(Board& b, Colour c, PieceType t, bool withKey);
void setHandCount(Board& b, Colour c, PieceType t, int count);

// ---- Tables (built once by buildTables) --------------------------------------------
extern Bitboard squareBit[65];
extern Bitboard pawnAttacks[2][64];
extern Bitboard knightAttacks[64];
extern Bitboard kingAttacks[64];
extern Bitboard rookSteps[64];
extern Bitboard bishopSteps[64];
extern Bitboard fileAttacks[64][256];
extern Bitboard rankAttacks[64][256];
extern Bitboard diagAttacksA[64][256];
extern Bitboard diagAttacksB[64][256];
extern std::int32_t slidingType[64][64];
extern Bitboard pathTo[64][64];
extern Bitboard beyond[64][64];
extern Bitboard kingZone[64][2];

// Diagonal packing (constant data). a8-h1-direction diagonals are numbered
// d = file + rank, a1-h8-direction ones d = (7 - file) + rank; within a diagonal the
// squares take consecutive bits from the diagonal's start bit, by falling file in the
// A packing and rising file in the B packing.
struct DiagPacking {
    std::int32_t indexA[64], indexB[64], shiftA[64], shiftB[64];
};
constexpr DiagPacking makeDiagPacking() {
    constexpr int start[15] = {0, 1, 3, 10, 14, 19, 25, 32, 40, 47, 53, 6, 58, 61, 63};
    DiagPacking p{};
    for (int s = 0; s < 64; ++s) {
        int f = s >> 3, r = s & 7;
        int dA = f + r, dB = 7 - f + r;
        p.indexA[s] = start[dA] + ((dA < 7 ? dA : 7) - f);
        p.indexB[s] = start[dB] + ((dB < 7 ? dB : 7) - (7 - f));
        p.shiftA[s] = start[dA];
        p.shiftB[s] = start[dB];
    }
    return p;
}
inline constexpr DiagPacking diagPacking = makeDiagPacking();
inline constexpr const std::int32_t (&diagIndexA)[64] = diagPacking.indexA;
inline constexpr const std::int32_t (&diagIndexB)[64] = diagPacking.indexB;
inline constexpr const std::int32_t (&diagShiftA)[64] = diagPacking.shiftA;
inline constexpr const std::int32_t (&diagShiftB)[64] = diagPacking.shiftB;
static_assert(diagIndexA[0] == 0 && diagIndexA[8] == 1 && diagIndexA[1] == 2);
static_assert(diagIndexA[24] == 10 && diagIndexA[3] == 13 && diagIndexA[60] == 6);
static_assert(diagIndexA[39] == 9 && diagIndexA[63] == 63);
static_assert(diagIndexB[0] == 32 && diagIndexB[56] == 0 && diagIndexB[63] == 39);
static_assert(diagShiftA[7] == 32 && diagShiftB[0] == 32);

void buildTables();

inline int popCount(Bitboard b) { return __builtin_popcountll(b); }
inline Square lowestSquare(Bitboard b) { return __builtin_ctzll(b); }

inline Bitboard fileLine(const Board& b, Square s) {
    return fileAttacks[s][(occupied(b) >> (fileOf(s) * 8)) & 0xFF];
}
inline Bitboard rankLine(const Board& b, Square s) {
    return rankAttacks[s][(b.rotatedRanks >> (rankOf(s) * 8)) & 0xFF];
}
inline Bitboard diagLineA(const Board& b, Square s) {
    return diagAttacksA[s][(b.rotatedDiagA >> diagShiftA[s]) & 0xFF];
}
inline Bitboard diagLineB(const Board& b, Square s) {
    return diagAttacksB[s][(b.rotatedDiagB >> diagShiftB[s]) & 0xFF];
}
inline Bitboard rookAttacksFrom(const Board& b, Square s) {
    return rankLine(b, s) | fileLine(b, s);
}
inline Bitboard bishopAttacksFrom(const Board& b, Square s) {
    return diagLineB(b, s) | diagLineA(b, s);
}
// Attack set of a rook, knight, bishop, queen or king (types 2-6) under the board's
// occupancy.
inline Bitboard attacksFrom(const Board& b, PieceType t, Square s) {
    switch (t) {
        case kRook:
            return rookAttacksFrom(b, s);
        case kKnight:
            return knightAttacks[s];
        case kBishop:
            return bishopAttacksFrom(b, s);
        case kQueen:
            return rookAttacksFrom(b, s) | bishopAttacksFrom(b, s);
        default:
            return kingAttacks[s];
    }
}
inline Bitboard pawnAttacksFrom(Colour c, Square s) { return pawnAttacks[c][s]; }
Bitboard contactSquares(PieceType t, Square s);
// Pawns, knights, bishops, rooks and queens of both colours attacking s (no kings).
Bitboard attackersOf(const Board& b, Square s);
// Squares the colour's sliders would attack beyond s if s were empty; asked while s
// is empty.
Bitboard xrayThrough(const Board& b, Colour c, Square s);

// ---- Hash keys and the random generator --------------------------------------------
extern HashKey pieceKey[2][7][64];
extern HashKey handKey[2][7][kHandKeyCounts];
extern HashKey epKey[66];
extern HashKey castleKey[4];

// The engine's only random source: the classic 15-bit linear congruential generator.
void seedRandom(std::uint32_t seed);
int randomDraw();  // 0..32767

void fillKeyTables();  // fixed seed, fixed order; re-seeds from the time afterwards
void initHashKey(Board& b);
inline void togglePieceKey(Board& b, Colour c, PieceType t, Square s) {
    b.hashKey ^= pieceKey[c][t][s];
}
inline void handKeyUp(Board& b, Colour c, PieceType t) { b.hashKey ^= handKey[c][t][b.hand[c][t]]; }
inline void handKeyDown(Board& b, Colour c, PieceType t) {
    b.hashKey ^= handKey[c][t][b.hand[c][t] + 1];
}
inline void toggleCastleKey(Board& b, Colour c, int side) { b.hashKey ^= castleKey[c * 2 + side]; }
inline void toggleEpKey(Board& b, Square s) { b.hashKey ^= epKey[s]; }
// The key every position reached from a new game carries: the start key XOR the
// start position's XOR-sum XOR the position's XOR-sum.
HashKey positionKey(const Board& b);

// ---- Making and unmaking moves -----------------------------------------------------
int makeCrazyhouse(Board& b, Move m);
void unmakeCrazyhouse(Board& b);
int makeBughouse(Board& b, Move m);
void unmakeBughouse(Board& b);
inline int makeMove(Board& b, Move m) { return b.makeMove(b, m); }
inline void unmakeMove(Board& b) { b.unmakeMove(b); }
void makeNullMove(Board& b);
void unmakeNullMove(Board& b);

// Piece operations (exposed for tests and the hand/set-up code).
Bitboard removePiece(Board& b, Colour c, PieceType t, Square s, bool withKey, bool withAttacks);
Bitboard addPiece(Board& b, Colour c, PieceType t, Square s, bool withKey, bool withAttacks);

// Whole-board rebuilds (new game, FEN set-up, the consistency check).
void computeAttackCounts(const Board& b, std::int16_t out[2][64]);
void rebuildViews(Board& b);  // typePieces and rotated sets from pieceOn + colourPieces

// ---- New game, copy, variant ---------------------------------------------------------
// The board carries its variant: every rule that differs between the two is asked of
// the board it applies to. The game's variant is the game board's; the search board
// takes it with its copy. resetBoard keeps the board's variant.
// The start position with empty hands, White to move, and the bughouse state of a new
// game (newGame in search/gameboard.h
// adds what the search starts a game with).
void resetBoard(Board& b);
void selectVariant(Board& b, Variant v);  // the variant and the make and unmake slots
inline void selectCrazyhouse(Board& b) { selectVariant(b, kCrazyhouse); }
inline void selectBughouse(Board& b) { selectVariant(b, kBughouse); }
inline bool isCrazyhouse(const Board& b) { return b.variant == kCrazyhouse; }
void copyBoard(const Board& from, Board& to);

// ---- FEN -------------------------------------------------------------------------------
// Sets up b from a crazyhouse FEN under the rules the board's slots select. On
// success returns 0; on a malformed FEN returns -1, leaves b unchanged and writes
// "Error (bad FEN): <fault>" (no line feed) into error (at least 128 bytes).
int setupFen(Board& b, const char* fen, char* error, int errorSize);
// Writes the board as a FEN with bracketed holdings; returns the length.
int boardToFen(const Board& b, char* out, int outSize);

// ---- Consistency check -------------------------------------------------------------
// Recomputes attack counts, bitboard views, material, square bonus and key from the
// pieces and hands; returns 1 when all agree, else 0 with the first difference in why.
int verifyBoard(const Board& b, char* why, int whySize);
// The material sum a board of this variant holds for its pieces and hands.
int materialFromScratch(const Board& b);
int squareBonusFromScratch(const Board& b);
