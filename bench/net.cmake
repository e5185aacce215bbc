# The network benchmarks, which bench/net.sh builds and runs: every
# net/*Bench.cpp is one program; the other sources in net/ are their helpers.
find_package(Threads REQUIRED)

file(GLOB NET_BENCH_PROGRAMS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/net/*Bench.cpp)
file(GLOB NET_BENCH_HELPERS CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_LIST_DIR}/net/*.cpp ${CMAKE_CURRENT_LIST_DIR}/net/*.h)
list(FILTER NET_BENCH_HELPERS EXCLUDE REGEX ".*Bench\\.cpp$")

add_library(kestrova_net_bench_support STATIC ${NET_BENCH_HELPERS})
target_link_libraries(kestrova_net_bench_support PUBLIC kestrova_harness Threads::Threads)

# ScanBench.cpp becomes kestrova_bench_scan, and so on.
foreach(source ${NET_BENCH_PROGRAMS})
    get_filename_component(name ${source} NAME_WE)
    string(REGEX REPLACE "Bench$" "" name ${name})
    string(TOLOWER ${name} name)
    add_executable(kestrova_bench_${name} ${source})
    target_link_libraries(kestrova_bench_${name} PRIVATE kestrova_net_bench_support)
endforeach()
