#pragma once

namespace app {
// Starts the program: the application object, its start-up and event loop.
int run(int argc, char *argv[]);
}
