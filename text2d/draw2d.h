// draw2d.h
// Sprites, polygons, meshes and framed windows: 2D requests turned into polygons.
#pragma once

#include <cstdint>
#include <string>

namespace plexo {

// Thrown by a number_list reader for an item that is a number it cannot hold in the form
// asked for: nan, an infinity or a value beyond 64 bits read as a whole number, or a whole
// number beyond a double's range read as a number. No interpreter error is left set; the
// drawing method turns it into the ValueError of an out-of-range item. `text` is the
// item's str() form.
struct number_out_of_range {
    std::string text;
};

// A script list read element by element. The host's implementation reads the interpreter's
// list; on an interpreter error (an index outside the list, an item that is not a number)
// it throws script_error(error_kind::pending) with the interpreter's error already set, and
// number_out_of_range for a number it cannot hold.
struct number_list {
    virtual ~number_list() = default;
    virtual int64_t length() = 0;
    virtual double number(int64_t index) = 0;    // PyFloat_AsDouble semantics
    virtual int64_t integer(int64_t index) = 0;  // PyInt_AsLong semantics
};

// Script methods. All need the scene; values outside the model raise ValueError.
void draw_sprite(int32_t tx, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t u1,
                 int32_t v1, int32_t u2, int32_t v2, int32_t sh);
void draw_poly(int32_t tx, number_list& vtx, int32_t sh);
void draw_mesh(int32_t tx, number_list& vtx, number_list& uv, number_list& faces, int32_t sh);
void draw_window(int32_t m, int32_t x, int32_t y, int32_t w, int32_t h);

}  // namespace plexo
