target_sources(fernpult_core PRIVATE
    shell/windows1252.h shell/windows1252.cpp
    shell/text_file.h shell/text_file.cpp
    shell/program_directory.h shell/program_directory.cpp
    shell/config_file.h shell/config_file.cpp
    shell/box_request.h shell/box_request.cpp
    shell/maker_info.h
    shell/startup.h shell/startup.cpp
    shell/locale_texts.h shell/locale_texts.cpp
    shell/browser_address.h shell/browser_address.cpp
)
target_sources(fernpult_core PRIVATE
    shell/twips.h
)
target_sources(fernpult_ui PRIVATE
    shell/dream.h shell/dream.cpp
    shell/window_building.h
    shell/program_parts.h shell/program_parts.cpp
)
