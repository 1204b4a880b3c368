// present_driver.cpp
// W8: display_present of a 640 x 480 frame, row conversion and the stretched copy, into a
// window zoomed to 1.5 x ("Zoom C", the command of Ctrl+3) under Xvfb. flipbuffer would
// pace the loop to at most 20 frames per second, so this calls the display directly.
// After each batch the window is read back from the X server and its CRC printed.
//
// Usage: bench_present [budget=seconds] [frame=path]
#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench_common.h"
#include "display/display.h"
#include "display/x11_images.h"
#include "xgrab.h"

namespace {

struct present_job {
    std::vector<uint32_t> frame;
    unsigned long xid = 0;
    int count = 0;
};

void work(void* p) {
    present_job& j = *static_cast<present_job*>(p);
    for (int i = 0; i < j.count; i++) plexo::display_present(j.frame.data());
    // The server's copy of the last frame belongs to the batch, as SDL's wait does to the
    // peer's.
    plexo::x11_images_finish();
}

uint32_t check(void* p) {
    const present_job& j = *static_cast<const present_job*>(p);
    int w = 0, h = 0;
    uint32_t* shot = xgrab_window(j.xid, &w, &h);
    if (!shot) return 0;
    uint32_t crc = frame_crc(shot, w, h, w * 4);
    free(shot);
    return crc;
}

SDL_Window* display_window() {
    for (Uint32 id = 1; id < 64; id++)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    const double budget = bench_budget(argc, argv);
    const char* frame_path = arg_value(argc, argv, "frame", nullptr);
    present_job j;
    j.count = batch_items("W8");
    j.frame.resize(FRAME_W * FRAME_H);
    fill_background(j.frame.data(), FRAME_W);
    printf("texture %08x\n", texture_crc());

    plexo::display_module_start();
    if (!plexo::display_open("Plexo bench", FRAME_W, FRAME_H)) {
        fprintf(stderr, "bench_present: display_open failed (is there an X server?)\n");
        return 1;
    }
    SDL_Window* win = display_window();
    if (!win) {
        fprintf(stderr, "bench_present: no window found\n");
        return 1;
    }
    // "Zoom C", the system command that Ctrl+3 delivers to the window procedure.
    plexo::display_window_proc(plexo::display_window(), plexo::WM_SYSCOMMAND, 1027, 0);
    for (int i = 0; i < 5; i++) plexo::display_present(j.frame.data());
    int ww = 0, wh = 0;
    SDL_GetWindowSize(win, &ww, &wh);
    if (ww != FRAME_W * 3 / 2 || wh != FRAME_H * 3 / 2) {
        // No zoom happened (or a window manager's borders changed the outer size): resize the
        // window as a user would; the display stretches the frame to any client area.
        printf("zoom C gave %dx%d; resizing\n", ww, wh);
        SDL_SetWindowSize(win, FRAME_W * 3 / 2, FRAME_H * 3 / 2);
        for (int i = 0; i < 5; i++) plexo::display_present(j.frame.data());
        SDL_GetWindowSize(win, &ww, &wh);
    }
    printf("window %dx%d\n", ww, wh);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(win, &info) && info.subsystem == SDL_SYSWM_X11)
        j.xid = static_cast<unsigned long>(info.info.x11.window);

    batch_job job = {nullptr, work, check, &j};
    run_batches(&job, j.count, budget);
    if (frame_path && j.xid) {
        int w = 0, h = 0;
        if (uint32_t* shot = xgrab_window(j.xid, &w, &h)) {
            frame_dump(frame_path, shot, w, h, w * 4);
            free(shot);
        }
    }
    plexo::display_close();
    plexo::display_module_stop();
    return 0;
}
