#pragma once
// The stand-in's record: one JSON object a line in the file named by
// STANDIN_LOG, written as each call arrives and flushed at once.

#include <nlohmann/json.hpp>

#include "com_support.hpp"

namespace standin {

using json = nlohmann::json;

void log_line(json line);
/// {"ev":"call","iface":...,"method":...,"view":n, ...args}
void log_call(const object *self, const char *method, json args = json::object());

} // namespace standin
