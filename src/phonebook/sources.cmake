target_sources(fernpult_ui PRIVATE
    phonebook/putname.h phonebook/putname.cpp
)
