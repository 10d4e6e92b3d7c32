# Each layer's headers are reached through an include root that holds only its own folder
# (<build>/roots/<layer>/<layer> links to src/<layer>), so that a target names a layer's headers
# only when it links that layer, and the build refuses an include that crosses an arrow. The
# spellings stay those of an installed SDK ("runtime/TVLLog.h").
#   tavolin_layer_root(layer) makes the header-only target tavolin_<layer>_root.
function(tavolin_layer_root layer)
  set(root ${CMAKE_BINARY_DIR}/roots/${layer})
  file(MAKE_DIRECTORY ${root})
  if(NOT IS_SYMLINK ${root}/${layer})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${layer} ${root}/${layer} SYMBOLIC)
  endif()
  add_library(tavolin_${layer}_root INTERFACE)
  target_include_directories(tavolin_${layer}_root INTERFACE ${root})
endfunction()
