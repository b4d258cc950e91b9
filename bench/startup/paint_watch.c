/*
 * Starts a program with the paint probe preloaded and reports how long after
 * its start its web view first painted content (the engine's first contentful
 * paint, see paint_probe.c). The program itself is not changed.
 *
 * usage: paint_watch -p paint_probe.so [-T timeout_ms] [-P plan] -- program [args...]
 *
 * Prints on stdout, one line each, flushed:
 *   started pid=<pid>
 *   painted ms=<ms from the start to first paint> page_ms=<the page's own startTime>
 * With a plan (what to wait for and open after the first paint, see
 * paint_probe.c), then:
 *   drawn page=<name> ms=<ms from the start to the page drawn> page_ms=<the page's clock>
 *   request <start> <end> <address>   (page clock, ms)
 *   opened <page> <ms from the click to the page drawn>
 *   done
 * and then it stays the program's parent until the program ends. If a line is
 * not reported within the time-out (from the start for the first paint, from
 * the line before for the others), or the program ends first, or its engine has
 * no paint timing, or the plan fails, it prints "failed: ..." instead, stops the
 * program and exits with status 1.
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
    fprintf(stderr, "usage: %s -p paint_probe.so [-T timeout_ms] [-P plan] -- program [args...]\n", argv0);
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

/* Reports why the line awaited (what) did not come as expected, and stops the program. */
static void fail(int n, const char* what, const char* line, double t0) {
    if (n < 0)
        printf("failed: no %s reported after %.0f ms from the start\n", what, now_ms() - t0);
    else if (n == 0)
        printf("failed: the program ended or let go of the probe before reporting %s\n", what);
    else
        printf("failed: the probe reported \"%s\"\n", line);
    fflush(stdout);
    stop_child();
}

int main(int argc, char** argv) {
    const char* probe = NULL;
    const char* plan = NULL;
    double timeout = 30000;
    int opt;
    while ((opt = getopt(argc, argv, "+p:T:P:")) != -1) {
        switch (opt) {
        case 'p': probe = optarg; break;
        case 'T': timeout = atof(optarg); break;
        case 'P': plan = optarg; break;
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
        if (plan != NULL) setenv("FENMOR_BENCH_PLAN", plan, 1);
        setenv("LD_PRELOAD", probe, 1);
        execvp(argv[optind], argv + optind);
        fprintf(stderr, "paint_watch: cannot run %s: %s\n", argv[optind], strerror(errno));
        _exit(127);
    }
    child = pid;
    close(report[1]);
    printf("started pid=%d\n", (int)pid);
    fflush(stdout);

    char line[1024];
    int n = read_line(report[0], line, sizeof line, t0 + timeout);
    double at, page_ms;
    if (n > 0 && sscanf(line, "paint %lf %lf", &at, &page_ms) == 2) {
        printf("painted ms=%.1f page_ms=%.1f\n", at - t0, page_ms);
        fflush(stdout);
    } else {
        fail(n, "first paint", line, t0);
        close(report[0]);
        return 1;
    }
    while (plan != NULL) {
        n = read_line(report[0], line, sizeof line, now_ms() + timeout);
        char name[64];
        if (n > 0 && sscanf(line, "drawn %63s %lf %lf", name, &at, &page_ms) == 3) {
            printf("drawn page=%s ms=%.1f page_ms=%.1f\n", name, at - t0, page_ms);
        } else if (n > 0 && (strncmp(line, "request ", 8) == 0 || strncmp(line, "opened ", 7) == 0)) {
            printf("%s\n", line);
        } else if (n > 0 && strcmp(line, "done") == 0) {
            printf("done\n");
            fflush(stdout);
            break;
        } else {
            fail(n, "next step of the plan", line, t0);
            close(report[0]);
            return 1;
        }
        fflush(stdout);
    }
    close(report[0]);

    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    child = 0;
    return 0;
}
