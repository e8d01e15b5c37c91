# What the machine takes from a thread that has a processor to itself: the floor under every
# latency the other benchmarks report.
add_executable(host_gaps ${CMAKE_CURRENT_SOURCE_DIR}/host_gaps.cpp)
target_link_libraries(host_gaps PRIVATE Threads::Threads)
