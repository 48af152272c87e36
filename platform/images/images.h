// Image files: PNG, BMP and JPEG read into and written from plain RGB
// pictures. No GUI here: the kit turns pictures into bitmaps.
#pragma once
#include "platform/images/bmp_codec.h"
#include "platform/images/image.h"
#include "platform/images/jpeg_codec.h"
#include "platform/images/png_codec.h"
