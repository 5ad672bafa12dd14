// A sound file played without waiting. Silent, never a dialog, when the name
// is empty, the file is missing or there is no sound output.
#pragma once

#include <wx/string.h>

class event_sound {
 public:
  explicit event_sound(const wxString& file_name);  // relative to the working directory now
  void play() const;                                 // GUI thread

 private:
  wxString path_;
};
