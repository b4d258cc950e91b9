/*
 * Starts a program and reports how long after exec its page first shows on
 * the screen. The program is not touched: the X root window is read with
 * XGetImage every few milliseconds and the page counts as painted once enough
 * pixels in the watched area have the marker colour.
 *
 * usage: paint_watch [-c RRGGBB] [-d tolerance] [-n pixels] [-g x,y,w,h]
 *                    [-i interval_ms] [-T timeout_ms] [-o screen.ppm] -- program [args...]
 *
 * With -o, the whole screen is read again right after the marker was seen and
 * written to the file (binary PPM), to check what was detected.
 *
 * Prints on stdout, one line each, flushed:
 *   started pid=<pid>
 *   painted ms=<ms since exec> pixels=<count> polls=<grabs taken>
 * then stays the program's parent until the program ends. If the marker does
 * not appear before the time-out (or the program ends first), it prints
 * "failed ..." instead, stops the program and exits with status 1.
 */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <errno.h>
#include <signal.h>
#include <stdint.h>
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
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static void sleep_ms(double ms) {
    struct timespec ts = {(time_t)(ms / 1e3), (long)((ms - (time_t)(ms / 1e3) * 1e3) * 1e6)};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

static void forward_signal(int sig) {
    if (child > 0) kill(child, SIGTERM);
    signal(sig, SIG_DFL);
    raise(sig);
}

static int mask_shift(unsigned long mask) {
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

struct marker {
    int r, g, b, tolerance;
};

/* Number of pixels in the area whose colour is within tolerance of the marker. */
static long count_marker(Display* dpy, Window root, int x, int y, int w, int h, const struct marker* m) {
    XImage* img = XGetImage(dpy, root, x, y, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
    if (img == NULL) return -1;
    int rs = mask_shift(img->red_mask), gs = mask_shift(img->green_mask), bs = mask_shift(img->blue_mask);
    int fast = img->bits_per_pixel == 32 && img->red_mask == 0xff0000 && img->green_mask == 0xff00 &&
               img->blue_mask == 0xff && img->byte_order == LSBFirst;
    long count = 0;
    for (int row = 0; row < h; ++row) {
        const uint32_t* line = (const uint32_t*)(img->data + (size_t)row * img->bytes_per_line);
        for (int col = 0; col < w; ++col) {
            unsigned long p = fast ? line[col] : XGetPixel(img, col, row);
            int r = (int)((p & img->red_mask) >> rs), g = (int)((p & img->green_mask) >> gs),
                b = (int)((p & img->blue_mask) >> bs);
            if (abs(r - m->r) <= m->tolerance && abs(g - m->g) <= m->tolerance && abs(b - m->b) <= m->tolerance)
                ++count;
        }
    }
    XDestroyImage(img);
    return count;
}

/* Writes the whole screen as a binary PPM. */
static int save_screen(Display* dpy, Window root, int w, int h, const char* path) {
    XImage* img = XGetImage(dpy, root, 0, 0, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
    if (img == NULL) return -1;
    FILE* f = fopen(path, "wb");
    if (f == NULL) {
        XDestroyImage(img);
        return -1;
    }
    int rs = mask_shift(img->red_mask), gs = mask_shift(img->green_mask), bs = mask_shift(img->blue_mask);
    fprintf(f, "P6\n%d %d\n255\n", w, h);
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w; ++col) {
            unsigned long p = XGetPixel(img, col, row);
            unsigned char rgb[3] = {(unsigned char)((p & img->red_mask) >> rs),
                                    (unsigned char)((p & img->green_mask) >> gs),
                                    (unsigned char)((p & img->blue_mask) >> bs)};
            fwrite(rgb, 1, 3, f);
        }
    }
    XDestroyImage(img);
    return fclose(f) == 0 ? 0 : -1;
}

static void stop_child(void) {
    if (child <= 0) return;
    kill(child, SIGTERM);
    for (int i = 0; i < 300; ++i) {
        if (waitpid(child, NULL, WNOHANG) == child) return;
        sleep_ms(10);
    }
    kill(child, SIGKILL);
    waitpid(child, NULL, 0);
}

static void usage(const char* argv0) {
    fprintf(stderr,
            "usage: %s [-c RRGGBB] [-d tolerance] [-n pixels] [-g x,y,w,h] [-i interval_ms] [-T timeout_ms] "
            "[-o screen.ppm] -- "
            "program [args...]\n",
            argv0);
    exit(2);
}

int main(int argc, char** argv) {
    struct marker m = {0x1F, 0x9D, 0x55, 6};
    long min_pixels = 40;
    int gx = 0, gy = 0, gw = -1, gh = -1;
    double interval = 2, timeout = 20000;
    const char* snapshot = NULL;
    int opt;
    while ((opt = getopt(argc, argv, "+c:d:n:g:i:T:o:")) != -1) {
        switch (opt) {
        case 'c': {
            unsigned v;
            if (sscanf(optarg, "%6x", &v) != 1) usage(argv[0]);
            m.r = (v >> 16) & 0xff;
            m.g = (v >> 8) & 0xff;
            m.b = v & 0xff;
            break;
        }
        case 'd': m.tolerance = atoi(optarg); break;
        case 'n': min_pixels = atol(optarg); break;
        case 'g':
            if (sscanf(optarg, "%d,%d,%d,%d", &gx, &gy, &gw, &gh) != 4) usage(argv[0]);
            break;
        case 'i': interval = atof(optarg); break;
        case 'T': timeout = atof(optarg); break;
        case 'o': snapshot = optarg; break;
        default: usage(argv[0]);
        }
    }
    if (optind >= argc) usage(argv[0]);

    Display* dpy = XOpenDisplay(NULL);
    if (dpy == NULL) {
        fprintf(stderr, "paint_watch: cannot open display\n");
        return 2;
    }
    Window root = DefaultRootWindow(dpy);
    int sw = DisplayWidth(dpy, DefaultScreen(dpy)), sh = DisplayHeight(dpy, DefaultScreen(dpy));
    if (gw < 0) gw = sw - gx;
    if (gh < 0) gh = sh - gy;
    if (gx < 0 || gy < 0 || gw <= 0 || gh <= 0 || gx + gw > sw || gy + gh > sh) {
        fprintf(stderr, "paint_watch: area %d,%d,%d,%d is not on the %dx%d screen\n", gx, gy, gw, gh, sw, sh);
        return 2;
    }

    /* The marker must not be on the screen already, or the time would mean nothing. */
    long before = count_marker(dpy, root, gx, gy, gw, gh, &m);
    if (before < 0 || before >= min_pixels) {
        fprintf(stderr, "paint_watch: %ld marker pixels on the screen before the start\n", before);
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
        close(ConnectionNumber(dpy));
        execvp(argv[optind], argv + optind);
        fprintf(stderr, "paint_watch: cannot run %s: %s\n", argv[optind], strerror(errno));
        _exit(127);
    }
    child = pid;
    printf("started pid=%d\n", (int)pid);
    fflush(stdout);

    long polls = 0;
    for (;;) {
        long n = count_marker(dpy, root, gx, gy, gw, gh, &m);
        double t = now_ms() - t0;
        ++polls;
        if (n >= min_pixels) {
            printf("painted ms=%.1f pixels=%ld polls=%ld\n", t, n, polls);
            fflush(stdout);
            if (snapshot != NULL && save_screen(dpy, root, sw, sh, snapshot) != 0)
                fprintf(stderr, "paint_watch: cannot write %s\n", snapshot);
            break;
        }
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            child = 0;
            printf("failed: the program ended (status %d) after %.0f ms without showing the marker\n", status, t);
            fflush(stdout);
            return 1;
        }
        if (t > timeout) {
            printf("failed: no marker after %.0f ms (%ld pixels, need %ld)\n", t, n, min_pixels);
            fflush(stdout);
            stop_child();
            return 1;
        }
        sleep_ms(interval);
    }
    XCloseDisplay(dpy);

    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    child = 0;
    return 0;
}
