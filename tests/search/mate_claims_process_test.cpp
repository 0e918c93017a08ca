// A bughouse move decision reports a mate only when it has one. A first root move that
// runs into a mate late in an iteration used to leave its score as the position's when
// the clock cut the iteration short, and the engine told its partner it was mated and
// sat in a position it was not lost in. Positions from matches against other engines.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "protocol/engine_process.h"
#include "protocol/engine_session.h"

namespace {

TEST(MateClaims, AFirstMoveRunningIntoAMateIsNoMateOfThePosition) {
    struct Case {
        const char* fen;
        const char* time;
        const char* otim;
    } cases[] = {
        // h1g1 loses to a mate in 7; B@f1, d1f3 and others do not.
        {"r2r3k/pp1b2pP/4pqpp/3nN3/3Pp3/B1P1P3/P1PQ1PpP/1R1QK2R[Bqrrbn] w - - 0 1", "580", "543"},
        // Bxc3 loses to a mate in 3; Qxc3 wins.
        {"r1b1k2r/pppp1p1p/b3pB2/2P5/5B1B/2nP1N2/1nPQKPPP/7r[RRNPrbn] w kq - 0 1", "1020", "990"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        for (int run = 0; run < 3; ++run) {
            EngineSession e;
            ASSERT_TRUE(e.start());
            e.send({"xboard", "new", "variant bughouse", "force", "level 0 1 0", "post", "easy",
                    std::string("setboard ") + c.fen, std::string("time ") + c.time,
                    std::string("otim ") + c.otim, "go"});
            Lines before;
            const std::string move = e.nextMove(&before);
            EXPECT_NE(move, "") << "run " << run;
            int score = 0;
            for (const std::string& l : before) {
                std::sscanf(l.c_str(), "Found move: %*s %d", &score);
                EXPECT_EQ(l.find("I am mated"), std::string::npos) << "run " << run;
            }
            EXPECT_GT(score, -20000) << "run " << run;
            e.finish();
        }
    }
}

}  // namespace
