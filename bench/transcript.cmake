# The transcript benchmark, which bench/transcript.sh builds and runs.
add_executable(kestrova_bench_transcript ${CMAKE_CURRENT_LIST_DIR}/transcript/TranscriptBench.cpp)
target_link_libraries(kestrova_bench_transcript PRIVATE kestrova_core)
