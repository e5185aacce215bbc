# Writes each PNG named in ARGN as a byte array into one generated header, so
# that the program's icons are part of its code and need no toolkit resource
# system. The array of res/kestrova-16.png is kestrova_16_png.
function(embed_pngs header)
    set(text "#pragma once\n\n// Generated from the icon's PNG files by res/embed-png.cmake.\n")
    foreach(png ${ARGN})
        get_filename_component(name ${png} NAME)
        string(MAKE_C_IDENTIFIER ${name} name)
        file(READ ${png} bytes HEX)
        string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
        string(APPEND text "\ninline constexpr unsigned char ${name}[] = {${bytes}};\n")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${png})
    endforeach()
    file(CONFIGURE OUTPUT ${header} CONTENT "${text}" @ONLY)
endfunction()
