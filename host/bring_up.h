// bring_up.h
// The engine side of init_plexo: the display, the scene, the shaders and the window skin
// brought up in the designed order, as one step that either completes or leaves nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plexo {

// Opens the display (false, with nothing else done, when it does not open or one is open
// already), creates the scene of width x height, registers the built-in routines and, when
// "shader.dll" exists, the library routines named in `shader_names` (null: none), and loads
// texture 15 from "window.bmp". When a later step throws (MemoryError, IOError), everything
// made before it is undone — scene, routines, display — and the error goes on to the
// caller, so that init_plexo can be called again.
bool bring_up_engine(const std::string& title, int32_t width, int32_t height,
                     const std::vector<std::string>* shader_names);

// Whether init_plexo will look at its exshaders names: only when "shader.dll" exists.
bool shader_library_present();

}  // namespace plexo
