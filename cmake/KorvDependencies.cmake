# Third-party libraries, gathered in one interface target per subsystem folder that needs them.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
pkg_check_modules(PHYSFS REQUIRED IMPORTED_TARGET physfs)
pkg_check_modules(TINYXML REQUIRED IMPORTED_TARGET tinyxml)
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.1)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
# The window's close is taken from the X connection behind SDL while the main thread is busy.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
pkg_check_modules(GLEW REQUIRED IMPORTED_TARGET glew)
pkg_check_modules(GLU REQUIRED IMPORTED_TARGET glu)
pkg_check_modules(BOX2D REQUIRED IMPORTED_TARGET box2d)
# Debian builds Bullet in single precision; nothing here may define BT_USE_DOUBLE_PRECISION.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)

add_library(korv_deps_foundation INTERFACE)
target_link_libraries(korv_deps_foundation INTERFACE Threads::Threads PkgConfig::PHYSFS PkgConfig::TINYXML)

add_library(korv_deps_platform INTERFACE)
target_link_libraries(korv_deps_platform INTERFACE PkgConfig::SDL2 PkgConfig::X11 PkgConfig::GLEW OpenGL::GL)

add_library(korv_deps_core INTERFACE)
target_link_libraries(korv_deps_core INTERFACE PkgConfig::OPENAL PkgConfig::VORBISFILE)

add_library(korv_deps_render INTERFACE)
target_link_libraries(korv_deps_render INTERFACE
  PkgConfig::PNG PkgConfig::ZLIB PkgConfig::FREETYPE PkgConfig::GLEW PkgConfig::GLU OpenGL::GL)

# Fonts and labels bound for scripts carry FreeType's types.
add_library(korv_deps_bindings INTERFACE)
target_link_libraries(korv_deps_bindings INTERFACE PkgConfig::LUA PkgConfig::FREETYPE)
# The 3D physics classes bound for scripts carry Bullet's types.
target_link_libraries(korv_deps_bindings INTERFACE PkgConfig::BULLET)

add_library(korv_deps_shell INTERFACE)
target_link_libraries(korv_deps_shell INTERFACE PkgConfig::LUA PkgConfig::FREETYPE)

# Screen labels draw Labels, whose header carries FreeType's types.
add_library(korv_deps_screen INTERFACE)
target_link_libraries(korv_deps_screen INTERFACE PkgConfig::FREETYPE)

# Scene labels draw Labels, whose header carries FreeType's types.
add_library(korv_deps_scene INTERFACE)
target_link_libraries(korv_deps_scene INTERFACE PkgConfig::FREETYPE)

# The text input measures and colours its lines through Labels, whose header carries FreeType's types.
add_library(korv_deps_ui INTERFACE)
target_link_libraries(korv_deps_ui INTERFACE PkgConfig::FREETYPE)

# The 2D physics screen steps a Box2D world; the 3D collision and physics scenes a Bullet one.
add_library(korv_deps_physics INTERFACE)
target_link_libraries(korv_deps_physics INTERFACE PkgConfig::BOX2D PkgConfig::BULLET)
