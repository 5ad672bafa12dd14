// The version page: title, credits, picture, and the build date with the
// versions of the script and GUI libraries.
#pragma once

#include "app/panel_version.h"

class korvu_panel_version : public panel_version {
 public:
  explicit korvu_panel_version(wxWindow* parent);
};
