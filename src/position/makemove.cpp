// Making and unmaking moves under crazyhouse and bughouse rules, the null move, and
// the piece operations: the only code that changes the board's views piece by piece.
#include <cstring>

#include "position/board.h"
#include "position/values.h"

namespace {

// The five bits a piece occupies: colour set, type set and the three rotated views.
struct OccupancyBits {
    Bitboard rank, diagB, diagA;
};
// The rank view swaps file and rank, so that the eight squares of a rank become neighbouring bits:
// e4 is square 4 * 8 + 3 = 35 and its bit is 3 * 8 + 4 = 28.
constexpr OccupancyBits occupancyBits(Square s) {
    return {Bitboard(1) << (rankOf(s) * 8 + fileOf(s)), Bitboard(1) << diagIndexB[s],
            Bitboard(1) << diagIndexA[s]};
}
struct OccupancyTable {
    OccupancyBits bits[64];
};
constexpr OccupancyTable makeOccupancyTable() {
    OccupancyTable t{};
    for (Square s = 0; s < 64; ++s) t.bits[s] = occupancyBits(s);
    return t;
}
constexpr OccupancyTable kOccupancy = makeOccupancyTable();

// XOR both sets and clears, so call it exactly once each time s changes between empty and
// occupied. A capture leaves s occupied and must not call it.
inline void flipOccupancy(Board& b, Square s) {
    const OccupancyBits& o = kOccupancy.bits[s];
    b.rotatedRanks ^= o.rank;
    b.rotatedDiagB ^= o.diagB;
    b.rotatedDiagA ^= o.diagA;
}

inline void sumsGain(Board& b, Colour c, PieceType t, Square s) {
    if (c == kWhite) {
        b.material += pieceValue[t];
        b.squareBonus += squareTable[kWhite][t][s];
    } else {
        b.material -= pieceValue[t];
        b.squareBonus -= squareTable[kBlack][t][s];
    }
}
inline void sumsLose(Board& b, Colour c, PieceType t, Square s) {
    if (c == kWhite) {
        b.material -= pieceValue[t];
        b.squareBonus -= squareTable[kWhite][t][s];
    } else {
        b.material += pieceValue[t];
        b.squareBonus += squareTable[kBlack][t][s];
    }
}

inline Bitboard pieceAttacks(const Board& b, Colour c, PieceType t, Square s) {
    return t == kPawn ? pawnAttacks[c][s] : attacksFrom(b, t, s);
}

// Adds one to the colour's count on each square the piece attacks. uncountAttacks must find the
// same set again, which holds only if xrayAdjust has followed every change of occupancy in
// between.
inline Bitboard countAttacks(Board& b, Colour c, PieceType t, Square s) {
    Bitboard a = pieceAttacks(b, c, t, s);
    std::int16_t* count = b.attackCount[c];
    for (Bitboard x = a; x; x &= x - 1) ++count[lowestSquare(x)];
    return a;
}
inline Bitboard uncountAttacks(Board& b, Colour c, PieceType t, Square s) {
    Bitboard a = pieceAttacks(b, c, t, s);
    std::int16_t* count = b.attackCount[c];
    for (Bitboard x = a; x; x &= x - 1) --count[lowestSquare(x)];
    return a;
}

// With s empty: every slider of either colour that reaches s sees delta more (or
// less) squares beyond it. Same result as xrayThrough for both colours.
inline void xrayAdjust(Board& b, Square s, int delta) {
    const Bitboard* tp = b.typePieces;
    const Bitboard rq = tp[kRook] | tp[kQueen];
    const Bitboard bq = tp[kBishop] | tp[kQueen];
    const Bitboard lines[4] = {fileLine(b, s), rankLine(b, s), diagLineA(b, s), diagLineB(b, s)};
    for (int i = 0; i < 4; ++i) {
        // Sliders are found by looking outwards from s. With a rook on a1, a4 just emptied and the
        // next piece on a7, the file line from a4 meets the rook, and beyond cut to that line
        // gives a5, a6 and a7, the squares that change by delta.
        for (Bitboard g = lines[i] & (i < 2 ? rq : bq); g; g &= g - 1) {
            Square from = lowestSquare(g);
            std::int16_t* count = b.attackCount[colourOn(b, from)];
            for (Bitboard x = beyond[from][s] & lines[i]; x; x &= x - 1)
                count[lowestSquare(x)] += delta;
        }
    }
}

// Takes a piece off s; it must stand there, as the XORs would otherwise set bits. Unmaking turns
// both flags off because it copies the key and the attack counts back from the undo record.
// Returns the squares the piece attacked, or 0 without attacks.
template <bool withKey, bool withAttacks>
inline Bitboard removePieceT(Board& b, Colour c, PieceType t, Square s) {
    b.pieceOn[s] = kNone;
    sumsLose(b, c, t, s);
    b.colourPieces[c] ^= squareBit[s];
    b.typePieces[t] ^= squareBit[s];
    flipOccupancy(b, s);
    Bitboard a = 0;
    if constexpr (withAttacks) {
        a = uncountAttacks(b, c, t, s);
        xrayAdjust(b, s, +1);
    }
    if constexpr (withKey) togglePieceKey(b, c, t, s);
    return a;
}

// The mirror of removePieceT, for an empty s. The attack work comes before the occupancy changes
// because xrayAdjust has to see s still empty.
template <bool withKey, bool withAttacks>
inline Bitboard addPieceT(Board& b, Colour c, PieceType t, Square s) {
    b.pieceOn[s] = t;
    sumsGain(b, c, t, s);
    Bitboard a = 0;
    if constexpr (withAttacks) {
        a = countAttacks(b, c, t, s);
        // Only a square someone attacks can have sliders reaching it.
        if (b.attackCount[kWhite][s] | b.attackCount[kBlack][s]) xrayAdjust(b, s, -1);
    }
    b.colourPieces[c] ^= squareBit[s];
    b.typePieces[t] ^= squareBit[s];
    flipOccupancy(b, s);
    if constexpr (withKey) togglePieceKey(b, c, t, s);
    return a;
}

// A capture: the square stays occupied, so no x-ray changes.
template <bool withKey, bool withAttacks>
inline Bitboard replacePieceT(Board& b, Colour oc, PieceType ot, Colour nc, PieceType nt,
                              Square s) {
    b.pieceOn[s] = nt;
    sumsLose(b, oc, ot, s);
    sumsGain(b, nc, nt, s);
    b.colourPieces[oc] ^= squareBit[s];
    b.typePieces[ot] ^= squareBit[s];
    Bitboard a = 0;
    if constexpr (withAttacks) uncountAttacks(b, oc, ot, s);
    b.colourPieces[nc] ^= squareBit[s];
    b.typePieces[nt] ^= squareBit[s];
    if constexpr (withAttacks) a = countAttacks(b, nc, nt, s);
    if constexpr (withKey) {
        togglePieceKey(b, oc, ot, s);
        togglePieceKey(b, nc, nt, s);
    }
    return a;
}

// Moves a piece; with attacks it records the squares newly attacked from the
// to-square in touchedSquares at n + 1.
template <bool withKey, bool withAttacks>
inline void movePieceT(Board& b, Colour c, PieceType t, Square from, Square to) {
    // The piece is lifted first so that it does not block its own lines. A rook going from a1 to
    // a4 on an otherwise empty board newly attacks a1 and b4 to h4; the rest of its file it
    // attacked before.
    if constexpr (withAttacks) {
        Bitboard r = removePieceT<withKey, true>(b, c, t, from);
        Bitboard a = addPieceT<withKey, true>(b, c, t, to);
        b.touchedSquares[b.historyIndex + 1] = ~r & a;
    } else {
        removePieceT<withKey, false>(b, c, t, from);
        addPieceT<withKey, false>(b, c, t, to);
    }
}

// The key is toggled only while the right is held, so a second call changes nothing; a toggle too
// many would put the right back into the key.
inline void loseRight(Board& b, Colour c, int side) {
    if (b.castleRight[c][side]) toggleCastleKey(b, c, side);
    b.castleRight[c][side] = 0;
}

// The rook's step of castling. A promoted rook (set up by FEN) keeps its mark, so that
// its capture still gives a pawn.
template <bool crazyhouse, bool make>
inline void castleRook(Board& b, Colour c, Square from, Square to) {
    movePieceT<make, make>(b, c, kRook, from, to);
    if constexpr (crazyhouse) {
        if (b.promotedPieces & squareBit[from]) b.promotedPieces ^= squareBit[from] | squareBit[to];
    }
}

// Plays m without testing its legality and returns the new history index. What unmakeVariant
// cannot work out from the move goes into undo[n] before the pieces change.
template <bool crazyhouse>
int makeVariant(Board& b, Move m) {
    const Square f = moveFrom(m), t = moveTo(m);
    const PieceType p = movePiece(m), q = movePromotion(m);
    const Colour S = b.sideToMove, O = opposite(S);
    const int n = b.historyIndex;
    UndoRecord& u = b.undo[n];

    std::uint8_t wasPromoted = 0;
    if constexpr (crazyhouse) {
        // The captured piece's mark goes first. If a marked piece takes a marked one, the XOR
        // below would otherwise clear the mark on t instead of setting it.
        if (b.promotedPieces & squareBit[t]) {
            b.promotedPieces ^= squareBit[t];
            wasPromoted = 1;
        }
        if (b.promotedPieces & squareBit[f]) b.promotedPieces ^= squareBit[f] | squareBit[t];
    }

    std::memcpy(u.savedCastleRight, b.castleRight, sizeof b.castleRight);
    std::memcpy(u.savedAttackCount, b.attackCount, sizeof b.attackCount);
    u.savedEpSquare = b.epSquare;
    u.savedHashKey = b.hashKey;
    if constexpr (crazyhouse) u.capturedWasPromoted = wasPromoted;

    // En passant becomes an ordinary capture: the enemy pawn is first pulled back onto t. For
    // e5xd6 the pawn on 28 (d5) moves to 29 (d6), and x then reads kPawn.
    if (p == kPawn && f != kDropFrom && t == b.epSquare)
        movePieceT<true, true>(b, O, kPawn, S == kWhite ? t - 1 : t + 1, t);

    const PieceType x = b.pieceOn[t];
    u.capturedPiece = x;

    if (f == kDropFrom) {
        b.touchedSquares[n + 1] = addPieceT<true, true>(b, S, p, t);
        b.hand[S][p] -= 1;
        b.material += S == kWhite ? -pieceValue[p] : pieceValue[p];
        handKeyDown(b, S, p);
        toggleEpKey(b, b.epSquare);
        toggleEpKey(b, kNoEp);
        b.epSquare = kNoEp;
    } else {
        if (x != kNone) {
            Bitboard r = removePieceT<true, true>(b, S, p, f);
            Bitboard a = replacePieceT<true, true>(b, O, x, S, p, t);
            b.touchedSquares[n + 1] = ~r & a;
            if constexpr (crazyhouse) {
                // The piece changes sides into the capturer's hand; material already
                // moved by its value when it left the board.
                PieceType gained = wasPromoted ? kPawn : x;
                b.hand[S][gained] += 1;
                handKeyUp(b, S, gained);
            }
        } else {
            movePieceT<true, true>(b, S, p, f, t);
        }
        if (q != kNone) {
            Bitboard r = removePieceT<true, true>(b, S, kPawn, t);
            Bitboard a = addPieceT<true, true>(b, S, q, t);
            b.touchedSquares[n + 1] = ~r & a;
            if constexpr (crazyhouse) b.promotedPieces |= squareBit[t];
        }
        toggleEpKey(b, b.epSquare);
        b.epSquare = kNoEp;
        // With the king on its home square, the rooks stand 24 above it and 32 below: from e1 = 32
        // that is h1 = 56 and a1 = 0. If the king has moved, both rights are gone and loseRight
        // does nothing.
        if (x == kRook) {
            const Square k = b.kingSquare[O];
            if (t == k + 24)
                loseRight(b, O, 1);
            else if (t == k - 32)
                loseRight(b, O, 0);
        }
        if (p == kKing) {
            // Only castling moves a king two files, 16 squares. From e1 to g1, 32 to 48, the rook
            // goes from 56 (h1) to 40 (f1); when the king goes to c1 it moves from 0 (a1) to 24
            // (d1).
            if (t == f + 16) castleRook<crazyhouse, true>(b, S, f + 24, f + 8);
            if (f == t + 16) castleRook<crazyhouse, true>(b, S, f - 32, f - 8);
            loseRight(b, S, 1);
            loseRight(b, S, 0);
            b.kingSquare[S] = t;
        } else if (p == kRook) {
            if (f == (S == kWhite ? 0 : 7)) loseRight(b, S, 0);
            if (f == (S == kWhite ? 56 : 63)) loseRight(b, S, 1);
        } else if (p == kPawn) {
            // A double step sets the square passed over: e2 to e4, 33 to 35, gives 34 (e3). The
            // old square's key was toggled out above and the new one, or kNoEp, goes in below.
            if (t == f + 2) b.epSquare = t - 1;
            if (f == t + 2) b.epSquare = t + 1;
        }
        toggleEpKey(b, b.epSquare);
    }
    b.sideToMove = O;
    b.moveHistory[n] = m;
    b.historyIndex = n + 1;
    return n + 1;
}

// Undoes the last move. Pieces are moved back without key or attack updates, as both are restored
// whole from undo[n]; material and squareBonus are not saved and come back through the piece
// operations.
template <bool crazyhouse>
void unmakeVariant(Board& b) {
    const int n = --b.historyIndex;
    const Colour S = opposite(b.sideToMove), O = b.sideToMove;
    b.sideToMove = S;
    const Move m = b.moveHistory[n];
    const Square f = moveFrom(m), t = moveTo(m);
    const PieceType p = movePiece(m), q = movePromotion(m);
    const UndoRecord& u = b.undo[n];
    const PieceType x = u.capturedPiece;

    if (f == kDropFrom) {
        removePieceT<false, false>(b, S, p, t);
        b.hand[S][p] += 1;
        b.material += S == kWhite ? pieceValue[p] : -pieceValue[p];
        b.epSquare = u.savedEpSquare;
        b.hashKey = u.savedHashKey;
        std::memcpy(b.attackCount, u.savedAttackCount, sizeof b.attackCount);
        return;
    }
    if (p == kKing) {
        if (t == f + 16) castleRook<crazyhouse, false>(b, S, f + 8, f + 24);
        if (f == t + 16) castleRook<crazyhouse, false>(b, S, f - 8, f - 32);
        b.kingSquare[S] = f;
    }
    // The pawn returns to t first, then steps back with the code for ordinary moves. The mark must
    // go before the next test, which would carry it to f.
    if (q != kNone) {
        removePieceT<false, false>(b, S, q, t);
        addPieceT<false, false>(b, S, kPawn, t);
        if constexpr (crazyhouse) b.promotedPieces ^= squareBit[t];
    }
    if constexpr (crazyhouse) {
        if (b.promotedPieces & squareBit[t]) b.promotedPieces ^= squareBit[t] | squareBit[f];
    }
    if (x != kNone) {
        replacePieceT<false, false>(b, S, p, O, x, t);
        addPieceT<false, false>(b, S, p, f);
        if constexpr (crazyhouse) {
            if (u.capturedWasPromoted) {
                b.hand[S][kPawn] -= 1;
                b.promotedPieces |= squareBit[t];
            } else {
                b.hand[S][x] -= 1;
            }
        }
    } else {
        movePieceT<false, false>(b, S, p, t, f);
    }
    std::memcpy(b.attackCount, u.savedAttackCount, sizeof b.attackCount);
    std::memcpy(b.castleRight, u.savedCastleRight, sizeof b.castleRight);
    b.epSquare = u.savedEpSquare;
    b.hashKey = u.savedHashKey;
    // Only en passant captures a pawn on the saved en-passant square, so this test needs epSquare
    // restored first. The pawn pulled onto t goes back to where it stood: a white one from 34 (e3)
    // to 35 (e4).
    if (x == kPawn && b.epSquare == t) {
        if (S == kBlack)
            movePieceT<false, false>(b, kWhite, kPawn, t, t + 1);
        else
            movePieceT<false, false>(b, kBlack, kPawn, t, t - 1);
    }
}

}  // namespace

Bitboard removePiece(Board& b, Colour c, PieceType t, Square s, bool withKey, bool withAttacks) {
    if (withKey)
        return withAttacks ? removePieceT<true, true>(b, c, t, s)
                           : removePieceT<true, false>(b, c, t, s);
    return withAttacks ? removePieceT<false, true>(b, c, t, s)
                       : removePieceT<false, false>(b, c, t, s);
}

Bitboard addPiece(Board& b, Colour c, PieceType t, Square s, bool withKey, bool withAttacks) {
    if (withKey)
        return withAttacks ? addPieceT<true, true>(b, c, t, s) : addPieceT<true, false>(b, c, t, s);
    return withAttacks ? addPieceT<false, true>(b, c, t, s) : addPieceT<false, false>(b, c, t, s);
}

int makeCrazyhouse(Board& b, Move m) { return makeVariant<true>(b, m); }
void unmakeCrazyhouse(Board& b) { unmakeVariant<true>(b); }
int makeBughouse(Board& b, Move m) { return makeVariant<false>(b, m); }
void unmakeBughouse(Board& b) { unmakeVariant<false>(b); }

// Passes the turn. No piece moves, so only the en-passant square is saved and no square counts as
// newly attacked. moveHistory is not written, so this must be undone by unmakeNullMove and not by
// b.unmakeMove.
void makeNullMove(Board& b) {
    const int n = b.historyIndex;
    b.undo[n].savedEpSquare = b.epSquare;
    b.sideToMove = opposite(b.sideToMove);
    b.epSquare = kNoEp;
    b.historyIndex = n + 1;
    b.touchedSquares[n + 1] = 0;
}

void unmakeNullMove(Board& b) {
    const int n = --b.historyIndex;
    b.sideToMove = opposite(b.sideToMove);
    b.epSquare = b.undo[n].savedEpSquare;
}
