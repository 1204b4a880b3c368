// draw2d.cpp
// Sprites, polygons, meshes and framed windows: script requests turned into fixed-point
// polygons for the rasteriser. Vertices live in small arrays on the stack; nothing is
// allocated per call except the text of an error.
//
// [SECTION] argument checks
// [SECTION] quads and framed windows
// [SECTION] script methods
#include "text2d/draw2d.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include "core/error.h"
#include "core/fixed.h"
#include "core/raster.h"
#include "core/renderer.h"
#include "core/scene.h"
#include "core/texture.h"
#include "shading/registry.h"
#include "text2d/draw2d_quads.h"

namespace plexo {

namespace {

constexpr int32_t cell = 8;           // window cells are 8 x 8 pixels
constexpr int32_t skin_columns = 24;  // skin m starts at texture column 24 * m
constexpr int32_t window_texture = 15;

// ============================================================================================
// [SECTION] argument checks
// ============================================================================================

// Shortest text that reads back as v; plain digits below 1e16 (only values outside the
// fixed-point range or not finite are ever shown, so fixed notation stays short).
std::string number_text(double v) {
    char buffer[64];
    const auto format = std::fabs(v) < 1e16 ? std::chars_format::fixed : std::chars_format::general;
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v, format);
    return std::string(buffer, result.ptr);
}

std::string element_name(const char* list, int64_t index) {
    return std::string(list) + "[" + std::to_string(index) + "]";
}

// The routine of registry entry sh; ValueError for an index outside the table. Null for an
// entry without a routine.
span_routine entry_routine(const char* method, int32_t sh) {
    check_range(method, "sh", sh, 0, static_cast<int64_t>(shader_count()) - 1);
    return shader_at(sh).routine();
}

// draw_poly and draw_mesh have no fallback routine: an entry without one is refused.
span_routine required_routine(const char* method, int32_t sh) {
    const span_routine routine = entry_routine(method, sh);
    if (!routine)
        raise_error(error_kind::value_error, std::string(method) + ": sh " + std::to_string(sh) +
                                                 " (\"" + shader_at(sh).name +
                                                 "\") has no routine");
    return routine;
}

// ValueError "<method>: <list>[<index>] must be <what>, got <text>". A whole number of
// hundreds of digits is cut to its first ones.
[[noreturn]] void element_error(const char* method, const char* list_name, int64_t index,
                                const std::string& what, std::string got) {
    constexpr size_t shown = 32;
    if (got.size() > shown)
        got = got.substr(0, shown) + "... (" + std::to_string(got.size()) + " characters)";
    raise_error(error_kind::value_error, std::string(method) + ": " +
                                             element_name(list_name, index) + " must be " + what +
                                             ", got " + got);
}

// list[index] read as a number and converted to fixed point; ValueError naming the element
// when it is not finite or its fixed-point value does not fit 32 bits.
int32_t fixed_position(const char* method, const char* list_name, number_list& list,
                       int64_t index, const number_axis& a) {
    double v = 0.0;
    try {
        v = list.number(index);
    } catch (const number_out_of_range& e) {
        element_error(method, list_name, index, std::string("a number in ") + a.range, e.text);
    }
    int32_t out = 0;
    if (!position_to_fixed(v, a.scale, out))
        element_error(method, list_name, index, std::string("a number in ") + a.range,
                      number_text(v));
    return out;
}

// list[index] read as a whole number; ValueError naming the element for one the reader
// cannot hold (nan, an infinity, beyond 64 bits). `range` is what the caller accepts.
int64_t whole_number(const char* method, const char* list_name, number_list& list,
                     int64_t index, const char* range) {
    try {
        return list.integer(index);
    } catch (const number_out_of_range& e) {
        element_error(method, list_name, index, range, e.text);
    }
}

// list[index] read as a whole number; texture positions are 32-bit vertex words.
int32_t texel_position(const char* method, const char* list_name, number_list& list,
                       int64_t index) {
    constexpr const char* range = "in -2147483648..2147483647";
    const int64_t v = whole_number(method, list_name, list, index, range);
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        element_error(method, list_name, index, range, std::to_string(v));
    return static_cast<int32_t>(v);
}

int64_t floor_div(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// 2i, the position of point i's first number; saturated so that a huge index stays outside
// every list (the list's reader raises the interpreter's IndexError).
int64_t point_element(int64_t i) {
    constexpr int64_t limit = std::numeric_limits<int64_t>::max() / 2;
    if (i > limit) return std::numeric_limits<int64_t>::max();
    if (i < -limit) return std::numeric_limits<int64_t>::min();
    return 2 * i;
}

// a + b with 32-bit wrap-around: texture positions may be anything the script gives, and
// the 2D routines take the column modulo 512 anyway.
int32_t wrap_add(int32_t a, int64_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

tvertex make_vertex(int32_t x_fx, int32_t y_fx, int32_t u, int32_t v) {
    return tvertex{x_fx, y_fx, {0, u, v, 0, 0, 0}};
}

// Indices first..last (inclusive) of the cells at origin + 8i (pixels, one axis) that can
// touch the clip band [lo, hi] (whole pixels). A cell outside
// it draws nothing; bounding the loops keeps a window of millions of cells from taking hours.
// One pixel of slack on each side keeps every cell whose edge touches a bound.
struct index_range {
    int64_t first;
    int64_t last;
};
// lo and hi are columns or rows of the clip bounds (column_of / row_of).
index_range cells_in_band(int64_t origin, int64_t first, int64_t last, int64_t lo_pixel,
                          int64_t hi_pixel) {
    const int64_t lo = lo_pixel - 1;
    const int64_t hi = hi_pixel + 1;
    // origin + 8i + 8 >= lo and origin + 8i <= hi; the floor of the lower bound keeps one
    // more cell than needed, which the rasteriser rejects.
    index_range r{floor_div(lo - cell - origin, cell), floor_div(hi - origin, cell)};
    if (r.first < first) r.first = first;
    if (r.last > last) r.last = last;
    return r;
}

}  // namespace

// ============================================================================================
// [SECTION] quads and framed windows
// ============================================================================================

void sprite_quad(int32_t tx, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t u1,
                 int32_t v1, int32_t u2, int32_t v2, span_routine routine) {
    const auto quad = pixel_quad(x1, y1, x2, y2, u1, v1, u2, v2);
    the_scene->renderer->draw(quad.data(), 4, texture_designation(tx), routine);
}

void window_cell(int32_t x, int32_t y, int32_t width, int32_t height, int32_t u, int32_t v,
                 span_routine routine) {
    sprite_quad(window_texture, x, y, x + width, y + height, u, v, wrap_add(u, width),
                wrap_add(v, height), routine ? routine : shader_2dwindow_routine());
}

namespace {

// The cells of a window go to the rasteriser a few dozen at a time, as one draw of many
// quads (raster_draw_quads: the effects of one draw per cell, in order).
struct cell_queue {
    static constexpr int32_t capacity = 64;
    std::array<tvertex, 4> quads[capacity];
    int32_t n = 0;
    span_routine routine;

    void add(int32_t x, int32_t y, int32_t u, int32_t v) {
        quads[n++] = pixel_quad(x, y, x + cell, y + cell, u, v, wrap_add(u, cell), wrap_add(v, cell));
        if (n == capacity) flush();
    }
    void flush() {
        raster_draw_quads(*the_scene->renderer, quads, n, texture_designation(window_texture), routine);
        n = 0;
    }
};

}  // namespace

void window_frame(int32_t x, int32_t y, int32_t w, int32_t h, int32_t m, span_routine blur,
                  span_routine cell_routine) {
    const int32_t u0 = static_cast<int32_t>(static_cast<uint32_t>(m) * skin_columns);
    const int32_t right = x + cell * w, bottom = y + cell * h;
    cell_queue cells;
    cells.routine = cell_routine ? cell_routine : shader_2dwindow_routine();
    auto at = [&](int64_t cx, int64_t cy, int32_t du, int32_t dv) {
        cells.add(static_cast<int32_t>(cx), static_cast<int32_t>(cy), wrap_add(u0, du), dv);
    };

    window_cell(x, y, cell * w + cell, cell * h + cell, u0, 0,
                blur ? blur : shader_prewindow_routine());

    // Cell offsets inside the skin: 0 for the left column / top row, 8 for the middle,
    // 16 for the right column / bottom row.

    at(x, y, 0, 0);
    at(right, y, 16, 0);
    at(right, bottom, 16, 16);
    at(x, bottom, 0, 16);

    const trender& r = *the_scene->renderer;
    const index_range cols = cells_in_band(x, 1, static_cast<int64_t>(w) - 1, column_of(r.clip_left_fx),
                                           column_of(r.clip_right_fx));
    const index_range rows = cells_in_band(y, 1, static_cast<int64_t>(h) - 1, row_of(r.clip_top_fx),
                                           row_of(r.clip_bottom_fx));

    for (int64_t j = rows.first; j <= rows.last; ++j)
        for (int64_t i = cols.first; i <= cols.last; ++i) at(x + cell * i, y + cell * j, 8, 8);

    for (int64_t i = cols.first; i <= cols.last; ++i) {
        at(x + cell * i, y, 8, 0);
        at(x + cell * i, bottom, 8, 16);
    }
    for (int64_t j = rows.first; j <= rows.last; ++j) {
        at(x, y + cell * j, 0, 8);
        at(right, y + cell * j, 16, 8);
    }
    cells.flush();
}

// ============================================================================================
// [SECTION] script methods
// ============================================================================================

namespace {

// draw_sprite's checks, in their order; the routine the sprite is drawn with.
span_routine checked_sprite(int32_t tx, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t sh) {
    const char* method = "draw_sprite";
    require_scene(method);
    check_range(method, "tx", tx, 0, texture_count - 1);
    const span_routine routine = entry_routine(method, sh);
    check_range(method, "x1", x1, x_pixel_min, x_pixel_max);
    check_range(method, "y1", y1, y_pixel_min, y_pixel_max);
    check_range(method, "x2", x2, x_pixel_min, x_pixel_max);
    check_range(method, "y2", y2, y_pixel_min, y_pixel_max);
    return routine ? routine : shader_2d_routine();
}

// The sprites of consecutive queue_sprite calls with one texture and one routine that has
// a batch form, not drawn yet.
struct sprite_queue {
    static constexpr int32_t capacity = 64;
    std::array<tvertex, 4> quads[capacity];
    int32_t n = 0;
    uint32_t texture = 0;
    span_routine routine;
};
sprite_queue waiting;

}  // namespace

void draw_sprite(int32_t tx, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t u1,
                 int32_t v1, int32_t u2, int32_t v2, int32_t sh) {
    const span_routine routine = checked_sprite(tx, x1, y1, x2, y2, sh);
    sprite_quad(tx, x1, y1, x2, y2, u1, v1, u2, v2, routine);
}

void queue_sprite(int32_t tx, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t u1,
                  int32_t v1, int32_t u2, int32_t v2, int32_t sh) {
    const span_routine routine = checked_sprite(tx, x1, y1, x2, y2, sh);
    const uint32_t texture = texture_designation(tx);
    if (waiting.n && (waiting.texture != texture || waiting.routine != routine)) draw_queued_sprites();
    if (!routine.batch) {  // a routine that sees each draw on its own
        sprite_quad(tx, x1, y1, x2, y2, u1, v1, u2, v2, routine);
        return;
    }
    waiting.texture = texture;
    waiting.routine = routine;
    waiting.quads[waiting.n++] = pixel_quad(x1, y1, x2, y2, u1, v1, u2, v2);
    if (waiting.n == sprite_queue::capacity) draw_queued_sprites();
}

void draw_queued_sprites() {
    const int32_t n = waiting.n;
    if (n == 0) return;
    waiting.n = 0;
    if (the_scene) raster_draw_quads(*the_scene->renderer, waiting.quads, n, waiting.texture, waiting.routine);
}

void draw_poly(int32_t tx, number_list& vtx, int32_t sh) {
    const char* method = "draw_poly";
    require_scene(method);
    require_list(method, "vtx", vtx);
    check_range(method, "tx", tx, 0, texture_count - 1);
    const span_routine routine = required_routine(method, sh);
    const int64_t n = vtx.length() / 4;  // a remainder of one to three numbers is ignored
    check_range(method, "vertex count", n, 0, raster_max_vertices);

    // Every vertex is read and checked before anything is drawn.
    tvertex polygon[raster_max_vertices];
    for (int64_t k = 0; k < n; ++k) {
        const int32_t x = fixed_position(method, "vtx", vtx, 4 * k, x_number);
        const int32_t y = fixed_position(method, "vtx", vtx, 4 * k + 1, y_number);
        const int32_t u = texel_position(method, "vtx", vtx, 4 * k + 2);
        const int32_t v = texel_position(method, "vtx", vtx, 4 * k + 3);
        polygon[k] = make_vertex(x, y, u, v);
    }
    the_scene->renderer->draw(polygon, static_cast<int32_t>(n), texture_designation(tx), routine);
}

void draw_mesh(int32_t tx, number_list& vtx, number_list& uv, number_list& faces, int32_t sh) {
    const char* method = "draw_mesh";
    require_scene(method);
    // All three are checked before the first face is drawn.
    require_list(method, "vtx", vtx);
    require_list(method, "uv", uv);
    require_list(method, "faces", faces);
    check_range(method, "tx", tx, 0, texture_count - 1);
    const span_routine routine = required_routine(method, sh);
    const uint32_t texture_desig = texture_designation(tx);

    // Face by face: a face that cannot be read stops the method, the faces before it stay.
    const int64_t face_count = faces.length() / 4;
    for (int64_t f = 0; f < face_count; ++f) {
        int64_t index[4];
        // Any whole number is taken; one naming no point raises the list's IndexError below.
        for (int k = 0; k < 4; ++k)
            index[k] = whole_number(method, "faces", faces, 4 * f + k,
                                    "in -9223372036854775808..9223372036854775807");
        const int corners = index[3] == -1 ? 3 : 4;
        tvertex face[4];
        for (int k = 0; k < corners; ++k) {
            const int64_t e = point_element(index[k]);
            const int32_t x = fixed_position(method, "vtx", vtx, e, x_number);
            const int32_t y = fixed_position(method, "vtx", vtx, e + 1, y_number);
            const int32_t u = texel_position(method, "uv", uv, e);
            const int32_t v = texel_position(method, "uv", uv, e + 1);
            face[k] = make_vertex(x, y, u, v);
        }
        the_scene->renderer->draw(face, corners, texture_desig, routine);
    }
}

void draw_window(int32_t m, int32_t x, int32_t y, int32_t w, int32_t h) {
    const char* method = "draw_window";
    require_scene(method);
    // Every corner of every cell must fit the fixed-point range, the 8 pixels of the last
    // cell included: x .. x + 8w + 8 (or x + 8w .. x + 8 for a negative w).
    check_range(method, "x", x, x_pixel_min, x_pixel_max - cell);
    check_range(method, "y", y, y_pixel_min, y_pixel_max - cell);
    check_range(method, "w", w, -floor_div(static_cast<int64_t>(x) - x_pixel_min, cell),
                floor_div(static_cast<int64_t>(x_pixel_max) - cell - x, cell));
    check_range(method, "h", h, -floor_div(static_cast<int64_t>(y) - y_pixel_min, cell),
                floor_div(static_cast<int64_t>(y_pixel_max) - cell - y, cell));
    window_frame(x, y, w, h, m);
}

}  // namespace plexo
