// SPDX-License-Identifier: MIT
#include "zor_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

// Starts zor as a child process, either on three pipes in a session of its own or on a
// pseudo-terminal, and gathers its output and exit status for a test. Both ways fork, and the
// child half ends in one shared function that changes folder, builds the environment and execs.
// The parent loops on poll under a deadline, appends what arrives and reaps the child last.
extern char** environ;

namespace zor::clitest {

namespace {

constexpr auto RunLimit = std::chrono::seconds(120);
constexpr auto TerminalLimit = std::chrono::seconds(30);  // a prompt that never comes fails sooner

std::vector<std::string> Environment(const TRunOptions& options) {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        // Overridden names are dropped here because execve would pass both entries on, and getenv
        // may find the inherited one first. A ZOR_PASSWORD from the tester's shell reaches zor
        // only if the run's own variables set it.
        if (name == "ZOR_PASSWORD" || options.Variables.count(name) > 0) continue;
        variables.push_back(text);
    }
    for (const auto& [name, value] : options.Variables) variables.push_back((name + "=").append(value));
    return variables;
}

// In the child: change folder and exec zor; never returns.
[[noreturn]] void ExecZor(const std::vector<std::string>& args, const TRunOptions& options) {
    // _exit skips the exit handlers and stdio buffers copied from the parent by fork, which exit
    // would run and flush a second time.
    if (!options.Folder.empty() && ::chdir(options.Folder.c_str()) != 0) ::_exit(126);
    std::vector<std::string> variables = Environment(options);
    std::vector<char*> argv{const_cast<char*>(ZOR_BINARY)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    envp.reserve(variables.size() + 1);
    // The pointers refer to the strings inside `variables`, so that vector must stay unchanged
    // until execve.
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    ::execve(ZOR_BINARY, argv.data(), envp.data());
    ::_exit(127);
}

// True means "call again": bytes were appended or a signal interrupted the read. End of file and
// other errors give false.
bool ReadSome(int fd, std::string& into) {
    char buffer[4096];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) into.append(buffer, static_cast<std::size_t>(got));
    return got > 0 || (got < 0 && errno == EINTR);
}

}  // namespace

// Gives the exit code, or -1 when a signal ended the child or the wait failed; exit codes are 0 to
// 255, so -1 cannot be mistaken for one.
int WaitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TRun RunZor(const std::vector<std::string>& args, const TRunOptions& options) {
    int in[2], out[2], err[2];
    // The child's dup2 copies lose the close-on-exec flag while the originals close at exec.
    // Otherwise zor would hold the write end of its own input and never see end of file there.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::setsid();  // no controlling terminal: a prompt has nowhere to go
        ::dup2(in[0], 0);
        // Opened without O_CREAT, so the file must already exist; otherwise the run ends with
        // status 126.
        const int output = options.OutputFile.empty() ? out[1] : ::open(options.OutputFile.c_str(), O_WRONLY);
        if (output < 0) ::_exit(126);
        ::dup2(output, 1);
        ::dup2(err[1], 2);
        ExecZor(args, options);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    // If zor exits without reading its input, the write below then fails with EPIPE instead of
    // ending the test process.
    static_cast<void>(::signal(SIGPIPE, SIG_IGN));

    // Standard input is small in every test: written whole before reading.
    std::size_t written = 0;
    while (written < options.Input.size()) {
        const ssize_t n = ::write(in[1], options.Input.data() + written, options.Input.size() - written);
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    ::close(in[1]);

    TRun run;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    const auto deadline = std::chrono::steady_clock::now() + RunLimit;
    // Output pipes that have not reached end of file; the loop waits for these, not for the
    // process itself.
    int open = 2;
    bool signalled = false;
    while (open > 0 && std::chrono::steady_clock::now() < deadline) {
        if (!signalled && options.SignalWhen && options.SignalWhen()) {
            ::kill(pid, options.Signal);
            signalled = true;
        }
        // While the signal condition is pending, poll wakes every 2 ms to ask it again; afterwards
        // once a second is enough for the deadline.
        if (::poll(fds, 2, options.SignalWhen && !signalled ? 2 : 1000) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            // A pipe closed with nothing left in it reports POLLHUP without POLLIN, and the read
            // that follows is what finds its end.
            if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
            if (!ReadSome(fds[i].fd, i == 0 ? run.Out : run.Err)) {
                ::close(fds[i].fd);
                // poll skips negative descriptors, so the entry keeps its place and `i` still
                // tells Out from Err.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    // Without the kill, WaitFor could block on a child that ran past the limit.
    if (open > 0) ::kill(pid, SIGKILL);
    for (const pollfd& fd : fds) {
        if (fd.fd >= 0) ::close(fd.fd);
    }
    run.Status = WaitFor(pid);
    return run;
}

TTerminalRun RunZorOnTerminal(const std::vector<std::string>& args, const std::vector<TTerminalStep>& steps,
                              const TRunOptions& options) {
    int master = -1;
    // The child gets the terminal as standard input, output and error, so Output holds both
    // streams mixed. Of the options, only Folder and Variables count here.
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0) throw std::runtime_error("forkpty failed");
    if (pid == 0) ExecZor(args, options);

    TTerminalRun run;
    const auto deadline = std::chrono::steady_clock::now() + TerminalLimit;
    std::size_t step = 0;
    std::size_t searchFrom = 0;
    for (;;) {
        if (step < steps.size()) {
            const std::size_t at = run.Output.find(steps[step].Expect, searchFrom);
            if (at != std::string::npos) {
                // Text already matched is not matched again: "Password:" found at 0 moves the
                // search to 9, so a second step expecting it needs a second prompt.
                searchFrom = at + steps[step].Expect.size();
                if (steps[step].PauseMilliseconds > 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(steps[step].PauseMilliseconds));
                }
                const std::string& send = steps[step].Send;
                if (::write(master, send.data(), send.size()) != static_cast<ssize_t>(send.size())) break;
                ++step;
                // The next expected text may already be in Output, so it is looked for before
                // waiting for more.
                continue;
            }
        }
        // One limit covers the whole conversation, including the reading after the last step until
        // the program ends.
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            break;
        }
        pollfd fd{master, POLLIN, 0};
        if (::poll(&fd, 1, 1000) <= 0) continue;
        if (!ReadSome(master, run.Output)) break;  // EIO once the program has ended
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // An exit with code 3 gives Status 3 and Signal 0; an end by signal 2 gives Status -1 and
    // Signal 2.
    run.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    termios settings{};
    // Asked before the master is closed, to learn whether zor left echo switched on.
    run.EchoAtEnd = ::tcgetattr(master, &settings) == 0 && (settings.c_lflag & ECHO) != 0;
    ::close(master);
    return run;
}

}  // namespace zor::clitest
