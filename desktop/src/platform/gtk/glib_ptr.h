#pragma once

// Owning pointers for GLib, GObject, WebKit and libsecret values. Every
// reference the backend takes is held by one of these; nothing is released by
// hand.
#include <glib-object.h>

#include <memory>
#include <string>

namespace fenmor::gtk {

// Calls `Free` on the pointer it is given.
template <auto Free>
struct Release {
    template <typename T>
    void operator()(T* p) const {
        Free(p);
    }
};

// A pointer released with `Free`, e.g. GPtr<GBytes, g_bytes_unref>.
template <typename T, auto Free>
using GPtr = std::unique_ptr<T, Release<Free>>;

// One reference to a GObject.
template <typename T>
using GObjectPtr = GPtr<T, g_object_unref>;

// A string GLib allocated.
using GCharPtr = GPtr<gchar, g_free>;

// A new reference for a holder of its own.
template <typename T>
GObjectPtr<T> add_ref(T* object) {
    return GObjectPtr<T>(static_cast<T*>(g_object_ref(object)));
}

// A GDestroyNotify for a C++ object handed to GLib with `new`: the GObject
// or source it is attached to deletes it.
template <typename T>
void delete_as(gpointer object) {
    delete static_cast<T*>(object);
}

// The error a GLib call may set through out().
class GErrorPtr {
public:
    GErrorPtr() = default;
    GErrorPtr(const GErrorPtr&) = delete;
    GErrorPtr& operator=(const GErrorPtr&) = delete;
    ~GErrorPtr() {
        if (error_ != nullptr) g_error_free(error_);
    }

    GError** out() { return &error_; }
    explicit operator bool() const { return error_ != nullptr; }
    [[nodiscard]] std::string message() const { return error_ ? error_->message : "unknown error"; }

private:
    GError* error_ = nullptr;
};

}  // namespace fenmor::gtk
