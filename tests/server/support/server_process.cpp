/*
 * Runs a program as a test's child process, with stdin read from /dev/null and stderr sent to a
 * file, and makes a temporary folder that is removed with its owner. A child that needs a file
 * size limit is started with fork and execve, so the limit can be set in the child before exec;
 * any other child starts through posix_spawn. waitExit polls until the child ends and then sets
 * pid_ to -1, so the destructor and signal leave an already reaped child alone. freePort and
 * waitForPorts help a test pick and learn the server's ports.
 */
#include "support/server_process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace qvl::test {

TempDir::TempDir()
{
    // mkdtemp fills in the trailing XXXXXX in place, so the same buffer then holds the name of the
    // folder it created.
    std::string pattern = (std::filesystem::temp_directory_path() / "qvl-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // This is the error_code overload, so a failed removal in the destructor is swallowed instead
    // of thrown.
    std::filesystem::remove_all(path_, ec);
}

ServerProcess::ServerProcess(const std::string &program, const std::vector<std::string> &args,
                             std::filesystem::path stderrFile, std::optional<long long> fileSizeLimit)
    : stderrFile_(std::move(stderrFile))
{
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    // The pointers point into the strings of all, so all must outlive the spawn or exec; execve
    // needs the nullptr at the end.
    std::vector<char *> argv;
    for (auto &a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    if (fileSizeLimit) {
        // Everything the child needs is made before the fork: between fork
        // and exec it only makes system calls.
        const int err = ::open(stderrFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (err < 0 || in < 0)
            throw std::runtime_error("cannot open the child's files");
        // Only the soft limit: the test may give the room back (setFileSizeLimit).
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        // With a limit of 8, for example, the child's writes past byte 8 of any file fail with
        // EFBIG.
        limit.rlim_cur = static_cast<rlim_t>(*fileSizeLimit);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            // Descriptors made by dup2 do not carry FD_CLOEXEC, so 0 and 2 survive the exec while
            // the originals, opened with O_CLOEXEC, close; a failed setup exits with 127, which
            // waitExit then reports.
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0 || ::dup2(err, 2) < 0 || ::dup2(in, 0) < 0)
                ::_exit(127);
            ::execve(program.c_str(), argv.data(), environ);
            ::_exit(127);
        }
        ::close(err);
        ::close(in);
        // The parent's copies are closed first, so a failed fork leaks no descriptor.
        if (pid_ < 0)
            throw std::runtime_error("cannot start " + program);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, stderrFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const int r = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (r != 0)
        throw std::runtime_error("cannot start " + program);
}

ServerProcess::~ServerProcess()
{
    // The waitpid reaps the killed child, so no zombie is left behind.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

void ServerProcess::signal(int sig)
{
    if (pid_ > 0)
        ::kill(pid_, sig);
}

std::optional<int> ServerProcess::waitExit(std::chrono::seconds ceiling)
{
    const auto deadline = std::chrono::steady_clock::now() + ceiling;
    while (pid_ > 0) {
        int status = 0;
        // With WNOHANG the call returns 0 while the child still runs.
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            pid_ = -1;
            // An exit(3) gives 3, and an end by SIGTERM (15) gives -15.
            return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        }
        // The deadline is checked only after one waitpid, so a ceiling of 0 still gets one try.
        if (std::chrono::steady_clock::now() > deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10)); // polling the exit, not timing it
    }
    return std::nullopt;
}

std::string ServerProcess::stderrText() const
{
    std::ifstream in(stderrFile_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::optional<std::pair<int, int>> waitForPorts(const std::filesystem::path &file, std::chrono::seconds ceiling)
{
    const auto deadline = std::chrono::steady_clock::now() + ceiling;
    while (std::chrono::steady_clock::now() < deadline) {
        // The file is opened again on each pass, so it is seen once written; if it holds only one
        // number so far, the read fails and the loop tries again.
        std::ifstream in(file);
        int lounge = 0, ranking = 0;
        if (in >> lounge >> ranking)
            return std::make_pair(lounge, ranking);
        std::this_thread::sleep_for(std::chrono::milliseconds(10)); // polling the file, not timing it
    }
    return std::nullopt;
}

int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 in bind lets the kernel choose a port, and getsockname reads that choice back.
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

void ServerProcess::setFileSizeLimit(std::optional<long long> bytes)
{
    rlimit limit{};
    // With a null new limit, prlimit only reads the child's current limits, which gives the hard
    // limit to fall back on.
    if (::prlimit(pid_, RLIMIT_FSIZE, nullptr, &limit) != 0)
        throw std::runtime_error("cannot read the child's file size limit");
    limit.rlim_cur = bytes ? static_cast<rlim_t>(*bytes) : limit.rlim_max;
    if (::prlimit(pid_, RLIMIT_FSIZE, &limit, nullptr) != 0)
        throw std::runtime_error("cannot set the child's file size limit");
}

} // namespace qvl::test
