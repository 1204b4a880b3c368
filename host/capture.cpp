// capture.cpp
#include "host/capture.h"

#include <cstdio>
#include <filesystem>

#include "core/image.h"

namespace plexo {

// Pads to at least six digits, so names sort in frame order up to 999999; frame 1000000 simply
// gets a longer name. A 20-digit number still fits the buffer.
std::string capture_file_name(uint64_t number) {
    char name[40];
    std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(number));
    return name;
}

void frame_capture::frame(uint64_t number, const uint32_t* pixels, int32_t width, int32_t height) {
    if (stopped_ || !pixels || number % every_ != 0) return;
    std::string reason;
    if (!folder_made_) {
        std::error_code ec;
        std::filesystem::create_directories(folder_, ec);
        folder_made_ = true;  // a failure shows when the first file cannot be written
    }
    const std::string path = folder_ + "/" + capture_file_name(number);
    image img;
    img.width = width;
    img.height = height;
    // Copies the pixels, which must be contiguous rows without padding; widening before the
    // multiplication keeps the count from overflowing 32 bits.
    img.texels.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height));
    if (!image_save_png(path, img, reason)) {
        std::fprintf(stderr, "plexo: PLEXO_CAPTURE: cannot write %s (%s); the run goes on without capture\n",
                     path.c_str(), reason.c_str());
        std::fflush(stderr);
        // Nothing resets this, so the message appears once per object.
        stopped_ = true;
    }
}

}  // namespace plexo
