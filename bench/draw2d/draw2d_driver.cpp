// draw2d_driver.cpp
// W3 (32 x 32 colour-keyed sprites) and W4 (64 x 64 quads rotated by 30 degrees) from C++,
// without the interpreter, so that the scripts' figures can be split into the engine's
// share and the script call's. Two paths:
//   raster  the vertices are ready; the loop times the rasteriser and the span routine
//   engine  the draw_ methods themselves (checks, conversion, list reading for draw_poly)
// Usage: draw2d_driver w=W3|W4 [path=raster|engine] [budget=seconds] [frame=path]
// Output lines as bench_common.h describes.
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench_common.h"
#include "core/engine.h"
#include "core/raster.h"
#include "core/renderer.h"
#include "core/scene.h"
#include "core/texture.h"
#include "shading/registry.h"
#include "text2d/draw2d.h"
#include "text2d/draw2d_quads.h"

namespace {

using namespace plexo;

// A script list of numbers held in memory.
struct vector_list : number_list {
    std::vector<double> items;
    int64_t length() override { return static_cast<int64_t>(items.size()); }
    double number(int64_t i) override { return items[static_cast<size_t>(i)]; }
    int64_t integer(int64_t i) override { return static_cast<int64_t>(items[static_cast<size_t>(i)]); }
};

struct driver {
    bool engine_path = false;
    int32_t sh = 0;
    span_routine proc;
    int count = 0;
    sprite_pos* sprites = nullptr;
    std::vector<tvertex> quad_vertices;  // raster path: 4 per quad
    std::vector<vector_list> quad_lists;  // engine path: 16 numbers per quad
};

void prepare(void*) { the_scene->renderer->clear(BACK_COLOUR); }

uint32_t check(void*) {
    return frame_crc(the_scene->renderer->current, FRAME_W, FRAME_H, FRAME_W * 4);
}

void w3_work(void* p) {
    driver& d = *static_cast<driver*>(p);
    for (int i = 0; i < d.count; ++i) {
        const sprite_pos& s = d.sprites[i];
        if (d.engine_path)
            draw_sprite(0, s.x, s.y, s.x + 32, s.y + 32, s.u, s.v, s.u + 32, s.v + 32, d.sh);
        else
            sprite_quad(0, s.x, s.y, s.x + 32, s.y + 32, s.u, s.v, s.u + 32, s.v + 32, d.proc);
    }
}

void w4_work(void* p) {
    driver& d = *static_cast<driver*>(p);
    trender& r = *the_scene->renderer;
    const uint32_t texture = texture_designation(0);
    for (int i = 0; i < d.count; ++i) {
        if (d.engine_path)
            draw_poly(0, d.quad_lists[static_cast<size_t>(i)], d.sh);
        else
            r.draw(&d.quad_vertices[static_cast<size_t>(i) * 4], 4, texture, d.proc);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const char* w = arg_value(argc, argv, "w", "W3");
    const char* path = arg_value(argc, argv, "path", "raster");
    const double budget = bench_budget(argc, argv);
    const char* frame_path = arg_value(argc, argv, "frame", nullptr);
    if (strcmp(w, "W3") != 0 && strcmp(w, "W4") != 0) {
        fprintf(stderr, "draw2d_driver: unknown workload '%s' (W3, W4)\n", w);
        return 2;
    }

    engine_start();
    scene_create(FRAME_W, FRAME_H);
    register_builtin_shaders();
    ttexture& t = texture_at(0);
    t.load_file("draw2d-driver-no-such-image.png");  // gives the texture its texel block
    fill_texture(t.texels, TEX_SIZE);
    printf("texture %08x\n", frame_crc(t.texels, TEX_SIZE, TEX_SIZE, TEX_SIZE * 4));

    driver d;
    d.engine_path = strcmp(path, "engine") == 0;
    d.sh = find_shader("shader2d");
    d.proc = shader_at(d.sh).routine();
    d.count = batch_items(w);
    batch_job job = {prepare, nullptr, check, &d};
    if (strcmp(w, "W3") == 0) {
        d.sprites = make_sprites(3, d.count);
        job.work = w3_work;
    } else {
        quad_corner* q = make_quads(d.count);
        for (int i = 0; i < d.count * 4; ++i) {
            int32_t x = 0, y = 0;
            position_to_fixed(q[i].x, 65536.0, x);
            position_to_fixed(q[i].y, 16.0, y);
            d.quad_vertices.push_back(tvertex{x, y, {0, q[i].u, q[i].v, 0, 0, 0}});
        }
        d.quad_lists.resize(static_cast<size_t>(d.count));
        for (int i = 0; i < d.count; ++i)
            for (int k = 0; k < 4; ++k) {
                const quad_corner& c = q[i * 4 + k];
                d.quad_lists[static_cast<size_t>(i)].items.insert(
                    d.quad_lists[static_cast<size_t>(i)].items.end(),
                    {c.x, c.y, static_cast<double>(c.u), static_cast<double>(c.v)});
            }
        free(q);
        job.work = w4_work;
    }
    run_batches(&job, d.count, budget);
    if (frame_path) frame_dump(frame_path, the_scene->renderer->current, FRAME_W, FRAME_H, FRAME_W * 4);
    free(d.sprites);
    scene_destroy();
    shader_table_clear();
    engine_stop();
    return 0;
}
