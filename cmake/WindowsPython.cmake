# What the modules need from Python when they are cross-built for 64-bit Windows (see
# cmake/toolchain-mingw64.cmake), in place of find_package(Python3 ... Development.Module) and
# pybind11's CMake package, both of which describe the Linux interpreter:
#   Python3::Module, pybind11::headers, pybind11::pybind11
#       interface targets: the CPython 3.11 headers with our pyconfig.h for python311.dll, and
#       pybind11's headers, without the Linux system include directory;
#   zeviz_windows_python_module(<target> [<static library target>...])
#       makes <target>, a MODULE library, a <target>.cp311-win_amd64.pyd that imports
#       python311.dll through an import library made, at link time, from what its objects and
#       the listed static libraries actually use.
# The Python interpreter found here only runs build scripts.

if(NOT (CMAKE_CROSSCOMPILING AND WIN32))
  message(FATAL_ERROR "WindowsPython.cmake is for cross-builds for Windows only")
endif()
if(ZEVIZ_WITH_WINSIM)
  message(FATAL_ERROR "winsim stands in for Windows on Linux and cannot be cross-built; "
                      "configure with -DZEVIZ_WITH_WINSIM=OFF")
endif()

find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(ZEVIZ_WINDOWS_PYTHON_HEADERS /usr/include/python3.11 CACHE PATH
    "CPython 3.11 headers to use for Windows, all but pyconfig.h")
set(ZEVIZ_WINDOWS_PYBIND11_HEADERS /usr/include/pybind11 CACHE PATH "pybind11's header directory")
set(ZEVIZ_WINDOWS_PYTHON_DLL python311.dll)
set(ZEVIZ_WINDOWS_PYTHON_SUFFIX .cp311-win_amd64.pyd)
set(_zeviz_windows_dir ${CMAKE_CURRENT_LIST_DIR}/windows)

foreach(_tool NM DLLTOOL OBJDUMP)
  if(NOT CMAKE_${_tool})
    message(FATAL_ERROR "CMAKE_${_tool} not found: is binutils-mingw-w64-x86-64 installed?")
  endif()
endforeach()

file(STRINGS ${ZEVIZ_WINDOWS_PYTHON_HEADERS}/patchlevel.h _zeviz_py_version
     REGEX "^#define PY_(MAJOR|MINOR)_VERSION[ \t]+[0-9]+")
if(NOT _zeviz_py_version MATCHES "PY_MAJOR_VERSION[ \t]+3;.*PY_MINOR_VERSION[ \t]+11$")
  message(FATAL_ERROR "${ZEVIZ_WINDOWS_PYTHON_HEADERS} are not CPython 3.11 headers")
endif()

# Python.h includes "pyconfig.h" by quotes, which finds the file next to it before any -I
# directory, and Debian's is a Linux-only dispatcher. So the headers are seen through a tree of
# links that has our pyconfig.h in its place. The tree also keeps /usr/include, where pybind11
# lives, off the include path: there it would hide mingw-w64's C library headers.
# GCC resolves links in the paths of system headers, which would lead it back to Debian's
# directory; -fno-canonical-system-headers keeps the paths as found.
set(_zeviz_inc ${CMAKE_BINARY_DIR}/windows-python/include)
set(_zeviz_pybind11_inc ${CMAKE_BINARY_DIR}/windows-python/pybind11)
file(REMOVE_RECURSE ${_zeviz_inc} ${_zeviz_pybind11_inc})
file(MAKE_DIRECTORY ${_zeviz_inc} ${_zeviz_pybind11_inc})
file(GLOB _zeviz_entries RELATIVE ${ZEVIZ_WINDOWS_PYTHON_HEADERS} ${ZEVIZ_WINDOWS_PYTHON_HEADERS}/*)
foreach(_entry IN LISTS _zeviz_entries)
  if(NOT _entry STREQUAL "pyconfig.h")
    file(CREATE_LINK ${ZEVIZ_WINDOWS_PYTHON_HEADERS}/${_entry} ${_zeviz_inc}/${_entry} SYMBOLIC)
  endif()
endforeach()
file(CREATE_LINK ${_zeviz_windows_dir}/include/pyconfig.h ${_zeviz_inc}/pyconfig.h SYMBOLIC)
file(CREATE_LINK ${ZEVIZ_WINDOWS_PYBIND11_HEADERS} ${_zeviz_pybind11_inc}/pybind11 SYMBOLIC)

add_library(Python3::Module INTERFACE IMPORTED GLOBAL)
set_target_properties(Python3::Module PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${_zeviz_inc}
  INTERFACE_COMPILE_DEFINITIONS NDEBUG
  INTERFACE_COMPILE_OPTIONS -fno-canonical-system-headers)

add_library(pybind11::headers INTERFACE IMPORTED GLOBAL)
set_target_properties(pybind11::headers PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${_zeviz_pybind11_inc}
  INTERFACE_LINK_LIBRARIES Python3::Module)
add_library(pybind11::pybind11 INTERFACE IMPORTED GLOBAL)
set_target_properties(pybind11::pybind11 PROPERTIES INTERFACE_LINK_LIBRARIES pybind11::headers)

set(ZEVIZ_WINDOWS_PYTHON ON)

function(zeviz_windows_python_module target)
  get_target_property(_type ${target} TYPE)
  if(NOT _type STREQUAL "MODULE_LIBRARY")
    message(FATAL_ERROR "zeviz_windows_python_module: ${target} is not a MODULE library")
  endif()
  set(_scanned "$<TARGET_OBJECTS:${target}>")
  foreach(_lib IN LISTS ARGN)
    list(APPEND _scanned "$<TARGET_LINKER_FILE:${_lib}>")
  endforeach()
  set(_implib_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}.python-implib)
  set(_def ${_implib_dir}/python311.def)
  set(_implib ${_implib_dir}/libpython311.dll.a)
  file(MAKE_DIRECTORY ${_implib_dir})
  # Made just before each link from the objects about to be linked, so it lists exactly what
  # the module uses. Given as a linker argument rather than a file dependency because no
  # rule makes it before this target's own link step.
  add_custom_command(TARGET ${target} PRE_LINK
    COMMAND ${Python3_EXECUTABLE} ${_zeviz_windows_dir}/python_implib.py
            --nm ${CMAKE_NM} --dlltool ${CMAKE_DLLTOOL}
            --headers ${_zeviz_inc} --dll ${ZEVIZ_WINDOWS_PYTHON_DLL}
            --def ${_def} --implib ${_implib}
            ${_scanned}
    COMMAND_EXPAND_LISTS
    VERBATIM)
  target_link_libraries(${target} PRIVATE Python3::Module "-Wl,${_implib}")
  # --exclude-all-symbols: only what is marked dllexport (PyInit_<name>) is exported.
  # --disable-auto-import: a Python data symbol reached without __imp_ fails the link instead
  # of being patched at load time.
  # A Release build ships without symbols and debug sections (-s): they are most of the file.
  target_link_options(${target} PRIVATE
    -Wl,--exclude-all-symbols -Wl,--disable-auto-import -Wl,--disable-runtime-pseudo-reloc
    $<$<OR:$<CONFIG:Release>,$<CONFIG:MinSizeRel>>:-s>)
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    SUFFIX ${ZEVIZ_WINDOWS_PYTHON_SUFFIX})
endfunction()

add_library(zeviz_windows_pyconfig_probe OBJECT ${_zeviz_windows_dir}/pyconfig_probe.cpp)
target_link_libraries(zeviz_windows_pyconfig_probe PRIVATE Python3::Module)
