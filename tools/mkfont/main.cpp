// main.cpp
// plexo-mkfont: makes a Plexo bitmap font file from a TrueType or OpenType font.
//
//   plexo-mkfont [options] FONT SIZE OUTPUT
//
// Exit status: 0 written, 1 the font cannot be made (the reason is on standard error and
// OUTPUT is left as it was), 2 bad usage.
#include <bitset>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "plexo_version.h"
#include "tools/mkfont/font_pack.h"
#include "tools/mkfont/glyph_render.h"
#include "tools/mkfont/png_preview.h"

namespace {

// Printed on standard output for --help and on standard error after a usage mistake. The ranges
// and defaults it names are set separately in main, so change both together.
const char usage[] =
    "usage: plexo-mkfont [options] FONT SIZE OUTPUT\n"
    "Makes a Plexo bitmap font file from a TrueType or OpenType font.\n"
    "  FONT                the .ttf or .otf file\n"
    "  SIZE                the size in pixels per em, 1..255\n"
    "  OUTPUT              the font file to write\n"
    "options:\n"
    "  --range FIRST-LAST  byte codes to include (decimal; default 32-126); several add up\n"
    "  --encoding NAME     the characters the codes stand for: latin1 (default) or cp1252\n"
    "                      (Windows-1252: 0x80-0x9F hold the euro sign, curly quotes, dashes)\n"
    "  --face N            face index in a font collection (default 0)\n"
    "  --hinting MODE      normal, light or none (default normal)\n"
    "  --preview FILE      also write the atlas as a greyscale PNG\n"
    "  --measure TEXT      print the size Plexo measures for TEXT: measure \"TEXT\": WIDTH HEIGHT\n"
    "  --quiet             print nothing but measurements and errors\n"
    "  --help, --version   this text; the version\n"
    "example:\n"
    "  plexo-mkfont --range 32-255 /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf 16 sans16.fnt\n"
    "  plexo-mkfont --encoding cp1252 --range 32-126 --range 128-159 FONT 16 win16.fnt\n"
    "  (a script loads it with plexo.fnt_init(0, \"sans16.fnt\"))\n";

// Prints the reason and hands back the exit status, so that main can return the call directly.
int fail(const std::string& message) {
    std::fprintf(stderr, "plexo-mkfont: %s\n", message.c_str());
    return 1;
}

int bad_usage(const std::string& message) {
    std::fprintf(stderr, "plexo-mkfont: %s\n%s", message.c_str(), usage);
    return 2;
}

// Accepts plain digits only, so signs, spaces and an empty string fail. The limit of nine digits
// keeps the value at 999999999 or less, which fits a 32-bit int and so is within what atoi can
// convert. A number outside lo..hi is still stored in `out`, so callers must look at the result
// before using it.
bool parse_int(const std::string& s, int lo, int hi, int& out) {
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    out = std::atoi(s.c_str());
    return out >= lo && out <= hi;
}

// Splits at the first dash: "32-126" gives 32 and 126. A second dash ends up in the right-hand
// part and fails the digit check, and "-5" fails because its left-hand part is empty. FIRST may
// equal LAST, which names a single code.
bool parse_range(const std::string& s, int& first, int& last) {
    const size_t dash = s.find('-');
    if (dash == std::string::npos) return false;
    return parse_int(s.substr(0, dash), 0, 255, first) &&
           parse_int(s.substr(dash + 1), 0, 255, last) && first <= last;
}

// "32..126, 160..255": the codes as runs.
std::string code_runs(const std::bitset<256>& codes) {
    std::string out;
    for (int c = 0; c < 256; ++c) {
        if (!codes.test(size_t(c))) continue;
        // Extends the run as far as the codes are set without a gap. With 65, 66, 67 and 90 set
        // the result is "65..67, 90..90".
        int last = c;
        while (last + 1 < 256 && codes.test(size_t(last + 1))) ++last;
        out += (out.empty() ? "" : ", ") + std::to_string(c) + ".." + std::to_string(last);
        // Continues from the end of the run; otherwise each later code in it would start a run of
        // its own.
        c = last;
    }
    return out;
}

// Writes beside the target and renames, so that a failed run never leaves half a file.
bool write_file(const std::string& path, const std::string& bytes, std::string& error) {
    // The temporary file sits in the target's own directory, so the rename does not have to cross
    // file systems.
    const std::string tmp = path + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(bytes.data(), std::streamsize(bytes.size()));
        // Closing flushes what is still buffered, so an error such as a full disk shows in the
        // test below. A failed open or write also leaves the stream in a failed state, so this one
        // test covers all three.
        f.close();
        if (!f) {
            std::remove(tmp.c_str());
            error = path + ": cannot write the file";
            return false;
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        error = path + ": cannot write the file";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    mkfont::render_request rq;
    std::string preview;
    std::vector<std::string> measures;
    std::vector<std::string> positional;
    bool quiet = false;
    // Set once a --range has been given, so that the default codes are used only when there was
    // none and are not added to the user's choice.
    bool ranged = false;

    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument as the option's value and moves `i` past it, so the loop does
        // not read it again as an option. It returns false at the end of the command line. The
        // argument is taken whatever it looks like, so a text for --measure may begin with a dash.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            std::fputs(usage, stdout);
            return 0;
        } else if (a == "--version") {
            std::printf("plexo-mkfont %s\n", PLEXO_VERSION);
            return 0;
        } else if (a == "--range") {
            int first = 0, last = 0;
            if (!value(v) || !parse_range(v, first, last))
                return bad_usage("--range takes FIRST-LAST with 0 <= FIRST <= LAST <= 255");
            // Ranges collect in one set, so they may overlap or come in any order.
            for (int c = first; c <= last; ++c) rq.codes.set(size_t(c));
            ranged = true;
        } else if (a == "--encoding") {
            if (!value(v)) return bad_usage("--encoding takes latin1 or cp1252");
            if (v == "latin1") rq.enc = mkfont::encoding::latin1;
            else if (v == "cp1252") rq.enc = mkfont::encoding::cp1252;
            else return bad_usage("--encoding takes latin1 or cp1252");
        } else if (a == "--face") {
            // The number goes straight into the request; a rejected one ends the run, so it is not
            // used.
            if (!value(v) || !parse_int(v, 0, 65535, rq.face_index))
                return bad_usage("--face takes a face index 0..65535");
        } else if (a == "--hinting") {
            if (!value(v)) return bad_usage("--hinting takes normal, light or none");
            if (v == "normal") rq.hints = mkfont::hinting::normal;
            else if (v == "light") rq.hints = mkfont::hinting::light;
            else if (v == "none") rq.hints = mkfont::hinting::none;
            else return bad_usage("--hinting takes normal, light or none");
        } else if (a == "--preview") {
            if (!value(preview)) return bad_usage("--preview takes a file name");
        } else if (a == "--measure") {
            if (!value(v)) return bad_usage("--measure takes a text");
            measures.push_back(v);
        } else if (a == "--quiet") {
            quiet = true;
        } else if (a.size() > 1 && a[0] == '-' && !(a[1] >= '0' && a[1] <= '9')) {
            // A lone "-" and a dash followed by a digit do not come here but count as positional.
            // A SIZE of "-5" is therefore reported as a bad size and not as an unknown option.
            return bad_usage("unknown option " + a);
        } else {
            positional.push_back(a);
        }
    }
    // Positional arguments are collected as they come, so options may stand before, between or
    // after them.
    if (positional.size() != 3) return bad_usage("expected FONT SIZE OUTPUT");
    if (!ranged)
        for (int c = 32; c <= 126; ++c) rq.codes.set(size_t(c));
    rq.font_path = positional[0];
    if (!parse_int(positional[1], 1, 255, rq.pixel_size))
        return bad_usage("SIZE must be a whole number of pixels, 1..255");
    const std::string output = positional[2];

    std::string error;
    mkfont::rendered_font rendered;
    // Rendering, packing and the metrics check work in memory and all come before the first write,
    // so a font that fails any of them does not touch OUTPUT. Each stage needs the result of the
    // one before.
    if (!mkfont::render_glyphs(rq, rendered, error)) return fail(error);
    mkfont::packed_font packed;
    if (!mkfont::pack_font(rendered.glyphs, rendered.ascent, rendered.descent, packed, error))
        return fail(rq.font_path + " at " + std::to_string(rq.pixel_size) + " px does not fit: " + error);
    // Comes before the write because a line height or default advance of 0 or less makes the font
    // unusable, even though it was packed.
    if (!mkfont::check_metrics(packed, error))
        return fail(output + " is not written: " + error);
    if (!write_file(output, mkfont::font_file_bytes(packed), error)) return fail(error);
    if (!preview.empty() && !mkfont::write_preview(preview, packed, error)) return fail(error);

    // --quiet drops this report only; the measurements below are printed either way. The codes
    // listed are those asked for, while the glyph count covers the packed cells, so missing codes
    // make the two differ.
    if (!quiet) {
        std::printf("plexo-mkfont: wrote %s: %s at %d px, %zu glyphs of codes %s (%s), atlas %d "
                    "rows, line height %d, default advance %d\n",
                    output.c_str(), rendered.family.c_str(), rq.pixel_size, packed.cells.size(),
                    code_runs(rq.codes).c_str(),
                    rq.enc == mkfont::encoding::cp1252 ? "Windows-1252" : "Latin-1", packed.rows,
                    packed.line_height, mkfont::default_advance(packed));
        if (!rendered.missing.empty())
            std::printf("plexo-mkfont: %zu codes asked for have no glyph in the font\n",
                        rendered.missing.size());
        if (packed.cropped)
            std::printf("plexo-mkfont: %d glyphs lose ink right of their advance\n", packed.cropped);
    }
    // Measuring needs the rendered glyphs as well as the packed font, so both are kept until here.
    // The height printed is the font's line height, the same for each text.
    for (const std::string& text : measures)
        std::printf("measure \"%s\": %d %d\n", text.c_str(), mkfont::measure(packed, rendered.glyphs, text),
                    packed.line_height);
    return 0;
}
