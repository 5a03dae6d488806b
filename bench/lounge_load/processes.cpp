/*
 * Starts, watches and stops the child processes a load run measures, and tunes the benchmark
 * process itself. TempDir owns a fresh directory and deletes it on destruction. Child starts a
 * program with stdin on /dev/null and both output streams in one log file, and keeps its pid until
 * the process is reaped. Once pid_ is -1, running() and stop() do nothing, so a reaped pid is
 * never signalled again. sampleProcess reads CPU time and memory from /proc. The remaining helpers
 * pick a loopback port, raise the open-file limit and move this process off one core.
 */
#include "processes.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <sched.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace qvl::load {

TempDir::TempDir()
{
    // mkdtemp replaces the trailing XXXXXX in the buffer in place, so pattern holds the real path
    // afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "qvl-load-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    std::filesystem::remove_all(path_, ec);
}

Child::Child(const std::vector<std::string> &args, const std::filesystem::path &logFile)
{
    // A mutable copy is needed because posix_spawn takes non-const char pointers, and argv must
    // end with a null entry.
    std::vector<std::string> all = args;
    std::vector<char *> argv;
    for (auto &a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in order, so fd 2 duplicates the log already opened on fd 1.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int r = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (r != 0)
        throw std::runtime_error("cannot start " + args.front());
}

Child::~Child() { stop(); }

bool Child::running()
{
    if (pid_ <= 0)
        return false;
    int status = 0;
    // Reaping here stops stop() and the destructor from signalling a pid that may since have been
    // reused.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
    }
    return true;
}

void Child::stop(std::chrono::milliseconds grace)
{
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + grace;
    // Polls every 20 ms. With the default grace, SIGKILL follows after 5 seconds, and the blocking
    // waitpid then reaps the process.
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

ProcSample sampleProcess(pid_t pid)
{
    ProcSample s;
    const std::string dir = "/proc/" + std::to_string(pid);
    {
        std::ifstream in(dir + "/stat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The name may hold spaces; the fields start after its ")".
        const auto close = text.rfind(')');
        if (close != std::string::npos) {
            // The +2 skips the ")" and the space after it. Field 3 is the state, so fields 14 and
            // 15 are utime and stime in clock ticks. For example, 150 + 50 ticks at 100 ticks per
            // second gives 2.0 seconds.
            std::istringstream rest(text.substr(close + 2));
            std::string field;
            unsigned long long utime = 0, stime = 0;
            for (int i = 3; i <= 15 && rest >> field; ++i) {
                if (i == 14)
                    utime = std::stoull(field);
                if (i == 15)
                    stime = std::stoull(field);
            }
            s.cpuSeconds = static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
        }
    }
    std::ifstream status(dir + "/status");
    std::string line;
    while (std::getline(status, line)) {
        std::uint64_t *into = nullptr;
        if (line.rfind("VmRSS:", 0) == 0)
            into = &s.rssBytes;
        else if (line.rfind("VmHWM:", 0) == 0)
            into = &s.peakRssBytes;
        if (into)
            *into = std::stoull(line.substr(6)) * 1024;
    }
    return s;
}

std::uint16_t freeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a port, and getsockname reads it back. The socket is closed
    // before returning, so another process may take the port first.
    a.sin_port = 0;
    socklen_t len = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) != 0) {
        ::close(fd);
        throw std::runtime_error("no free loopback port");
    }
    ::close(fd);
    return ntohs(a.sin_port);
}

std::uint64_t raiseOpenFileLimit()
{
    rlimit r{};
    ::getrlimit(RLIMIT_NOFILE, &r);
    r.rlim_cur = r.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &r);
    ::getrlimit(RLIMIT_NOFILE, &r);
    return r.rlim_cur;
}

void avoidCore(int core)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0)
        return;
    // The core is cleared only if another allowed core remains. The mask applies to the calling
    // thread, and threads it starts later inherit it.
    if (CPU_COUNT(&set) > 1 && CPU_ISSET(core, &set)) {
        CPU_CLR(core, &set);
        ::sched_setaffinity(0, sizeof set, &set);
    }
}

} // namespace qvl::load
