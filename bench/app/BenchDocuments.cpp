/*
 * Turns a lookup failure or a failed write alike into an empty path, so callers test one value.
 */
#include "BenchDocuments.h"

#include <filesystem>
#include <system_error>

#include <unistd.h>

#include "app/GrapherDocument.h"

std::string WriteBenchDocument(const GrapherDocument& doc, const std::string& tag)
{
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    if (ec)
        return std::string();
    // The same tag twice in one process names the same file, so tags must differ.
    const std::string path = (folder / ("grafivo-bench-" + std::to_string(::getpid()) + "-" + tag + ".crb")).string();
    return WriteGrapherDocument(path.c_str(), doc).Ok() ? path : std::string();
}
