#include "app/event_sound.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#ifdef KORVU_CANBERRA
#include <canberra.h>
#else
#include <wx/sound.h>

#include <memory>
#endif

namespace {

#ifdef KORVU_CANBERRA
// Debian's wxSound only has the OSS backend and plays nothing on PulseAudio or
// PipeWire desktops; libcanberra reaches whichever sound server runs.
ca_context* sound_context() {
  static ca_context* context = [] {
    ca_context* made = nullptr;
    if (ca_context_create(&made) != CA_SUCCESS) return static_cast<ca_context*>(nullptr);
    ca_context_change_props(made, CA_PROP_APPLICATION_NAME, "korvu", CA_PROP_APPLICATION_ID, "korvu", nullptr);
    return made;
  }();
  return context;
}

void play_file(const wxString& path) {
  ca_context* context = sound_context();
  if (!context) return;
  ca_context_play(context, 0, CA_PROP_MEDIA_FILENAME, path.utf8_str().data(), CA_PROP_CANBERRA_CACHE_CONTROL,
                  "volatile", nullptr);
}
#else
void play_file(const wxString& path) {
  static std::unique_ptr<wxSound> playing;  // must outlive the asynchronous play
  wxLogNull quiet;
  wxSound::Stop();
  playing = std::make_unique<wxSound>(path);
  if (playing->IsOk()) playing->Play(wxSOUND_ASYNC);
}
#endif

}  // namespace

event_sound::event_sound(const wxString& file_name) {
  if (file_name.empty()) return;
  wxFileName name(file_name);
  name.MakeAbsolute();
  path_ = name.GetFullPath();
}

void event_sound::play() const {
  if (path_.empty() || !wxFileExists(path_)) return;
  play_file(path_);
}
