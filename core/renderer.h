// renderer.h
// trender: the colour buffer all drawing writes into, four spare frame buffers and the
// clip rectangle. Frame buffers are w x h pixels 0x00RRGGBB, row pitch w, in frame blocks.
#pragma once

#include <cstdint>
#include "core/raster.h"

namespace plexo {

struct trender {
    float clip_left = 0, clip_right = 0, clip_bottom = 0, clip_top = 0;
    int32_t clip_left_fx = 0, clip_right_fx = 0, clip_bottom_fx = 0, clip_top_fx = 0;
    uint32_t* current = nullptr;
    uint32_t* copy_buffers[8] = {};  // 0..3 spare buffers, 4..7 always null
    int32_t width = 0;
    int32_t height = 0;

    trender(int32_t width, int32_t height);
    virtual ~trender();
    trender(const trender&) = delete;
    trender& operator=(const trender&) = delete;

    // Clip := whole frame, buffers (re)allocated and registered as designations 1..5, clear(0).
    void set_size(int32_t width, int32_t height);
    // Fixed-point clip fields refreshed from the float fields; every pixel := colour.
    void clear(uint32_t colour);
    // Vary slot 6 := PLEXO_DESIG_CURRENT.
    void select_frame();
    // The fixed-point clip fields (core/fixed.h) from the float fields, as clear does.
    void update_clip_fixed();
    void draw(const tvertex* vertices, int32_t count, uint32_t texture_desig, span_routine routine) {
        raster_draw(*this, vertices, count, texture_desig, routine);
    }
};

}  // namespace plexo
