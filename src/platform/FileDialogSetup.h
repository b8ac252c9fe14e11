#pragma once
// How the platform sets up Qt's file dialog for an open or a save request;
// kept apart so that the set-up can be checked without running the dialog.
#include "platform/PlatformServices.h"

class QFileDialog;

namespace platform {

// Title, folder, filters, default suffix, proposed name and modes. An open
// dialog hands back a typed name that names no file as it stands, so that
// the caller's own naming rule (an extension it adds) decides; the caller
// reports a file that is still missing.
void ConfigureFileDialog(QFileDialog& dialog, const FileDialogOptions& options, bool save);

} // namespace platform
