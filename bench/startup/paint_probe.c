/*
 * Preloaded (LD_PRELOAD) into both programs of the start-up benchmark, so the
 * shell is measured as built, with nothing of the benchmark compiled into it.
 *
 * When a program hands its web view a first address (webkit_web_view_load_uri),
 * the probe adds to that view, in a script world of its own that the page
 * cannot see, an observer of the engine's paint timing. The web view's first
 * contentful paint (its first frame with text, an image or a canvas in it, not
 * just a background) is then posted back to the probe, which writes one line to
 * the file descriptor named by FENMOR_BENCH_PAINT_FD:
 *
 *   paint <CLOCK_MONOTONIC ms when the program learnt of it> <the page's own startTime, ms>
 *
 * or "unsupported <reason>" when the engine has no paint timing. What the page
 * shows plays no part, so no change to the client's design can break it.
 *
 * The probe removes itself from the environment at load, so WebKit's own
 * processes run without it.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#define WORLD "fenmor-bench"
#define HANDLER "firstPaint"

static int report_fd = -1;
static gboolean reported = FALSE;

static const char observer_script[] =
    "(() => {\n"
    "  const send = (value) => window.webkit.messageHandlers." HANDLER ".postMessage(value);\n"
    "  try {\n"
    "    const observer = new PerformanceObserver((list) => {\n"
    "      for (const entry of list.getEntries()) {\n"
    "        if (entry.name !== 'first-contentful-paint') continue;\n"
    "        observer.disconnect();\n"
    "        send('paint ' + entry.startTime.toFixed(1));\n"
    "        return;\n"
    "      }\n"
    "    });\n"
    "    observer.observe({ type: 'paint', buffered: true });\n"
    "  } catch (error) {\n"
    "    send('unsupported ' + String(error).replace(/\\s+/g, ' '));\n"
    "  }\n"
    "})();\n";

__attribute__((constructor)) static void probe_load(void) {
    const char* fd = getenv("FENMOR_BENCH_PAINT_FD");
    if (fd != NULL) {
        report_fd = atoi(fd);
        if (fcntl(report_fd, F_SETFD, FD_CLOEXEC) != 0) report_fd = -1;
    }
    unsetenv("FENMOR_BENCH_PAINT_FD");
    unsetenv("LD_PRELOAD");
}

static double monotonic_ms(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec * 1e3 + (double)ts.tv_nsec / 1e6;
}

static void on_message(WebKitUserContentManager* manager, WebKitJavascriptResult* result, gpointer data) {
    (void)manager;
    (void)data;
    double now = monotonic_ms();
    if (reported || report_fd < 0) return;
    reported = TRUE;
    char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
    char line[512];
    int n;
    if (strncmp(text, "paint ", 6) == 0)
        n = snprintf(line, sizeof line, "paint %.1f %s\n", now, text + 6);
    else
        n = snprintf(line, sizeof line, "%s\n", text);
    g_free(text);
    if (n > (int)sizeof line - 1) {
        n = (int)sizeof line - 1;
        line[n - 1] = '\n';
    }
    if (write(report_fd, line, (size_t)n) != n) {
        /* The launcher has gone; nothing is waiting for the figure. */
    }
    close(report_fd);
    report_fd = -1;
}

static void watch(WebKitWebView* view) {
    static const char key[] = "fenmor-bench-watched";
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
    if (manager == NULL || g_object_get_data(G_OBJECT(manager), key) != NULL) return;
    g_object_set_data(G_OBJECT(manager), key, GINT_TO_POINTER(1));
    g_signal_connect(manager, "script-message-received::" HANDLER, G_CALLBACK(on_message), NULL);
    webkit_user_content_manager_register_script_message_handler_in_world(manager, HANDLER, WORLD);
    WebKitUserScript* script =
        webkit_user_script_new_for_world(observer_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, WORLD, NULL, NULL);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
}

void webkit_web_view_load_uri(WebKitWebView* view, const gchar* uri) {
    static void (*real)(WebKitWebView*, const gchar*) = NULL;
    if (real == NULL) *(void**)(&real) = dlsym(RTLD_NEXT, "webkit_web_view_load_uri");
    if (report_fd >= 0 && !reported) watch(view);
    real(view, uri);
}
