#include "Peers.h"

namespace {

/// The output is the input plus 1, as in the project's chain.
struct AddOne : Step {
    AddOne(const double* input, double* output) : input(input), output(output) {}
    void Run() override { *output = *input + 1; }

    const double* input;
    double* output;
};

} // namespace

std::unique_ptr<Step> MakeStep(const double* input, double* output) {
    return std::make_unique<AddOne>(input, output);
}
