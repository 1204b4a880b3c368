// texture.cpp
// Textures, the 32-slot texture table and the loader with its cache folder.
//
// load_file, for a texture of W x H texels:
//   1. the texel block is allocated (zeroed) at the first load, missing file or not;
//   2. a cache copy is due unless the lower-cased name contains ".png"; "cache/" + base,
//      else "cache/" + stem + ".jpg", replaces the name when it exists (and no copy is due);
//   3. a missing file ends the load silently;
//   4. the decoder is chosen by "jpg" / "png" anywhere in the lower-cased name;
//   5. the cache copy, when due: masked textures as a BMP under the source's own base name,
//      others as a quality-80 baseline JPEG "stem.jpg" (lower-cased names; see
//      write_cache_copy for masked names that select another decoder);
//   6. texels (x, y) for x < min(W, image width), y < min(H, image height); the rest stay.
// A file that cannot be decoded raises IOError before any texel or cache file changes.
#include "core/texture.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/error.h"
#include "core/image.h"
#include "core/paths.h"
#include "core/pool.h"
#include "core/vary.h"

namespace plexo {

namespace {

ttexture* texture_table[texture_count] = {};

std::string lower_case(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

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

bool regular_file(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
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

// Writes the cache copy; a copy that cannot be written costs only the copy (one line on
// standard error). A masked texture's lossless BMP copy carries the source's own name, so
// it must be a name that later loads hand to the BMP reader: a name that selects the JPEG
// decoder gets the JPEG copy instead (its texels come from a JPEG and are never
// colour-keyed, their top byte being 0xFF); one that selects the PNG decoder gets none.
void write_cache_copy(const std::string& lower_name, bool masked, const image& img) {
    const std::string base = base_name(lower_name);
    const image_format by_name = image_format_for(base);
    if (masked && by_name == image_format::png) return;
    const bool lossless = masked && by_name == image_format::bmp;
    const std::string file = lossless ? base : stem_name(base) + ".jpg";
    std::string reason;
    const std::string folder = cache_folder(reason);
    bool ok = !folder.empty();
    if (ok) {
        const std::string path = folder + "/" + file;
        ok = lossless ? image_save_bmp(path, img, reason) : image_save_jpeg(path, img, 80, reason);
    }
    if (!ok) std::fprintf(stderr, "plexo: cache copy cache/%s not written: %s\n", file.c_str(), reason.c_str());
}

}  // namespace

ttexture::ttexture(uint32_t c) : colour(c) {}

ttexture::~ttexture() {
    if (texels && designation && designation_resolve(designation).data == reinterpret_cast<uint8_t*>(texels))
        designation_clear(designation);
    pool_free(texels);
}

void ttexture::load_file(const std::string& given) {
    const int64_t bytes = int64_t(width) * height * 4;
    if (!texels) {
        pool_alloc(texels, static_cast<int32_t>(bytes));
        if (designation) {
            designate_block(designation, texels, bytes, width, height);
        }
    }

    std::string name = given;
    bool copy_due = lower_case(given).find(".png") == std::string::npos;
    const std::string base = base_name(given);
    for (const std::string& cached : {"cache/" + base, "cache/" + stem_name(base) + ".jpg"}) {
        if (regular_file(resolve_path(cached))) {
            name = cached;
            copy_due = false;
            break;
        }
    }

    const std::string path = resolve_path(name);
    if (!regular_file(path)) return;  // a missing image is silent

    const std::string lower_name = lower_case(name);
    const image_format format = image_format_for(lower_name);
    image img;
    std::string reason;
    if (!image_decode(format, path, img, reason))
        raise_error(error_kind::io_error, "cannot decode \"" + name + "\" as " + image_format_name(format) +
                                              ": " + reason);

    if (copy_due) write_cache_copy(lower_name, masked, img);

    const int32_t rows = std::min(height, img.height);
    const int32_t columns = std::min(width, img.width);
    for (int32_t y = 0; y < rows; ++y)
        copy_pixels(texels + size_t(y) * width, img.texels.data() + size_t(y) * img.width, columns);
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
    ttexture& t = texture_at(id);
    const bool was_masked = t.masked;
    if (masked == 1) t.masked = true;
    try {
        t.load_file(name);
    } catch (...) {
        t.masked = was_masked;  // a refused image changes nothing
        throw;
    }
}

}  // namespace plexo
