#include "app/korvu_panel_program.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

korvu_panel_program::korvu_panel_program(wxWindow* parent, const reader_ops*, int32_t*, wxFileConfig*, wxTextCtrl*)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel") {
  cpu_device_choice = new wxChoice(this, wxID_ANY);
  ppu_device_choice = new wxChoice(this, wxID_ANY);
  cpu_device_choice->Hide();
  ppu_device_choice->Hide();
  auto* page = new wxBoxSizer(wxVERTICAL);
  page->Add(new wxStaticText(this, wxID_ANY, "Flash programming is not available yet."), 0, wxALL, 5);
  SetSizer(page);
}
