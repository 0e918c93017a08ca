// Hash key tables, drawn from a fixed seed in a fixed order, and the engine's random
// generator.
#include <ctime>

#include "position/board.h"

HashKey pieceKey[2][7][64];
HashKey handKey[2][7][kHandKeyCounts];
HashKey epKey[66];
HashKey castleKey[4];

namespace {

std::uint32_t randomState = 1;

HashKey drawKey() {
    HashKey r1 = randomDraw(), r2 = randomDraw(), r3 = randomDraw(), r4 = randomDraw();
    return r1 << 48 | r2 << 32 | r3 << 16 | r4;
}

// Keys of hand counts above 16 (reachable only through bughouse holdings): a fixed
// mix of colour, type and count, so that they are the same in every run.
HashKey extendedHandKey(Colour c, PieceType t, int count) {
    std::uint64_t z = 0x9E3779B97F4A7C15ull *
                      std::uint64_t(1 + c * 7 * kHandKeyCounts + t * kHandKeyCounts + count);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

HashKey startKey = 0;
HashKey startXor = 0;  // XOR-sum of the start position, see positionKey

}  // namespace

void seedRandom(std::uint32_t seed) { randomState = seed; }

int randomDraw() {
    randomState = randomState * 214013u + 2531011u;
    return (randomState >> 16) & 0x7FFF;
}

void fillKeyTables() {
    seedRandom(80180);
    for (Colour c = 0; c < 2; ++c)
        for (PieceType t = 1; t <= 6; ++t)
            for (Square s = 0; s < 64; ++s) pieceKey[c][t][s] = drawKey();
    for (Colour c = 0; c < 2; ++c)
        for (PieceType t = 1; t <= 6; ++t)
            for (int n = 0; n <= 16; ++n) handKey[c][t][n] = drawKey();
    for (int s = 0; s < 66; ++s) epKey[s] = drawKey();
    castleKey[1] = drawKey();
    castleKey[0] = drawKey();
    castleKey[3] = drawKey();
    castleKey[2] = drawKey();
    for (Colour c = 0; c < 2; ++c)
        for (PieceType t = 1; t <= 6; ++t)
            for (int n = 17; n < kHandKeyCounts; ++n) handKey[c][t][n] = extendedHandKey(c, t, n);
    seedRandom(std::uint32_t(std::time(nullptr)));
}

namespace {

// X(P): the XOR of the keys of every piece, every castling right still held, every
// hand count 1..n and the en-passant pair.
HashKey xorSum(const Board& b) {
    HashKey x = 0;
    for (Square s = 0; s < 64; ++s)
        if (b.pieceOn[s]) x ^= pieceKey[colourOn(b, s)][b.pieceOn[s]][s];
    for (Colour c = 0; c < 2; ++c)
        for (int side = 0; side < 2; ++side)
            if (b.castleRight[c][side]) x ^= castleKey[c * 2 + side];
    for (Colour c = 0; c < 2; ++c)
        for (PieceType t = 1; t <= 6; ++t)
            for (int n = 1; n <= b.hand[c][t] && n < kHandKeyCounts; ++n) x ^= handKey[c][t][n];
    return x ^ epKey[b.epSquare] ^ epKey[kNoEp];
}

}  // namespace

void initHashKey(Board& b) {
    fillKeyTables();
    HashKey key = 0;
    for (Colour c = 0; c < 2; ++c)
        for (Square s = 0; s < 64; ++s)
            if (b.pieceOn[s] && colourOn(b, s) == c) key += pieceKey[c][b.pieceOn[s]][s];
    key ^= castleKey[1] ^ castleKey[0] ^ castleKey[3] ^ castleKey[2];
    b.hashKey = key;
    startKey = key;
    startXor = xorSum(b);
}

HashKey positionKey(const Board& b) { return startKey ^ startXor ^ xorSum(b); }
