/*
 * Starts a program and reports how long after its start its page first shows
 * on the screen. The program is not touched: the X root window is read every
 * few milliseconds (through MIT-SHM when the server offers it, else with
 * XGetImage) and the page counts as painted once enough pixels in the watched
 * area have the marker colour.
 *
 * usage: paint_watch [-c RRGGBB] [-d tolerance] [-n pixels] [-g x,y,w,h]
 *                    [-i interval_ms] [-T timeout_ms] [-o screen.ppm] -- program [args...]
 *
 * The watched area is the whole screen unless -g is given. With -o, the screen
 * read in which the marker was seen is written to the file (binary PPM), to
 * check what was detected.
 *
 * Prints on stdout, one line each, flushed:
 *   started pid=<pid>
 *   painted ms=<ms since the start> pixels=<count> polls=<screen reads>
 * then stays the program's parent until the program ends. If the marker does
 * not appear before the time-out (or the program ends first), it prints
 * "failed ..." instead, stops the program and exits with status 1.
 */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <errno.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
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
    struct timespec ts;
    ts.tv_sec = (time_t)(ms / 1e3);
    ts.tv_nsec = (long)((ms - ts.tv_sec * 1e3) * 1e6);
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

/* Reads one area of the root window, into shared memory when it can. */
struct grabber {
    Display* dpy;
    Window root;
    int x, y, w, h;
    XImage* shm_image;
    XShmSegmentInfo shm;
};

static int shm_failed = 0;
static int note_shm_error(Display* dpy, XErrorEvent* e) {
    (void)dpy;
    (void)e;
    shm_failed = 1;
    return 0;
}

static void grabber_init(struct grabber* g) {
    g->shm_image = NULL;
    if (!XShmQueryExtension(g->dpy)) return;
    int screen = DefaultScreen(g->dpy);
    XImage* img = XShmCreateImage(g->dpy, DefaultVisual(g->dpy, screen), (unsigned)DefaultDepth(g->dpy, screen),
                                  ZPixmap, NULL, &g->shm, (unsigned)g->w, (unsigned)g->h);
    if (img == NULL) return;
    g->shm.shmid = shmget(IPC_PRIVATE, (size_t)img->bytes_per_line * (size_t)img->height, IPC_CREAT | 0600);
    if (g->shm.shmid < 0) {
        XDestroyImage(img);
        return;
    }
    g->shm.shmaddr = img->data = shmat(g->shm.shmid, NULL, 0);
    g->shm.readOnly = False;
    XErrorHandler previous = XSetErrorHandler(note_shm_error);
    int attached = g->shm.shmaddr != (void*)-1 && XShmAttach(g->dpy, &g->shm);
    XSync(g->dpy, False);
    XSetErrorHandler(previous);
    /* Marked for removal now: it goes once both sides have detached. */
    shmctl(g->shm.shmid, IPC_RMID, NULL);
    if (!attached || shm_failed) {
        if (g->shm.shmaddr != (void*)-1) shmdt(g->shm.shmaddr);
        img->data = NULL;
        XDestroyImage(img);
        return;
    }
    g->shm_image = img;
}

static void grabber_done(struct grabber* g) {
    if (g->shm_image == NULL) return;
    XShmDetach(g->dpy, &g->shm);
    XSync(g->dpy, False);
    shmdt(g->shm.shmaddr);
    g->shm_image->data = NULL;
    XDestroyImage(g->shm_image);
    g->shm_image = NULL;
}

/* The current contents of the area; release with grabber_release. */
static XImage* grab(struct grabber* g) {
    if (g->shm_image != NULL)
        return XShmGetImage(g->dpy, g->root, g->shm_image, g->x, g->y, AllPlanes) ? g->shm_image : NULL;
    return XGetImage(g->dpy, g->root, g->x, g->y, (unsigned)g->w, (unsigned)g->h, AllPlanes, ZPixmap);
}

static void grabber_release(struct grabber* g, XImage* img) {
    if (img != NULL && img != g->shm_image) XDestroyImage(img);
}

struct marker {
    int r, g, b, tolerance;
};

/* Number of pixels whose colour is within tolerance of the marker. */
static long count_marker(const XImage* img, const struct marker* m) {
    long count = 0;
    if (img->bits_per_pixel == 32 && img->byte_order == LSBFirst && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ &&
        img->red_mask == 0xff0000 && img->green_mask == 0xff00 && img->blue_mask == 0xff) {
        /* The usual 24-bit TrueColor layout, without branches so that it vectorises. */
        const int t = m->tolerance;
        for (int row = 0; row < img->height; ++row) {
            const uint32_t* line = (const uint32_t*)(img->data + (size_t)row * (size_t)img->bytes_per_line);
            unsigned hits = 0;
            for (int col = 0; col < img->width; ++col) {
                int r = (int)((line[col] >> 16) & 0xff) - m->r, g = (int)((line[col] >> 8) & 0xff) - m->g,
                    b = (int)(line[col] & 0xff) - m->b;
                hits += (unsigned)((r <= t) & (r >= -t) & (g <= t) & (g >= -t) & (b <= t) & (b >= -t));
            }
            count += hits;
        }
        return count;
    }
    int rs = mask_shift(img->red_mask), gs = mask_shift(img->green_mask), bs = mask_shift(img->blue_mask);
    for (int row = 0; row < img->height; ++row) {
        for (int col = 0; col < img->width; ++col) {
            unsigned long p = XGetPixel((XImage*)img, col, row);
            int r = (int)((p & img->red_mask) >> rs), g = (int)((p & img->green_mask) >> gs),
                b = (int)((p & img->blue_mask) >> bs);
            if (abs(r - m->r) <= m->tolerance && abs(g - m->g) <= m->tolerance && abs(b - m->b) <= m->tolerance)
                ++count;
        }
    }
    return count;
}

static int save_ppm(const XImage* img, const char* path) {
    FILE* f = fopen(path, "wb");
    if (f == NULL) return -1;
    int rs = mask_shift(img->red_mask), gs = mask_shift(img->green_mask), bs = mask_shift(img->blue_mask);
    fprintf(f, "P6\n%d %d\n255\n", img->width, img->height);
    for (int row = 0; row < img->height; ++row) {
        for (int col = 0; col < img->width; ++col) {
            unsigned long p = XGetPixel((XImage*)img, col, row);
            unsigned char rgb[3] = {(unsigned char)((p & img->red_mask) >> rs),
                                    (unsigned char)((p & img->green_mask) >> gs),
                                    (unsigned char)((p & img->blue_mask) >> bs)};
            fwrite(rgb, 1, 3, f);
        }
    }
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
            "[-o screen.ppm] -- program [args...]\n",
            argv0);
    exit(2);
}

int main(int argc, char** argv) {
    struct marker m = {0x1F, 0x9D, 0x55, 6};
    long min_pixels = 200;
    int gx = 0, gy = 0, gw = -1, gh = -1;
    double interval = 2, timeout = 20000;
    const char* snapshot = NULL;
    int opt;
    while ((opt = getopt(argc, argv, "+c:d:n:g:i:T:o:")) != -1) {
        switch (opt) {
        case 'c': {
            unsigned v;
            if (strlen(optarg) != 6 || sscanf(optarg, "%6x", &v) != 1) usage(argv[0]);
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
    if (optind >= argc || min_pixels < 1) usage(argv[0]);

    Display* dpy = XOpenDisplay(NULL);
    if (dpy == NULL) {
        fprintf(stderr, "paint_watch: cannot open display\n");
        return 2;
    }
    int sw = DisplayWidth(dpy, DefaultScreen(dpy)), sh = DisplayHeight(dpy, DefaultScreen(dpy));
    if (gw < 0) gw = sw - gx;
    if (gh < 0) gh = sh - gy;
    if (gx < 0 || gy < 0 || gw <= 0 || gh <= 0 || gx + gw > sw || gy + gh > sh) {
        fprintf(stderr, "paint_watch: area %d,%d,%d,%d is not on the %dx%d screen\n", gx, gy, gw, gh, sw, sh);
        return 2;
    }
    struct grabber g = {dpy, DefaultRootWindow(dpy), gx, gy, gw, gh, NULL, {0}};
    grabber_init(&g);

    /* The marker must not be on the screen already, or the time would mean nothing. */
    XImage* img = grab(&g);
    long before = img ? count_marker(img, &m) : -1;
    grabber_release(&g, img);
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
        img = grab(&g);
        long n = img ? count_marker(img, &m) : 0;
        double t = now_ms() - t0;
        ++polls;
        if (n >= min_pixels) {
            printf("painted ms=%.1f pixels=%ld polls=%ld\n", t, n, polls);
            fflush(stdout);
            if (snapshot != NULL && save_ppm(img, snapshot) != 0)
                fprintf(stderr, "paint_watch: cannot write %s\n", snapshot);
            grabber_release(&g, img);
            break;
        }
        grabber_release(&g, img);
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            child = 0;
            printf("failed: the program ended (status %d) after %.0f ms without showing the marker\n", status, t);
            fflush(stdout);
            return 1;
        }
        if (t > timeout) {
            printf("failed: no marker after %.0f ms (%ld pixels, need %ld; polls=%ld)\n", t, n, min_pixels, polls);
            fflush(stdout);
            stop_child();
            return 1;
        }
        sleep_ms(interval);
    }
    grabber_done(&g);
    XCloseDisplay(dpy);

    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    child = 0;
    return 0;
}
