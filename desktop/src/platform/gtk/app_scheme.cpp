/*
 * Serves the application's own URI scheme to WebKit through a ServeAsset callback. Every request
 * is answered with status 200 and the body and content type that serve returns for its path. The
 * scheme is registered as secure and CORS-enabled.
 */
#include "app_scheme.h"

#include "app_config.h"
#include "glib_ptr.h"

namespace fenmor::gtk {

namespace {

void on_scheme_request(WebKitURISchemeRequest* request, gpointer serve_ptr) {
    const auto& serve = *static_cast<const ServeAsset*>(serve_ptr);
    const char* path = webkit_uri_scheme_request_get_path(request);
    // A request without a path is served as "/".
    auto [body, type] = serve(path ? path : "/");
    // g_bytes_new copies the body, so the stream does not depend on `body` once this function
    // returns.
    GPtr<GBytes, g_bytes_unref> bytes(g_bytes_new(body.data(), body.size()));
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
    GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(body.size())));
    webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
    // Without explicit headers the page's fetch() sees no Content-Type. The
    // response takes the headers over.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", type.c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);
    webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, ServeAsset serve) {
    std::string scheme(config::app_scheme);
    // The heap copy of serve belongs to the context and is released through delete_as<ServeAsset>,
    // its destroy notify.
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_scheme_request, new ServeAsset(std::move(serve)),
                                           delete_as<ServeAsset>);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // Marking the scheme secure and CORS-enabled lets its pages count as secure and take part in
    // CORS requests.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace fenmor::gtk
