target_sources(fernpult_core PRIVATE
    platform/browser.h platform/clock.h platform/system_clock.h platform/program_starter.h
    platform/message_boxes.h platform/instance_test.h platform/registry.h platform/program_exit.h
    platform/platform.h
)
target_sources(fernpult_ui PRIVATE
    platform/browser_pane.h
    platform/notification_icon.h
)
target_sources(fernpult_core PRIVATE
    platform/system_info_registry.h platform/system_info_registry.cpp
)
target_sources(fernpult_ui PRIVATE
    platform/qt_message_boxes.h platform/qt_message_boxes.cpp
    platform/system_tray_icon.h platform/system_tray_icon.cpp
    platform/process_starter.h platform/process_starter.cpp
    platform/lock_file_instance_test.h platform/lock_file_instance_test.cpp
    platform/application_exit.h platform/application_exit.cpp
)
target_sources(fernpult_ui PRIVATE
    platform/web_engine_pane.h platform/web_engine_pane.cpp
    platform/network_browser.h platform/network_browser.cpp
)
target_sources(fernpult_core PRIVATE
    platform/capi.h
    platform/libcapi20.h platform/libcapi20.cpp
)
