#include "flash/flash_device.h"

#include "script/squirrel_narrow.h"

#include <cstring>
#include <vector>

#include "script/script_host.h"

namespace {

// Calls a root-table function by name with `push` adding its arguments; the
// result is left on top. False when the function is missing or raises.
template <typename Push>
bool call_root(HSQUIRRELVM vm, const SQChar* function, SQInteger arguments, Push push) {
  sq_pushroottable(vm);
  sq_pushstring(vm, function, -1);
  if (SQ_FAILED(sq_get(vm, -2))) return false;
  sq_pushroottable(vm);
  push();
  return SQ_SUCCEEDED(sq_call(vm, arguments + 1, SQTrue, SQTrue));
}

struct integer_key {
  const SQChar* key;
  int32_t* destination;
};

// Reads one key of the table on top with its exact type.
bool read_key(HSQUIRRELVM vm, const SQChar* key, SQObjectType type) {
  sq_pushstring(vm, key, -1);
  if (SQ_FAILED(sq_get(vm, -2))) return false;
  if (sq_gettype(vm, -1) == type) return true;
  sq_pop(vm, 1);
  return false;
}

bool read_integer(HSQUIRRELVM vm, const SQChar* key, SQInteger& value) {
  if (!read_key(vm, key, OT_INTEGER)) return false;
  sq_getinteger(vm, -1, &value);
  sq_pop(vm, 1);
  return true;
}

bool read_bool(HSQUIRRELVM vm, const SQChar* key, bool& value) {
  if (!read_key(vm, key, OT_BOOL)) return false;
  SQBool b = SQFalse;
  sq_getbool(vm, -1, &b);
  value = b != SQFalse;
  sq_pop(vm, 1);
  return true;
}

bool read_device(HSQUIRRELVM vm, flash_device& out) {
  SQInteger value = 0;
  const integer_key leading[] = {
      {.key = _SC("capacity"), .destination = &out.capacity},
      {.key = _SC("pagesize"), .destination = &out.pagesize},
      {.key = _SC("erase_wait"), .destination = &out.erase_wait},
  };
  for (const integer_key& k : leading) {
    if (!read_integer(vm, k.key, value)) return false;
    *k.destination = static_cast<int32_t>(value);
  }
  if (!read_bool(vm, _SC("erase_require"), out.erase_require) || !read_bool(vm, _SC("retry"), out.retry)) return false;
  if (!read_integer(vm, _SC("command_mask"), value)) return false;
  out.command_mask = static_cast<int32_t>(value);
  if (!read_integer(vm, _SC("id_manufacurer"), value)) return false;
  out.id_manufacurer = static_cast<uint8_t>(value);
  if (!read_integer(vm, _SC("id_device"), value)) return false;
  out.id_device = static_cast<uint8_t>(value);
  return true;
}

}  // namespace

void flash_device_list(const name_list_sink& sink, const std::string& file) {
  script_vm vm(nullptr);
  const SQInteger top = sq_gettop(vm);
  if (!script_load(vm, file)) return;
  SQInteger count = 0;
  const bool counted = call_root(vm, _SC("flash_device_number_get"), 0, [] {}) && sq_gettype(vm, -1) == OT_INTEGER;
  if (counted) sq_getinteger(vm, -1, &count);
  sq_settop(vm, top);
  for (SQInteger index = 0; index < count; ++index) {
    const bool named = call_root(vm, _SC("flash_device_name_get"), 1, [&] { sq_pushinteger(vm, index); }) &&
                       sq_gettype(vm, -1) == OT_STRING;
    const SQChar* name = nullptr;
    if (named) sq_getstring(vm, -1, &name);
    if (named && std::strcmp(name, "dummy") != 0) {
      sink.add(sink.first, name);
      sink.add(sink.second, name);
    }
    sq_settop(vm, top);
  }
}

bool flash_device_load(const char* name, flash_device& out, const std::string& file) {
  script_vm vm(nullptr);
  if (!script_load(vm, file)) return false;
  const SQInteger top = sq_gettop(vm);
  const bool table =
      call_root(vm, _SC("flash_device_get"), 1, [&] { sq_pushstring(vm, name, -1); }) && sq_gettype(vm, -1) == OT_TABLE;
  if (!table) return false;
  out.name = name;
  const bool read = read_device(vm, out);
  sq_settop(vm, top);
  return read;
}

std::string flash_device_names_of(uint8_t manufacturer, uint8_t device, const std::string& file) {
  std::vector<std::string> names;
  flash_device_list({&names, nullptr,
                     [](void* list, const char* name) {
                       if (list) static_cast<std::vector<std::string>*>(list)->push_back(name);
                     }},
                    file);
  std::string answer;
  for (const std::string& name : names) {
    flash_device table;
    if (!flash_device_load(name.c_str(), table, file)) continue;
    if (table.id_manufacurer != manufacturer || table.id_device != device) continue;
    answer += (answer.empty() ? "" : " or ") + name;
  }
  return answer;
}
