// Strong evaluation weights: owns the one table of named weights the strong evaluation
// reads and the tuner varies, with their names and defaults. Most weights multiply a
// count taken from the board (White's count minus Black's); the king-danger weights
// add up to danger units for each king, which cost their owner units * units / the
// danger scale, so that several weak points together weigh far more than one alone.
#pragma once

#include <cstdint>

namespace strongeval {

// Weight indices. Per-type rows are indexed by PieceType - 1 (pawn, rook, knight,
// bishop, queen, king), the square rows by folded file (a/h = 0 .. d/e = 3) and by rank
// as the owner sees it (its first rank 0).
constexpr int kBoardValue = 0;                         // 5: pieces on the board
constexpr int kHandValue = kBoardValue + 5;            // 5: pieces in hand
constexpr int kFileTable = kHandValue + 5;             // 6 types x 4 folded files
constexpr int kRankTable = kFileTable + 6 * 4;         // 6 types x 8 ranks
constexpr int kMobility = kRankTable + 6 * 8;          // 4: rook, knight, bishop, queen
constexpr int kDropMobility = kMobility + 4;           // safe drop squares in the far half
constexpr int kShelterMissing = kDropMobility + 1;     // no own pawn ahead on a king file
constexpr int kShelterAdvanced = kShelterMissing + 1;  // the shelter pawn three ranks ahead
constexpr int kStormNear = kShelterAdvanced + 1;       // an enemy pawn one or two ranks ahead
constexpr int kStormFar = kStormNear + 1;              // an enemy pawn three ranks ahead
constexpr int kKingCentre = kStormFar + 1;          // king on the d or e file, hand held against it
constexpr int kKingNearCentre = kKingCentre + 1;    // king on the c or f file, likewise
constexpr int kKingAdvanced = kKingNearCentre + 1;  // per rank above the second, likewise
constexpr int kUndevelopedHeld =
    kKingAdvanced + 1;  // minor on its home square, hand held against it
constexpr int kUndeveloped =
    kUndevelopedHeld + 1;                 // minor on its home square, empty hand against it
constexpr int kTempo = kUndeveloped + 1;  // the side to move
constexpr int kLinearCount = kTempo + 1;

// King-danger units, counted for each king from the attacker's side.
constexpr int kDangerBase = kLinearCount;           // always one
constexpr int kDangerRingAttack = kDangerBase + 1;  // attacks on the king ring
constexpr int kDangerWeakSquare =
    kDangerRingAttack + 1;  // ring squares attacked, guarded by the king alone
constexpr int kDangerDropRing = kDangerWeakSquare + 1;    // empty ring squares not guarded twice
constexpr int kDangerDropNear = kDangerDropRing + 1;      // likewise, next to the ring
constexpr int kDangerCheck = kDangerDropNear + 1;         // 5: safe drop checks by type in hand
constexpr int kDangerHand = kDangerCheck + 5;             // 5: attacker's pieces in hand by type
constexpr int kDangerShelter = kDangerHand + 5;           // shelter files without a pawn
constexpr int kDangerNoDefence = kDangerShelter + 1;      // the defender holds nothing to drop
constexpr int kDangerDefenceHand = kDangerNoDefence + 1;  // the defender's pieces in hand (up to 4)
constexpr int kDangerPartner = kDangerDefenceHand + 1;    // bughouse: more pieces may arrive

// Counted like the first linear block, kept after the first danger block so that the
// older weights keep their places.
// Every square as the owner sees it (a1 = 0 .. h8 = 63, ranks flipped for Black), per
// type: added to the file and rank rows where they are too coarse.
constexpr int kSquareTable = kDangerPartner + 1;
// Threats, per attacked type: a piece attacked by a lesser one (a pawn attacking a
// minor, a minor a rook, ...), and a piece attacked and not defended; the side to
// move's threats apart from the waiting side's, as the side to move can take at once
// (and in crazyhouse the piece taken goes into its hand).
constexpr int kThreatLesser = kSquareTable + 6 * 64;       // 5: the side to move's
constexpr int kThreatLesserWaiting = kThreatLesser + 5;    // 5: the other side's
constexpr int kThreatHanging = kThreatLesserWaiting + 5;   // 5: the side to move's
constexpr int kThreatHangingWaiting = kThreatHanging + 5;  // 5: the other side's
// Forks a drop could make: empty squares, not lost at once, where a knight in hand
// would attack two of the king, queens, rooks and bishops, or a pawn in hand two
// pieces; the side to move's and the other side's.
constexpr int kForkKnight = kThreatHangingWaiting + 5;
constexpr int kForkKnightWaiting = kForkKnight + 1;
constexpr int kForkPawn = kForkKnightWaiting + 1;
constexpr int kForkPawnWaiting = kForkPawn + 1;
// King-danger units from the attacker's board pieces: per type (rook, knight, bishop,
// queen) the pieces that attack the king ring, and the safe checks they could give.
constexpr int kDangerAttackers = kForkPawnWaiting + 1;   // 4
constexpr int kDangerBoardCheck = kDangerAttackers + 4;  // 4

// Bughouse only (zero in crazyhouse): what may still arrive from the partner's board, and
// checks that only a drop could parry.
constexpr int kDangerArriveRing =
    kDangerBoardCheck + 4;  // empty ring squares not guarded twice, attacker's hand empty
constexpr int kDangerNoDefenceStill =
    kDangerArriveRing + 1;  // the defender holds nothing and nothing can arrive
constexpr int kDangerDropMate =
    kDangerNoDefenceStill + 1;  // no flight, a safe drop check no block can meet
constexpr int kDangerParryHeld =
    kDangerDropMate + 1;  // no flight, a safe check only a drop could block: one in hand
constexpr int kDangerParryArrive = kDangerParryHeld + 1;  // likewise, none in hand, one may come
constexpr int kDangerParryNone = kDangerParryArrive + 1;  // likewise, nothing can come
constexpr int kWeightCount = kDangerParryNone + 1;

// The weights that add up to king-danger units (the others weigh counts linearly): the
// first danger block, and the table's tail from kDangerAttackers on, so that danger
// weights appended at the end need nothing here (a new linear weight goes before
// kDangerAttackers).
constexpr bool isDangerWeight(int index) {
    return (index >= kLinearCount && index <= kDangerPartner) || index >= kDangerAttackers;
}

constexpr int kDangerScale = 512;  // danger units squared over this are centipawns

struct StrongWeights {
    std::int32_t w[kWeightCount];
};
// The weights the strong evaluation reads; their defaults come from the tuner.
extern StrongWeights strongWeights;
extern const StrongWeights kDefaultStrongWeights;
// A short name for each weight ("board.N", "rank.P.3", "danger.check.Q"), for the
// tuner's output and the trace.
const char* weightName(int index);

}  // namespace strongeval
