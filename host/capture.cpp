// capture.cpp
#include "host/capture.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace plexo {

std::string capture_file_name(uint64_t number) {
    char name[40];
    std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(number));
    return name;
}

bool save_frame_png(const std::string& path, const uint32_t* pixels, int32_t width, int32_t height,
                    std::string& reason) {
    if (width <= 0 || height <= 0) {
        reason = "the frame is empty";
        return false;
    }
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (size_t i = 0, n = static_cast<size_t>(width) * static_cast<size_t>(height); i < n; ++i) {
        rgb[3 * i] = static_cast<uint8_t>(pixels[i] >> 16);
        rgb[3 * i + 1] = static_cast<uint8_t>(pixels[i] >> 8);
        rgb[3 * i + 2] = static_cast<uint8_t>(pixels[i]);
    }
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(width);
    img.height = static_cast<png_uint_32>(height);
    img.format = PNG_FORMAT_RGB;
    const std::string part = path + ".part";
    if (!png_image_write_to_file(&img, part.c_str(), 0, rgb.data(), width * 3, nullptr)) {
        reason = img.message[0] ? img.message : "libpng failed";  // names the cause (strerror)
        png_image_free(&img);
        std::remove(part.c_str());
        return false;
    }
    if (std::rename(part.c_str(), path.c_str()) != 0) {
        reason = std::strerror(errno);
        std::remove(part.c_str());
        return false;
    }
    return true;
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
    if (!save_frame_png(path, pixels, width, height, reason)) {
        std::fprintf(stderr, "plexo: PLEXO_CAPTURE: cannot write %s (%s); the run goes on without capture\n",
                     path.c_str(), reason.c_str());
        std::fflush(stderr);
        stopped_ = true;
    }
}

}  // namespace plexo
