// A table move is made only when the generators could have produced it here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "movegen/movegen.h"
#include "search/search.h"
#include "support.h"

namespace {

// The union of the three generators is the reference set for the test below. Each call fills list
// from its start again, so its moves are copied out before the next call.
std::vector<Move> pseudoLegal(const Board& b) {
    Move list[kMaxMoves];
    std::vector<Move> all;
    int n = generateCaptures(b, list);
    all.insert(all.end(), list, list + n);
    n = generateQuietMoves(b, list);
    all.insert(all.end(), list, list + n);
    n = generateUnderpromotions(b, list);
    all.insert(all.end(), list, list + n);
    return all;
}

TEST(PlausibleMove, AgreesWithTheGeneratorsOnManyPositions) {
    initEngineForTests();
    std::mt19937 rng(77);
    std::vector<Move> foreign;  // moves of other positions
    const std::vector<std::string> fens = referenceFens();
    ASSERT_FALSE(fens.empty());
    int positions = 0;
    for (const std::string& fen : fens) {
        setUpFen(gameBoard, fen);
        Board& b = gameBoard;
        for (int ply = 0; ply < 12; ++ply) {
            std::vector<Move> moves = pseudoLegal(b);
            for (Move m : moves) ASSERT_TRUE(isPlausibleMove(b, m)) << fen << " " << std::hex << m;
            std::vector<Move> probes = foreign;
            // The mask keeps the low 22 bits, so these probes also include values no generator
            // makes.
            for (int i = 0; i < 200; ++i) probes.push_back(Move(rng()) & 0x3FFFFF);
            for (Move m : probes) {
                // A foreign or random move may happen to exist here too, so the expected answer is
                // membership in moves, not false.
                bool generated = std::find(moves.begin(), moves.end(), m) != moves.end();
                ASSERT_EQ(isPlausibleMove(b, m), generated) << fen << " " << std::hex << m;
            }
            ++positions;
            foreign.insert(foreign.end(), moves.begin(),
                           moves.begin() + std::min<size_t>(moves.size(), 8));
            // Drops the oldest moves: 400 plus 8 new ones is 408, cut to 308.
            if (foreign.size() > 400) foreign.erase(foreign.begin(), foreign.begin() + 100);
            Move legal[kMaxMoves];
            int n = legalMoves(b, legal);
            if (n == 0) break;
            makeMove(b, legal[rng() % n]);
        }
    }
    EXPECT_FALSE(isPlausibleMove(gameBoard, kNoMove));
    // A position gives at most 12 plies, so passing takes at least 42 of them (41 * 12 = 492).
    EXPECT_GT(positions, 500);
}

}  // namespace
