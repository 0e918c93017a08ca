// The Texel fit: the weights that make a sigmoid of the static evaluation predict the
// game results best (least squares), found by Adam on the exact gradient. The counts of
// each position are taken once; the model is the evaluation's own (linear counts plus
// the squared, capped danger units of each king), in floating point.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>

#include "eval/eval.h"
#include "eval/strong/strong_eval.h"
#include "tune.h"

using namespace strongeval;

namespace {

Board sampleBoard;  // static storage: a board is large

// The weights as doubles, so that steps smaller than one unit add up over the epochs; fitWeights
// rounds them once at the end.
struct Model {
    double w[kWeightCount];
};

// The king's danger before capping and squaring; unitIndex and units run in parallel, one entry
// for each weight with units in this position.
double dangerOf(const Model& m, const Sample& s, Colour king) {
    double u = 0;
    for (std::size_t j = 0; j < s.units[king].size(); ++j)
        u += m.w[s.unitIndex[king][j]] * s.units[king][j];
    return u;
}

// Flat below zero and above the cap, which is why gradient passes over a king whose units lie
// there.
double cappedSquare(double u) {
    const double c = u < 0 ? 0 : u > kDangerCap ? kDangerCap : u;
    return c * c / kDangerScale;
}

// The score from White's side, as the results are: danger to White's king lowers it, danger to
// Black's raises it.
double scoreOf(const Model& m, const Sample& s) {
    double v = 0;
    for (std::size_t i = 0; i < s.index.size(); ++i) v += m.w[s.index[i]] * s.count[i];
    return v - cappedSquare(dangerOf(m, s, kWhite)) + cappedSquare(dangerOf(m, s, kBlack));
}

// Maps a score to an expected result between 0 and 1: with k = 1, a score of 0 gives 0.5 and 400
// gives 1 / 1.1, about 0.91. A larger k makes the curve steeper.
double sigmoid(double k, double score) { return 1.0 / (1.0 + std::pow(10.0, -k * score / 400.0)); }

// Goes by position in the sample list: with holdOutEvery 10, samples 0, 10, 20 and so on are held
// out, with 1 all of them, with 0 none.
bool heldOut(std::size_t i, const FitOptions& o) {
    return o.holdOutEvery > 0 && i % std::size_t(o.holdOutEvery) == 0;
}

// Mean squared error over the fit samples (heldOutSet false) or the held-out ones.
double meanError(const Model& m, double k, const std::vector<Sample>& samples, const FitOptions& o,
                 bool heldOutSet) {
    double e = 0;
    long n = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (heldOut(i, o) != heldOutSet) continue;
        const double d = samples[i].target - sigmoid(k, scoreOf(m, samples[i]));
        e += d * d;
        ++n;
    }
    // An empty set gives 0, as the held-out one does when nothing is held out.
    return n ? e / double(n) : 0;
}

// The minimum of a function of one variable with one minimum in [lo, hi] (golden-section
// search): the sigmoid scales are fitted with it.
template <class F>
double goldenMinimum(F f, double lo, double hi) {
    // Each round keeps about 0.618 of the interval, so 40 rounds narrow it to some 4e-9 of its
    // width. As a lies left of b, the smaller value tells which end can be cut off. Each round
    // calls f twice, 80 passes over the samples when f is an error sum.
    const double g = (std::sqrt(5.0) - 1) / 2;
    for (int i = 0; i < 40; ++i) {
        const double a = hi - g * (hi - lo), b = lo + g * (hi - lo);
        if (f(a) < f(b))
            hi = b;
        else
            lo = a;
    }
    return (lo + hi) / 2;
}

// The sigmoid's scale that fits the weights best.
double fitScale(const Model& m, const std::vector<Sample>& samples, const FitOptions& o) {
    // Only the fit samples decide the scale, so the held-out error stays a test of weights and
    // scale together.
    return goldenMinimum([&](double k) { return meanError(m, k, samples, o, false); }, 0.1, 4.0);
}

// Spearman's rank correlation of two score lists (ties ranked in input order).
double rankCorrelation(const std::vector<double>& a, const std::vector<double>& b) {
    const std::size_t n = a.size();
    // The divisor below, n(n² - 1), is zero for a single pair.
    if (n < 2) return 0;
    auto ranks = [n](const std::vector<double>& v) {
        std::vector<std::size_t> order(n);
        for (std::size_t i = 0; i < n; ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&v](std::size_t x, std::size_t y) { return v[x] < v[y]; });
        std::vector<double> r(n);
        // Turns the sorted order into a rank for each input place: the values 30, 10, 20 sort as
        // places 1, 2, 0 and get the ranks 2, 0, 1.
        for (std::size_t i = 0; i < n; ++i) r[order[i]] = double(i);
        return r;
    };
    const std::vector<double> ra = ranks(a), rb = ranks(b);
    double d2 = 0;
    for (std::size_t i = 0; i < n; ++i) d2 += (ra[i] - rb[i]) * (ra[i] - rb[i]);
    const double dn = double(n);
    // Equal orders give 1 and opposite ones -1: three reversed ranks have d2 = 4 + 0 + 4 = 8, and
    // 1 - 48 / 24 = -1.
    return 1 - 6 * d2 / (dn * (dn * dn - 1));
}

// The model's agreement with the reference scores on the held-out samples.
double heldOutAgreement(const Model& m, const std::vector<Sample>& samples, const FitOptions& o) {
    // Only the order of the scores counts, so neither the sigmoid scale nor the units of the
    // reference matter here. Samples without a reference must stay out, as NaN cannot be sorted.
    std::vector<double> mine, theirs;
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (heldOut(i, o) && !std::isnan(samples[i].reference)) {
            mine.push_back(scoreOf(m, samples[i]));
            theirs.push_back(samples[i].reference);
        }
    return rankCorrelation(mine, theirs);
}

// Where a reference score is, the target blends the result with the reference's
// winning chance, its sigmoid scale fitted to the results.
void blendTargets(std::vector<Sample>& samples, const FitOptions& o) {
    double lo = 0.05, hi = 4.0;
    long n = 0;
    // A plain sum is enough, since dividing by the fixed number of samples would not move the
    // minimum.
    auto error = [&](double kr) {
        double e = 0;
        for (const Sample& s : samples) {
            if (std::isnan(s.reference)) continue;
            const double d = s.result - sigmoid(kr, s.reference);
            e += d * d;
        }
        return e;
    };
    for (const Sample& s : samples) n += !std::isnan(s.reference);
    // Without references the targets stay the plain results that loadSamples put there.
    if (n == 0) return;
    const double kr = goldenMinimum(error, lo, hi);
    // With resultWeight 0.5, a won game (1) in a position the reference gives a chance of 0.6 gets
    // the target 0.8.
    for (Sample& s : samples)
        if (!std::isnan(s.reference))
            s.target =
                float(o.resultWeight * s.result + (1 - o.resultWeight) * sigmoid(kr, s.reference));
    std::fprintf(stderr, "%ld reference scores, their scale %.4f\n", n, kr);
}

// The derivative of the summed squared error by each weight, over the fit samples only. It is a
// sum and not a mean, so it grows with the number of samples.
void gradient(const Model& m, double k, const std::vector<Sample>& samples, const FitOptions& o,
              double* grad) {
    for (int i = 0; i < kWeightCount; ++i) grad[i] = 0;
    // The constant part of the sigmoid's slope by the score; the part that varies, p(1 - p), comes
    // in for each sample.
    const double dsdScore = std::log(10.0) * k / 400.0;
    for (std::size_t n = 0; n < samples.size(); ++n) {
        if (heldOut(n, o)) continue;
        const Sample& s = samples[n];
        const double p = sigmoid(k, scoreOf(m, s));
        // The chain rule up to the score, shared by all weights of the sample. With target 1 and p
        // = 0.5 it is -0.25 times dsdScore: negative, so a step downhill raises the score.
        const double g = -2.0 * (s.target - p) * p * (1 - p) * dsdScore;
        for (std::size_t i = 0; i < s.index.size(); ++i) grad[s.index[i]] += g * s.count[i];
        for (Colour c : {kWhite, kBlack}) {
            const double u = dangerOf(m, s, c);
            // The capped square is flat here, so these units pass nothing on to the danger
            // weights.
            if (u <= 0 || u >= kDangerCap) continue;
            // White's danger lowers the score, Black's raises it.
            const double du = (c == kWhite ? -1.0 : 1.0) * 2.0 * u / kDangerScale * g;
            for (std::size_t j = 0; j < s.units[c].size(); ++j)
                grad[s.unitIndex[c][j]] += du * s.units[c][j];
        }
    }
}

}  // namespace

// Appends to samples in the order of the file, leaving out the lines counted in badLines;
// classicScale relies on that order.
bool loadSamples(const char* path, std::vector<Sample>& samples, long& badLines) {
    std::ifstream in(path);
    if (!in) return false;
    badLines = 0;
    selectCrazyhouse(sampleBoard);
    char error[256];
    for (std::string line; std::getline(in, line);) {
        const std::size_t bar = line.find(" | ");
        if (bar == std::string::npos) {
            ++badLines;
            continue;
        }
        const std::string fen = line.substr(0, bar);
        if (setupFen(sampleBoard, fen.c_str(), error, sizeof error) != 0) {
            ++badLines;
            continue;
        }
        StrongTrace t;
        traceCounts(sampleBoard, t);
        Sample s;
        // Keeps only nonzero entries, so that each pass of the fit touches just the weights that
        // play a part in the position.
        for (int i = 0; i < kWeightCount; ++i) {
            if (t.coef[i]) {
                s.index.push_back(std::int16_t(i));
                s.count.push_back(std::int16_t(t.coef[i]));
            }
            for (Colour c : {kWhite, kBlack})
                if (t.units[c][i]) {
                    s.unitIndex[c].push_back(std::int16_t(i));
                    s.units[c].push_back(std::int16_t(t.units[c][i]));
                }
        }
        // stof stops at the first character that is not part of the number, so a reference behind
        // the result does no harm.
        s.result = std::stof(line.substr(bar + 3));
        const std::size_t second = line.find(" | ", bar + 3);
        // The reference is optional; NaN marks its absence, and blendTargets and the correlations
        // test for it.
        s.reference = second == std::string::npos ? NAN : std::stof(line.substr(second + 3));
        s.target = s.result;
        samples.push_back(std::move(s));
    }
    return true;
}

// Changes the samples' targets as well as the weights. The order matters: the targets are blended
// first, as the scale and the errors are measured against them.
void fitWeights(std::vector<Sample>& samples, StrongWeights& weights, const FitOptions& o) {
    blendTargets(samples, o);
    Model m, start;
    // start stays untouched as the point the l2 term pulls towards, so a fit begun from other
    // weights is also held near those.
    for (int i = 0; i < kWeightCount; ++i) start.w[i] = m.w[i] = weights.w[i];
    double k = o.scale > 0 ? o.scale : fitScale(m, samples, o);
    std::fprintf(stderr, "rank correlation with the reference, held out: %.4f at the start\n",
                 heldOutAgreement(m, samples, o));
    std::fprintf(stderr, "scale %.4f, error %.6f (held out %.6f)\n", k,
                 meanError(m, k, samples, o, false), meanError(m, k, samples, o, true));
    // The running averages of the gradient and of its square have to begin at zero, which the
    // correction by epoch below assumes.
    static double grad[kWeightCount], mean[kWeightCount], square[kWeightCount];
    const double beta1 = 0.9, beta2 = 0.999, eps = 1e-12;
    for (int epoch = 1; epoch <= o.epochs; ++epoch) {
        gradient(m, k, samples, o, grad);
        // The derivative of l2 times the squared distance from the start. The error part is a sum
        // over samples, so the same l2 holds the weights less firmly on a larger set.
        for (int i = 0; i < kWeightCount; ++i) grad[i] += 2 * o.l2 * (m.w[i] - start.w[i]);
        // Larger linear weights with a smaller k predict the same results, so one of them must be
        // held. A given scale already does that, and the pawn is then free.
        if (o.scale <= 0) grad[kBoardValue + kPawn - 1] = 0;  // the pawn sets the scale
        // After the l2 term, so that nothing is left of the gradient: both averages stay zero and
        // the weight keeps its starting value exactly.
        for (int i = 0; i < kWeightCount; ++i)
            if (o.fixed[i]) grad[i] = 0;
        for (int i = 0; i < kWeightCount; ++i) {
            mean[i] = beta1 * mean[i] + (1 - beta1) * grad[i];
            square[i] = beta2 * square[i] + (1 - beta2) * grad[i] * grad[i];
            // Makes up for averages that start at zero. In epoch 1 mean is 0.1 times the gradient
            // and is divided by 0.1, square likewise by 0.001, so the first step is about rate in
            // size whatever the gradient. Epochs count from 1, as 0 would divide by zero.
            const double mh = mean[i] / (1 - std::pow(beta1, epoch));
            const double vh = square[i] / (1 - std::pow(beta2, epoch));
            // eps keeps the quotient defined for a weight whose gradient has been zero throughout;
            // it then moves by 0.
            m.w[i] -= o.rate * mh / (std::sqrt(vh) + eps);
        }
        // Fitting the scale takes many passes over the samples, so k stays fixed between these
        // epochs.
        if (epoch % 250 == 0 || epoch == o.epochs) {
            // The scale follows the weights: with the pawn fixed, both are determined.
            if (o.scale <= 0) k = fitScale(m, samples, o);
            std::fprintf(stderr, "epoch %d: scale %.4f, error %.6f (held out %.6f)\n", epoch, k,
                         meanError(m, k, samples, o, false), meanError(m, k, samples, o, true));
        }
    }
    std::fprintf(stderr, "rank correlation with the reference, held out: %.4f fitted\n",
                 heldOutAgreement(m, samples, o));
    // The errors and the correlation printed above belong to the unrounded weights.
    for (int i = 0; i < kWeightCount; ++i) weights.w[i] = std::int32_t(std::lround(m.w[i]));
}

void writeDefaults(const StrongWeights& weights, std::FILE* out) {
    std::fprintf(out,
                 "// The strong evaluation's default weights, as the tuner wrote them "
                 "(marrowick-tune fit).\n"
                 "#include \"eval/strong/weights.h\"\n\n"
                 "namespace strongeval {\n\n"
                 "const StrongWeights kDefaultStrongWeights = {{\n");
    // The comments in one column, as the formatter sets them.
    int width = 0;
    // snprintf without a buffer only returns the length it would need, which gives the widest
    // value before anything is written.
    for (int i = 0; i < kWeightCount; ++i)
        width = std::max(width, std::snprintf(nullptr, 0, "%d,", weights.w[i]));
    for (int i = 0; i < kWeightCount; ++i) {
        char value[16];
        std::snprintf(value, sizeof value, "%d,", weights.w[i]);
        // The tuner's -start option reads these lines back by value and name, so the form "VALUE,
        // // NAME" must stay in step with that reader.
        std::fprintf(out, "    %-*s  // %s\n", width, value, weightName(i));
    }
    std::fprintf(out, "}};\n\n}  // namespace strongeval\n");
}

// Returns 0 when the file cannot be read, which the caller takes as failure. Of the options, only
// the result's share and the hold-out spacing count here.
double classicScale(const char* path, const FitOptions& o) {
    std::vector<Sample> samples;
    std::vector<double> scores;
    long bad = 0;
    if (!loadSamples(path, samples, bad)) return 0;
    blendTargets(samples, o);
    std::ifstream in(path);
    char error[256];
    for (std::string line; std::getline(in, line);) {
        const std::size_t bar = line.find(" | ");
        if (bar == std::string::npos) continue;
        // Skips the same lines as loadSamples, so that scores[i] and samples[i] stay the same
        // position. The board still has crazyhouse selected from that call.
        if (setupFen(sampleBoard, line.substr(0, bar).c_str(), error, sizeof error) != 0) continue;
        const int e = eval(sampleBoard);
        // Turned to White's side, as the targets and references are.
        scores.push_back(sampleBoard.sideToMove == kWhite ? e : -e);
    }
    double lo = 0.05, hi = 4.0;
    // Runs over held-out samples too: a single scale is fitted here and no weights.
    auto error2 = [&](double k) {
        double e = 0;
        for (std::size_t i = 0; i < samples.size() && i < scores.size(); ++i) {
            const double d = samples[i].target - sigmoid(k, scores[i]);
            e += d * d;
        }
        return e;
    };
    const double k = goldenMinimum(error2, lo, hi);
    std::vector<double> mine, theirs;
    for (std::size_t i = 0; i < samples.size() && i < scores.size(); ++i)
        if (heldOut(i, o) && !std::isnan(samples[i].reference)) {
            mine.push_back(scores[i]);
            theirs.push_back(samples[i].reference);
        }
    std::fprintf(stderr,
                 "classic evaluation: scale %.4f, error %.6f, rank correlation with the "
                 "reference (held out) %.4f\n",
                 k, error2(k) / double(samples.size()), rankCorrelation(mine, theirs));
    return k;
}
