# SPDX-License-Identifier: GPL-3.0-or-later
# The core library must not see Qt's Gui, Widgets, Network or WebEngine
# headers. Their own folders are not on its include path, but Qt's top
# include folder is (QtCore needs it), so <QtWidgets/QWidget> would still be
# found there. A folder of stand-ins that stop the compiler, searched first,
# closes that door too.
function(fernpult_qtcore_only target)
    set(guard ${CMAKE_BINARY_DIR}/qtcore-only-guard)
    foreach(module Gui Widgets Network WebEngineCore WebEngineWidgets)
        if(NOT TARGET Qt6::${module})
            continue()
        endif()
        get_target_property(dirs Qt6::${module} INTERFACE_INCLUDE_DIRECTORIES)
        foreach(dir ${dirs})
            get_filename_component(name ${dir} NAME)
            if(NOT name STREQUAL "Qt${module}" OR EXISTS ${guard}/${name})
                continue()
            endif()
            file(GLOB headers RELATIVE ${dir} ${dir}/*)
            foreach(header ${headers})
                if(NOT IS_DIRECTORY ${dir}/${header})
                    file(WRITE ${guard}/${name}/${header}
                        "#error \"the core library uses QtCore only; ${name} belongs in src/ui or src/adapters\"\n")
                endif()
            endforeach()
        endforeach()
    endforeach()
    target_include_directories(${target} BEFORE PRIVATE ${guard})
endfunction()
