/*
 * Starts a program with the paint probe preloaded and reports how long after
 * its start its web view first painted content (the engine's first contentful
 * paint, see paint_probe.c). The program itself is not changed.
 *
 * usage: paint_watch -p paint_probe.so [-T timeout_ms] -- program [args...]
 *
 * Prints on stdout, one line each, flushed:
 *   started pid=<pid>
 *   painted ms=<ms from the start to first paint> page_ms=<the page's own startTime>
 * then stays the program's parent until the program ends. If no paint is
 * reported before the time-out (or the program ends first, or its engine has
 * no paint timing), it prints "failed: ..." instead, stops the program and
 * exits with status 1.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static volatile pid_t child = 0;

static double now_ms(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec * 1e3 + (double)ts.tv_nsec / 1e6;
}

static void forward_signal(int sig) {
    if (child > 0) kill(child, SIGTERM);
    signal(sig, SIG_DFL);
    raise(sig);
}

static void stop_child(void) {
    if (child <= 0) return;
    kill(child, SIGTERM);
    for (int i = 0; i < 300; ++i) {
        if (waitpid(child, NULL, WNOHANG) == child) {
            child = 0;
            return;
        }
        struct timespec ts = {0, 10 * 1000 * 1000};
        nanosleep(&ts, NULL);
    }
    kill(child, SIGKILL);
    waitpid(child, NULL, 0);
    child = 0;
}

static void usage(const char* argv0) {
    fprintf(stderr, "usage: %s -p paint_probe.so [-T timeout_ms] -- program [args...]\n", argv0);
    exit(2);
}

/* Reads one line from fd into buf until the deadline; returns its length, 0 at
 * end of file (the program closed it or ended), -1 on time-out. */
static int read_line(int fd, char* buf, size_t size, double deadline) {
    size_t used = 0;
    while (used + 1 < size) {
        double left = deadline - now_ms();
        if (left <= 0) return -1;
        struct pollfd p = {fd, POLLIN, 0};
        int ready = poll(&p, 1, (int)left + 1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return -1;
        ssize_t n = read(fd, buf + used, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (buf[used] == '\n') break;
        ++used;
    }
    buf[used] = '\0';
    return (int)used;
}

int main(int argc, char** argv) {
    const char* probe = NULL;
    double timeout = 30000;
    int opt;
    while ((opt = getopt(argc, argv, "+p:T:")) != -1) {
        switch (opt) {
        case 'p': probe = optarg; break;
        case 'T': timeout = atof(optarg); break;
        default: usage(argv[0]);
        }
    }
    if (optind >= argc || probe == NULL || timeout <= 0) usage(argv[0]);
    if (access(probe, R_OK) != 0) {
        fprintf(stderr, "paint_watch: cannot read the probe %s\n", probe);
        return 2;
    }

    int report[2];
    if (pipe(report) != 0) {
        perror("paint_watch: pipe");
        return 2;
    }

    signal(SIGTERM, forward_signal);
    signal(SIGINT, forward_signal);
    signal(SIGHUP, forward_signal);

    double t0 = now_ms();
    pid_t pid = fork();
    if (pid < 0) {
        perror("paint_watch: fork");
        return 2;
    }
    if (pid == 0) {
        close(report[0]);
        char fd[16];
        snprintf(fd, sizeof fd, "%d", report[1]);
        setenv("FENMOR_BENCH_PAINT_FD", fd, 1);
        setenv("LD_PRELOAD", probe, 1);
        execvp(argv[optind], argv + optind);
        fprintf(stderr, "paint_watch: cannot run %s: %s\n", argv[optind], strerror(errno));
        _exit(127);
    }
    child = pid;
    close(report[1]);
    printf("started pid=%d\n", (int)pid);
    fflush(stdout);

    char line[512];
    int n = read_line(report[0], line, sizeof line, t0 + timeout);
    close(report[0]);
    double paint_at, page_ms;
    if (n > 0 && sscanf(line, "paint %lf %lf", &paint_at, &page_ms) == 2) {
        printf("painted ms=%.1f page_ms=%.1f\n", paint_at - t0, page_ms);
        fflush(stdout);
    } else {
        if (n < 0)
            printf("failed: no first paint reported after %.0f ms\n", now_ms() - t0);
        else if (n == 0)
            printf("failed: the program ended or let go of the probe without reporting a first paint\n");
        else
            printf("failed: the probe reported \"%s\"\n", line);
        fflush(stdout);
        stop_child();
        return 1;
    }

    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    child = 0;
    return 0;
}
