// The system clipboard, for pictures.
#pragma once

class CPixelImage;

// Puts a copy of the picture on the clipboard; false when it is empty or
// the platform has no clipboard.
bool CopyImageToClipboard(const CPixelImage& picture);
// The picture the clipboard holds, in out; false (out unchanged) when it
// holds none.
bool ClipboardImage(CPixelImage& out);
