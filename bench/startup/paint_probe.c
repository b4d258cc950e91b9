/*
 * Preloaded (LD_PRELOAD) into both programs of the start-up benchmark, so the
 * shell is measured as built, with nothing of the benchmark compiled into it.
 *
 * When a program hands its web view a first address (webkit_web_view_load_uri),
 * the probe adds to that view, in a script world of its own that the page
 * cannot see (it shares the page's document, not its scripts), an observer of
 * the engine's paint timing. The web view's first contentful paint (its first
 * frame with text, an image or a canvas in it, not just a background) is then
 * posted back to the probe, which writes one line to the file descriptor named
 * by FENMOR_BENCH_PAINT_FD:
 *
 *   paint <CLOCK_MONOTONIC ms when the program learnt of it> <the page's own startTime, ms>
 *
 * or "unsupported <reason>" when the engine has no paint timing. What the page
 * shows plays no part, so no change to the client's design can break it.
 *
 * FENMOR_BENCH_PLAN asks for more, as "<first>;<page>=<path>,...;<rounds>;<pause ms>":
 * wait until the page named <first> is drawn with its figures, then, <rounds>
 * times over, click the navigation link to each <path> (after <pause ms>) and
 * wait until its page is drawn. A page is the element with data-page="<name>";
 * it is drawn when neither it nor anything in it carries data-loading (its
 * figures are on their way) and two animation frames have passed since, so the
 * frame with the figures has been painted. One line more for each:
 *
 *   drawn <first> <CLOCK_MONOTONIC ms when the program learnt of it> <the page's clock, ms>
 *   request <start> <end> <address>    (the page's requests done by then, page clock)
 *   opened <page> <ms from the click to the page drawn>
 *   done
 *
 * or "failed <reason>" (a page showed data-failed, or a link is missing).
 *
 * The probe removes its settings from the environment at load, so WebKit's own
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
static char* plan = NULL;

/* The observer of the first paint, then what the plan asks for. %s is the plan
 * as a JavaScript string (empty for none), checked to need no escaping. */
static const char script_template[] =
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
    "    return;\n"
    "  }\n"
    "  const plan = '%s';\n"
    "  if (plan === '') return;\n"
    "  const [first, visits, rounds, pause] = plan.split(';');\n"
    "  const pages = visits.split(',').filter(Boolean).map((visit) => visit.split('='));\n"
    "  const state = (name) => {\n"
    "    const root = document.querySelector(`[data-page=\"${name}\"]`);\n"
    "    if (root === null) return 'absent';\n"
    "    const has = (flag) => root.hasAttribute(flag) || root.querySelector(`[${flag}]`) !== null;\n"
    "    if (has('data-failed')) return 'failed';\n"
    "    return has('data-loading') ? 'loading' : 'drawn';\n"
    "  };\n"
    "  // Resolves with the page's clock once `name` is drawn and two frames have passed.\n"
    "  const drawn = (name) => new Promise((resolve, reject) => {\n"
    "    let framing = false;\n"
    "    const observer = new MutationObserver(() => check());\n"
    "    const check = () => {\n"
    "      const now = state(name);\n"
    "      if (now === 'failed') {\n"
    "        observer.disconnect();\n"
    "        reject(new Error(`the ${name} page showed a failure`));\n"
    "      } else if (now === 'drawn' && !framing) {\n"
    "        framing = true;\n"
    "        requestAnimationFrame(() => requestAnimationFrame(() => {\n"
    "          framing = false;\n"
    "          if (state(name) !== 'drawn') return check();\n"
    "          observer.disconnect();\n"
    "          resolve(performance.now());\n"
    "        }));\n"
    "      }\n"
    "    };\n"
    "    observer.observe(document, { subtree: true, childList: true, attributes: true,\n"
    "      attributeFilter: ['data-page', 'data-loading', 'data-failed'] });\n"
    "    check();\n"
    "  });\n"
    "  const wait = (ms) => new Promise((resolve) => setTimeout(resolve, ms));\n"
    "  const link = (path) => [...document.querySelectorAll('nav a[href]')]\n"
    "    .find((a) => new URL(a.href, location.href).pathname === path);\n"
    "  (async () => {\n"
    "    const at = await drawn(first);\n"
    "    send(`drawn ${first} ${at.toFixed(1)}`);\n"
    "    for (const entry of performance.getEntriesByType('resource')) {\n"
    "      if (entry.initiatorType === 'fetch' || entry.initiatorType === 'xmlhttprequest') {\n"
    "        send(`request ${entry.startTime.toFixed(1)} ${entry.responseEnd.toFixed(1)} ${entry.name}`);\n"
    "      }\n"
    "    }\n"
    "    for (let round = 0; round < Number(rounds); round++) {\n"
    "      for (const [name, path] of pages) {\n"
    "        await wait(Number(pause));\n"
    "        const target = link(path);\n"
    "        if (!target) throw new Error(`no navigation link to ${path}`);\n"
    "        const clicked = performance.now();\n"
    "        target.click();\n"
    "        const shown = await drawn(name);\n"
    "        send(`opened ${name} ${(shown - clicked).toFixed(1)}`);\n"
    "      }\n"
    "    }\n"
    "    send('done');\n"
    "  })().catch((error) => send('failed ' + String(error && error.message || error).replace(/\\s+/g, ' ')));\n"
    "})();\n";

/* Whether the plan can stand inside a JavaScript string as it is. */
static gboolean plan_is_plain(const char* text) {
    for (const char* c = text; *c != '\0'; ++c) {
        if (!g_ascii_isalnum(*c) && strchr("/,;=.-_", *c) == NULL) return FALSE;
    }
    return TRUE;
}

__attribute__((constructor)) static void probe_load(void) {
    const char* fd = getenv("FENMOR_BENCH_PAINT_FD");
    if (fd != NULL) {
        report_fd = atoi(fd);
        if (fcntl(report_fd, F_SETFD, FD_CLOEXEC) != 0) report_fd = -1;
    }
    const char* asked = getenv("FENMOR_BENCH_PLAN");
    if (asked != NULL && *asked != '\0') plan = strdup(asked);
    unsetenv("FENMOR_BENCH_PAINT_FD");
    unsetenv("FENMOR_BENCH_PLAN");
    unsetenv("LD_PRELOAD");
}

static double monotonic_ms(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec * 1e3 + (double)ts.tv_nsec / 1e6;
}

static void report(const char* line, size_t n) {
    if (write(report_fd, line, n) != (ssize_t)n) {
        /* The launcher has gone; nothing is waiting for the figures. */
        close(report_fd);
        report_fd = -1;
    }
}

static void on_message(WebKitUserContentManager* manager, WebKitJavascriptResult* result, gpointer data) {
    (void)manager;
    (void)data;
    double now = monotonic_ms();
    if (report_fd < 0) return;
    char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
    char line[1024];
    int n;
    gboolean last = TRUE;
    /* The two moments the launcher times from the program's start get this
     * process's clock; the rest pass as they are. */
    const char* space = NULL;
    if (strncmp(text, "paint ", 6) == 0) {
        n = snprintf(line, sizeof line, "paint %.1f %s\n", now, text + 6);
        last = plan == NULL;
    } else if (strncmp(text, "drawn ", 6) == 0 && (space = strchr(text + 6, ' ')) != NULL) {
        n = snprintf(line, sizeof line, "%.*s %.1f%s\n", (int)(space - text), text, now, space);
        last = FALSE;
    } else {
        n = snprintf(line, sizeof line, "%s\n", text);
        last = strncmp(text, "request ", 8) != 0 && strncmp(text, "opened ", 7) != 0;
    }
    g_free(text);
    if (n > (int)sizeof line - 1) {
        n = (int)sizeof line - 1;
        line[n - 1] = '\n';
    }
    report(line, (size_t)n);
    if (last && report_fd >= 0) {
        close(report_fd);
        report_fd = -1;
    }
}

static void watch(WebKitWebView* view) {
    static const char key[] = "fenmor-bench-watched";
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
    if (manager == NULL || g_object_get_data(G_OBJECT(manager), key) != NULL) return;
    g_object_set_data(G_OBJECT(manager), key, GINT_TO_POINTER(1));
    g_signal_connect(manager, "script-message-received::" HANDLER, G_CALLBACK(on_message), NULL);
    webkit_user_content_manager_register_script_message_handler_in_world(manager, HANDLER, WORLD);
    if (plan != NULL && !plan_is_plain(plan)) {
        static const char refused[] = "failed the plan holds characters it may not\n";
        report(refused, sizeof refused - 1);
        return;
    }
    char* source = g_strdup_printf(script_template, plan != NULL ? plan : "");
    WebKitUserScript* script = webkit_user_script_new_for_world(
        source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, WORLD, NULL, NULL);
    g_free(source);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
}

void webkit_web_view_load_uri(WebKitWebView* view, const gchar* uri) {
    static void (*real)(WebKitWebView*, const gchar*) = NULL;
    if (real == NULL) *(void**)(&real) = dlsym(RTLD_NEXT, "webkit_web_view_load_uri");
    if (report_fd >= 0) watch(view);
    real(view, uri);
}
