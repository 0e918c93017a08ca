// The "evaluation" setting in the real executable: the UCI option line names the
// evaluation the strong search calls, the option and the protocol command refuse other
// words, and the settings file sets it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "protocol/engine_process.h"
#include "support.h"

namespace {

using Lines = std::vector<std::string>;

const std::string kIni = "mw-5k.q.HollowMR.Brisk83.ini";

std::string optionLine(EngineProcess& e) {
    e.send("uci");
    bool found = false;
    for (const std::string& l : e.readUntil("uciok", 20000, &found, true))
        if (l.rfind("option name Evaluation ", 0) == 0) return l;
    return "";
}

TEST(StrongEvaluationSetting, UciOptionAndSettingsFile) {
    EngineProcess e;
    EngineProcess::Options options;
    options.directory = makeTemporaryDirectory();
    std::ofstream(options.directory + "/" + kIni, std::ios::binary) << "evaluation classic\n";
    ASSERT_TRUE(e.start(options));
    EXPECT_EQ(optionLine(e),
              "option name Evaluation type combo default classic var classic var strong");
    e.send("setoption name Evaluation value strong");
    EXPECT_EQ(optionLine(e),
              "option name Evaluation type combo default strong var classic var strong");
    e.send("setoption name Evaluation value fast");
    bool found = false;
    EXPECT_EQ(e.readUntil("info string", 20000, &found).back(),
              "info string Evaluation is classic or strong, not \"fast\"");
    EXPECT_EQ(optionLine(e),
              "option name Evaluation type combo default strong var classic var strong");
    EXPECT_EQ(e.quit(), 0);
}

TEST(StrongEvaluationSetting, TheProtocolCommandRefusesOtherWords) {
    EngineProcess e;
    ASSERT_TRUE(e.start());
    e.readUntil("Created 16777216 byte transposition table and 4194304 byte learn table.");
    e.send("xboard");
    e.send("evaluation classic");
    e.send("evaluation fast");
    e.send("evaluation strong");
    Lines errors;  // the idle engine's game-end tells may come among the answers
    for (const std::string& l : e.sync())
        if (l.rfind("Error", 0) == 0) errors.push_back(l);
    EXPECT_EQ(errors, (Lines{"Error (evaluation): use classic or strong, not fast"}));
    EXPECT_EQ(e.quit(), 0);
}

}  // namespace
