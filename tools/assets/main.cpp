// main.cpp
// plexo-assets: writes the generated pictures and sounds of the demo and the examples.
//   plexo-assets OUTDIR            every asset
//   plexo-assets OUTDIR NAME...    the named ones
//   plexo-assets --list            the names, one a line
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include "core/image.h"
#include "paint.h"
#include "sounds.h"
#include "writers.h"

namespace {

enum class format { png, jpeg, bmp, wav };

struct asset {
    const char* name;
    assets::canvas (*paint)();           // pictures
    format kind;
    std::vector<int16_t> (*sound)() = nullptr;  // sounds (format::wav)
};

// !!! The build lists these names too (tools/assets/CMakeLists.txt). !!!
const asset table[] = {
    {"window.bmp", assets::paint_window_skins, format::bmp},
    {"sprites.png", assets::paint_sprites, format::png},
    {"critters.bmp", assets::paint_critters, format::bmp},
    {"tiles.bmp", assets::paint_tiles, format::bmp},
    {"shades.png", assets::paint_shades, format::png},
    {"banner.jpg", assets::paint_banner, format::jpeg},
    {"background.jpg", assets::paint_background, format::jpeg},
    {"coin.wav", nullptr, format::wav, assets::make_coin_sound},
};

constexpr int jpeg_quality = 92;  // the source; the engine's cache copy is re-encoded at 80

bool write(const asset& a, const std::string& dir) {
    std::string path = dir + "/" + a.name, error;
    if (a.kind == format::wav) {
        bool ok = assets::write_wav(path, a.sound(), assets::sound_rate, error);
        if (!ok) std::fprintf(stderr, "plexo-assets: cannot write %s: %s\n", path.c_str(), error.c_str());
        return ok;
    }
    assets::canvas c = a.paint();
    const plexo::image img{c.width, c.height, std::move(c.px)};
    // Core's writers, the ones the engine writes its cache copies with: 8-bit RGB PNG,
    // baseline JPEG, 24-bit BMP.
    bool ok = a.kind == format::png    ? plexo::image_save_png(path, img, error)
              : a.kind == format::jpeg ? plexo::image_save_jpeg(path, img, jpeg_quality, error)
                                       : plexo::image_save_bmp(path, img, error);
    if (!ok) std::fprintf(stderr, "plexo-assets: cannot write %s: %s\n", path.c_str(), error.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const asset& a : table) std::printf("%s\n", a.name);
        return 0;
    }
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: plexo-assets OUTDIR [NAME...]\n       plexo-assets --list\n");
        return 2;
    }
    std::string dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "plexo-assets: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }
    bool ok = true;
    if (argc == 2) {
        for (const asset& a : table) ok = write(a, dir) && ok;
        return ok ? 0 : 1;
    }
    for (int i = 2; i < argc; ++i) {
        const asset* found = nullptr;
        for (const asset& a : table)
            if (std::strcmp(a.name, argv[i]) == 0) found = &a;
        if (!found) {
            std::fprintf(stderr, "plexo-assets: no asset named %s (see --list)\n", argv[i]);
            ok = false;
            continue;
        }
        ok = write(*found, dir) && ok;
    }
    return ok ? 0 : 1;
}
