// Random legal games in both variants: every move made and taken back restores the
// board exactly, and after every make the incremental views equal a rebuild.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "movegen/movegen.h"
#include "support.h"

namespace {

#ifdef MARROWICK_SANITIZED
constexpr int kGamesPerStart = 1;
#else
constexpr int kGamesPerStart = 3;
#endif
constexpr int kPliesPerGame = 30;

struct Coverage {
    int handCaptures = 0, promotedCaptured = 0, enPassant = 0, drops = 0, nullMoves = 0;
    int castles[2][2] = {{0, 0}, {0, 0}};  // [colour][queen side, king side]
};

void record(const Board& b, Move m, Coverage& cov) {
    const Square f = moveFrom(m), t = moveTo(m);
    if (f == kDropFrom) {
        ++cov.drops;
        return;
    }
    if (movePiece(m) == kPawn && t == b.epSquare) ++cov.enPassant;
    if (b.pieceOn[t] != kNone && isCrazyhouse(b)) {
        ++cov.handCaptures;
        if (b.promotedPieces & squareBit[t]) ++cov.promotedCaptured;
    }
    if (movePiece(m) == kKing && (t == f + 16 || f == t + 16))
        ++cov.castles[b.sideToMove][t == f + 16 ? 1 : 0];
}

// Plays one random game of up to maxPlies; at every other node every legal move is
// made, checked and taken back, then one is played on.
void randomGame(Board& b, std::mt19937& rng, int maxPlies, Coverage& cov) {
    static Board before;
    Move moves[kMaxMoves];
    for (int ply = 0; ply < maxPlies; ++ply) {
        int n = legalMoves(b, moves);
        if (n == 0) return;
        for (int i = 0; i < n && (ply % 2 == 0 || i == 0); ++i) {
            copyBoard(b, before);
            record(b, moves[i], cov);
            makeMove(b, moves[i]);
            ASSERT_EQ(boardProblem(b), "") << "after the move " << std::hex << moves[i];
            unmakeMove(b);
            ASSERT_EQ(restoreProblem(before, b), "")
                << "after taking back " << std::hex << moves[i];
        }
        if (rng() % 8 == 0 && !checkCount(b, b.sideToMove)) {
            copyBoard(b, before);
            makeNullMove(b);
            ++cov.nullMoves;
            ASSERT_EQ(b.hashKey, before.hashKey);
            unmakeNullMove(b);
            ASSERT_EQ(restoreProblem(before, b), "") << "after a null move";
        }
        // Bughouse hands fill only from outside: feed some pieces now and then.
        if (!isCrazyhouse(b) && rng() % 4 == 0) {
            addToHand(b, Colour(rng() % 2), PieceType(1 + rng() % 5), true);
            ASSERT_EQ(boardProblem(b), "") << "after a hand addition";
        }
        // Prefer captures, castling and promotions a little so that they come up.
        int pick = int(rng() % n);
        for (int tries = 0; tries < 2; ++tries) {
            Move m = moves[pick];
            bool special = b.pieceOn[moveTo(m)] != kNone || movePromotion(m) ||
                           (movePiece(m) == kKing &&
                            (moveTo(m) == moveFrom(m) + 16 || moveFrom(m) == moveTo(m) + 16));
            if (special) break;
            pick = int(rng() % n);
        }
        makeMove(b, moves[pick]);
        if (b.historyIndex >= kMaxGameHistory) return;
    }
}

void runFromEveryStart(bool bughouse) {
    initEngineForTests();
    std::mt19937 rng(bughouse ? 4242 : 2424);
    Coverage cov;
    // Each position once, whatever the number of depths it has counts for.
    std::vector<std::string> fens;
    for (const std::string& fen : referenceFens())
        if (fens.empty() || fens.back() != fen) fens.push_back(fen);
    ASSERT_FALSE(fens.empty());
    fens.insert(fens.begin(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1");
    for (const std::string& fen : fens) {
        for (int g = 0; g < kGamesPerStart; ++g) {
            setUpFen(gameBoard, fen, bughouse);
            randomGame(gameBoard, rng, kPliesPerGame, cov);
            if (testing::Test::HasFatalFailure()) {
                ADD_FAILURE() << "from " << fen;
                return;
            }
        }
    }
    EXPECT_GT(cov.drops, 0);
    EXPECT_GT(cov.enPassant, 0);
    EXPECT_GT(cov.nullMoves, 0);
    for (auto& colour : cov.castles)
        for (int side : colour) EXPECT_GT(side, 0);
    if (!bughouse) {
        EXPECT_GT(cov.handCaptures, 0);
        EXPECT_GT(cov.promotedCaptured, 0);
    }
}

TEST(RandomGames, CrazyhouseMakeUnmakeIsExact) { runFromEveryStart(false); }
TEST(RandomGames, BughouseMakeUnmakeIsExact) { runFromEveryStart(true); }

}  // namespace
