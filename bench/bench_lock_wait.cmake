# The compressor built into the benchmark, for what only the plug-in object
# offers (editor edits, its instance lock).
target_link_libraries(bench_lock_wait PRIVATE vesk_compressor_in_process vst3_test_host Threads::Threads)
