#include "app/korvu_panel_workram.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

korvu_panel_workram::korvu_panel_workram(wxWindow* parent, const reader_ops*, int32_t*, wxFileConfig*, wxTextCtrl*)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel") {
  auto* page = new wxBoxSizer(wxVERTICAL);
  page->Add(new wxStaticText(this, wxID_ANY, "Work RAM reading and writing is not available yet."), 0, wxALL, 5);
  SetSizer(page);
}
