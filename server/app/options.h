#pragma once
// The program's options, from the command line and the config file (the same
// names in both).

#include "lounge/settings.h"
#include "ranking/service.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace qvl::app {

struct Options {
    lounge::Settings lounge;
    // Unset: the lounge port + 1, or any free port when the lounge's is 0.
    std::optional<std::uint16_t> rankingPort;
    // The ranking service's bounds; its address, port and database are
    // filled in by the program.
    ranking::Settings ranking;
    std::filesystem::path dataDir; // filled with the default when not given
    std::string logLevel = "info";
    std::filesystem::path portFile;
    std::uint16_t versionPort = 0; // 0: no version answer
    std::string label = "ローカル";
    // More server-list entries after this lounge's in the version answer.
    std::string versionServers;
};

// $XDG_DATA_HOME/quelvar-lounge, else ~/.local/share/quelvar-lounge.
std::filesystem::path defaultDataDir();

// The options, or the exit code when reading them ended the program (--help,
// an unknown option, a bad value, an unreadable config file).
std::variant<Options, int> parseOptions(int argc, const char *const *argv);

} // namespace qvl::app
