// texture.cpp
// Textures, the 32-slot texture table and the loader with its cache folder.
//
// load_file, for a texture of W x H texels:
//   1. the cache copy: "cache/" + base, else "cache/" + stem + ".jpg", when it exists. A
//      masked load takes no copy that the JPEG decoder would read (its texels are never
//      colour-keyed), and a copy older than its existing source is passed over;
//   2. the image is decoded (the copy, else the source, by "jpg" / "png" anywhere in the
//      lower-cased name). A copy that does not decode while its source exists is replaced:
//      the source is decoded and the copy written again, with one line on standard error;
//   3. a missing image ends the load silently (the first load still allocates the block);
//   4. only now is the texel block allocated (zeroed) at the first load, so a refused file
//      changes nothing;
//   5. the cache copy, when due (no copy was read and the name has no ".png"): masked
//      textures as a BMP under the source's own base name, others as a quality-80 baseline
//      JPEG "stem.jpg" (lower-cased names; see write_cache_copy); a passed-over or damaged
//      copy is written again in its own format;
//   6. texels (x, y) for x < min(W, image width), y < min(H, image height); the rest stay.
// A file that cannot be decoded raises IOError before any texel or cache file changes.
#include "core/texture.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/bulk.h"
#include "core/error.h"
#include "core/image.h"
#include "core/paths.h"
#include "core/pool.h"
#include "core/vary.h"

namespace plexo {

namespace {

ttexture* texture_table[texture_count] = {};

// The file-name part: what follows the last "/" or "\".
std::string base_name(const std::string& name) {
    const size_t at = name.find_last_of("/\\");
    return at == std::string::npos ? name : name.substr(at + 1);
}

// The base without its last four characters (the extension with its dot). A base of four
// characters or fewer is kept whole, so that short names do not all become "cache/.jpg".
std::string stem_name(const std::string& base) {
    return base.size() > 4 ? base.substr(0, base.size() - 4) : base;
}

// A regular file's status; false for anything else (a missing name, a folder, a pipe).
bool regular_file(const std::string& path, struct stat& st) {
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool modified_later(const struct stat& a, const struct stat& b) {
    return a.st_mtim.tv_sec != b.st_mtim.tv_sec ? a.st_mtim.tv_sec > b.st_mtim.tv_sec
                                                : a.st_mtim.tv_nsec > b.st_mtim.tv_nsec;
}

// The cache folder as it exists (any letter case), created when missing; empty when it
// cannot be had.
std::string cache_folder(std::string& reason) {
    const std::string folder = resolve_path("cache");
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) return folder;
    if (std::filesystem::exists(folder, ec)) {
        reason = "\"" + folder + "\" is not a folder";
        return {};
    }
    std::filesystem::create_directory("cache", ec);
    if (ec) {
        reason = "cannot create the cache folder: " + ec.message();
        return {};
    }
    return "cache";
}

// Writes one cache file in the format its name selects; a copy that cannot be written
// costs only the copy (one line on standard error). `shown` is the name the line gives.
void save_copy(const std::string& path, const std::string& shown, const image& img) {
    std::string reason;
    const bool ok = image_format_for(ascii_lower(base_name(path))) == image_format::bmp
                        ? image_save_bmp(path, img, reason)
                        : image_save_jpeg(path, img, 80, reason);
    if (!ok) std::fprintf(stderr, "plexo: cache copy %s not written: %s\n", shown.c_str(), reason.c_str());
}

// Writes the cache copy of a first load. A masked texture's lossless BMP copy carries the
// source's own name, so it must be a name that later loads hand to the BMP reader: a name
// that selects the JPEG or the PNG decoder gets no copy (a masked load never reads a JPEG
// copy, whose texels are never colour-keyed, and PNG files are read from the source).
void write_cache_copy(const std::string& lower_name, bool masked, const image& img) {
    const std::string base = base_name(lower_name);
    if (masked && image_format_for(base) != image_format::bmp) return;
    const std::string file = masked ? base : stem_name(base) + ".jpg";
    std::string reason;
    const std::string folder = cache_folder(reason);
    if (folder.empty()) {
        std::fprintf(stderr, "plexo: cache copy cache/%s not written: %s\n", file.c_str(), reason.c_str());
        return;
    }
    save_copy(folder + "/" + file, "cache/" + file, img);
}

// The existing cache copy a load may read, or none.
struct cache_copy {
    std::string name;  // as the loader names it: "cache/" + file
    std::string path;  // resolved
    struct stat st {};
};

bool find_cache_copy(const std::string& given, bool masked, cache_copy& copy) {
    const std::string base = base_name(given);
    for (const std::string& cached : {"cache/" + base, "cache/" + stem_name(base) + ".jpg"}) {
        if (masked && image_format_for(ascii_lower(cached)) == image_format::jpeg) continue;
        copy.path = resolve_path(cached);
        if (regular_file(copy.path, copy.st)) {
            copy.name = cached;
            return true;
        }
    }
    return false;
}

bool decode_file(const std::string& name, const std::string& path, image& img, std::string& reason) {
    return image_decode(image_format_for(ascii_lower(name)), path, img, reason);
}

[[noreturn]] void refuse(const std::string& name, const std::string& reason) {
    raise_error(error_kind::io_error, "cannot decode \"" + name + "\" as " +
                                          image_format_name(image_format_for(ascii_lower(name))) + ": " + reason);
}

}  // namespace

ttexture::ttexture(uint32_t c) : colour(c) {}

ttexture::~ttexture() {
    if (texels && designation && designation_resolve(designation).data == reinterpret_cast<uint8_t*>(texels))
        designation_clear(designation);
    pool_free(texels);
}

void ttexture::allocate_texels() {
    if (texels) return;
    const int64_t bytes = int64_t(width) * height * 4;
    pool_alloc(texels, static_cast<int32_t>(bytes));
    if (designation) designate_block(designation, texels, bytes, width, height);
}

bool ttexture::load_file(const std::string& given) {
    const std::string source_path = resolve_path(given);
    struct stat source_st {};
    bool have_source = regular_file(source_path, source_st);

    cache_copy copy;
    bool have_copy = find_cache_copy(given, masked, copy);
    if (have_copy && have_source && same_file(copy.st, source_st)) have_source = false;  // named itself

    image img;
    std::string reason;
    bool rewrite_copy = false;  // the copy was passed over or is damaged: write it again
    bool decoded = false;
    if (have_copy && have_source && modified_later(source_st, copy.st)) {
        rewrite_copy = true;  // the source was edited since the copy was written
    } else if (have_copy) {
        decoded = decode_file(copy.name, copy.path, img, reason);
        if (!decoded && !have_source) refuse(copy.name, reason);
        rewrite_copy = !decoded;
    }
    const std::string copy_failure = decoded || !have_copy ? std::string() : reason;
    if (!decoded) {
        if (!have_source) {
            allocate_texels();  // the designed first load of a missing file: a block all the same
            return false;
        }
        if (!decode_file(given, source_path, img, reason)) refuse(given, reason);
        if (!copy_failure.empty())
            std::fprintf(stderr, "plexo: cache copy %s does not decode (%s): written again from \"%s\"\n",
                         copy.name.c_str(), copy_failure.c_str(), given.c_str());
    }

    allocate_texels();
    if (rewrite_copy) {
        // A copy named for the PNG decoder is none the loader writes: it stays as it is.
        if (image_format_for(ascii_lower(base_name(copy.name))) != image_format::png)
            save_copy(copy.path, copy.name, img);
    } else if (!have_copy && ascii_lower(given).find(".png") == std::string::npos) {
        write_cache_copy(ascii_lower(given), masked, img);
    }

    const int32_t rows = std::min(height, img.height);
    const int32_t columns = std::min(width, img.width);
    for (int32_t y = 0; y < rows; ++y)
        copy_pixels(texels + size_t(y) * width, img.texels.data() + size_t(y) * img.width, columns);
    return true;
}

void texture_table_create() {
    for (int i = 0; i < texture_count; ++i) {
        delete texture_table[i];
        auto* t = new ttexture(0xFFFFFF);
        t->width = 512;
        t->height = 512;
        t->designation = PLEXO_DESIG_TEXTURE0 + uint32_t(i);
        texture_table[i] = t;
    }
}

void texture_table_destroy() {
    for (auto*& t : texture_table) {
        delete t;
        t = nullptr;
    }
}

ttexture& texture_at(int32_t id) { return *texture_table[id]; }

void tx_setsolid(int32_t id, int32_t color) {
    check_range("tx_setsolid", "id_tx", id, 0, texture_count - 1);
    ttexture& t = texture_at(id);
    t.colour = static_cast<uint32_t>(color);
    t.masked = false;
}

void tx_load(int32_t id, const std::string& name, int32_t masked) {
    check_range("tx_load", "id_tx", id, 0, texture_count - 1);
    check_file_name("tx_load", "fn", name);
    ttexture& t = texture_at(id);
    const bool was_masked = t.masked;
    if (masked == 1) t.masked = true;
    try {
        if (!t.load_file(name)) hint_missing_file("tx_load", name);
    } catch (...) {
        t.masked = was_masked;  // a refused image changes nothing
        throw;
    }
}

}  // namespace plexo
