// mesh_test.cpp
// draw_mesh: triangles and quadrilaterals by index, one draw per face, and the faces drawn
// before a failing one stay.
#include <limits>

#include "draw2d_fixture.h"

namespace draw2d_test {
namespace {

// Five points; faces [0, 1, 2, -1] (a triangle) and [0, 2, 3, 4] (a convex quadrilateral).
fake_list points() { return {4, 4, 40, 4, 40, 30, 20, 44, 4, 30}; }
// Entry i here belongs to entry i of points(): two numbers each, at elements 2i and 2i + 1, so one
// index picks both.
fake_list texture_points() { return {0, 0, 90, 3, 100, 70, 50, 110, 2, 75}; }

// The same faces drawn one by one through draw_poly, the reference for the mesh.
std::vector<double> poly_of(std::initializer_list<int> indices) {
    // Gives four numbers per corner, x, y, u, v, the layout the draw_poly calls below are fed.
    // Index 2 yields 40, 30, 100, 70.
    const fake_list p = points(), t = texture_points();
    std::vector<double> out;
    for (int i : indices)
        out.insert(out.end(), {p.items[2 * i], p.items[2 * i + 1], t.items[2 * i], t.items[2 * i + 1]});
    return out;
}

// SetUp paints the two faces with draw_poly, keeps a picture after each, then clears the frame, so
// a test compares what draw_mesh paints with pictures made without it.
class Mesh : public Draw2d {
protected:
    std::vector<uint32_t> triangle_only, both_faces;

    void SetUp() override {
        // Must come first: it fills in sh_2d and prepares the scene that the draws below need.
        Draw2d::SetUp();
        // Each texel encodes its own position, so a face drawn with the wrong texture positions
        // gives different pixels.
        fill_where(5);
        fake_list tri, quad;
        tri.items = poly_of({0, 1, 2});
        quad.items = poly_of({0, 2, 3, 4});
        draw_poly(5, tri, sh_2d);
        triangle_only = snapshot();
        // Drawn over the triangle with no clear between, as a mesh draws its faces one after the
        // other.
        draw_poly(5, quad, sh_2d);
        both_faces = snapshot();
        the_scene->renderer->clear(backdrop);
    }
};

TEST_F(Mesh, DrawsTrianglesAndQuadrilateralsByIndex) {
    // If the quadrilateral changed no pixel, the comparisons in this fixture could not tell one
    // face from two.
    ASSERT_NE(triangle_only, both_faces);
    fake_list vtx = points(), uv = texture_points();
    fake_list faces{0, 1, 2, -1, 0, 2, 3, 4, 1};  // the ninth number is no face
    draw_mesh(5, vtx, uv, faces, sh_2d);
    EXPECT_EQ(snapshot(), both_faces);
    EXPECT_EQ(faces.reads, (std::vector<int64_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    // The same index picks the position and the texture position.
    const std::vector<int64_t> by_point{0, 1, 2, 3, 4, 5, 0, 1, 4, 5, 6, 7, 8, 9};
    // The triangle reads points 0, 1, 2 (elements 0 to 5); the quadrilateral reads 0, 2, 3, 4, so
    // elements 0 and 1 are read again and 2 and 3 are skipped. The -1 causes no read.
    EXPECT_EQ(vtx.reads, by_point);
    EXPECT_EQ(uv.reads, by_point);
}

TEST_F(Mesh, DrawsOncePerFace) {
    fake_list vtx = points(), uv = texture_points();
    // On screen the last face's corners run the opposite way round from the first two, and it must
    // still be drawn.
    fake_list faces{0, 1, 2, -1, 0, 2, 3, 4, 4, 3, 2, -1};
    draw_mesh(11, vtx, uv, faces, sh_record);
    ASSERT_EQ(seen.size(), 3u);
    for (const seen_draw& d : seen) EXPECT_EQ(d.texture, texture_designation(11));
    fake_list none;
    draw_mesh(11, vtx, uv, none, sh_record);
    // The recorder's list is not cleared in between, so an unchanged count means the empty list
    // drew nothing.
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(Mesh, FailureKeepsTheFacesDrawnBefore) {
    struct bad {
        const char* name;
        std::vector<double> faces;
        int64_t vtx_element;  // element of the points to replace, -1 for none
        double value;
        int64_t faces_fail_at;
        error_kind kind;
        std::string message;
    };
    const std::string index_error = "IndexError: list index out of range";
    // Each case spoils only the second face. Index 9 would need element 18 of 10. Only -1 marks a
    // triangle, so a fourth index of -2 is an index error. Twice 2^62 no longer fits int64_t, yet
    // an index error is still expected. Element 6 is the x of point 3, which the triangle does not
    // use.
    const bad cases[] = {
        {"point outside the lists", {0, 1, 2, -1, 0, 2, 3, 9}, -1, 0, -1, error_kind::pending, index_error},
        {"negative index", {0, 1, 2, -1, -2, 2, 3, 4}, -1, 0, -1, error_kind::pending, index_error},
        {"fourth index -2", {0, 1, 2, -1, 0, 2, 3, -2}, -1, 0, -1, error_kind::pending, index_error},
        {"huge index", {0, 1, 2, -1, 0, 0x1p62, 3, 4}, -1, 0, -1, error_kind::pending, index_error},
        {"faces unreadable", {0, 1, 2, -1, 0, 2, 3, 4}, -1, 0, 5, error_kind::pending, index_error},
        {"position out of range", {0, 1, 2, -1, 0, 2, 3, 4}, 6, 1e9, -1, error_kind::value_error,
         "draw_mesh: vtx[6] must be a number in [-32768, 32768), got 1000000000"},
    };
    for (const bad& c : cases) {
        SCOPED_TRACE(c.name);
        the_scene->renderer->clear(backdrop);
        fake_list vtx = points(), uv = texture_points(), faces;
        faces.items = c.faces;
        faces.fail_at = c.faces_fail_at;
        if (c.vtx_element >= 0) vtx.items[static_cast<size_t>(c.vtx_element)] = c.value;
        const script_error e = error_of([&] { draw_mesh(5, vtx, uv, faces, sh_2d); });
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(std::string(e.what()), c.message);
        // Exactly the first face: it stays, and the spoiled one leaves no pixel, even when its
        // last index is the bad one.
        EXPECT_EQ(snapshot(), triangle_only);
    }
}

TEST_F(Mesh, NumbersTheReaderCannotHoldAreValueErrorsNamingTheItem) {
    const std::string digits(401, '9');
    struct bad {
        const char* list;
        int64_t element;
        std::string text;
        std::string message;
    };
    // Even elements of vtx are x and odd ones y, and the two have different limits. The 401-digit
    // number is cut to 32 characters with its full length added. The faces value is 2^63, one more
    // than int64_t holds.
    const bad cases[] = {
        {"vtx", 1, "nan", "draw_mesh: vtx[1] must be a number in [-134217728, 134217728), got nan"},
        {"vtx", 0, digits,
         "draw_mesh: vtx[0] must be a number in [-32768, 32768), got " + digits.substr(0, 32) +
             "... (401 characters)"},
        {"uv", 3, "inf", "draw_mesh: uv[3] must be in -2147483648..2147483647, got inf"},
        {"faces", 2, "9223372036854775808",
         "draw_mesh: faces[2] must be in -9223372036854775808..9223372036854775807, got "
         "9223372036854775808"},
    };
    for (const bad& c : cases) {
        SCOPED_TRACE(c.message);
        the_scene->renderer->clear(backdrop);
        const std::vector<uint32_t> before = snapshot();
        fake_list vtx = points(), uv = texture_points(), faces{0, 1, 2, -1};
        // A reference, so the settings below change the very list handed to draw_mesh.
        fake_list& target = std::string(c.list) == "vtx" ? vtx : std::string(c.list) == "uv" ? uv : faces;
        target.unholdable_at = c.element;
        target.unholdable_text = c.text;
        const script_error e = error_of([&] { draw_mesh(5, vtx, uv, faces, sh_2d); });
        EXPECT_EQ(e.kind, error_kind::value_error);
        EXPECT_EQ(std::string(e.what()), c.message);
        EXPECT_EQ(snapshot(), before) << "the face was drawn";
    }
}

TEST_F(Mesh, RefusesTextureAndShaderBeforeReading) {
    // Counted after SetUp registered its routines, so n is the first number past the registry and
    // sh_missing lies inside it.
    const int32_t n = shader_count();
    const struct {
        int32_t tx, sh;
        std::string message;
    } cases[] = {
        {-1, 9, "draw_mesh: tx must be in 0..31, got -1"},
        {0, n, "draw_mesh: sh must be in 0.." + std::to_string(n - 1) + ", got " + std::to_string(n)},
        {0, sh_missing, "draw_mesh: sh " + std::to_string(sh_missing) + " (\"missing\") has no routine"},
    };
    for (const auto& c : cases) {
        fake_list vtx = points(), uv = texture_points(), faces{0, 1, 2, -1};
        const script_error e = error_of([&] { draw_mesh(c.tx, vtx, uv, faces, c.sh); });
        EXPECT_EQ(e.kind, error_kind::value_error);
        EXPECT_EQ(std::string(e.what()), c.message);
        // The lists are valid, so only the order of the checks keeps them unread.
        EXPECT_TRUE(faces.reads.empty() && vtx.reads.empty() && uv.reads.empty());
    }
    const std::vector<uint32_t> untouched(frame_w * frame_h, backdrop);
    // No case clears the frame, so this one comparison covers them all.
    EXPECT_EQ(snapshot(), untouched);
}

}  // namespace
}  // namespace draw2d_test
