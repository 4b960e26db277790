# Builds varo for the browser with Debian's emscripten: WebAssembly with
# JavaScript exceptions (wasm exceptions and Asyncify crash its optimiser),
# no threads (a page opened from disk gets no SharedArrayBuffer); tests run
# under node.
execute_process(COMMAND em-config EMSCRIPTEN_ROOT OUTPUT_VARIABLE varo_emscripten_root
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
find_program(NODE_JS_EXECUTABLE NAMES nodejs node REQUIRED)
# node 20 fetches the program's own file with fetch, which takes no paths.
set(CMAKE_CROSSCOMPILING_EMULATOR "${NODE_JS_EXECUTABLE};--no-experimental-fetch" CACHE STRING "")
include(${varo_emscripten_root}/cmake/Modules/Platform/Emscripten.cmake)
# Bulk memory makes each copy and fill one instruction, where it was a loop
# (a plan's sheet, all copies of lines, about a tenth faster in chromium).
set(CMAKE_CXX_FLAGS_INIT "-fexceptions -mbulk-memory")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions -mbulk-memory -sALLOW_MEMORY_GROWTH=1")
