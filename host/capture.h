// capture.h
// PLEXO_CAPTURE: presented frames written as DIR/frame-NNNNNN.png, the frame buffer as the
// script drew it (not the window's zoomed picture), every frame or every k-th. The folder
// is made when missing; when a frame cannot be written, one line on standard error says
// why and the run goes on without capture.
#pragma once

#include <cstdint>
#include <string>

namespace plexo {

class frame_capture {
public:
    frame_capture(std::string folder, uint32_t every) : folder_(std::move(folder)), every_(every ? every : 1) {}

    // Frame `number` (1 for the first presented frame) of width x height pixels 0x00RRGGBB;
    // written when number is a multiple of `every`.
    void frame(uint64_t number, const uint32_t* pixels, int32_t width, int32_t height);
    bool stopped() const { return stopped_; }

private:
    std::string folder_;
    uint32_t every_;
    bool folder_made_ = false;
    bool stopped_ = false;
};

// The file name of frame `number`: "frame-000001.png".
std::string capture_file_name(uint64_t number);

}  // namespace plexo
