# vesk_add_vst3_bundle(<target> NAME <Name> SOURCES ... LIBRARIES ... RESOURCES ...)
#
# Builds the module <Name>.so inside the bundle folder Linux hosts expect:
#   ${CMAKE_BINARY_DIR}/<Name>.vst3/Contents/x86_64-linux/<Name>.so
#   ${CMAKE_BINARY_DIR}/<Name>.vst3/Contents/Resources/<each resource>
# The module links the vst3 objects (so it carries the entry points) and
# exports only GetPluginFactory, ModuleEntry, ModuleExit, bundleEntry,
# bundleExit and Vesk:: symbols; every reference must resolve at link time.
# The module's run path is $ORIGIN, so libraries shipped beside it (see
# vesk_bundle_ship_library) are found wherever the bundle is copied.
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
    BUILD_RPATH "$ORIGIN"
    VESK_BUNDLE_CONTENTS ${contents}
  )
  target_link_options(${target} PRIVATE
    -Wl,--version-script=${VESK_VST3_VERSION_SCRIPT}
    -Wl,-z,defs
    -Wl,--enable-new-dtags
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

# vesk_bundle_ship_library(<target> NAME <Name> LIBRARY <path> LICENSE <file>)
#
# Ships the shared library <path> inside the bundle of <target>, beside the
# module, under its soname (the name the module's NEEDED entry asks for):
#   <Bundle>.vst3/Contents/x86_64-linux/<soname>
#   <Bundle>.vst3/Contents/Resources/<Name>-LICENSE.txt (copied from <file>)
# <path> may be a symbolic link; the file it resolves to is copied.
function(vesk_bundle_ship_library target)
  cmake_parse_arguments(ARG "" "NAME;LIBRARY;LICENSE" "" ${ARGN})
  get_target_property(contents ${target} VESK_BUNDLE_CONTENTS)
  if(NOT contents)
    message(FATAL_ERROR "vesk_bundle_ship_library: ${target} is not a bundle module")
  endif()
  if(NOT EXISTS "${ARG_LICENSE}")
    message(FATAL_ERROR "vesk_bundle_ship_library: the licence of ${ARG_NAME} is missing (${ARG_LICENSE})")
  endif()
  get_filename_component(library_file ${ARG_LIBRARY} REALPATH)
  execute_process(COMMAND ${CMAKE_READELF} -d ${library_file} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
  string(REGEX MATCH "\\(SONAME\\)[^[]*\\[([^]]+)\\]" soname_entry "${dynamic}")
  set(soname ${CMAKE_MATCH_1})
  if(NOT status EQUAL 0 OR NOT soname)
    message(FATAL_ERROR "vesk_bundle_ship_library: no soname in ${library_file}")
  endif()

  set(shipped ${contents}/x86_64-linux/${soname})
  set(license ${contents}/Resources/${ARG_NAME}-LICENSE.txt)
  add_custom_command(
    OUTPUT ${shipped} ${license}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${contents}/x86_64-linux
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${library_file} ${shipped}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ARG_LICENSE} ${license}
    DEPENDS ${library_file} ${ARG_LICENSE}
    COMMENT "Shipping ${soname} inside the bundle of ${target}"
    VERBATIM)
  add_custom_target(${target}_ship_${ARG_NAME} DEPENDS ${shipped} ${license})
  add_dependencies(${target} ${target}_ship_${ARG_NAME})
endfunction()
