/*
 * Fetches one address into memory with libcurl and caps the body size twice: the length the server
 * announces and the bytes actually received, which the write callback collects into a Sink.
 * init_http has to run once before any thread calls http_get. The Sink and error buffer live on
 * http_get's stack for one transfer only. A finished transfer returns the HTTP status with the
 * body whatever that status is; transport failures and oversize bodies come back as errors naming
 * the address.
 */
#include "http_fetch.h"

#include <curl/curl.h>

#include <memory>

namespace fenmor::gtk {

namespace {

// Collects the body of one transfer; too_long records that on_data stopped it, since libcurl then
// reports only a generic write error.
struct Sink {
    std::string body;
    std::size_t max_bytes = 0;
    bool too_long = false;
};

std::size_t on_data(char* data, std::size_t size, std::size_t count, void* sink_ptr) {
    auto& sink = *static_cast<Sink*>(sink_ptr);
    std::size_t n = size * count;
    // Compares against the room left instead of adding to the size, so nothing can overflow; body
    // never exceeds max_bytes because data is appended only when it fits. With max_bytes 10, 8
    // bytes held and 3 arriving: 3 > 2, so the transfer stops.
    if (n > sink.max_bytes - sink.body.size()) {
        sink.too_long = true;
        return 0;  // ends the transfer
    }
    sink.body.append(data, n);
    return n;
}

}  // namespace

void init_http() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

Result<HttpAnswer> http_get(const std::string& url, std::size_t max_bytes, const std::string& user_agent,
                            const char* protocols) {
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return make_error("cannot start a download");
    Sink sink;
    sink.max_bytes = max_bytes;
    char detail[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, user_agent.c_str());
    // Keeps libcurl from using signals for its timeouts, which matters when fetches run on threads
    // other than the main one.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 60L);
    // A transfer that stalls (under one byte a second for two minutes) ends.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 120L);
    // A server that announces a longer body is refused before it sends it.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(max_bytes));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_data);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detail);

    CURLcode rc = curl_easy_perform(c);
    // Checked before rc, because a transfer ended by on_data fails with a write error that would
    // otherwise read as a network fault.
    if (sink.too_long || rc == CURLE_FILESIZE_EXCEEDED) {
        return make_error("the answer from " + url + " is longer than " + std::to_string(max_bytes) + " bytes");
    }
    if (rc != CURLE_OK) {
        // The error buffer can stay empty, so the generic text for the code stands in.
        std::string why = detail[0] != '\0' ? detail : curl_easy_strerror(rc);
        return make_error("cannot fetch " + url + ": " + why);
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // A 404 or 500 still lands here as an answer; the caller judges the status.
    return HttpAnswer{static_cast<int>(status), std::move(sink.body)};
}

}  // namespace fenmor::gtk
