// Packed pictures of the touch controls: one picture, a picture list and a
// bare BMP file image.
#include "FuzzSupport.h"

#include "controls/ZEQBmps.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace velto;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TZEQBmp16 one;
    if (one.SetData(bytes))
        one.Data();
    TZEQBmp16Arr list;
    if (list.SetData(bytes))
        list.Data();
    QImage img;
    DecodeBmp(bytes, img);
    return 0;
}
