# vesk_add_vst3_bundle(<target> NAME <Name> SOURCES ... LIBRARIES ... RESOURCES ...)
#
# Builds the module <Name>.so inside the bundle folder Linux hosts expect:
#   ${CMAKE_BINARY_DIR}/<Name>.vst3/Contents/x86_64-linux/<Name>.so
#   ${CMAKE_BINARY_DIR}/<Name>.vst3/Contents/Resources/<each resource>
# The module links the vst3 objects (so it carries the entry points) and
# exports only GetPluginFactory, ModuleEntry, ModuleExit, bundleEntry,
# bundleExit and Vesk:: symbols; every reference must resolve at link time.
set(VESK_VST3_VERSION_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/vst3.version CACHE INTERNAL "")

function(vesk_add_vst3_bundle target)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBRARIES;RESOURCES" ${ARGN})
  if(NOT ARG_NAME)
    set(ARG_NAME ${target})
  endif()
  set(contents ${CMAKE_BINARY_DIR}/${ARG_NAME}.vst3/Contents)

  add_library(${target} MODULE ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE vst3 ${ARG_LIBRARIES})
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${ARG_NAME}
    LIBRARY_OUTPUT_DIRECTORY ${contents}/x86_64-linux
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${VESK_VST3_VERSION_SCRIPT}
  )
  target_link_options(${target} PRIVATE
    -Wl,--version-script=${VESK_VST3_VERSION_SCRIPT}
    -Wl,-z,defs
  )

  file(MAKE_DIRECTORY ${contents}/Resources)
  foreach(resource ${ARG_RESOURCES})
    get_filename_component(resource_name ${resource} NAME)
    add_custom_command(
      OUTPUT ${contents}/Resources/${resource_name}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${resource} ${contents}/Resources/${resource_name}
      DEPENDS ${resource}
      COMMENT "Copying ${resource_name} into ${ARG_NAME}.vst3"
      VERBATIM)
    list(APPEND copied ${contents}/Resources/${resource_name})
  endforeach()
  if(copied)
    add_custom_target(${target}_resources DEPENDS ${copied})
    add_dependencies(${target} ${target}_resources)
  endif()
endfunction()
