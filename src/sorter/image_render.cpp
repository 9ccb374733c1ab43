/*
 * Renders image files and in-memory JPEGs as preview JPEGs that fit a square box, and can wrap the
 * result in a data URL. A file's extension picks its decoder, and the size read on loading gives
 * the target size; a JPEG that is much larger than its target is then loaded again at a reduced
 * scale. The loaded image is converted to 8-bit sRGB, resized and encoded in one last step. Both
 * byte-rendering entry points set up libvips and take a render slot before they load anything, and
 * they hold the slot until they return.
 */
#include "sorter/image_render.h"

#include <glib.h>
#include <unistd.h>
#include <vips/vips.h>
// After vips.h, which defines what it needs.
#include <vips/vector.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/os_error.h"
#include "sorter/image_render_readers.h"
#include "sorter/path_parts.h"
#include "sorter/render_slot.h"
#include "sorter/tiff_structure.h"

namespace quell::sorter {

namespace {

// Gives back one GObject reference; images and sources are both GObjects, so one deleter serves
// both pointer types.
struct Unref {
  void operator()(void* object) const { g_object_unref(object); }
};
using ImagePtr = std::unique_ptr<VipsImage, Unref>;
using SourcePtr = std::unique_ptr<VipsSource, Unref>;

// libvips reports some load failures only as warnings; the last one of the
// calling thread stands in for an empty error buffer.
thread_local std::string last_warning;

void keep_warning(const gchar*, GLogLevelFlags, const gchar* message, gpointer) {
  // The text is copied because the logger owns `message` only for the length of the call, and a
  // std::string cannot be built from null.
  last_warning = message ? message : "";
}

void start_vips() {
  static std::once_flag once;
  // Threads that arrive during the first call wait here, so none of them uses libvips before its
  // settings are in place.
  std::call_once(once, [] {
    vips_init("quellstone");
    // Every preview reads its file again; a cached load would show a
    // replaced file's old pixels.
    vips_cache_set_max(0);
    // Run-time code generation crashed under many previews at once (in
    // the allocation of its code memory); the plain paths are used instead.
    vips_vector_set_enabled(FALSE);
    vips_concurrency_set(render_workers());
    g_log_set_handler("VIPS", GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE), keep_warning, nullptr);
  });
}

// The library's error text after a failed call, taken out of its buffer.
Error vips_failure(std::string_view fallback) {
  std::string text;
  // Taking the copy also clears the library's buffer, so this text does not turn up again in a
  // later failure. The copy is GLib memory and must go back through g_free.
  if (char* buffer = vips_error_buffer_copy()) {
    text = buffer;
    g_free(buffer);
  }
  // Loaders often report one fault several times over; each line once.
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    // Without a further line feed, find() gives npos and min() turns that into the end of the
    // text. "a\nb\na\n" comes out as "a\nb".
    std::size_t end = std::min(text.find('\n', start), text.size());
    std::string line = text.substr(start, end - start);
    if (!line.empty() && std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(line);
    start = end + 1;
  }
  text.clear();
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  // The error buffer comes first, then the thread's last warning, then the caller's text, so the
  // error is not empty as long as `fallback` has text.
  if (text.empty()) text = last_warning;
  if (text.empty()) text = std::string(fallback);
  return Error{text};
}

enum class Decoder { kJpeg, kPng, kWebp, kTiff, kGif, kExr, kHdr, kNetpbm, kBmp, kIco, kTga, kQoi };

// Each extension's decoder and, for those the library reads from a file
// descriptor, the name of its loader.
struct DecoderEntry {
  std::string_view ext;
  Decoder decoder;
  // Null for the formats that load() handles in a case of its own; a null name must not reach
  // load_source().
  const char* loader;
};
// Extensions are in lower case here because decoder_for() lowers its input before comparing.
constexpr DecoderEntry kDecoders[] = {
    {"jpg", Decoder::kJpeg, "jpegload_source"},   {"jpeg", Decoder::kJpeg, "jpegload_source"},
    {"png", Decoder::kPng, "pngload_source"},     {"webp", Decoder::kWebp, "webpload_source"},
    {"tif", Decoder::kTiff, "tiffload_source"},   {"tiff", Decoder::kTiff, "tiffload_source"},
    {"gif", Decoder::kGif, "gifload_source"},     {"exr", Decoder::kExr, nullptr},
    {"hdr", Decoder::kHdr, "radload_source"},     {"pbm", Decoder::kNetpbm, "ppmload_source"},
    {"pgm", Decoder::kNetpbm, "ppmload_source"},  {"ppm", Decoder::kNetpbm, "ppmload_source"},
    {"pnm", Decoder::kNetpbm, "ppmload_source"},  {"pam", Decoder::kNetpbm, "ppmload_source"},
    {"bmp", Decoder::kBmp, nullptr},              {"ico", Decoder::kIco, nullptr},
    {"tga", Decoder::kTga, nullptr},              {"qoi", Decoder::kQoi, nullptr},
};

const DecoderEntry* decoder_for(std::string ext) {
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which
  // bytes above 127 can be where char is signed.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const DecoderEntry& e : kDecoders)
    if (e.ext == ext) return &e;
  return nullptr;
}

// A decoded or lazily decoding image and the memory its pixels live in.
struct LoadedImage {
  ImagePtr image;
  // Empty when libvips reads from a file itself. Otherwise the image points into this vector, so
  // it must not be resized or freed while pixels are still read; moving it keeps the same heap
  // block.
  std::vector<std::uint8_t> backing;
};

// Makes a load fail on real decoding errors while letting mere warnings pass.
constexpr int kFailOn = VIPS_FAIL_ON_ERROR;
// Promises that rows are read once from top to bottom, so libvips can stream them without holding
// the whole picture.
constexpr VipsAccess kSequential = VIPS_ACCESS_SEQUENTIAL;

// Runs `loader` on `source`; JPEG decodes at 1/`shrink` of its size.
int load_source(const DecoderEntry& entry, VipsSource* source, VipsImage** out, int shrink) {
  // Only the JPEG loader is given "shrink"; libvips rejects an option that an operation does not
  // have.
  if (entry.decoder == Decoder::kJpeg)
    return vips_call(entry.loader, source, out, "shrink", shrink, "access", kSequential, "fail_on", kFailOn, nullptr);
  return vips_call(entry.loader, source, out, "access", kSequential, "fail_on", kFailOn, nullptr);
}

Outcome<LoadedImage> from_pixels(DecodedImage pixels) {
  LoadedImage loaded;
  // The pixels move to their final owner before their address is taken, since libvips wraps this
  // memory without copying it.
  loaded.backing = std::move(pixels.pixels);
  ImagePtr memory(vips_image_new_from_memory(loaded.backing.data(), loaded.backing.size(), int(pixels.width),
                                             int(pixels.height), pixels.bands, VIPS_FORMAT_UCHAR));
  if (!memory) return vips_failure("Could not wrap decoded pixels");
  VipsImage* tagged = nullptr;
  // The copy shares the pixels and only changes the colour tag. It keeps its own reference to the
  // wrapped image, so `memory` may be released on return.
  if (vips_copy(memory.get(), &tagged, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr))
    return vips_failure("Could not wrap decoded pixels");
  loaded.image.reset(tagged);
  return loaded;
}

Outcome<LoadedImage> from_decoder(Outcome<DecodedImage> pixels) {
  if (!pixels) return fail(pixels.error());
  return from_pixels(std::move(*pixels));
}

// Opens `file` with the decoder of `entry`; JPEG decodes at 1/`shrink` of
// its size.
Outcome<LoadedImage> load(const FileSource& file, const std::string& path, const DecoderEntry& entry, int shrink) {
  // Drops a warning left by an earlier image on this thread, which vips_failure() could otherwise
  // report for this one.
  last_warning.clear();
  switch (entry.decoder) {
    case Decoder::kBmp:
      return from_decoder(decode_bmp(file));
    case Decoder::kTga:
      return from_decoder(decode_tga(file));
    case Decoder::kQoi:
      return from_decoder(decode_qoi(file));
    // An icon entry is either ready pixels or a complete PNG stream, and the two take different
    // ways into libvips.
    case Decoder::kIco: {
      Outcome<IcoImage> icon = decode_ico(file);
      if (!icon) return fail(icon.error());
      if (!icon->is_png) return from_pixels(std::move(icon->pixels));
      LoadedImage loaded;
      // The PNG bytes are decoded lazily out of this buffer, so they have to travel with the
      // image.
      loaded.backing = std::move(icon->png);
      VipsImage* out = nullptr;
      if (vips_pngload_buffer(loaded.backing.data(), loaded.backing.size(), &out, "access", kSequential, "fail_on",
                              kFailOn, nullptr))
        return vips_failure("Could not load PNG image");
      loaded.image.reset(out);
      return loaded;
    }
    case Decoder::kExr: {
      // The EXR loader reads by name only; the file was checked above.
      VipsImage* out = nullptr;
      if (vips_openexrload(path.c_str(), &out, "fail_on", kFailOn, nullptr)) return vips_failure("Could not load EXR image");
      return LoadedImage{ImagePtr(out), {}};
    }
    case Decoder::kNetpbm: {
      // One decoder serves the Netpbm family; P7 (PAM) is the one the
      // library does not read.
      std::array<std::uint8_t, 2> magic{};
      // The content decides here, not the extension: "P7" in a .ppm file goes to the PAM reader,
      // and "P6" in a .pam file goes to the library. A file under two bytes also goes to the
      // library, which reports the error.
      if (file.size() >= 2 && file.read_at(0, magic) && magic[0] == 'P' && magic[1] == '7')
        return from_decoder(decode_pam(file));
      break;
    }
    default:
      break;
  }
  // The library's source shares the descriptor's position: start it at the
  // beginning for every load.
  if (::lseek(file.descriptor(), 0, SEEK_SET) < 0) return fail(os_error_text(errno));
  SourcePtr source(vips_source_new_from_descriptor(file.descriptor()));
  if (!source) return vips_failure("Could not read image file");
  VipsImage* out = nullptr;
  // A sequential load may return once the header is read. The pixels then follow when finish()
  // encodes, so damaged image data can fail there instead.
  if (load_source(entry, source.get(), &out, shrink)) return vips_failure("Could not load image");
  return LoadedImage{ImagePtr(out), {}};
}

// Replaces `image` with the result of `op`, or gives the library's error.
template <class Op>
Status apply(ImagePtr& image, Op&& op) {
  // On failure `image` keeps its old value. On success the old image is released, but the new one
  // holds its own reference to whatever input it still reads from.
  VipsImage* out = nullptr;
  if (op(image.get(), &out)) return vips_failure("Could not convert image");
  image.reset(out);
  return {};
}

// 8-bit sRGB with three bands: alpha flattened onto white, grey widened,
// 16-bit and float samples brought down to 8 bits.
Status to_rgb8(ImagePtr& image) {
  // Packed pixels, such as those of Radiance files, must be unpacked first, because the steps
  // below work on plain samples.
  if (image->Coding != VIPS_CODING_NONE)
    if (Status s = apply(image, [](VipsImage* in, VipsImage** out) { return vips_image_decode(in, out); }); !s) return s;
  if (vips_colourspace_issupported(image.get())) {
    // The guess replaces a colour tag that does not fit the band count or sample format. It is
    // passed on explicitly so that the conversion starts from the corrected space.
    const VipsInterpretation source = vips_image_guess_interpretation(image.get());
    if (Status s = apply(image, [source](VipsImage* in, VipsImage** out) {
          return vips_colourspace(in, out, VIPS_INTERPRETATION_sRGB, "source_space", source, nullptr);
        });
        !s)
      return s;
  }
  // Reached with other formats mainly when no colour conversion was possible. The cast clips to
  // 0..255 and does not rescale.
  if (image->BandFmt != VIPS_FORMAT_UCHAR)
    if (Status s = apply(image, [](VipsImage* in, VipsImage** out) { return vips_cast_uchar(in, out, nullptr); }); !s)
      return s;
  // Flattening has to follow the step to 8 bits, because it takes 255 as full opacity.
  if (vips_image_hasalpha(image.get())) {
    if (Status s = apply(image, [](VipsImage* in, VipsImage** out) {
          double white[] = {255, 255, 255};
          // The background needs one value for each band besides alpha: RGBA has four bands and
          // gets three values, grey with alpha has two and gets one.
          VipsArrayDouble* background = vips_array_double_new(white, in->Bands > 2 ? 3 : 1);
          int result = vips_flatten(in, out, "background", background, "max_alpha", 255.0, nullptr);
          // The operation holds its own reference to the array, so this one can be dropped whether
          // or not the call worked.
          vips_area_unref(VIPS_AREA(background));
          return result;
        });
        !s)
      return s;
  }
  if (image->Bands < 3) {
    if (Status s = apply(image, [](VipsImage* in, VipsImage** out) {
          VipsImage* grey = nullptr;
          if (vips_extract_band(in, &grey, 0, nullptr)) return -1;
          // The first band is used three times, which gives equal red, green and blue; a second
          // band, if there still is one, is ignored.
          VipsImage* bands[] = {grey, grey, grey};
          int result = vips_bandjoin(bands, out, 3, nullptr);
          g_object_unref(grey);
          return result;
        });
        !s)
      return s;
  } else if (image->Bands > 3) {
    // Keeps the first three bands and drops the rest.
    if (Status s = apply(image, [](VipsImage* in, VipsImage** out) { return vips_extract_band(in, out, 0, "n", 3, nullptr); });
        !s)
      return s;
  }
  // Joining or cutting bands can leave an old colour tag behind, so the tag is set to match what
  // the pixels now are. No pixel changes.
  return apply(image, [](VipsImage* in, VipsImage** out) {
    return vips_copy(in, out, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr);
  });
}

// JPEG decodes at 1/2, 1/4 or 1/8 of its size for free; leave at least a
// factor of two to the linear resize so the result stays as smooth.
int jpeg_shrink(std::uint64_t width, std::uint64_t height, const PreviewSize& target) {
  // The side that is reduced less decides, so neither side is decoded below twice its target. For
  // 4000x3000 to 400x300 the factor is 10 and the shrink 4; the decoder gives 1000x750 and the
  // resize does the remaining 2.5. An enlargement has a factor below 1 and gets no shrink.
  const double factor = std::min(double(width) / double(target.width), double(height) / double(target.height));
  if (factor >= 16) return 8;
  if (factor >= 8) return 4;
  if (factor >= 4) return 2;
  return 1;
}

// Converts, resizes to exactly `target` and encodes.
Outcome<std::vector<std::uint8_t>> finish(LoadedImage loaded, const PreviewSize& target) {
  // A reference, not a move: `loaded` also owns the pixel memory, which has to last until encoding
  // is done.
  ImagePtr& image = loaded.image;
  if (Status s = to_rgb8(image); !s) return fail(s.error());
  // These are the decoded sizes, already reduced for a shrunken JPEG, so the scales below cover
  // only what is left to do.
  const int width = image->Xsize, height = image->Ysize;
  if (std::uint64_t(width) != target.width || std::uint64_t(height) != target.height) {
    // Enlarging reads pixels out of order; such images are smaller than the
    // box, so they are decoded into memory first.
    if (target.width > std::uint64_t(width) || target.height > std::uint64_t(height))
      if (Status s = apply(image, [](VipsImage* in, VipsImage** out) {
            VipsImage* copy = vips_image_copy_memory(in);
            *out = copy;
            return copy ? 0 : -1;
          });
          !s)
        return fail(s.error());
    // Each axis has its own scale, because rounding in the target size and in the JPEG shrink can
    // make the two differ slightly.
    const double hscale = double(target.width) / width, vscale = double(target.height) / height;
    if (Status s = apply(image, [&](VipsImage* in, VipsImage** out) {
          // A gap of 0 turns off the coarse shrink that libvips can run first, leaving the whole
          // reduction to the linear kernel.
          return vips_resize(in, out, hscale, "vscale", vscale, "kernel", VIPS_KERNEL_LINEAR, "gap", 0.0, nullptr);
        });
        !s)
      return fail(s.error());
  }
  void* buffer = nullptr;
  size_t length = 0;
  // Encoding pulls the rows through all the steps set up so far, so an error from lazy decoding
  // can surface here as well. "strip" leaves the source's metadata out of the preview.
  if (vips_jpegsave_buffer(image.get(), &buffer, &length, "Q", kPreviewJpegQuality, "strip", TRUE, nullptr))
    return vips_failure("Could not encode JPEG");
  // The encoder's buffer is GLib memory, so the bytes are copied into a vector before it is freed.
  std::vector<std::uint8_t> jpeg(static_cast<std::uint8_t*>(buffer), static_cast<std::uint8_t*>(buffer) + length);
  g_free(buffer);
  return jpeg;
}

Outcome<PreviewSize> checked_target(const VipsImage* image, int box) {
  const std::uint64_t width = image->Xsize, height = image->Ysize;
  // The pixel count is checked on the loaded image's stated size, before finish() converts or
  // copies any pixels.
  if (Status s = check_pixel_count(width, height); !s) return fail(s.error());
  return fit_into_box(width, height, box);
}

}  // namespace

int preview_box(bool high_res) { return high_res ? kFullScreenBox : kThumbnailBox; }

PreviewSize fit_into_box(std::uint64_t width, std::uint64_t height, int box) {
  // An image that already fills the box exactly keeps its size without going through floating
  // point.
  if (width == std::uint64_t(box) && height == std::uint64_t(box)) return {width, height};
  // The smaller ratio makes both sides fit. With a box of 300, 6000x4000 gives 0.05 and 300x200,
  // while 100x50 gives 3 and is enlarged to 300x150. Both sides must be above zero, as they are
  // divisors.
  const double ratio = std::min(double(box) / double(width), double(box) / double(height));
  // Very long images would round to nothing: 10000x10 in a box of 300 gives a height of 0.3, which
  // is raised to 1.
  auto side = [ratio](std::uint64_t v) { return std::max<std::uint64_t>(1, std::uint64_t(std::llround(double(v) * ratio))); };
  return {side(width), side(height)};
}

std::string unknown_format_text(std::string_view path) {
  return "VipsForeignLoad: \"" + std::string(path) + "\" is not a known file format";
}

Outcome<std::vector<std::uint8_t>> render_preview_jpeg_bytes(const std::string& path, int box) {
  start_vips();
  RenderSlot slot;
  // Opening comes before the extension check, so a file that cannot be opened reports that error
  // even when its extension is unknown.
  Outcome<std::unique_ptr<FileSource>> file = FileSource::open(path);
  if (!file) return fail(file.error());
  std::optional<std::string> ext = extension(path);
  const DecoderEntry* decoder = ext ? decoder_for(*ext) : nullptr;
  if (!decoder) return fail(unknown_format_text(path));

  // The first load is at full scale, because the target and the pixel check need the true size of
  // the image.
  Outcome<LoadedImage> loaded = load(**file, path, *decoder, 1);
  if (!loaded) return fail(loaded.error());
  Outcome<PreviewSize> target = checked_target(loaded->image.get(), box);
  if (!target) return fail(target.error());
  if (decoder->decoder == Decoder::kJpeg) {
    if (int shrink = jpeg_shrink(loaded->image->Xsize, loaded->image->Ysize, *target); shrink > 1) {
      // This replaces the first load, but `target` still comes from the full size, so the shrink
      // does not alter the preview's dimensions.
      loaded = load(**file, path, *decoder, shrink);
      if (!loaded) return fail(loaded.error());
    }
  }
  return finish(std::move(*loaded), *target);
}

// Takes the same steps as the file version, without a choice of decoder. The caller's bytes are
// not copied on loading, so they must stay unchanged until the call returns; the result is a
// vector of its own.
Outcome<std::vector<std::uint8_t>> render_jpeg_buffer(std::span<const std::uint8_t> jpeg, int box) {
  start_vips();
  RenderSlot slot;
  last_warning.clear();
  auto open = [&](int shrink) -> Outcome<LoadedImage> {
    VipsImage* out = nullptr;
    // The C interface takes a non-const pointer, but the loader only reads the bytes.
    if (vips_jpegload_buffer(const_cast<std::uint8_t*>(jpeg.data()), jpeg.size(), &out, "shrink", shrink, "access",
                             kSequential, "fail_on", kFailOn, nullptr))
      return vips_failure("Could not load JPEG image");
    return LoadedImage{ImagePtr(out), {}};
  };
  Outcome<LoadedImage> loaded = open(1);
  if (!loaded) return fail(loaded.error());
  Outcome<PreviewSize> target = checked_target(loaded->image.get(), box);
  if (!target) return fail(target.error());
  if (int shrink = jpeg_shrink(loaded->image->Xsize, loaded->image->Ysize, *target); shrink > 1) {
    loaded = open(shrink);
    if (!loaded) return fail(loaded.error());
  }
  return finish(std::move(*loaded), *target);
}

Outcome<std::string> render_preview_jpeg(const std::string& path, bool high_res) {
  Outcome<std::vector<std::uint8_t>> jpeg = render_preview_jpeg_bytes(path, preview_box(high_res));
  if (!jpeg) return fail(jpeg.error());
  return jpeg_data_url(*jpeg);
}

std::string jpeg_data_url(std::span<const std::uint8_t> jpeg) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string url = "data:image/jpeg;base64,";
  // Every started group of three bytes becomes four characters, so 4 bytes need (4 + 2) / 3 * 4 =
  // 8.
  url.reserve(url.size() + (jpeg.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= jpeg.size(); i += 3) {
    // Three bytes form a 24-bit number that is cut into four 6-bit indexes. FF D8 FF gives 63, 61,
    // 35 and 63, which is "/9j/".
    const std::uint32_t v = (std::uint32_t(jpeg[i]) << 16) | (std::uint32_t(jpeg[i + 1]) << 8) | jpeg[i + 2];
    url += kAlphabet[v >> 18];
    url += kAlphabet[(v >> 12) & 63];
    url += kAlphabet[(v >> 6) & 63];
    url += kAlphabet[v & 63];
  }
  if (const std::size_t rest = jpeg.size() - i; rest > 0) {
    // One or two bytes are left, and the missing bits count as zero. A lone FF gives "/w==", and
    // FF D8 gives "/9g=", so the padding brings the length to a multiple of four.
    const std::uint32_t v = (std::uint32_t(jpeg[i]) << 16) | (rest == 2 ? std::uint32_t(jpeg[i + 1]) << 8 : 0);
    url += kAlphabet[v >> 18];
    url += kAlphabet[(v >> 12) & 63];
    url += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    url += '=';
  }
  return url;
}

}  // namespace quell::sorter
