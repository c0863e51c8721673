// A one-bit image as a PDF image object, packed with CCITT Group 4 where that is
// smaller and with Flate otherwise.
//
// Pages of text, lines and codes shrink to about half their Flate size under G4 and
// code several times faster; dithered or noisy pages, and marks repeated exactly, pack
// smaller under Flate. The choice costs
// little: a sample of the rows is deflated for an estimate of the Flate size, G4
// coding stops as soon as it passes that estimate, and only a G4 result that comes
// close to the estimate is checked against the real Flate size. Memory stays bounded
// by the width, not the height: the coded bytes are kept up to a fixed amount, and a
// longer G4 result is coded again straight into the file.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/pdf/PdfObjects.h"

// Row y of the image: ceil(width / 8) bytes, most significant bit first, a clear bit
// black. Rows may be asked more than once and in any order; a row's bytes stay valid
// until the next call.
using ImageRows = std::function<const std::uint8_t*(int y)>;

enum class ImageFilter { kFlate, kFaxG4 };

// Which filter the choice above takes for the image.
ImageFilter ChooseImageFilter(int width, int height, const ImageRows& row);

// Writes the image as object `id` with /Width, /Height, /DeviceGray, one bit per
// component, packed as `filter` says.
void WriteOneBitImage(PdfObjects& objects, int id, int width, int height, const ImageRows& row);
void WriteOneBitImage(PdfObjects& objects, int id, int width, int height, const ImageRows& row, ImageFilter filter);
