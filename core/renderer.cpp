// renderer.cpp
// trender: the current colour buffer, the four spare frame buffers and the clip rectangle.
// Each buffer is registered under its designation number (current 1, spare b 2 + b) while
// it exists.
#include "core/renderer.h"

#include <cmath>

#include "core/bulk.h"
#include "core/fixed.h"
#include "core/pool.h"
#include "core/vary.h"

namespace plexo {

namespace {

constexpr int spare_buffers = 4;

// Frees a frame buffer and withdraws its designation (if it still names this buffer).
void release_buffer(uint32_t number, uint32_t*& pixels) {
    if (!pixels) return;
    if (designation_resolve(number).data == reinterpret_cast<uint8_t*>(pixels)) designation_clear(number);
    pool_free(pixels);
}

}  // namespace

trender::trender(int32_t w, int32_t h) { set_size(w, h); }

trender::~trender() {
    release_buffer(PLEXO_DESIG_CURRENT, current);
    for (int b = 0; b < 8; ++b) release_buffer(PLEXO_DESIG_SPARE0 + uint32_t(b), copy_buffers[b]);
}

void trender::set_size(int32_t w, int32_t h) {
    clip_left = 0;
    clip_right = float(w);
    clip_bottom = float(h);
    clip_top = 0;
    width = w;
    height = h;
    // The spare buffers are released too, so that a second set_size leaks nothing.
    release_buffer(PLEXO_DESIG_CURRENT, current);
    for (int b = 0; b < spare_buffers; ++b) {
        release_buffer(PLEXO_DESIG_SPARE0 + uint32_t(b), copy_buffers[b]);
        pool_alloc_frame(copy_buffers[b], w, h);
        designate_block(PLEXO_DESIG_SPARE0 + uint32_t(b), copy_buffers[b], int64_t(w) * h * 4, w, h);
    }
    pool_alloc_frame(current, w, h);
    designate_block(PLEXO_DESIG_CURRENT, current, int64_t(w) * h * 4, w, h);
    clear(0);
}

void trender::update_clip_fixed() {
    // The float fields hold whole numbers within the frame; nearbyint rounds ties to even.
    auto whole = [](float v) { return int32_t(std::nearbyint(v)); };
    clip_left_fx = x_fixed(whole(clip_left));
    clip_right_fx = x_fixed(whole(clip_right));
    clip_bottom_fx = y_fixed(whole(clip_bottom));
    clip_top_fx = y_fixed(whole(clip_top));
}

void trender::clear(uint32_t colour) {
    update_clip_fixed();
    fill_pixels(current, colour, width * height);
}

void trender::select_frame() {
    if (vary) vary[PLEXO_VARY_PRESENT] = PLEXO_DESIG_CURRENT;
}

}  // namespace plexo
