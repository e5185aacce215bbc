# The flood benchmark, which bench/flood.sh builds and runs. It reuses the
# network benchmarks' helpers (bench/net).
file(GLOB FLOOD_BENCH_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_LIST_DIR}/flood/*.cpp ${CMAKE_CURRENT_LIST_DIR}/flood/*.h)
add_executable(kestrova_bench_flood ${FLOOD_BENCH_SOURCES})
target_link_libraries(kestrova_bench_flood PRIVATE kestrova_net_bench_support)
