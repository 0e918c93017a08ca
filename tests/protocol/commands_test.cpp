// The command interpreter in-process, where the state a command changes can be read
// directly: numbers and their limits, flags, clocks and colours, holdings, setboard,
// and the hash command inside a search. The replies as an interface sees them are
// covered by protocol_process_test.cpp.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "partner/partner.h"
#include "protocol/protocol.h"
#include "protocol/xboard_fixture.h"
#include "search/search.h"
#include "search/worker.h"
#include "support.h"

namespace {

// Runs one command line as if it had been typed and returns what it printed. An empty result means
// the command was silent; its effects are read from the globals.
std::string run(const std::string& line) {
    testing::internal::CaptureStdout();
    handleCommand(line.c_str());
    return testing::internal::GetCapturedStdout();
}

class Commands : public ::testing::Test {
   protected:
    // Commands work on process-wide state, so the flags are put back before each test. Piece
    // values and personality parameters are not among them: a test that changes those has to
    // restore them itself.
    void SetUp() override {
        initXboardForTests();
        gameActive = control.forceMode = control.analyzeMode = xboardMode = control.learnOn =
            partnerSet = 0;
        ponderOn = 1;
        searchWorker().stop = control.searchAgain = control.moveNow = 0;
        bughouseState.engineSitting = bughouseState.sitAnnounced = 0;
        control.ratingDifference = 0;
        insideSearchPoll = 0;
        partnerName[0] = 0;
        personalityCount = 0;
    }
};

TEST(Numbers, DecimalWithSignTrailingTextAndSaturation) {
    struct {
        const char* text;
        std::int32_t value;
    } cases[] = {
        {"12", 12},
        {"-7", -7},
        {"+5", 5},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"  42", 42},
        {"4294967296", INT32_MAX},
        {"-99999999999999999999999", INT32_MIN},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
    };
    // Values beyond 32 bits stop at the nearer limit instead of wrapping; 4294967296 is 2 to the
    // 32nd and would wrap to 0.
    for (auto& c : cases) EXPECT_EQ(readNumber(c.text), c.value) << c.text;
    // The wide reader has a far larger limit of its own, so -5000000000 comes through unchanged
    // although it does not fit in 32 bits.
    EXPECT_EQ(readWideNumber("99999999999999999999999"), 1000000000000000);
    EXPECT_EQ(readWideNumber("-5000000000"), -5000000000);
}

TEST_F(Commands, ParameterCommandsSetTheirParameter) {
    struct {
        const char* command;
        std::int32_t* target;
    } cases[] = {
        {"sd", &personality.sd},
        {"nullreduct", &personality.nullreduct},
        {"capext", &personality.capext},
        {"checkext", &personality.checkext},
        {"forceext", &personality.forceext},
        {"qvalue", &pieceValue[kQueen]},
        {"rvalue", &pieceValue[kRook]},
        {"bvalue", &pieceValue[kBishop]},
        {"nvalue", &pieceValue[kKnight]},
        {"bcfactor", &personality.bcfactor},
        {"nkfactor", &personality.nkfactor},
        {"defactor", &personality.defactor},
    };
    for (auto& c : cases) {
        // The targets are global engine parameters, so each is saved here and written back at the
        // end of its round.
        const std::int32_t saved = *c.target;
        // 3 lies inside even the narrowest range, 0 to 4, so no command clamps it and none prints
        // anything.
        EXPECT_EQ(run(std::string(c.command) + " 3"), "") << c.command;
        EXPECT_EQ(*c.target, 3) << c.command;
        run(c.command);
        EXPECT_EQ(*c.target, 0) << c.command;  // a missing number reads as 0
        *c.target = saved;
    }
}

TEST_F(Commands, ParametersOutsideTheirRangeAreHeldAtTheNearerEnd) {
    struct {
        const char* command;
        std::int32_t* target;
        std::int32_t minimum, maximum;
    } cases[] = {
        {"sd", &personality.sd, 0, 32},
        {"nullreduct", &personality.nullreduct, 0, 8},
        {"capext", &personality.capext, 0, 4},
        {"checkext", &personality.checkext, 0, 4},
        {"forceext", &personality.forceext, 0, 4},
        {"qvalue", &pieceValue[kQueen], 0, 1000},
        {"rvalue", &pieceValue[kRook], 0, 1000},
        {"bvalue", &pieceValue[kBishop], 0, 1000},
        {"nvalue", &pieceValue[kKnight], 0, 1000},
        {"bcfactor", &personality.bcfactor, 0, 40},
        {"nkfactor", &personality.nkfactor, 0, 20},
        {"defactor", &personality.defactor, 0, 10},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.command);
        const std::int32_t saved = *c.target;
        const std::string name = c.command;
        const std::string range = std::to_string(c.minimum) + " to " + std::to_string(c.maximum);
        // The maximum itself is accepted in silence; the message comes only for a number beyond
        // the range.
        EXPECT_EQ(run(name + " " + std::to_string(c.maximum)), "");
        EXPECT_EQ(*c.target, c.maximum);
        EXPECT_EQ(run(name + " 2147483647"), "Error (out of range): " + name + " takes " + range +
                                                 "; 2147483647 is held at " +
                                                 std::to_string(c.maximum) + "\n");
        EXPECT_EQ(*c.target, c.maximum);
        // The message repeats the number as typed. -99999999999 does not fit in 32 bits, so it
        // must not be cut to 32 bits before it is reported.
        EXPECT_EQ(run(name + " -99999999999"), "Error (out of range): " + name + " takes " + range +
                                                   "; -99999999999 is held at " +
                                                   std::to_string(c.minimum) + "\n");
        EXPECT_EQ(*c.target, c.minimum);
        *c.target = saved;
    }
}

// The board keeps a running material sum, so changing a piece value has to correct the sum for the
// pieces already in play, those in hand included.
TEST_F(Commands, PieceValueChangedMidGameKeepsTheMaterialSumExact) {
    run("variant crazyhouse");
    run("force");
    // The last two moves lose Black's queen: it takes the a2 pawn and the a1 rook takes it, which
    // puts a queen in White's hand. The new queen value must therefore count for a piece in hand
    // too.
    for (const char* m : {"e2e4", "d7d5", "e4d5", "d8d5", "b1c3", "d5a2", "a1a2"}) run(m);
    // The index starts at 1, and seven half moves bring it to 8. This also proves that every move
    // in the list was accepted.
    ASSERT_EQ(historyIndex(gameBoard), 8);
    const std::int32_t queen = pieceValue[kQueen], rook = pieceValue[kRook];
    for (const char* command : {"qvalue 97", "rvalue 333", "qvalue 1000"}) {
        SCOPED_TRACE(command);
        run(command);
        EXPECT_EQ(boardProblem(gameBoard), "");
        EXPECT_EQ(gameBoard.material, materialFromScratch(gameBoard));
    }
    // Take-backs and new moves go on from the new values.
    run("undo");
    // The two take-backs undo a1a2 and d5a2, both played under the old values, and return the
    // queen to d5. A sum saved before the change would no longer fit.
    run("undo");
    EXPECT_EQ(boardProblem(gameBoard), "");
    run("c3d5");
    EXPECT_EQ(boardProblem(gameBoard), "");
    pieceValue[kQueen] = queen;
    pieceValue[kRook] = rook;
}

TEST_F(Commands, ColourCommandsKeepTheTakeBackRecordAndTheKey) {
    // A colour command sets the side to move and the engine's colour; "undo" takes back
    // the last move played and gives the move to the side that played it.
    struct {
        std::vector<std::string> lines;
        const char* fen;  // after the lines
        Colour engine;
    } cases[] = {
        {{"e2e4", "white", "undo"},
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1",
         kBlack},
        {{"e2e4", "d7d5", "e4d5", "white", "undo"},
         "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR[] w KQkq d6 0 1",
         kBlack},
        {{"e2e4", "black", "undo"},
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1",
         kWhite},
        {{"e2e4", "white", "d2d4", "undo", "undo"},
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1",
         kBlack},
        {{"e2e4", "white", "d2d4", "black", "remove"},
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1",
         kWhite},
        // The colour command closes the en-passant square, the key with it.
        {{"e2e4", "black"}, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR[] b KQkq - 0 1", kWhite},
        {{"e2e4", "black", "d7d5", "undo"},
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR[] b KQkq - 0 1",
         kWhite},
        // A side cannot get the move while the other's king is in check.
        {{"e2e4", "f7f6", "d1h5", "white"},
         "rnbqkbnr/ppppp1pp/5p2/7Q/4P3/8/PPPP1PPP/RNB1KBNR[] b KQkq - 0 1",
         kBlack},
    };
    for (auto& c : cases) {
        std::string trace;
        for (auto& l : c.lines) trace += l + " ";
        SCOPED_TRACE(trace);
        run("variant crazyhouse");
        run("force");
        // In the case e2e4, white, d2d4, black, remove, both moves are White's, because the colour
        // command hands the turn back. "remove" takes back two half moves and so reaches the start
        // position, while the engine keeps the colour set by the last colour command.
        for (auto& l : c.lines) run(l);
        EXPECT_EQ(boardProblem(gameBoard), "");
        char fen[128];
        boardToFen(gameBoard, fen, sizeof fen);
        // The comparison includes the en-passant field: undoing e4d5 must bring back the d6 square
        // that d7d5 opened.
        EXPECT_STREQ(fen, c.fen);
        EXPECT_EQ(gameClock.engine, c.engine);
        static Board fromFen;
        copyBoard(gameBoard, fromFen);
        char error[128];
        // The second board gets its position from the FEN alone, so its key does not depend on the
        // moves, colour commands and take-backs that led to gameBoard.
        ASSERT_EQ(setupFen(fromFen, c.fen, error, sizeof error), 0) << error;
        EXPECT_EQ(gameBoard.hashKey, fromFen.hashKey);
    }
    run("variant crazyhouse");
    run("force");
    // Black is given the first move of the game here, so a take-back cannot work out the side to
    // move from whether the number of moves is odd or even.
    run("black");
    EXPECT_EQ(run("undo"), "Cannot undo move\n");  // nothing was played
    // With f2 empty after f2f3, the queen on h4 checks the king on e1. The next colour command
    // would give Black the move with White in check, so it is refused and White stays to move.
    for (const char* m : {"e7e6", "f2f3", "d8h4"}) EXPECT_EQ(run(m), "") << m;
    EXPECT_EQ(run("black"),
              "Error (illegal position): White's king is in check, so Black cannot be to move\n");
    EXPECT_EQ(sideToMove(gameBoard), kWhite);
    EXPECT_EQ(run("undo"), "");
    EXPECT_EQ(run("undo"), "");
    EXPECT_EQ(run("undo"), "");
    // Three moves were played, so the fourth take-back finds nothing. The refused colour command
    // left no entry of its own in the history.
    EXPECT_EQ(run("undo"), "Cannot undo move\n");
    EXPECT_EQ(sideToMove(gameBoard), kBlack);  // the side that made the first move
}

// "time" is the engine's clock and "otim" the opponent's. Both arrive in centiseconds and are kept
// in milliseconds, so 6000 becomes 60000. Numbers too large for the field stop at the 32-bit
// limits instead of wrapping.
TEST_F(Commands, ClocksAreCentisecondsKeptWithin32Bits) {
    run("variant crazyhouse");
    run("time 6000");
    run("otim 4500");
    EXPECT_EQ(gameClock.ms[kBlack], 60000);  // the engine plays black
    EXPECT_EQ(gameClock.ms[kWhite], 45000);
    run("time 999999999999");
    run("otim -999999999999999999999999");
    EXPECT_EQ(gameClock.ms[kBlack], INT32_MAX);
    EXPECT_EQ(gameClock.ms[kWhite], INT32_MIN);
}

// A new game ("variant") gives the engine Black and a minute on each clock, whatever the
// last game left.
TEST_F(Commands, ANewGameResetsTheClocksAndTheEnginesSide) {
    for (const char* line : {"variant crazyhouse", "variant bughouse"}) {
        // The engine's side and both clocks start from values that differ from the defaults, so
        // the test fails if the command leaves one untouched.
        gameClock.engine = kWhite;
        gameClock.ms[kWhite] = 5;
        gameClock.ms[kBlack] = 7;
        run(line);
        EXPECT_EQ(gameClock.engine, kBlack) << line;
        EXPECT_EQ(gameClock.ms[kWhite], 60000) << line;
        EXPECT_EQ(gameClock.ms[kBlack], 60000) << line;
    }
}

TEST_F(Commands, RatingDifferenceAndResultClamp) {
    // The difference is the first rating minus the second: 1500 - 1700 = -200.
    run("rating 1500 1700");
    EXPECT_EQ(control.ratingDifference, -200);
    // Each rating is held in 0 to 9999 (the difference feeds the root's draw score).
    EXPECT_EQ(run("rating 0 2147483648"),
              "Error (out of range): rating takes 0 to 9999; 2147483648 is held at 9999\n");
    EXPECT_EQ(control.ratingDifference, -9999);
    // The first rating is held at 9999 and the second at 0, so the difference is 9999 - 0. Each
    // rating is limited before the subtraction, which therefore cannot overflow.
    run("rating 2000000000 -2000000000");
    EXPECT_EQ(control.ratingDifference, 9999);
    // Result learning clamps the stored difference (learning on, crazyhouse).
    ASSERT_EQ(ttAllocate(kDefaultHashBytes) == 0, true);
    run("variant crazyhouse");
    control.learnOn = 1;
    // 700 is above the limit that "result" applies, and 500 is what remains.
    control.ratingDifference = 700;
    EXPECT_EQ(run("result 1-0"), "");
    EXPECT_EQ(control.ratingDifference, 500);
    EXPECT_EQ(gameActive, 0);
    EXPECT_EQ(control.moveNow, 1);
    control.learnOn = 0;
}

TEST_F(Commands, ColoursGoAndForce) {
    run("go");  // no game: nothing
    EXPECT_EQ(gameActive, 0);
    EXPECT_EQ(searchWorker().stop, 0);
    // Without a name the command starts a crazyhouse game.
    run("variant");
    EXPECT_TRUE(isCrazyhouse(gameBoard));
    // The colour named gets the move and the engine takes the other one.
    run("black");
    EXPECT_EQ(sideToMove(gameBoard), kBlack);
    EXPECT_EQ(gameClock.engine, kWhite);
    EXPECT_EQ(gameBoard.epSquare, kNoEp);
    run("white");
    EXPECT_EQ(sideToMove(gameBoard), kWhite);
    EXPECT_EQ(gameClock.engine, kBlack);
    run("force");
    EXPECT_EQ(control.forceMode, 1);
    // A running search of the engine's own ends, and no other follows.
    EXPECT_EQ(searchWorker().stop, 1);
    EXPECT_EQ(control.moveNow, 1);
    EXPECT_EQ(control.searchAgain, 0);
    // The flags are cleared so that what is read after "go" was set by "go" and not left by
    // "force".
    control.searchAgain = searchWorker().stop = control.moveNow = 0;
    run("go");
    EXPECT_EQ(control.forceMode, 0);
    EXPECT_EQ(gameClock.engine, kWhite);  // the engine takes the side to move
    // Both commands stop the running search, but "go" also sets searchAgain, so that a new search
    // follows for the side the engine has just taken.
    EXPECT_EQ(searchWorker().stop, 1);
    EXPECT_EQ(control.searchAgain, 1);
}

TEST_F(Commands, AnalysisFollowsTheSideToMove) {
    run("variant crazyhouse");
    run("force");
    run("e2e4");
    run("e7e5");
    run("analyze");
    EXPECT_EQ(control.analyzeMode, 1);
    EXPECT_EQ(control.forceMode, 0);
    EXPECT_EQ(gameClock.engine, kWhite);  // from the first position on
    // In analysis the engine's colour changes with each move and each take-back: Black after g1f3,
    // White again after the undo.
    run("g1f3");
    EXPECT_EQ(gameClock.engine, kBlack);
    run("undo");
    EXPECT_EQ(gameClock.engine, kWhite);
    // "exit" leaves analysis as "force" does; the engine keeps running.
    run("exit");
    EXPECT_EQ(control.analyzeMode, 0);
    EXPECT_EQ(control.forceMode, 1);
}

TEST_F(Commands, TypedMovesAndTurn) {
    EXPECT_EQ(run("e2e4"), "Illegal move: e2e4\n");  // no game yet
    run("variant crazyhouse");
    EXPECT_EQ(run("e2e5"), "Illegal move: e2e5\n");
    EXPECT_EQ(run("Nf3"), "");  // algebraic input
    EXPECT_EQ(historyIndex(gameBoard), 2);
    // Black is the engine and is to move: the move is played all the same.
    EXPECT_EQ(run("e7e5"), "It is not your move\n");
    EXPECT_EQ(historyIndex(gameBoard), 3);
    EXPECT_EQ(searchWorker().stop, 1);
    // "remove" takes back two half moves, from index 3 to 1, which leaves nothing for the "undo"
    // that follows.
    EXPECT_EQ(run("remove"), "");
    EXPECT_EQ(historyIndex(gameBoard), 1);
    EXPECT_EQ(run("undo"), "Cannot undo move\n");
}

TEST_F(Commands, SetboardStartsFromThePositionOrChangesNothing) {
    run("variant bughouse");
    run("force");
    run("e2e4");
    // Key, index and version are noted after a move has been played, so a refused FEN that had
    // already reset part of the game would show up in one of them.
    const HashKey key = gameBoard.hashKey;
    const std::int32_t version = gameBoardVersion;
    EXPECT_EQ(run("setboard 8/8/8/8/8/8/8/8 w - - 0 1"), "Error (bad FEN): white has 0 kings\n");
    EXPECT_EQ(gameBoard.hashKey, key);
    EXPECT_EQ(historyIndex(gameBoard), 2);
    EXPECT_EQ(gameBoardVersion, version);

    // Capitals in the brackets are White's hand and small letters Black's: a queen and a knight
    // against three pawns. The index returns to 1, so the earlier e2e4 can no longer be taken
    // back, while the variant and force mode are kept.
    EXPECT_EQ(run("setboard r3k2r/8/8/8/8/8/8/R3K2R[QNppp] b KQkq - 0 1"), "");
    EXPECT_EQ(historyIndex(gameBoard), 1);
    EXPECT_EQ(control.forceMode, 1);  // kept from before
    EXPECT_FALSE(isCrazyhouse(gameBoard));
    EXPECT_TRUE(gameBoard.makeMove == makeBughouse);
    EXPECT_EQ(handCount(gameBoard, kWhite, kQueen), 1);
    EXPECT_EQ(handCount(gameBoard, kBlack, kPawn), 3);
    EXPECT_EQ(sideToMove(gameBoard), kBlack);
    EXPECT_EQ(boardProblem(gameBoard), "");
    EXPECT_EQ(gameActive, 1);

    run("analyze");
    // A FEN without brackets is accepted as well. Analysis goes on, and the engine takes the side
    // to move in the new position.
    run("setboard 4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(control.analyzeMode, 1);
    EXPECT_EQ(gameClock.engine, kWhite);
}

// New holdings correct the keys the earlier moves saved; after a colour command two
// moves in a row are one side's, and the take-backs must still land on exact keys.
// The variant is the game board's; a search running on a copy of the old game when a
// new one begins closes under the new game's rules, but unmakes its moves as it made them.
TEST_F(Commands, VariantSelectsTheGameBoardsRulesAndTheStoppedSearchFollows) {
    copyBoard(gameBoard, searchWorker().board);
    ASSERT_TRUE(isCrazyhouse(searchWorker().board));
    run("variant bughouse");
    EXPECT_FALSE(isCrazyhouse(gameBoard));
    EXPECT_TRUE(gameBoard.makeMove == makeBughouse && gameBoard.unmakeMove == unmakeBughouse);
    // The worker's board now reports the new variant while its makeMove still belongs to the old
    // one. The two disagree until copyBoard brings over the game board's rules.
    EXPECT_FALSE(isCrazyhouse(searchWorker().board));
    EXPECT_TRUE(searchWorker().board.makeMove == makeCrazyhouse);
    copyBoard(gameBoard, searchWorker().board);
    run("variant crazyhouse");
    EXPECT_TRUE(isCrazyhouse(gameBoard));
    EXPECT_TRUE(gameBoard.makeMove == makeCrazyhouse && gameBoard.unmakeMove == unmakeCrazyhouse);
    EXPECT_TRUE(isCrazyhouse(searchWorker().board));
    EXPECT_TRUE(searchWorker().board.makeMove == makeBughouse);
}

// White drops both pawns of the first holding, then the second holding gives White one pawn and
// one knight. Each undo returns a dropped pawn to the hand, so White ends with 1 + 2 = 3 pawns and
// the knight. Holdings and colour commands are not moves: two undos are enough to reach index 1.
TEST_F(Commands, TakeBacksAcrossHoldingsKeepTheKeyAfterAColourCommand) {
    for (const char* line : {"variant bughouse", "force", "holding [PP] [p]", "P@e4", "white",
                             "P@e3", "holding [PN] [p]"})
        run(line);
    char why[256];
    for (int n = 0; n < 2; ++n) {
        run("undo");
        SCOPED_TRACE(n);
        EXPECT_EQ(verifyBoard(gameBoard, why, sizeof why), 1) << why;
    }
    EXPECT_EQ(historyIndex(gameBoard), 1);
    EXPECT_EQ(handCount(gameBoard, kWhite, kPawn), 3);
    EXPECT_EQ(handCount(gameBoard, kWhite, kKnight), 1);
}

TEST_F(Commands, HoldingSetsHandsInBughouseOnly) {
    run("variant crazyhouse");
    // A crazyhouse hand comes from captures on the board itself, so the command changes nothing
    // there.
    run("holding [PNB] []");
    EXPECT_EQ(handCount(gameBoard, kWhite, kPawn), 0);

    run("variant bughouse");
    // The worker's copy is taken before the holding arrives, so its hands must still be empty
    // afterwards.
    copyBoard(gameBoard, searchWorker().board);
    run("holding [PNB] [q]");
    EXPECT_EQ(handCount(gameBoard, kWhite, kPawn), 1);
    EXPECT_EQ(handCount(gameBoard, kWhite, kKnight), 1);
    EXPECT_EQ(handCount(gameBoard, kWhite, kBishop), 1);
    EXPECT_EQ(handCount(gameBoard, kBlack, kQueen), 1);
    EXPECT_EQ(boardProblem(gameBoard), "");
    // A board a search may be using is never written: the expected pieces are added
    // where a search sets up its board.
    EXPECT_EQ(handCount(searchWorker().board, kBlack, kPawn), 0);
    EXPECT_EQ(handCount(searchWorker().board, kBlack, kKnight), 0);
    EXPECT_EQ(handCount(searchWorker().board, kWhite, kPawn), 0);

    // Each bad text must be refused as a whole. The key and the single pawn from [PNB] show that
    // no part of it was applied, not even the valid P in [PK].
    const HashKey key = gameBoard.hashKey;
    struct {
        std::string text;
        bool reported;  // too many of one kind; a text that does not parse is silent
    } bad[] = {
        {"[PK] []", false},
        {"[P", false},
        {"PP", false},
        {"[" + std::string(33, 'P') + "] []", true},
        {"[" + std::string(400, 'q') + "] [p]", true},
    };
    for (auto& c : bad) {
        SCOPED_TRACE(c.text);
        const std::string out = run("holding " + c.text);
        if (c.reported)
            EXPECT_EQ(out.rfind("Error (bad holding): ", 0), 0u);
        else
            EXPECT_EQ(out, "");
        EXPECT_EQ(gameBoard.hashKey, key);
        EXPECT_EQ(handCount(gameBoard, kWhite, kPawn), 1);
    }
    // 32 of a kind is the most that is accepted; 33 was refused above. A holding replaces both
    // hands and does not add to them, so the empty second bracket removes Black's queen.
    run("holding [" + std::string(32, 'P') + "] []");
    EXPECT_EQ(handCount(gameBoard, kWhite, kPawn), 32);
    EXPECT_EQ(handCount(gameBoard, kBlack, kQueen), 0);
    EXPECT_EQ(boardProblem(gameBoard), "");
}

TEST_F(Commands, PartnerHandleGreetsOnceAndWithoutBel) {
    const std::string greeting =
        "tellics ptell Hi.  Thanks for being my partner.  Tell me \"help\" for the commands I "
        "understand and please visit https://marrowick.example.org/\n"
        "tellics set formula f4 && f1 \ntellics unseek\n";
    // The BEL character in front of the name is dropped before the name is stored and compared.
    // "Bob" with or without it is therefore the same partner and is not greeted twice, while
    // another name is greeted at once.
    EXPECT_EQ(run("partner \aBob"), greeting);
    EXPECT_STREQ(partnerName, "Bob");
    EXPECT_EQ(partnerSet, 1);
    EXPECT_EQ(run("partner \aBob"), "");
    EXPECT_EQ(run("partner Bob"), "");
    EXPECT_EQ(run("partner Alice"), greeting);
    // Without a name the command ends the partnership, clearing both the flag and the stored name.
    EXPECT_EQ(run("partner"), "tellics set formula f4 && f2\n");
    EXPECT_EQ(partnerSet, 0);
    EXPECT_STREQ(partnerName, "");
}

TEST_F(Commands, PersonalityFilesAreLimitedToTen) {
    EXPECT_EQ(run("personality"), "Error (personality): the command needs a file name\n");
    // The same name is given ten times and each one counts, so repeated names do use up the limit.
    // The refused command without a name did not.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(run("personality p.txt"), "found personality\n");
    EXPECT_EQ(run("personality eleventh.txt"),
              "Error (too many personality files): at most 10 are kept; eleventh.txt is not "
              "added\n");
    EXPECT_EQ(personalityCount, 10);
    personalityCount = 0;
}

TEST_F(Commands, HashInsideASearchWaitsForTheMainLoop) {
    ASSERT_EQ(ttAllocate(kDefaultHashBytes), 0);
    TTEntry* before = transpositionTable[0];
    // This marks the command as arriving from inside a search. Replacing the tables at that moment
    // would take them away from the search that is using them, so the request is only remembered.
    insideSearchPoll = 1;
    EXPECT_EQ(run("hash 32"), "");
    insideSearchPoll = 0;
    EXPECT_EQ(transpositionTable[0], before);  // the running search keeps its tables
    testing::internal::CaptureStdout();
    // The request is carried out once the search is over. The number is in megabytes of 1048576
    // bytes: 32 * 1048576 = 33554432.
    runPendingHash();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Created 33554432 byte transposition table and 4194304 byte learn table.\n\n");
    testing::internal::CaptureStdout();
    runPendingHash();  // carried out once
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(Commands, OverLongLineIsRefused) {
    xboardMode = 0;
    // The padding alone makes the line too long. Had the line been cut to the limit, it would
    // still read "xboard" and switch the mode, so the unchanged flag shows that it was refused
    // whole.
    EXPECT_EQ(run("xboard " + std::string(kMaxLineChars, ' ')),
              "Error (line too long): a command line holds at most 510 characters\n");
    EXPECT_EQ(xboardMode, 0);
}

TEST(ReadDuration, MinutesSecondsAndFractions) {
    struct Case {
        const char* text;
        int unitMs, ms;
    } cases[] = {
        {"5", 60000, 300000},      {"0:15", 60000, 15000}, {"1:30", 60000, 90000},
        {"2:05.5", 60000, 125500}, {"0.5", 60000, 30000},  {"1", 1000, 1000},
        {"0.25", 1000, 250},       {"12abc", 1000, 12000}, {"", 1000, 0},
        {"-3", 1000, 0},           {"+2", 1000, 2000},     {"99999999999999", 1000, 1000000000},
    };
    // A plain number counts in unitMs, and a part after a colon in sixtieths of it: "2:05.5" with
    // 60000 gives 2 * 60000 + 5.5 * 1000 = 125500. Negative input gives 0, and very large input
    // stops at 1000000000, which still fits in an int.
    for (const Case& c : cases) EXPECT_EQ(readDuration(c.text, c.unitMs), c.ms) << c.text;
}

}  // namespace
