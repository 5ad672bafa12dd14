// Before any wx header: wx defines _UNICODE, which would make squirrel.h expect wide text.
#include "script/script_host.h"
//
#include "app/korvu_panel_version.h"

#include <wx/bitmap.h>
#include <wx/utils.h>

#include "app/page_helpers.h"

#include "app/art/cartridge_picture.xpm"
#include "build_date.h"

korvu_panel_version::korvu_panel_version(wxWindow* parent) : panel_version(parent) {
  version_text->AppendText(wxString("korvu build at ") + KORVU_BUILD_DATE + "\n\n");
  script_banner(plain_log(version_text));
  const wxVersionInfo gui = wxGetLibraryVersionInfo();
  version_text->AppendText(gui.GetVersionString() + " - " + gui.GetCopyright());
  version_text->ShowPosition(0);
  picture->SetBitmap(wxBitmap(cartridge_picture_xpm));
  picture->SetToolTip("a Famicom cartridge, drawn for korvu");
}
