target_sources(fernpult_core PRIVATE
    callerid/caller_display.h
)
