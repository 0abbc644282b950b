#include "log/log.h"

#include <cstdio>

int main()
{
    logging::init_from_environment();
    logging::logger(logging::app).info("Moravine {} starting", MORAVINE_VERSION);
    std::fprintf(stderr, "Moravine has no window yet; nothing else to start.\n");
    return 0;
}
