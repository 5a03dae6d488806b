#pragma once
// The composition root: the lounge, the ranking service and the version
// answer on one io_context, logs, signals and the port file.

#include "app/options.h"

namespace qvl::app {

// Sets up the log on stderr at the options' level.
void setUpLog(const std::string &level);

// Runs until SIGTERM or SIGINT; 0 after a clean stop, 2 when something could
// not start (a port taken, the data folder not writable).
int run(const Options &options);

} // namespace qvl::app
