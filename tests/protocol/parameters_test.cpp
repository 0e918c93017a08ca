// The engine parameters at the ends of their ranges, set through the commands as an
// interface or a personality file would: every search stays within 32 bits (the
// sanitizer build stops at a signed overflow) and plays a legal move.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "eval/eval.h"
#include "movegen/movegen.h"
#include "partner/partner.h"
#include "protocol/protocol.h"
#include "protocol/xboard_fixture.h"
#include "search/search.h"
#include "search/worker.h"
#include "support.h"

namespace {

std::string run(const std::string& line) {
    testing::internal::CaptureStdout();
    handleCommand(line.c_str());
    return testing::internal::GetCapturedStdout();
}

TEST(ParameterExtremes, SearchesStayWithin32BitsAndPlay) {
    initXboardForTests();
    ensureHashTables();
    inputResetForTests();
    gameActive = control.forceMode = control.analyzeMode = xboardMode = control.learnOn =
        partnerSet = 0;
    bughouseState.engineSitting = 0;
    const std::int32_t saved[] = {
        personality.nullreduct, personality.capext,   personality.checkext, personality.forceext,
        personality.bcfactor,   personality.nkfactor, personality.defactor, pieceValue[kQueen],
        pieceValue[kRook],      pieceValue[kBishop],  pieceValue[kKnight]};
    // Full hands and kings in the open, where king danger and board control peak.
    const struct {
        const char* fen;
        bool bughouse;
    } positions[] = {
        {"r3k2r/1P4P1/8/8/8/8/1p4p1/R3K2R[QQRRBBNNPPPPqqrrbbnnpppp] w KQkq - 0 1", false},
        {"4k3/8/8/8/8/8/8/4K3[QQQRRBBNNPPPPPPPPqqqrrbbnnpppppppp] b - - 0 1", false},
        {"r1bqk2r/pppp1ppp/2n1p3/4P3/1b1Pn3/2NB1N2/PPP2PPP/R1BQK2R[QRNPqrnp] w KQkq - 0 1", true},
    };
    for (const char* value : {"2147483647", "-2147483648"}) {
        for (const char* name : {"nullreduct", "capext", "checkext", "forceext", "bcfactor",
                                 "nkfactor", "defactor", "qvalue", "rvalue", "bvalue", "nvalue"})
            EXPECT_NE(run(std::string(name) + " " + value).find("out of range"), std::string::npos);
        run(std::string("rating 0 ") + value);
        for (auto& p : positions) {
            SCOPED_TRACE(std::string(value) + " " + p.fen);
            run(p.bughouse ? "variant bughouse" : "variant crazyhouse");
            run("force");
            ASSERT_EQ(run(std::string("setboard ") + p.fen), "");
            ttClear();
            personality.sd = 3;
            gameClock.engine = sideToMove(gameBoard);
            copyBoard(gameBoard, searchWorker().board);
            searchWorker().stop = control.searchAgain = control.moveNow = 0;
            Move move = kNoMove;
            int score = 0;
            testing::internal::CaptureStdout();
            searchPrepared(searchWorker(), interfaceLimits(searchWorker().board, gameClock), move,
                           score);
            testing::internal::GetCapturedStdout();
            EXPECT_TRUE(isLegalMove(gameBoard, move));
            EXPECT_GT(score, -32000);
            EXPECT_LT(score, 32000);
            EXPECT_EQ(boardProblem(searchWorker().board), "");
        }
    }
    personality.sd = 0;
    std::int32_t* targets[] = {
        &personality.nullreduct, &personality.capext,   &personality.checkext,
        &personality.forceext,   &personality.bcfactor, &personality.nkfactor,
        &personality.defactor,   &pieceValue[kQueen],   &pieceValue[kRook],
        &pieceValue[kBishop],    &pieceValue[kKnight]};
    for (int i = 0; i < 11; ++i) *targets[i] = saved[i];
    control.ratingDifference = 0;
    gameActive = control.forceMode = 0;
    initXboardForTests();
}

// The square tables are built once, at start-up, with the factor drawn there (3 for the
// tests): a defactor command after start-up changes the stored factor, and neither the
// tables nor a board's square sum, not even after a search and a new game.
TEST(DefactorCommand, AfterStartUpLeavesTheSquareTables) {
    // A start-up run by an earlier test of this program may have drawn another factor.
    personality.defactor = 3;
    buildSquareTables();
    initXboardForTests();
    EXPECT_EQ(squareTable[kWhite][kPawn][sq("g2")], 24);
    EXPECT_EQ(squareTable[kBlack][kPawn][sq("g7")], 24);
    EXPECT_EQ(squareTable[kWhite][kKing][sq("g1")], 6);
    std::int32_t before[2][7][64];
    std::memcpy(before, squareTable, sizeof before);
    const int saved = personality.defactor;
    ensureHashTables();
    testing::internal::CaptureStdout();
    handleCommand("defactor 10");
    EXPECT_EQ(personality.defactor, 10);
    handleCommand("variant crazyhouse");
    handleCommand("force");
    handleCommand("e2e4");
    copyBoard(gameBoard, searchWorker().board);
    personality.sd = 3;
    Move move;
    int score;
    searchPrepared(searchWorker(), interfaceLimits(searchWorker().board, gameClock), move, score);
    personality.sd = 0;
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::memcmp(before, squareTable, sizeof before), 0);
    // e2e4 took the pawn off e2 (-6 x 3) and put it on e4 (+2 x 3).
    EXPECT_EQ(gameBoard.historyIndex, 2);
    EXPECT_EQ(gameBoard.squareBonus, 24);
    personality.defactor = saved;
}

}  // namespace
