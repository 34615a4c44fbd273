target_sources(fernpult_core PRIVATE
    reminders/reminders.h
)
target_sources(fernpult_core PRIVATE
    reminders/reminder_line.h reminders/reminder_line.cpp
    reminders/reminder_input.h reminders/reminder_input.cpp
    reminders/reminder_status.h reminders/reminder_status.cpp
    reminders/reminder_slots.h reminders/reminder_slots.cpp
    reminders/reminder_scheduler.h reminders/reminder_scheduler.cpp
)
target_sources(fernpult_ui PRIVATE
    reminders/erinnerung.h reminders/erinnerung.cpp
)
