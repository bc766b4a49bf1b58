# zeviz_add_module(<name> <sources>...): one extension module of the package model.zeviz_model,
# linked with the shared frame, landing in build/python/model/zeviz_model/<name><EXT_SUFFIX>.
function(zeviz_add_module name)
  if(ZEVIZ_WINDOWS_PYTHON)
    add_library(${name} MODULE ${ARGN})
  else()
    Python3_add_library(${name} MODULE WITH_SOABI ${ARGN})
    # Hidden visibility still exports the standard library's template instances (std::string's
    # operator+, shared_ptr's type information); the version script leaves PyInit_<name> alone.
    # A native Windows build exports what is marked dllexport, PyInit_<name> alone.
    if(NOT WIN32)
      set(map ${CMAKE_CURRENT_BINARY_DIR}/${name}.map)
      file(WRITE ${map} "{\n  global: PyInit_${name};\n  local: *;\n};\n")
      target_link_options(${name} PRIVATE -Wl,--version-script=${map})
      set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${map})
    endif()
  endif()
  target_link_libraries(${name} PRIVATE zeviz_frame)
  if(ZEVIZ_WINDOWS_PYTHON)
    zeviz_windows_python_module(${name} zeviz_frame)
  endif()
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${ZEVIZ_PACKAGE_DIR})
  # zeviz_modules: every module and nothing else, for a build that needs only them
  if(NOT TARGET zeviz_modules)
    add_custom_target(zeviz_modules)
  endif()
  add_dependencies(zeviz_modules ${name})
endfunction()
