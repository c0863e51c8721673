#include "jobs/RasterJob.h"

#include "platform/Graphics.h"

void PrintRasterJob(const std::string& /*path*/) {}

void PrintPageFitted(const TBitmap& /*bitmap*/) {}
