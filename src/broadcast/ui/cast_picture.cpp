#include "broadcast/ui/cast_picture.h"

#include "broadcast/outputs/bo_titles.h"
#include "controls/mz_picture.h"

void InstallCastPictureResizer()
{
    SetCastPictureResizer([](const QByteArray &APicture, int ASize) -> std::optional<QByteArray> {
        // The controls' scaler gives a black square for what it cannot read; no rendition is better then.
        if (!LoadGraphicFromStream(APicture))
            return std::nullopt;
        return ResizePictureToPng(&APicture, ASize);
    });
}

void RemoveCastPictureResizer()
{
    SetCastPictureResizer({});
}
