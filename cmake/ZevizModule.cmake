# zeviz_add_module(<name> <sources>...): one extension module of the package model.zeviz_model,
# linked with the shared frame, landing in build/python/model/zeviz_model/<name><EXT_SUFFIX>.
function(zeviz_add_module name)
  if(ZEVIZ_WINDOWS_PYTHON)
    add_library(${name} MODULE ${ARGN})
  else()
    Python3_add_library(${name} MODULE WITH_SOABI ${ARGN})
  endif()
  target_link_libraries(${name} PRIVATE zeviz_frame)
  if(ZEVIZ_WINDOWS_PYTHON)
    zeviz_windows_python_module(${name} zeviz_frame)
  endif()
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${ZEVIZ_PACKAGE_DIR})
endfunction()
