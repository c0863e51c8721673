#include "jobs/TextJob.h"

void PrintTextJob(const std::string& /*path*/) {}
