// Layout of the version page.
#pragma once

#include <wx/panel.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

class panel_version : public wxPanel {
 public:
  panel_version(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

  wxStaticText* title_text;
  wxStaticText* maker_text;
  wxStaticBitmap* picture;
  wxStaticText* credits_text;
  wxTextCtrl* version_text;
};
