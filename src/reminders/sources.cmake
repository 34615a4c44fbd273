target_sources(fernpult_core PRIVATE
    reminders/reminders.h
)
