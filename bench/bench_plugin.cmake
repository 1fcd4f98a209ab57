# The plug-in benchmark drives the real bundle through the test host.
target_link_libraries(bench_plugin PRIVATE vst3_test_host offline_chain)
target_compile_definitions(bench_plugin PRIVATE VESK_BUNDLE="${CMAKE_BINARY_DIR}/VeskCompressor.vst3")
add_dependencies(bench_plugin VeskCompressor)
