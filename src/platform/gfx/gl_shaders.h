// gl_shaders.h -- the GLSL of the OpenGL device: the fixed-function
// pipeline's vertex and pixel stages, the uniform blocks they read, and the
// present pass through the gamma ramp.
#pragma once
#include <epoxy/gl.h>

#include <string>

namespace gfx::glsl {

// The uniform blocks, put ahead of both stages of the pipeline's program.
extern const char kBlock[];
extern const char kVertexShader[];
// The pixel stage; a prelude of #defines names the per-pixel choices.
extern const char kFragmentShader[];
// The prelude of the general program: the choices read from the block.
extern const char kFragmentFromBlock[];
// The present pass: the off-screen picture through the gamma ramp.
extern const char kPresentVertex[];
extern const char kPresentFragment[];

// A linked program of the two stages under "#version 330 core" (the blocks
// ahead of both when `with_block`, the prelude ahead of the pixel stage);
// 0 with the compiler's or linker's log in *error.
GLuint Link(const char* vs, const char* fs, bool with_block, std::string* error, const std::string& fs_prelude = {});

}  // namespace gfx::glsl
