#pragma once
// The string table: texts the program looks up by identifier (UTF-8).

namespace res {

// The text of string id, or nullptr when the table has none.
const char* LoadString(int id);

} // namespace res
