/*
 * Converts between PNG bytes and the packed 8-bit RGBA Image through GdkPixbuf: decode_png drops
 * row padding and adds an alpha channel where the file has none, and to_pixbuf wraps such an image
 * back into a pixbuf with a stride of exactly four bytes per pixel.
 */
#include "images.h"

namespace fenmor::gtk {

Result<Image> decode_png(std::string_view bytes) {
    // The loader is bound to PNG, so bytes in any other format fail in write or close.
    GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("png", nullptr));
    GErrorPtr error;
    // Close is what finishes decoding, so it must succeed too; the short-circuit runs it only
    // after a successful write, and the message comes from whichever call failed.
    if (!gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(bytes.data()), bytes.size(),
                                 error.out()) ||
        !gdk_pixbuf_loader_close(loader.get(), error.out())) {
        return make_error(error.message());
    }
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
    if (pixbuf == nullptr) return make_error("the image could not be decoded");
    // An image without alpha gets an opaque alpha channel (FALSE: no colour is made transparent),
    // so every row below has four bytes per pixel.
    GObjectPtr<GdkPixbuf> rgba = gdk_pixbuf_get_has_alpha(pixbuf)
                                     ? add_ref(pixbuf)
                                     : GObjectPtr<GdkPixbuf>(gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0));
    Image image;
    image.width = gdk_pixbuf_get_width(rgba.get());
    image.height = gdk_pixbuf_get_height(rgba.get());
    // The stride can be larger than width * 4 for alignment; only width * 4 bytes of each row are
    // copied, e.g. 12 bytes of a 16-byte stride for a 3-pixel-wide image.
    const int stride = gdk_pixbuf_get_rowstride(rgba.get());
    const guchar* pixels = gdk_pixbuf_read_pixels(rgba.get());
    image.rgba.reserve(static_cast<std::size_t>(image.width) * image.height * 4);
    for (int y = 0; y < image.height; ++y) {
        const guchar* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        image.rgba.insert(image.rgba.end(), row, row + static_cast<std::ptrdiff_t>(image.width) * 4);
    }
    return image;
}

GObjectPtr<GdkPixbuf> to_pixbuf(const Image& image) {
    // g_bytes_new copies the pixels, so the pixbuf does not depend on `image` staying alive.
    GPtr<GBytes, g_bytes_unref> bytes(g_bytes_new(image.rgba.data(), image.rgba.size()));
    return GObjectPtr<GdkPixbuf>(gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, image.width,
                                                           image.height, image.width * 4));
}

}  // namespace fenmor::gtk
