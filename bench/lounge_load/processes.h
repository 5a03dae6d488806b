#pragma once
// The servers under load as child processes: started pinned to one core,
// watched through /proc, and stopped by their own process ID.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace qvl::load {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::filesystem::path &path() const { return path_; }

private:
    std::filesystem::path path_;
};

class Child {
public:
    // Runs argv (argv[0] looked up in PATH) with stdout and stderr to logFile.
    Child(const std::vector<std::string> &argv, const std::filesystem::path &logFile);
    ~Child();
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;
    pid_t pid() const { return pid_; }
    bool running();
    // SIGTERM, then SIGKILL if it has not ended within the grace.
    void stop(std::chrono::milliseconds grace = std::chrono::milliseconds(5000));

private:
    pid_t pid_ = -1;
};

// What /proc says about one process.
struct ProcSample {
    double cpuSeconds = 0; // user and system
    std::uint64_t rssBytes = 0;
    std::uint64_t peakRssBytes = 0;
};
ProcSample sampleProcess(pid_t pid);

// A loopback port free a moment ago.
std::uint16_t freeLoopbackPort();

// Raises the open-file limit to the hard limit; returns the new soft limit.
std::uint64_t raiseOpenFileLimit();

// Keeps this process (and the threads it starts) off one core.
void avoidCore(int core);

} // namespace qvl::load
