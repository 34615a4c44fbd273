target_sources(fernpult_ui PRIVATE
    config/config.h config/config.cpp
    config/agreement.h config/agreement.cpp
)
