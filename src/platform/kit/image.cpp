// image.cpp -- BMP and PNG reading with every size checked against the bytes.
#include "platform/kit/image.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <csetjmp>

#include "platform/paths.h"
#include "platform/kit/kit_local.h"

namespace kit {
namespace {

// Turns BMP and PNG bytes held in memory into images of 0xAARRGGBB pixels, top row first, and
// writes such images back out. Both readers check the sizes a file claims before relying on them,
// and fill a local image that is moved to the caller only on success. ReadImageFile loads a file
// and hands it to the reader registered for its extension, so formats must be registered before it
// is called. Errors inside libpng leave by a long jump, which shapes how the PNG code keeps its
// state.
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more never lands in
// the sign bit of an int.
uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

using local::Fail;

bool CheckSize(int64_t w, int64_t h, std::string* error) {
    if (w < 1 || h < 1) return Fail(error, "image has no pixels");
    if (w > Image::kMaxSide || h > Image::kMaxSide) return Fail(error, "image is too large");
    return true;
}

// Where a channel sits in a bit-field pixel and how to widen it to 8 bits.
struct Field {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    // Mask 0x07E0 gives shift 5 and 6 bits. Mask 0x0505 still has bits left after its first run
    // and is refused. An empty mask is accepted, and Get then answers 0.
    bool Set(uint32_t m) {
        mask = m;
        shift = bits = 0;
        if (!m) return true;
        while (!(m & 1u)) m >>= 1, ++shift;
        while (m & 1u) m >>= 1, ++bits;
        return m == 0 && bits <= 8;  // one run of at most 8 bits
    }
    uint32_t Get(uint32_t px) const {
        if (!bits) return 0;
        uint32_t v = (px & mask) >> shift;
        // Adding half the divisor rounds to the nearest value: in a 5-bit field, 16 becomes (4080
        // + 15) / 31 = 132, and 31 becomes 255.
        return bits == 8 ? v : (v * 255u + ((1u << bits) - 1) / 2) / ((1u << bits) - 1);
    }
};

}  // namespace

bool ReadBmp(const uint8_t* d, size_t size, Image* out, std::string* error) {
    // 14 bytes of file header and the shortest info header, 12 bytes, must be there before the
    // offsets below are read.
    if (size < 14 + 12) return Fail(error, "BMP file is truncated");
    if (d[0] != 'B' || d[1] != 'M') return Fail(error, "not a BMP file");
    const uint32_t data_offset = Le32(d + 10);
    const uint32_t header_size = Le32(d + 14);
    if (header_size != 12 && header_size < 40) return Fail(error, "BMP header of unknown size");
    // Summed in 64 bits, since a header size near the 32-bit limit would otherwise wrap to a small
    // number and pass.
    if (uint64_t(14) + header_size > size) return Fail(error, "BMP header is truncated");
    const uint8_t* h = d + 14;
    // 64-bit sides let a height of -2147483648 be negated further down without overflow.
    int64_t width, height;
    uint32_t bits, compression = 0, colours_used = 0;
    size_t palette_entry = 4;
    if (header_size == 12) {
        width = Le16(h + 4);
        height = int16_t(Le16(h + 6));
        bits = Le16(h + 10);
        // Palette entries after the 12-byte header have three bytes, without the fourth, unused
        // byte that follows the longer headers.
        palette_entry = 3;
        if (Le16(h + 8) != 1) return Fail(error, "BMP plane count is not 1");
    } else {
        width = int32_t(Le32(h + 4));
        height = int32_t(Le32(h + 8));
        if (Le16(h + 12) != 1) return Fail(error, "BMP plane count is not 1");
        bits = Le16(h + 14);
        compression = Le32(h + 16);
        colours_used = Le32(h + 32);
    }
    // A negative height means that the rows are stored from the top down.
    const bool top_down = height < 0;
    if (top_down) height = -height;
    if (!CheckSize(width, height, error)) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return Fail(error, "BMP bit count not supported");
    if (compression != 0 && !(compression == 3 && (bits == 16 || bits == 32)))
        return Fail(error, "BMP compression not supported");

    // Channel fields for 16 and 32 bits.
    Field fr, fg, fb, fa;
    bool alpha = false;
    if (bits == 16 || bits == 32) {
        uint32_t rm = bits == 16 ? 0x7C00 : 0xFF0000, gm = bits == 16 ? 0x03E0 : 0xFF00,
                 bm = bits == 16 ? 0x001F : 0xFF, am = 0;
        if (compression == 3) {
            // The masks follow a 40-byte header, or sit inside a longer one.
            if (uint64_t(14) + 40 + 12 > size) return Fail(error, "BMP colour masks are truncated");
            rm = Le32(h + 40), gm = Le32(h + 44), bm = Le32(h + 48);
            // The alpha mask occupies bytes 52 to 55 of the header, so only a header of at least
            // 56 bytes holds one.
            if (header_size >= 56) am = Le32(h + 52);
        }
        if (!fr.Set(rm) || !fg.Set(gm) || !fb.Set(bm) || !fa.Set(am))
            return Fail(error, "BMP colour masks not supported");
        alpha = am != 0;
    }

    // The palette lies between the header (and masks) and the pixels.
    std::vector<uint32_t> palette;
    if (bits <= 8) {
        const uint32_t max_colours = 1u << bits;
        // A count of 0 in the header stands for the full palette, such as 256 colours at 8 bits.
        const uint32_t count = colours_used ? colours_used : max_colours;
        if (count > max_colours) return Fail(error, "BMP palette count is larger than the bit count allows");
        const uint64_t start = uint64_t(14) + header_size;
        const uint64_t end = start + uint64_t(count) * palette_entry;
        // The palette must end before the pixels begin. With a 40-byte header and 256 colours it
        // ends at 14 + 40 + 1024 = 1078.
        if (end > size || end > data_offset) return Fail(error, "BMP palette does not fit the file");
        palette.resize(count);
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* p = d + start + size_t(i) * palette_entry;
            palette[i] = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        }
    }

    // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits make (120 + 31) / 32 * 4 =
    // 16 bytes, one of them padding.
    const uint64_t row_bytes = (uint64_t(width) * bits + 31) / 32 * 4;
    if (data_offset < 14 + header_size) return Fail(error, "BMP pixel offset lies inside the header");
    // This one test covers the whole pixel block, so the loops below read rows without checking
    // bounds again.
    if (uint64_t(data_offset) + row_bytes * uint64_t(height) > size)
        return Fail(error, "BMP pixel data is truncated");

    Image img;
    img.width = int(width);
    img.height = int(height);
    img.has_alpha = alpha;
    img.pixels.resize(size_t(width) * size_t(height));
    for (int64_t y = 0; y < height; ++y) {
        const uint8_t* row = d + data_offset + row_bytes * uint64_t(y);
        // In a bottom-up file of height 4, stored row 0 becomes image row 3.
        const int64_t dy = top_down ? y : height - 1 - y;
        uint32_t* dst = &img.pixels[size_t(dy) * size_t(width)];
        for (int64_t x = 0; x < width; ++x) {
            uint32_t c = 0;
            if (bits <= 8) {
                const uint64_t bit = uint64_t(x) * bits;
                // The leftmost pixel sits in the highest bits. At 4 bits a pixel, x = 3 starts at
                // bit 12, so byte 1 is shifted by 8 - 4 - 4 = 0 and its low half is taken.
                uint32_t index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                // The file may declare fewer colours than the bit count can name, so each index is
                // checked against the real palette.
                if (index >= palette.size()) return Fail(error, "BMP pixel names a colour beyond the palette");
                c = palette[index];
            } else if (bits == 24) {
                const uint8_t* p = row + x * 3;
                c = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            } else {
                uint32_t px = bits == 16 ? Le16(row + x * 2) : Le32(row + x * 4);
                // Without an alpha mask the spare bits are ignored and the pixel is opaque.
                uint32_t a = alpha ? fa.Get(px) : 255u;
                c = a << 24 | fr.Get(px) << 16 | fg.Get(px) << 8 | fb.Get(px);
            }
            dst[x] = c;
        }
    }
    *out = std::move(img);
    return true;
}

namespace {

// A bottom-up BMP file of the image's size with the headers filled in and
// room for `palette` colours; the caller writes the palette and the rows.
std::vector<uint8_t> BmpFile(const Image& image, uint32_t bits, uint32_t palette, uint32_t* row, uint32_t* offset) {
    *row = (uint32_t(image.width) * bits / 8 + 3) & ~3u;
    *offset = 54 + palette * 4;
    const uint32_t data = *row * uint32_t(image.height);
    // The zero fill supplies the row padding and every header field not set below, among them the
    // compression field, where 0 means none.
    std::vector<uint8_t> f(*offset + data, 0);
    auto put16 = [&](size_t at, uint32_t v) { f[at] = uint8_t(v), f[at + 1] = uint8_t(v >> 8); };
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) f[at + i] = uint8_t(v >> (8 * i));
    };
    f[0] = 'B', f[1] = 'M';
    put32(2, *offset + data);
    put32(10, *offset);
    put32(14, 40);
    put32(18, uint32_t(image.width));
    // The height is written as positive, which declares the rows bottom-up, so the writers must
    // place them in that order.
    put32(22, uint32_t(image.height));
    put16(26, 1);
    put16(28, bits);
    put32(34, data);
    put32(46, palette);
    return f;
}

}  // namespace

std::vector<uint8_t> WriteBmp24(const Image& image) {
    uint32_t row, offset;
    std::vector<uint8_t> f = BmpFile(image, 24, 0, &row, &offset);
    for (int y = 0; y < image.height; ++y) {
        // Image row 0 goes to the last row of the file. The step is the padded row length, not
        // width * 3.
        uint8_t* dst = &f[offset + size_t(image.height - 1 - y) * row];
        for (int x = 0; x < image.width; ++x) {
            uint32_t c = image.At(x, y);
            // Stored as blue, green, red; the alpha byte is dropped.
            dst[x * 3 + 0] = uint8_t(c);
            dst[x * 3 + 1] = uint8_t(c >> 8);
            dst[x * 3 + 2] = uint8_t(c >> 16);
        }
    }
    return f;
}

std::vector<uint8_t> WriteBmp8Grey(const Image& image) {
    uint32_t row, offset;
    std::vector<uint8_t> f = BmpFile(image, 8, 256, &row, &offset);
    // Palette entry i is the grey of level i, so a pixel's byte is its brightness. The palette
    // starts at 54, right after the headers, and the fourth byte of each entry stays 0.
    for (uint32_t i = 0; i < 256; ++i) f[54 + i * 4] = f[55 + i * 4] = f[56 + i * 4] = uint8_t(i);
    for (int y = 0; y < image.height; ++y) {
        uint8_t* dst = &f[offset + size_t(image.height - 1 - y) * row];
        // The level is taken from the red channel alone, so the result matches the picture only
        // where red, green and blue are equal.
        for (int x = 0; x < image.width; ++x) dst[x] = uint8_t(image.At(x, y) >> 16);
    }
    return f;
}

// ---------------------------------------------------------------------------
// PNG through libpng, from memory, with its errors turned into results.

namespace {

// One object serves libpng both as its read source and as the place where the error text is kept.
// The position never passes the size, so size - at cannot wrap.
struct PngSource {
    const uint8_t* data;
    size_t size;
    size_t at;
    std::string error;
};

void PngRead(png_structp png, png_bytep out, png_size_t n) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    // png_error does not return, so the copy below runs only when all n bytes are there.
    if (n > src->size - src->at) png_error(png, "PNG file is truncated");
    std::memcpy(out, src->data + src->at, n);
    src->at += n;
}

// libpng requires that an error handler never return to it. The text is saved first, then control
// jumps back to the setjmp in RunPng.
void PngError(png_structp png, png_const_charp msg) {
    auto* src = static_cast<PngSource*>(png_get_error_ptr(png));
    src->error = std::string("PNG: ") + msg;
    png_longjmp(png, 1);
}

// Replaces libpng's own handler, which would print warnings to stderr; reading simply goes on.
void PngWarning(png_structp, png_const_charp) {}

struct PngSink {
    std::vector<uint8_t>* out;
};

void PngWrite(png_structp png, png_bytep in, png_size_t n) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    sink->out->insert(sink->out->end(), in, in + n);
}

void PngFlush(png_structp) {}

}  // namespace

namespace {

// Everything the libpng run touches lives here, outside the function that
// holds the jump point, so nothing it changes is lost on an error.
struct PngJob {
    PngSource src;
    png_structp png = nullptr;
    png_infop info = nullptr;
    Image img;
    std::vector<png_bytep> rows;
};

bool RunPng(PngJob* job) {
    // Every libpng error raised below comes back here and ends in false. Nothing is freed at this
    // point: the job still owns the structures and ReadPng destroys them.
    if (setjmp(png_jmpbuf(job->png))) return false;
    png_structp png = job->png;
    png_infop info = job->info;
    // The limits are set before png_read_info, so they already apply while the header and the
    // chunks ahead of the pixels are read.
    png_set_user_limits(png, Image::kMaxSide, Image::kMaxSide);
    png_set_chunk_malloc_max(png, 16u << 20);
    png_set_read_fn(png, &job->src, PngRead);
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
    if (w < 1 || h < 1 || w > png_uint_32(Image::kMaxSide) || h > png_uint_32(Image::kMaxSide))
        png_error(png, "image size out of range");
    // Taken from the file's own colour type and transparency chunk, because after the filler step
    // every image has a fourth channel.
    const bool alpha = (colour & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    // From here each source layout is brought to four channels of 8 bits: deep samples are cut
    // down, palettes and small greys are expanded, and grey is spread over three channels.
    if (depth == 16) png_set_strip_16(png);
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // The filler reaches only images that still lack alpha, and makes them opaque.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);  // bytes B, G, R, A
    png_set_interlace_handling(png);
    // Must come after the conversions are requested, so that the row size checked next describes
    // the converted rows.
    png_read_update_info(png, info);
    // The row pointers lead straight into the pixel array at four bytes a pixel, and a longer row
    // would overrun it.
    if (png_get_rowbytes(png, info) != size_t(w) * 4) png_error(png, "unexpected row layout");
    job->img.width = int(w);
    job->img.height = int(h);
    job->img.has_alpha = alpha;
    job->img.pixels.resize(size_t(w) * size_t(h));
    job->rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y)
        job->rows[y] = reinterpret_cast<png_bytep>(&job->img.pixels[size_t(y) * w]);
    // Reads the whole image at once, going over the rows several times when the file is
    // interlaced.
    png_read_image(png, job->rows.data());
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

bool ReadPng(const uint8_t* data, size_t size, Image* out, std::string* error) {
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) return Fail(error, "not a PNG file");
    // libpng takes a chunk's length at its word and may reserve it before
    // reading: a length past the end of the file is refused here instead.
    for (size_t at = 8; size - at >= 12;) {
        const size_t length = size_t(data[at]) << 24 | size_t(data[at + 1]) << 16 | size_t(data[at + 2]) << 8 | data[at + 3];
        // A chunk is its data plus 12 bytes of length, type and checksum. The loop condition keeps
        // size - at - 12 from wrapping. A 13-byte header chunk at 8 moves the position to 33.
        if (length > size - at - 12) return Fail(error, "a PNG chunk runs past the end of the file");
        at += 12 + length;
    }
    PngJob job;
    job.src = PngSource{data, size, 0, {}};
    // libpng keeps the address of job.src, so the job must stay in place until the structures are
    // destroyed.
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job.src, PngError, PngWarning);
    if (job.png) job.info = png_create_info_struct(job.png);
    if (!job.png || !job.info) {
        png_destroy_read_struct(&job.png, nullptr, nullptr);
        return Fail(error, "PNG reader cannot start");
    }
    const bool ok = RunPng(&job);
    // Runs after success and failure alike, since RunPng returns normally in both cases.
    png_destroy_read_struct(&job.png, &job.info, nullptr);
    if (!ok) return Fail(error, job.src.error.empty() ? "PNG file is damaged" : job.src.error.c_str());
    // Bytes B, G, R, A make 0xAARRGGBB on any machine once read as bytes.
    for (uint32_t& p : job.img.pixels) {
        const uint8_t* b = reinterpret_cast<const uint8_t*>(&p);
        p = uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0];
    }
    *out = std::move(job.img);
    return true;
}

bool WritePng(const Image& image, std::vector<uint8_t>* out) {
    out->clear();
    // With no handlers given, libpng's own error handler is used, and it jumps to the setjmp
    // below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // Built before the jump point, so an error during writing cannot jump over its construction
    // and its destructor still runs on the way out.
    std::vector<uint8_t> row(size_t(image.width) * 4);
    if (!info || setjmp(png_jmpbuf(png))) {
        // Reached when the info structure could not be made or when any later libpng call fails.
        // Output already written to *out stays there.
        png_destroy_write_struct(&png, &info);
        return false;
    }
    PngSink sink{out};
    png_set_write_fn(png, &sink, PngWrite, PngFlush);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            uint32_t c = image.At(x, y);
            // The shifts pick red, green, blue and alpha in PNG order, whatever the machine's byte
            // order.
            row[x * 4 + 0] = uint8_t(c >> 16);
            row[x * 4 + 1] = uint8_t(c >> 8);
            row[x * 4 + 2] = uint8_t(c);
            row[x * 4 + 3] = uint8_t(c >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// ---------------------------------------------------------------------------
// The reader registry

namespace {

struct Format {
    std::string extension;  // lower case
    ImageReader reader;
};

std::vector<Format>& Formats() {
    // Created on first use, so a format can be registered even while other static objects are
    // still being set up.
    static std::vector<Format> formats;
    return formats;
}

using local::Lower;

}  // namespace

// Registering an extension again replaces its reader and keeps its place in the list. The name is
// stored in lower case, so "PNG" and "png" share one entry.
bool RegisterImageFormat(std::string_view extension, ImageReader reader) {
    if (extension.empty() || !reader) return false;
    std::string ext = Lower(extension);
    for (Format& f : Formats()) {
        if (f.extension == ext) {
            f.reader = reader;
            return true;
        }
    }
    Formats().push_back({ext, reader});
    return true;
}

std::vector<std::string> ImageFormats() {
    std::vector<std::string> r;
    for (const Format& f : Formats()) r.push_back(f.extension);
    return r;
}

void ClearImageFormats() { Formats().clear(); }

ImageReader FindImageReader(std::string_view extension) {
    std::string ext = Lower(extension);
    for (const Format& f : Formats())
        if (f.extension == ext) return f.reader;
    return nullptr;
}

bool ReadImageFile(std::string_view path, Image* out, std::string* error) {
    size_t dot = path.find_last_of('.');
    size_t slash = path.find_last_of("\\/");
    // A dot ahead of the last slash belongs to a folder: in "maps.v2/wall" the dot is at 4 and the
    // slash at 7, so the file has no extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return Fail(error, "image file has no extension");
    ImageReader reader = FindImageReader(path.substr(dot + 1));
    // The reader is looked up before the file is opened, so an unknown format costs no disk
    // access.
    if (!reader) return Fail(error, "no reader for this image format");
    std::string bytes, why;
    if (!platform::ReadWholeFile(path, &bytes, platform::PathScope::Data, &why)) {
        if (error) *error = why;
        return false;
    }
    return reader(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out, error);
}

}  // namespace kit
