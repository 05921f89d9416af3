// The project's `Parse`, `Evaluate` and `ParseUnit` cases in muParser and UDUNITS: the same equation, the same unit
// text. Every figure is per call, in one line "expr N=1".

#include "Peers.h"

#include <muParser.h>
#include <udunits2.h>

#include <cmath>

namespace {

/// Where results go, so that no call is left out.
volatile double sink;

constexpr const char* kEquation = "2*width + sin(angle)*3.5 - height/4";

struct Variables {
    void DefineIn(mu::Parser& parser) {
        parser.DefineVar("width", &width);
        parser.DefineVar("angle", &angle);
        parser.DefineVar("height", &height);
    }
    double Expected() const { return 2 * width + std::sin(angle) * 3.5 - height / 4; }

    double width = 10, angle = .5, height = 8;
};

/// The mean of so many calls is one sample.
template <class Call>
void AddPerCall(Figures& figures, const char* figure, int calls, Call call) {
    figures.Add(figure, Timed([&] {
                            for (int i = 0; i < calls; ++i)
                                call(i);
                        }) / calls);
}

void MuParser(Figures& figures, Variables& variables) {
    mu::Parser parser;
    variables.DefineIn(parser);
    AddPerCall(figures, "muFreshParser", 500, [&](int) {
        mu::Parser fresh;
        variables.DefineIn(fresh);
        fresh.SetExpr(kEquation);
        sink = fresh.Eval();
    });
    AddPerCall(figures, "muParseEval", 5000, [&](int) {
        parser.SetExpr(kEquation);
        sink = parser.Eval();
    });
    AddPerCall(figures, "muEval", 1000000, [&](int i) {
        variables.angle = .5 + i * 1e-7;
        sink = parser.Eval();
    });
    Check(std::abs(sink - variables.Expected()) < 1e-12, "mu");
    AddPerCall(figures, "native", 1000000, [&](int i) {
        volatile double angle = .5 + i * 1e-7;
        sink = 2 * variables.width + std::sin(angle) * 3.5 - variables.height / 4;
    });
}

void Udunits(Figures& figures) {
    ut_system* system = nullptr;
    figures.Add("utReadXml", Timed([&] { system = ut_read_xml(nullptr); }));
    Check(system, "xml");
    ut_unit* inch = ut_parse(system, "inch", UT_ASCII);
    AddPerCall(figures, "utParseCompound", 20000, [&](int) {
        ut_unit* unit = ut_parse(system, "kg m/s^2", UT_ASCII);
        Check(unit, "parse");
        ut_free(unit);
    });
    AddPerCall(figures, "utParseMm", 20000, [&](int) { ut_free(ut_parse(system, "mm", UT_ASCII)); });
    AddPerCall(figures, "utMmConverterConvert", 20000, [&](int) {
        ut_unit* millimetre = ut_parse(system, "mm", UT_ASCII);
        cv_converter* converter = ut_get_converter(millimetre, inch);
        sink = cv_convert_double(converter, 25.4);
        cv_free(converter);
        ut_free(millimetre);
    });
    Check(std::abs(sink - 1) < 1e-12, "conv");
    // Kept, as a host would keep them, like the system itself.
    ut_unit* millimetre = ut_parse(system, "mm", UT_ASCII);
    cv_converter* converter = ut_get_converter(millimetre, inch);
    AddPerCall(figures, "utConvert", 1000000, [&](int i) { sink = cv_convert_double(converter, i); });
}

} // namespace

int main() {
    Variables variables;
    Figures figures;
    ut_set_error_message_handler(ut_ignore);
    for (int round = 0; round < 11; ++round) {
        MuParser(figures, variables);
        Udunits(figures);
    }
    figures.Print("expr", 1, 1);
}
