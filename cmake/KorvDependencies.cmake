# Third-party libraries, each wrapped in an interface target named after what needs it.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

add_library(korv_deps_foundation INTERFACE)
target_link_libraries(korv_deps_foundation INTERFACE Threads::Threads)
