# The transcript benchmark, which bench/transcript.sh builds and runs, and the
# chat window screenshot that bench/transcript-screenshot.sh takes.
add_executable(kestrova_bench_transcript ${CMAKE_CURRENT_LIST_DIR}/transcript/TranscriptBench.cpp)
target_link_libraries(kestrova_bench_transcript PRIVATE kestrova_core)

add_executable(kestrova_chat_screenshot ${CMAKE_CURRENT_LIST_DIR}/transcript/ChatScreenshot.cpp)
target_link_libraries(kestrova_chat_screenshot PRIVATE kestrova_core)
