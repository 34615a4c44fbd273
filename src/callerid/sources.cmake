target_sources(fernpult_core PRIVATE
    callerid/caller_display.h
)
target_sources(fernpult_core PRIVATE
    callerid/capi_messages.h callerid/capi_messages.cpp
    callerid/capi_poll.h callerid/capi_poll.cpp
)
