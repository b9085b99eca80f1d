#pragma once

// Code that might exhaust the machine when it regresses, run where a
// regression fails the test instead: in a forked child under an address-space
// limit, or under a lowered limit for a while.

#include <QElapsedTimer>

#include <cstdio>

#include <functional>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace strevant::test {

inline constexpr rlim_t OneGigabyte = rlim_t(1) << 30;

struct ChildRun {
    bool exited = false; // false: killed by a signal (the time guard, a crash)
    int code = -1;       // the body's result when exited
    int signal = 0;
    double seconds = 0;
};

// Runs `body` in a forked child limited to `addressSpace` bytes and killed
// after `timeout` seconds; the body's result is the child's exit code.
inline ChildRun runBounded(const std::function<int()>& body, rlim_t addressSpace = OneGigabyte,
                           unsigned timeout = 30)
{
    ChildRun run;
    QElapsedTimer clock;
    clock.start();
    std::fflush(nullptr); // nothing buffered is written twice
    const pid_t pid = fork();
    if (pid == 0) {
        const rlimit limit{addressSpace, addressSpace};
        setrlimit(RLIMIT_AS, &limit);
        alarm(timeout);
        const int code = body();
        std::fflush(nullptr);
        _exit(code & 0xff);
    }
    if (pid < 0) {
        return run;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    run.seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    run.exited = WIFEXITED(status);
    run.code = run.exited ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return run;
}

// Lowers this process's address-space limit to what it uses now plus
// `headroom` until destroyed.
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(rlim_t headroom = OneGigabyte)
    {
        getrlimit(RLIMIT_AS, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = inUse() + headroom;
        setrlimit(RLIMIT_AS, &lowered);
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &saved_); }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

    // The address space mapped now, from /proc/self/statm (pages).
    static rlim_t inUse()
    {
        long pages = 0;
        if (FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld", &pages) != 1) {
                pages = 0;
            }
            std::fclose(f);
        }
        return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    }

private:
    rlimit saved_{};
};

} // namespace strevant::test
