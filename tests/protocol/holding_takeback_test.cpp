// Bughouse holdings and take-backs on the game board: a holding changes the hands of
// every earlier position by the same pieces, so a later "undo" or "remove" must land on
// the key of the position it reaches with the hands as they are now, exactly as a key
// computed from scratch (and as a board set up from that position's FEN).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "position/board.h"
#include "protocol/protocol.h"
#include "protocol/xboard_fixture.h"
#include "search/search.h"
#include "support.h"

namespace {

std::string run(const std::string& line) {
    testing::internal::CaptureStdout();
    handleCommand(line.c_str());
    return testing::internal::GetCapturedStdout();
}

// A command and, where it matters, the position it leaves (the FEN with the hands the
// engine must then have); "" for positions checked only against the from-scratch key.
struct Step {
    const char* command;
    const char* fen;
};

TEST(HoldingTakeBack, KeysStayExactThroughHoldingsAndTakeBacks) {
    initXboardForTests();
    ensureHashTables();
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"a drop taken back after a holding returns to the new hand",
         {{"holding [N] []", ""},
          {"e2e4", ""},
          {"d7d5", ""},
          {"N@f3", "rnbqkbnr/ppp1pppp/8/3p4/4P3/5N2/PPPP1PPP/RNBQKBNR[] b KQkq - 1 3"},
          {"holding [Q] [b]", ""},
          {"undo", "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR[NQb] w KQkq d6 0 3"},
          {"undo", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR[NQb] b KQkq e3 0 2"},
          {"B@c5", ""},
          {"holding [NQ] []", ""},
          {"remove", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[NQb] w KQkq - 0 1"}}},
        {"a capture (the piece goes to the partner), then holdings and take-backs",
         {{"e2e4", ""},
          {"d7d5", ""},
          {"e4d5", ""},
          {"holding [] [p]", ""},
          {"holding [R] [pp]", ""},
          {"undo", "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR[Rpp] w KQkq d6 0 3"},
          {"R@e3", ""},
          {"holding [] [p]", ""},
          {"remove", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR[Rp] b KQkq e3 0 2"},
          {"undo", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[Rp] w KQkq - 0 1"}}},
        {"drops by both sides, several holdings, take-backs across all of them",
         {{"holding [] [n]", ""},
          {"e2e4", ""},
          {"N@f6", ""},
          {"holding [P] []", ""},
          {"P@e5", ""},
          {"holding [B] [q]", ""},
          {"holding [BB] [qr]", ""},
          {"remove", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR[PBBnqr] b KQkq e3 0 2"},
          {"undo", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[PBBnqr] w KQkq - 0 1"}}},
        {"a colour command between the moves: White moves twice, a drop first",
         {{"holding [N] []", ""},
          {"N@f3", ""},
          {"white", ""},
          {"e2e4", ""},
          {"holding [N] [p]", ""},
          {"undo", ""},
          {"undo", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[NNp] w KQkq - 0 1"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set up first: setting up a board resets the engine's game.
        std::vector<Board> expected(c.steps.size());
        for (std::size_t i = 0; i < c.steps.size(); ++i)
            if (c.steps[i].fen[0]) setUpFen(expected[i], c.steps[i].fen, true);
        run("variant bughouse");
        run("force");
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            SCOPED_TRACE(s.command);
            EXPECT_EQ(run(s.command), "");
            EXPECT_EQ(gameBoard.hashKey, positionKey(gameBoard));
            EXPECT_EQ(boardProblem(gameBoard), "");
            if (!s.fen[0]) continue;
            EXPECT_EQ(gameBoard.hashKey, expected[i].hashKey);
            for (Colour colour = kWhite; colour <= kBlack; ++colour)
                for (PieceType t = kPawn; t <= kQueen; ++t)
                    EXPECT_EQ(handCount(gameBoard, colour, t), handCount(expected[i], colour, t))
                        << "colour " << colour << " piece " << t;
        }
    }
}

}  // namespace
