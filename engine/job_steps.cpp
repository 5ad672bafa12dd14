#include "engine/job_steps.h"

#include "engine/shared_natives.h"
#include "reader/reader_ops.h"

bool job_script_run(dump_request& request, native_binder bind, const job_entry& entry) {
  script_vm vm(&request.log, &request.control);
  bind(vm);
  if (!script_load(vm, request.core_script)) {
    if (!request.control.failing()) log_printf(request.log, "%s", entry.core_error);
    return false;
  }
  return script_call(vm, entry.name, &request, request.script_path, entry.arguments);
}

namespace {

// Closes the reader however the job ends. A reader error raised outside the
// VM is kept in the request first: its text lives in the handle being closed.
class reader_session {
 public:
  explicit reader_session(dump_request& request) : request_(request) {}
  ~reader_session() { close(); }
  reader_session(const reader_session&) = delete;
  reader_session& operator=(const reader_session&) = delete;

  bool open() {
    request_.reader = request_.ops->open(request_.raise_error, &request_.log);
    return request_.reader != nullptr;
  }
  void close() {
    if (!request_.reader) return;
    reader_handle* reader = request_.reader;
    request_.reader = nullptr;
    request_.ops->close(reader);
  }

 private:
  dump_request& request_;
};

// Once the reader is closed and the buffers are released, a recorded reader error goes on to the caller.
void raise_pending(dump_request& request, reader_session& session) {
  if (request.control.pending_error.empty()) return;
  region_buffers_free(request);
  session.close();
  throw static_cast<const char*>(request.control.pending_error.c_str());
}

}  // namespace

bool job_real_run(dump_request& request, native_binder bind, const job_entry& entry) {
  if (request.control.cancelled()) return false;
  reader_session session(request);
  if (!session.open()) {
    log_printf(request.log, "reader open error\n");
    return false;
  }
  bool connected = false;
  try {
    request.ops->init(request.reader);
    connected = connection_test(request.reader, request.log, request.cpu.bus, request.ppu.bus);
  } catch (const char* text) {
    request.control.pending_error = text;
  }
  raise_pending(request, session);
  if (!connected) return false;

  const bool succeeded = job_script_run(request, bind, entry) && request.output_written;
  raise_pending(request, session);
  region_buffers_free(request);
  session.close();
  request.real_run = succeeded && !request.control.cancelled() ? run_outcome::succeeded : run_outcome::failed;
  return true;
}

void region_reset(memory_region& region, const char* name, int32_t attribute) {
  region.name = name;
  region.size = 0;
  region.offset = 0;
  region.attribute = attribute;
  region.transfer_mode = 3;
  region.data = {};
  region.counted = 0;
}
