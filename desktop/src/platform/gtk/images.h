#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string_view>

#include "glib_ptr.h"
#include "platform.h"

namespace fenmor::gtk {

// A PNG file as 8-bit RGBA rows without padding.
Result<Image> decode_png(std::string_view bytes);

// The image as a pixbuf; null when GdkPixbuf cannot take it.
GObjectPtr<GdkPixbuf> to_pixbuf(const Image& image);

}  // namespace fenmor::gtk
