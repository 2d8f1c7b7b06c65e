#pragma once

// The picture scaler of the streaming outputs' artwork, made from the controls library's square PNG
// rendition. Installed by the program at start-up; runs on the title thread (QImage only).

// Installs the scaler; a picture that cannot be decoded gets no rendition, so it goes out as it came.
void InstallCastPictureResizer();
void RemoveCastPictureResizer();
