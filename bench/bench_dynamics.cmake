# The chain benchmark pulls the library chain the tests use.
target_link_libraries(bench_dynamics PRIVATE library_chain)
