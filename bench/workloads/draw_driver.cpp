// draw_driver.cpp
// W4 and W7 through the renderer's draw from C++, without the interpreter: the same quads
// and triangles as the scripts and the peers, the texture loaded by the engine's loader.
//   W4  rotated quads with "shader2d" (u, v in whole texels in vertex words 3 and 4)
//   W7  triangles with "shadernormal" over spare buffer 0 as the depth buffer: depth in
//       word 2, u and v in sixteenths of a texel in words 4 and 5, as the routine reads them
//
// Usage: bench_draw w=W4|W7 texture=path.png [budget=seconds] [frame=path]
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench_common.h"
#include "core/bulk.h"
#include "core/engine.h"
#include "core/pool.h"
#include "core/raster.h"
#include "core/scene.h"
#include "core/texture.h"
#include "core/vary.h"
#include "shading/registry.h"

namespace {

struct draw_job {
    plexo::trender* r = nullptr;
    std::vector<plexo::tvertex> vertices;  // `corners` per polygon
    int corners = 0;
    uint32_t texture = 0;
    plexo::span_routine shader;
    bool depth = false;
};

// Pixels to fixed point, rounding to nearest with ties to even (the current rounding mode).
int32_t fx16(double v) { return static_cast<int32_t>(std::nearbyint(v * 65536.0)); }
int32_t fy4(double v) { return static_cast<int32_t>(std::nearbyint(v * 16.0)); }

void prepare(void* p) {
    draw_job& j = *static_cast<draw_job*>(p);
    if (j.depth) plexo::fill_pixels(j.r->copy_buffers[0], 0x7FFFFFFF, FRAME_W * FRAME_H);
    j.r->clear(BACK_COLOUR);
}

void work(void* p) {
    draw_job& j = *static_cast<draw_job*>(p);
    const size_t n = j.vertices.size();
    for (size_t i = 0; i < n; i += static_cast<size_t>(j.corners))
        j.r->draw(&j.vertices[i], j.corners, j.texture, j.shader);
}

uint32_t check(void* p) {
    const draw_job& j = *static_cast<const draw_job*>(p);
    return frame_crc(j.r->current, FRAME_W, FRAME_H, FRAME_W * 4);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string w = arg_value(argc, argv, "w", "");
    const char* texture_path = arg_value(argc, argv, "texture", "tex.png");
    const double budget = bench_budget(argc, argv);
    const char* frame_path = arg_value(argc, argv, "frame", nullptr);
    if (w != "W4" && w != "W7") {
        fprintf(stderr, "bench_draw: unknown workload '%s' (W4, W7)\n", w.c_str());
        return 2;
    }
    const int items = batch_items(w.c_str());

    plexo::engine_start();
    plexo::scene_create(FRAME_W, FRAME_H);
    plexo::register_builtin_shaders();
    plexo::ttexture& tex = plexo::texture_at(0);
    tex.masked = true;
    tex.load_file(texture_path);
    if (!tex.texels) {
        fprintf(stderr, "bench_draw: texture %s not loaded\n", texture_path);
        return 1;
    }
    printf("texture %08x\n", frame_crc(tex.texels, TEX_SIZE, TEX_SIZE, TEX_SIZE * 4));

    draw_job j;
    j.r = plexo::the_scene->renderer;
    j.texture = plexo::texture_designation(0);
    if (w == "W4") {
        j.corners = 4;
        j.shader = plexo::shader_at(plexo::find_shader("shader2d")).routine();
        quad_corner* q = make_quads(items);
        for (int i = 0; i < items * 4; i++) {
            plexo::tvertex v{};
            v.x = fx16(q[i].x);
            v.y = fy4(q[i].y);
            v.attr[1] = q[i].u;
            v.attr[2] = q[i].v;
            j.vertices.push_back(v);
        }
        free(q);
    } else {
        j.corners = 3;
        j.depth = true;
        j.shader = plexo::shader_at(plexo::find_shader("shadernormal")).routine();
        plexo::setvary(PLEXO_VARY_ZBUFFER, PLEXO_DESIG_SPARE0);
        bench_tri* t = make_triangles(items);
        for (int i = 0; i < items; i++)
            for (const tri_corner& c : t[i].c) {
                plexo::tvertex v{};
                v.x = c.x << 16;
                v.y = c.y << 4;
                v.attr[0] = t[i].z;
                v.attr[2] = c.u * 16;
                v.attr[3] = c.v * 16;
                j.vertices.push_back(v);
            }
        free(t);
    }

    batch_job job = {prepare, work, check, &j};
    run_batches(&job, items, budget);
    if (frame_path) frame_dump(frame_path, j.r->current, FRAME_W, FRAME_H, FRAME_W * 4);
    plexo::scene_destroy();
    plexo::engine_stop();
    return 0;
}
