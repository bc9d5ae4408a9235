# The program reads other people's maps, pictures and paks, so everything built here for the host
# (the programs, the zip engine and whatever else they load) is hardened as Debian builds its
# packages: a stack protector, format strings checked, the fortified C library calls, position
# independent code and full RELRO (the relocations done at start and then read-only).
#
# A package build may give its own flags in the environment (dpkg-buildflags --export=sh):
# CMake takes CXXFLAGS and LDFLAGS on its first run, and the top CMakeLists.txt adds CPPFLAGS,
# where dpkg-buildflags puts the fortify define. These flags come on top of them.
option(OSTRUNE_HARDEN "Build with Debian's hardening flags" ON)
if(NOT OSTRUNE_HARDEN OR MSVC)
  return()
endif()

add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()
add_link_options(LINKER:-z,relro,-z,now)

# The fortified calls need optimisation (glibc warns without it), and the sanitizers check those
# calls themselves: Debug and the sanitizer and fuzz builds go without them. The compiler's own
# define, where it has one, gives way to this one; one in the environment's flags is kept.
if(NOT OSTRUNE_SANITIZE AND NOT OSTRUNE_TSAN AND NOT OSTRUNE_FUZZ
   AND NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE>"
                      "$<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>")
endif()
