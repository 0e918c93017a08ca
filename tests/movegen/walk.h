// Positions for the generator tests: seeded random walks through legal moves from a
// few varied starting points, in crazyhouse or bughouse (with holdings topped up so
// that drops keep appearing).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "movegen/movegen.h"
#include "movegen/notation.h"
#include "support.h"

inline const char* const kWalkStarts[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R[] w KQkq - 0 1",
    "2rn1b1r/1pp2n1p/B1PBk1pP/5p1P/P5p1/2P2RP1/RP1QNP2/1NBK4[QPp] w - - 0 1",
    "r4k1r/p1pQ1Ppp/1p2p3/4pn2/1P1Pn2q/3P1KnP/PP4PN/R1B1BBR1[Pb] w - - 0 21",
    "8/8/8/KPp4r/8/8/8/4k3[Nn] w - c6 0 1",
    "k4r1r/6P1/8/8/8/8/8/4K3[Nn] w - - 0 1",
};

// Calls visit(board) at every position of `walks` walks of up to `plies` plies per start
// position. The board is the test's own and stays consistent between calls.
inline void forEachWalkPosition(Board& b, bool bughouse, int walks, int plies,
                                const std::function<void(Board&)>& visit) {
    std::uint32_t state = 20240611u;
    auto draw = [&state](int n) {
        state = state * 1664525u + 1013904223u;
        return int((state >> 8) % std::uint32_t(n));
    };
    for (const char* fen : kWalkStarts) {
        for (int w = 0; w < walks; ++w) {
            setUpFen(b, fen, bughouse);
            for (int ply = 0; ply < plies; ++ply) {
                if (bughouse && draw(4) == 0) {
                    Colour c = draw(2);
                    PieceType t = kPawn + draw(5);
                    setHandCount(b, c, t, handCount(b, c, t) + 1);
                }
                visit(b);
                Move list[kMaxMoves];
                int n = legalMoves(b, list);
                if (n == 0) break;
                makeMove(b, list[draw(n)]);
            }
        }
    }
}

inline std::string moveText(Move m) {
    char text[8];
    EXPECT_TRUE(moveToText(m, text));
    return text;
}

// The moves of a list up to its end mark (or count), as text joined by blanks.
inline std::string listText(const Move* list, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        if (i) s += ' ';
        s += moveText(list[i]);
    }
    return s;
}
