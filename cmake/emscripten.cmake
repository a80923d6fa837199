# WebAssembly (emcmake cmake): every unit sees the standard-library gaps
# filled, and exceptions are caught, since running short of memory and
# failing writes are exceptions the run handles.
add_compile_options(-fexceptions "SHELL:-include ${CMAKE_SOURCE_DIR}/web/std_gaps.h")
add_link_options(-fexceptions)
# The heap grows as the system needs, up to what 32-bit addresses reach;
# past that, allocation fails and throws as on any host.
add_link_options("SHELL:-s ALLOW_MEMORY_GROWTH=1" "SHELL:-s MAXIMUM_MEMORY=4GB")
# Debian's emscripten runs node with Debian's own modules (acorn) on its
# path; a node installed apart from Debian's looks for them there too.
if(EXISTS /usr/share/nodejs/acorn)
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env --modify NODE_PATH=path_list_prepend:/usr/share/nodejs)
endif()
