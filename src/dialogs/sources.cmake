target_sources(fernpult_core PRIVATE
    dialogs/system_info_starter.h dialogs/system_info_starter.cpp
)
target_sources(fernpult_ui PRIVATE
    dialogs/sendmessage.h dialogs/sendmessage.cpp
    dialogs/frmAbout.h dialogs/frmAbout.cpp
    dialogs/screen_centre.h
)
