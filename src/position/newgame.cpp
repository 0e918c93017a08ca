// The board's new-game reset, variant selection and board copy.
#include <cstring>

#include "platform/platform.h"
#include "position/board.h"
#include "position/bughouse.h"

namespace {

// Uses the same bit for each square as flipOccupancy in makemove.cpp; the two must agree, as later
// moves XOR into the sets built here.
void rebuildRotated(Board& b) {
    b.rotatedRanks = b.rotatedDiagA = b.rotatedDiagB = 0;
    for (Bitboard occ = occupied(b); occ; occ &= occ - 1) {
        Square s = lowestSquare(occ);
        b.rotatedRanks |= Bitboard(1) << (rankOf(s) * 8 + fileOf(s));
        b.rotatedDiagB |= Bitboard(1) << diagIndexB[s];
        b.rotatedDiagA |= Bitboard(1) << diagIndexA[s];
    }
}

}  // namespace

// Attack counts from scratch: for each square, the pieces of each colour among its
// attackers, kings included.
void computeAttackCounts(const Board& b, std::int16_t out[2][64]) {
    for (Square s = 0; s < 64; ++s) {
        Bitboard att = (kingAttacks[s] & b.typePieces[kKing]) | attackersOf(b, s);
        out[kWhite][s] = std::int16_t(popCount(att & b.colourPieces[kWhite]));
        out[kBlack][s] = std::int16_t(popCount(att & b.colourPieces[kBlack]));
    }
}

// Fills the bitboard views and rotated sets from pieceOn and the colour sets.
void rebuildViews(Board& b) {
    for (auto& t : b.typePieces) t = 0;
    for (Square s = 0; s < 64; ++s)
        if (b.pieceOn[s]) b.typePieces[b.pieceOn[s]] |= squareBit[s];
    rebuildRotated(b);
}

// Sets up the start position and clears the sitting flags of the last game; the variant and its
// move functions stay as selected. The views must be rebuilt before the attack counts are taken
// from them.
void resetBoard(Board& b) {
    bughouseState.partnerSaidGo = 0;
    bughouseState.askedPartnerToSit = 0;
    bughouseState.sitAnnounced = 0;
    bughouseState.partnerBoardStill = 0;
    bughouseState.partnerSitting =
        bughouseState.partnerPiecesAtStart ? 0 : 1;  // see the "partnerpieces" setting
    b.historyIndex = 1;
    b.sideToMove = kWhite;
    b.squareBonus = 0;
    std::memset(b.castleRight, 1, sizeof b.castleRight);
    b.epSquare = kNoEp;
    bughouseState.engineSitting = 0;
    b.promotedPieces = 0;

    // A square's bit is file * 8 + rank, so a rank is every eighth bit and a shift by one goes up
    // a rank.
    constexpr Bitboard rank1 = 0x0101010101010101ull, rank2 = rank1 << 1;
    constexpr Bitboard rank7 = rank1 << 6, rank8 = rank1 << 7;
    b.colourPieces[kWhite] = rank1 | rank2;
    b.colourPieces[kBlack] = rank7 | rank8;
    const PieceType backRank[8] = {kRook, kKnight, kBishop, kQueen, kKing, kBishop, kKnight, kRook};
    for (Square s = 0; s < 64; ++s) b.pieceOn[s] = kNone;
    for (int f = 0; f < 8; ++f) {
        b.pieceOn[f * 8 + 0] = backRank[f];
        b.pieceOn[f * 8 + 1] = kPawn;
        b.pieceOn[f * 8 + 6] = kPawn;
        b.pieceOn[f * 8 + 7] = backRank[f];
    }
    rebuildViews(b);
    for (Colour c = 0; c < 2; ++c)
        for (PieceType t = kPawn; t <= kQueen; ++t) setHandCount(b, c, t, 0);
    b.kingSquare[kWhite] = 32;
    b.kingSquare[kBlack] = 39;
    computeAttackCounts(b, b.attackCount);
    b.material = 0;
    // Comes last because it reads the finished position: pieces, rights, hands and en-passant
    // square become the base from which positionKey derives later keys.
    initHashKey(b);
}

void selectVariant(Board& b, Variant v) {
    b.variant = v;
    b.makeMove = v == kCrazyhouse ? makeCrazyhouse : makeBughouse;
    b.unmakeMove = v == kCrazyhouse ? unmakeCrazyhouse : unmakeBughouse;
}

// Copies the whole record bytewise, history and move functions included, so from and to must be
// different boards.
void copyBoard(const Board& from, Board& to) { std::memcpy(&to, &from, sizeof(Board)); }

// An en-passant right belongs to the side that was to move, so it lapses. If there was none, the
// two toggles cancel and the key stays as it was.
void setSideToMove(Board& b, Colour c) {
    toggleEpKey(b, b.epSquare);
    b.epSquare = kNoEp;
    toggleEpKey(b, kNoEp);
    b.sideToMove = c;
}
