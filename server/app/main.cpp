/*
 * Parses the options, returns their exit code if parsing ended the program, and otherwise sets up
 * logging and runs.
 */
#include "app/options.h"
#include "app/run.h"

int main(int argc, char **argv)
{
    auto parsed = qvl::app::parseOptions(argc, argv);
    if (const int *code = std::get_if<int>(&parsed))
        return *code;
    const auto &options = std::get<qvl::app::Options>(parsed);
    qvl::app::setUpLog(options.logLevel);
    return qvl::app::run(options);
}
