target_sources(fernpult_core PRIVATE
    callerid/caller_display.h
)
target_sources(fernpult_core PRIVATE
    callerid/capi_messages.h callerid/capi_messages.cpp
    callerid/capi_poll.h callerid/capi_poll.cpp
)
target_sources(fernpult_core PRIVATE
    callerid/call_list_model.h callerid/call_list_model.cpp
)
target_sources(fernpult_core PRIVATE
    callerid/caller_settings.h
    callerid/caller_settings_file.h callerid/caller_settings_file.cpp
    callerid/call_decoder.h callerid/call_decoder.cpp
    callerid/diagnostic_files.h callerid/diagnostic_files.cpp
    callerid/phone_book_file.h callerid/phone_book_file.cpp
    callerid/column_widths_file.h callerid/column_widths_file.cpp
    callerid/origin_lookup.h callerid/origin_lookup.cpp
    callerid/call_text.h callerid/call_text.cpp
)
target_sources(fernpult_core PRIVATE
    callerid/call_handler.h callerid/call_handler.cpp
)
target_sources(fernpult_ui PRIVATE
    callerid/Form1.h callerid/Form1.cpp
    callerid/Form3.h callerid/Form3.cpp
    callerid/caller_display_window.h callerid/caller_display_window.cpp
)
