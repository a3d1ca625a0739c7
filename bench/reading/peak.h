// Peak memory of one run of a piece of work, measured in a child process so that the figure is
// the work's own: the child resets its peak resident size, runs the work once and reports how
// far the peak rose above where it started. Where there are no child processes of this kind (no
// <sys/wait.h>) the figure is -1.
#pragma once
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#if __has_include(<sys/wait.h>)
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>
#define TORVI_BENCH_PEAK 1
#endif

namespace torvi::bench {

#ifdef TORVI_BENCH_PEAK

// The process's resident size or its peak (VmRSS, VmHWM) in bytes.
inline double status_bytes(const char* field) {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::strlen(field) + 1)) * 1024.0;
    return 0.0;
}

// Bytes by which the peak resident size rises while `work` runs once; negative on failure.
inline double peak_rise_bytes(const std::function<void()>& work) {
    int fd[2];
    if (pipe(fd) != 0) return -1.0;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fd[0]);
#ifdef __GLIBC__
        malloc_trim(0);  // memory the parent freed but kept would hide the work's own
#endif
        if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", f);  // resets VmHWM to the current resident size
            std::fclose(f);
        }
        const double base = status_bytes("VmRSS:");
        double rise = -1.0;
        try {
            work();
            rise = status_bytes("VmHWM:") - base;
        } catch (...) {
        }
        (void)!write(fd[1], &rise, sizeof rise);
        _exit(0);
    }
    close(fd[1]);
    double rise = -1.0;
    if (pid < 0 || read(fd[0], &rise, sizeof rise) != sizeof rise) rise = -1.0;
    close(fd[0]);
    if (pid > 0) waitpid(pid, nullptr, 0);
    return rise;
}
#else
inline double peak_rise_bytes(const std::function<void()>& work) {
    work();
    return -1.0;
}
#endif

}  // namespace torvi::bench
