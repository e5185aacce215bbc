# The transcript benchmark, which bench/transcript.sh builds and runs. It
# takes its timing and percentiles from the network benchmarks' helpers
# (bench/net).
add_executable(kestrova_bench_transcript ${CMAKE_CURRENT_LIST_DIR}/transcript/TranscriptBench.cpp)
target_link_libraries(kestrova_bench_transcript PRIVATE kestrova_net_bench_support)
