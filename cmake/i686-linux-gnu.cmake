# Cross build for 32-bit x86 Linux (g++-i686-linux-gnu, which can stand
# beside the aarch64 cross compiler where g++-multilib cannot). Linked
# statically, so the tests run directly on an x86-64 host.
#
# Arithmetic in SSE2 registers rounds every float and double to its type
# (FLT_EVAL_METHOD 0, which arith/extended.h requires), where the x87
# default would keep excess precision; so the build needs a processor with
# SSE2 (Pentium 4, Athlon 64 and later).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_FIND_ROOT_PATH /usr/i686-linux-gnu)
# Debian's name for the architecture, where the target's multiarch
# libraries (libgmp-dev:i386 for the tests) are installed.
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
