# Type libraries and headers from IDL with widl. The platform's .idl files come from libwine-dev;
# stdole2.tlb from Wine's Windows libraries of the build's architecture: a type library records
# its target platform and the sizes of its vtables, so each build carries its own.
find_program(WIDL widl REQUIRED)
find_program(PERL perl REQUIRED)
set(ORVANE_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})
set(PLATFORM_IDL_DIR /usr/include/wine/wine/windows)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(WIDL_PLATFORM --win64)
    set(STDOLE2_DIR /usr/lib/x86_64-linux-gnu/wine/x86_64-windows)
else()
    set(WIDL_PLATFORM --win32)
    set(STDOLE2_DIR /usr/lib/i386-linux-gnu/wine/i386-windows)
endif()
set(GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${GENERATED_DIR})

# add_idl(<name> <file.idl>): makes <name>.h, <name>_i.c and <name>.tlb in GENERATED_DIR and a
# target <name>_idl that builds them.
function(add_idl name idl)
    set(out ${GENERATED_DIR}/${name})
    add_custom_command(
        OUTPUT ${out}.h ${out}_i.c ${out}.tlb
        COMMAND ${WIDL} -I ${PLATFORM_IDL_DIR} -L ${STDOLE2_DIR} ${WIDL_PLATFORM} -t -T ${out}.tlb
                -h -H ${out}.h -u -U ${out}_i.c ${idl}
        COMMAND ${PERL} ${ORVANE_CMAKE_DIR}/type-library-time.pl ${out}.tlb
        DEPENDS ${idl} ${ORVANE_CMAKE_DIR}/type-library-time.pl
        # The header and identifiers file name the IDL as given: relative, so no build machine's
        # folder ships in them.
        WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
        COMMENT "widl ${idl}")
    add_custom_target(${name}_idl DEPENDS ${out}.h ${out}_i.c ${out}.tlb)
endfunction()

# idl_uuid(<var> <idl file> <name>): the uuid that the IDL gives the interface or class <name>, so
# that an identifier is written once, in the IDL.
function(idl_uuid var idl name)
    file(READ ${idl} text)
    string(REGEX MATCH "uuid\\(([0-9a-fA-F-]+)\\)[^]]*\\][ \t\r\n]*(interface|coclass) ${name}[ \t\r\n:;{]" found
           "${text}")
    if(NOT found)
        message(FATAL_ERROR "${idl} declares no interface or class ${name} with a uuid")
    endif()
    set(${var} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

# guid_rcdata(<var> <guid>): the 20 bytes of an _IID_ resource as windres raw data: a 32-bit
# length (16) and the GUID in its in-memory layout.
function(guid_rcdata var guid)
    string(REPLACE "-" "" hex ${guid})
    string(SUBSTRING ${hex} 0 8 d1)
    string(SUBSTRING ${hex} 8 4 d2)
    string(SUBSTRING ${hex} 12 4 d3)
    set(words "")
    foreach(i RANGE 16 30 4)
        string(SUBSTRING ${hex} ${i} 2 lo)
        math(EXPR j "${i} + 2")
        string(SUBSTRING ${hex} ${j} 2 hi)
        list(APPEND words "0x${hi}${lo}")
    endforeach()
    list(JOIN words ", " data4)
    set(${var} "16L, 0x${d1}L, 0x${d2}, 0x${d3}, ${data4}" PARENT_SCOPE)
endfunction()
