#pragma once
// The real quelvar-lounge program as a child process of a test: its stderr
// goes to a file, its exit is waited for with a ceiling.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace qvl::test {

// A folder of its own for one test, removed at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path &path() const { return path_; }
    std::filesystem::path file(const std::string &name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

class ServerProcess {
public:
    // Starts program with args; stderr goes to stderrFile. With a
    // fileSizeLimit no file the program writes may grow past that many bytes
    // (RLIMIT_FSIZE, SIGXFSZ ignored): a write past it fails with EFBIG, as
    // on a disk that is full. Its stderr file is bound by it too.
    ServerProcess(const std::string &program, const std::vector<std::string> &args, std::filesystem::path stderrFile,
                  std::optional<long long> fileSizeLimit = std::nullopt);
    // Kills the program if it still runs.
    ~ServerProcess();

    void signal(int sig);
    // Moves the bound on the files it writes, as a disk that fills or gets
    // room again; none: no bound but the hard limit.
    void setFileSizeLimit(std::optional<long long> bytes);
    // The exit code, or -signal when a signal ended it; nothing at the ceiling.
    std::optional<int> waitExit(std::chrono::seconds ceiling);
    std::string stderrText() const;

private:
    pid_t pid_ = -1;
    std::filesystem::path stderrFile_;
};

// Waits for the port file: "LOUNGE RANKING". Nothing at the ceiling.
std::optional<std::pair<int, int>> waitForPorts(const std::filesystem::path &file, std::chrono::seconds ceiling);

// A port on 127.0.0.1 that was free a moment ago.
int freePort();

} // namespace qvl::test
