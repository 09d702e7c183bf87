// hgbattle -- the golden battle runner (see runner.h).
#include <iostream>
#include <string>
#include <vector>

#include "runner.h"

// Turns the command line into options and plays the case they describe; arguments that do not
// parse print the reason and the usage, and return 1.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    RunnerOptions options;
    std::string error;
    if (!ParseRunnerArguments(args, &options, &error)) {
        std::cerr << "hgbattle: " << error << "\n" << RunnerUsage();
        return 1;
    }
    return RunBattleCase(options, std::cout, std::cerr);
}
